// The two forms of text that cross the window operations, composed for a toolkit and for a terminal.
#include "run/run_view.h"

#include <gtest/gtest.h>

#include <string>

#include "run/run_controller.h"
#include "support/encodings.h"
#include "support/temp_tree.h"

namespace trevik::run {
namespace {

const std::string kEucJpName = "/data/\xC6\xFC\xCB\xDC/";  // /data/日本/ in EUC-JP
const std::string kUtf8Name = "/data/日本/";
const std::string kLatin1Name = "/data/caf\xE9/";
const std::string kWords = " を検索しています...";
const std::string kWordsEucJp = " \xA4\xF2\xB8\xA1\xBA\xF7\xA4\xB7\xA4\xC6\xA4\xA4\xA4\xDE\xA4\xB9...";

struct Case {
  test::TestLocale locale;
  std::string names;
  std::string display;  // ComposeText(names, kWords, Display)
  std::string terminal; // ComposeText(names, kWords, Names)
};

TEST(WindowOpsTextTest, NamesAreDecodedOnlyForDisplayAndWordsOnlyForTheTerminal) {
  const Case cases[] = {
      // Where the names' form is UTF-8 nothing is converted, stray bytes included.
      {{"C", ""}, "/bad\xFFname/", "/bad\xFFname/" + kWords, "/bad\xFFname/" + kWords},
      {{"C", "UTF-8"}, kUtf8Name, kUtf8Name + kWords, kUtf8Name + kWords},
      {{"ja_JP", "EUC-JP"}, kEucJpName, kUtf8Name + kWords, kEucJpName + kWordsEucJp},
      // A byte EUC-JP cannot read stays in the name for the terminal.
      {{"ja_JP", "EUC-JP"}, "/a\xFF/", "/a\xEF\xBF\xBD/" + kWords, "/a\xFF/" + kWordsEucJp},
      // Latin-1 holds no Japanese: the window still shows the words whole,
      // and only the terminal, which cannot show them either, gets "?".
      {{"en_US", "ISO-8859-1"}, kLatin1Name, "/data/café/" + kWords, kLatin1Name + " ????????..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.Name() + " " + c.names);
    test::TempTree tree;
    test::LocaleGuard guard;
    std::string why;
    ASSERT_TRUE(test::TakeLocale(guard, tree, c.locale, &why)) << why;
    EXPECT_EQ(ComposeText(c.names, kWords, TextForm::Display), c.display);
    EXPECT_EQ(ComposeText(c.names, kWords, TextForm::Names), c.terminal);
    EXPECT_EQ(ComposeText("", "", TextForm::Display), "");
  }
}

TEST(WindowOpsTextTest, MessageBoxNamesItsFileOnlyWhenItCouldNotBeSaved) {
  test::TempTree tree;
  test::LocaleGuard guard;
  std::string why;
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;
  const Message cannotSave{MessageKind::CannotSave, kMsgCannotSave, kEucJpName + "list.txt", "Permission denied"};
  EXPECT_EQ(BoxText(cannotSave, TextForm::Display),
            std::string(kMsgCannotSave) + "\n" + kUtf8Name + "list.txt\nPermission denied");
  const std::string terminal = BoxText(cannotSave, TextForm::Names);
  EXPECT_EQ(terminal.substr(terminal.find('\n')), "\n" + kEucJpName + "list.txt\nPermission denied");
  EXPECT_EQ(terminal.substr(0, terminal.find('\n')), "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xF2\xCA\xDD\xC2\xB8\xA4\xC7\xA4\xAD\xA4\xDE\xA4\xBB\xA4\xF3\xA4\xC7\xA4\xB7\xA4\xBF\xA1\xA3");

  const Message badTarget{MessageKind::BadTarget, kMsgBadTarget, kEucJpName, {}};
  EXPECT_EQ(BoxText(badTarget, TextForm::Display), std::string(kMsgBadTarget));
}

// The status line is cleared by the time the box shows; the box says what it
// said, the folder decoded for display like any name.
TEST(WindowOpsTextTest, MessageBoxOfMemoryThatRanOutSaysWhatTheRunWasDoing) {
  test::TempTree tree;
  test::LocaleGuard guard;
  std::string why;
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;
  const struct Case {
    const char* what;
    Message message;
    std::string display;
  } cases[] = {
      {"listing",
       Message{.kind = MessageKind::OutOfMemory, .text = kMsgOutOfMemory, .subject = kEucJpName,
               .step = RunStep::Listing, .doing = run::kSearchingSuffix},
       std::string(kMsgOutOfMemory) + "\n" + kUtf8Name + kWords},
      {"sorting",
       Message{.kind = MessageKind::OutOfMemory, .text = kMsgOutOfMemory, .step = RunStep::Sorting,
               .doing = run::kSortingStatus},
       std::string(kMsgOutOfMemory) + "\n" + std::string(run::kSortingStatus)},
      {"before the run", Message{.kind = MessageKind::OutOfMemory, .text = kMsgOutOfMemory},
       std::string(kMsgOutOfMemory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BoxText(c.message, TextForm::Display), c.display);
  }
}

// The completion box says on a line of its own how many names the lists hold
// with "?", and nothing more when there are none.
TEST(WindowOpsTextTest, CompletionBoxSaysHowManyNamesWereWrittenWithQuestionMarks) {
  EXPECT_EQ(BoxText(Message{.kind = MessageKind::Completed, .text = kMsgCompleted}, TextForm::Display),
            std::string(kMsgCompleted));
  EXPECT_EQ(BoxText(Message{.kind = MessageKind::Completed, .text = kMsgCompleted, .namesWithReplacement = 66},
                    TextForm::Display),
            std::string(kMsgCompleted) + "\n66 個の名前を、コードページにない文字を「?」に置き換えて書き出しました。");
}

} // namespace
} // namespace trevik::run
