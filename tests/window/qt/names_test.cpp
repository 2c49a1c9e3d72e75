// Widget tests of names that are not valid UTF-8, or not in the locale's code page, through the fields and the picker.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <unistd.h>

#include "support/encodings.h"
#include "support/temp_tree.h"
#include "window/qt/folder_list.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::TextBox;
using window::qt::FolderList;

const QString kReplacement = QString(QChar(0xFFFD));
// 日本語 in EUC-JP: not valid UTF-8 as a whole, though "\xDC\xB8" in it is (U+0738).
const std::string kEucJp = "\xC6\xFC\xCB\xDC\xB8\xEC";
const std::string kBad = "bad\xFFname";

class NamesTest : public WindowTest {
protected:
  void Take(const TestLocale& l) {
    std::string why;
    ASSERT_TRUE(TakeLocale(locale, scratch, l, &why)) << why;
  }
  // Opens the folder list entry of `path` as a user does: highlight, Enter.
  void OpenDir1Entry(const std::string& path) {
    QListWidgetItem* item = Dir1Entry(path);
    ASSERT_NE(item, nullptr);
    Dir1()->setFocus();
    Dir1()->setCurrentItem(item);
    QTest::keyClick(Dir1(), Qt::Key_Return);
  }
  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
  QString Shown(const char* name) { return Find<QLineEdit>(name)->text(); }
  void TypeBase() {
    auto* base = Find<QLineEdit>("txtSavePath");
    base->clear();
    QTest::keyClicks(base, Q(tree.Path("out/list")));
  }
  // Starts a run and gives back the message it ended with.
  QString Run() {
    MessageCloser closer;
    Click("comStart");
    if (closer.shown.size() != 1) {
      ADD_FAILURE() << closer.shown.size() << " messages";
      return {};
    }
    return closer.shown[0].text;
  }

  TempTree scratch;  // where a made locale lives; declared before the guard that uses it
  LocaleGuard locale;
  TempTree tree;
};

std::vector<std::string> SortedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The files of every case: names valid and invalid in UTF-8 and in EUC-JP.
const std::vector<std::string> kFiles = {kEucJp + ".txt", "日本語.txt", "\xC3\xA9", "x\xFF\x8E"};

TEST_F(NamesTest, PickedFolderGoesIntoTheFieldAndTheRunByteForByte) {
  const struct Case {
    TestLocale locale;
    std::string folder;
    QString shown;  // how Dir1 and the field show the folder's name
  } cases[] = {
      {{"C", ""}, kBad, "bad" + kReplacement + "name"},
      {{"C", ""}, kEucJp, kReplacement + kReplacement + kReplacement + "\u0738" + kReplacement},
      {{"ja_JP", "EUC-JP"}, kEucJp, "日本語"},
      {{"ja_JP", "EUC-JP"}, kBad, "bad" + kReplacement + "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.Name() + " " + c.folder);
    Take(c.locale);
    TempTree cell;
    const std::string in = cell.Path("in/");
    std::string expected;
    for (const std::string& file : kFiles) {
      cell.File("in/" + c.folder + "/" + file);
      expected += in + c.folder + "/" + file + "\r\n";
    }
    tree.Folder("out");
    Open();
    ASSERT_TRUE(window->OpenFolderListPath(in));
    Click("comFoldaSelect(0)");
    QListWidgetItem* item = Dir1Entry(in + c.folder);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().trimmed(), c.shown);
    OpenDir1Entry(in + c.folder);
    EXPECT_EQ(window->FolderListPath(), in + c.folder);
    Click("comPathAdd");

    EXPECT_EQ(Shown("txtTarget"), Q(in) + c.shown + "/");
    EXPECT_EQ(window->Text(TextBox::txtTarget), in + c.folder + "/");
    TypeBase();
    EXPECT_EQ(Run(), "完了しました。");
    // The list is compared with the names on disk; the order is the walk's.
    EXPECT_EQ(SortedLines(ReadFileBytes(tree.Path("out/list.txt"))), SortedLines(expected));
    window.reset();
  }
}

TEST_F(NamesTest, TargetFromTheCommandLineAndTheStartFolderKeepTheirBytes) {
  tree.File("in/" + kBad + "/a.txt");
  tree.Folder("out");
  const std::string target = tree.Path("in/" + kBad + "/");
  Open("  " + target + " ");
  EXPECT_EQ(Shown("txtTarget"), Q(tree.Path("in/bad")) + kReplacement + "name/");
  EXPECT_EQ(window->Text(TextBox::txtTarget), target);
  TypeBase();
  EXPECT_EQ(Run(), "完了しました。");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), target + "a.txt\r\n");

  // Started in that folder, the folder list holds its bytes, and confirming
  // at once puts them into the target.
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(target.c_str()), 0);
  window.reset();
  Open();
  EXPECT_EQ(window->FolderListPath(), target.substr(0, target.size() - 1));
  Click("comPathAdd");
  EXPECT_EQ(window->Text(TextBox::txtTarget), target);
  ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(NamesTest, FieldTheUserEditsHoldsWhatWasTyped) {
  tree.File("in/" + kBad + "/a.txt");
  tree.Folder("out");
  Open(tree.Path("in/" + kBad + "/"));
  auto* target = Find<QLineEdit>("txtTarget");
  target->setFocus();
  target->end(false);
  // Taking the final separator away and typing it again is an edit: from
  // then on the field is the text shown, with U+FFFD where the byte was.
  QTest::keyClick(target, Qt::Key_Backspace);
  QTest::keyClick(target, Qt::Key_Slash, Qt::NoModifier);
  EXPECT_EQ(window->Text(TextBox::txtTarget), tree.Path("in/bad\xEF\xBF\xBDname/"));
  TypeBase();
  EXPECT_EQ(Run(), "ファイルをリスト化するフォルダを開けません。");

  // The picker puts the bytes back, as it does for any folder it is given.
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("in/" + kBad)));
  Click("comFoldaSelect(0)");
  Click("comPathAdd");
  EXPECT_EQ(window->Text(TextBox::txtTarget), tree.Path("in/" + kBad + "/"));
}

// Japanese typed in an EUC-JP locale reaches the list in EUC-JP, next to
// names that are EUC-JP on disk; the status line and the messages show both.
TEST_F(NamesTest, TypedTextIsBroughtIntoTheCodePageOnceAndShownWhole) {
  Take({"ja_JP", "EUC-JP"});
  tree.File("in/" + kEucJp + "/b.txt");
  tree.Folder("out");
  Open(tree.Path("in/"));
  auto* prefix = Find<QLineEdit>("txtAddText");
  prefix->setFocus();
  for (const QString& character : {QString("前"), QString("/")})
    QTest::sendKeyEvent(QTest::Click, prefix, Qt::Key_unknown, character, Qt::NoModifier);
  EXPECT_EQ(prefix->text(), "前/");
  EXPECT_EQ(window->Text(TextBox::txtAddText), "\xC1\xB0/");
  QTest::mouseClick(Find("chkSubFolda"), Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(Find("chkFile"), Qt::LeftButton, {}, QPoint(6, 6));
  TypeBase();
  QString searching;
  DuringRun watch([&] {
    const QString status = Find<QLabel>("lblStatus")->text();
    if (!status.contains("日本語")) return false;
    searching = status;
    return true;
  });
  EXPECT_EQ(Run(), "完了しました。");
  EXPECT_EQ(searching, Q(tree.Path("in/")) + "日本語/*.* を検索しています...");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "\xC1\xB0/" + kEucJp + "/b.txt\r\n");
}

// Latin-1 holds no Japanese: the program's own words reach the window as
// Unicode all the same, and only the names are decoded from the code page.
TEST_F(NamesTest, WordsStayWholeInALocaleWithoutJapanese) {
  Take({"en_US", "ISO-8859-1"});
  tree.File("in/caf\xE9/a.txt");
  tree.Folder("out");
  Open(tree.Path("in/caf\xE9/"));
  EXPECT_EQ(Shown("txtTarget"), Q(tree.Path("in/")) + "café/");
  TypeBase();
  QString caption;
  DuringRun watch([&] {
    caption = Find<QPushButton>("comEnd")->text();
    return caption == "中止";
  });
  EXPECT_EQ(Run(), "完了しました。");
  EXPECT_EQ(caption, "中止");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), tree.Path("in/caf\xE9/a.txt\r\n"));
}

} // namespace
} // namespace trevik::test
