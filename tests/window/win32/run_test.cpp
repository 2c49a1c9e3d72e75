// Tests of whole runs on Win32 through the "開始" and "中止" buttons, and of closing the window mid-run.
#include "support/temp_tree.h"
#include "support/under_wine.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using run::RunState;

// Fixture for whole runs. The run takes place inside Click("comStart"), and the tests read its
// results right after that call, so whatever has to happen during the run, a DuringRun action or
// the MessageCloser, must be set up before the click.
class RunTest : public WindowTest {
protected:
  void LayOut(int files) { LayOutRunFiles(tree, files); }
  // The target needs its final separator, while the save path ends in a base name, to which the
  // run adds the extension: "out/list" becomes "out/list.txt".
  void FillFields() {
    Type("txtTarget", tree.Path("in/"));
    Type("txtSavePath", tree.Path("out/list"));
  }
  std::string Status() { return Text("lblStatus"); }
  std::string EndCaption() { return Text("comEnd"); }
  std::string Expected(int files) { return RunFilesList(tree, files); }
  static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

  TempTree tree;
};

TEST_F(RunTest, StartRunsAWholeListingAndShowsTheCompletionMessage) {
  LayOut(3);
  Open();
  FillFields();
  Click("chkSoat");
  std::string statusSeen, captionSeen;
  bool busySeen = false;
  // The action is offered the run's state repeatedly: false means the awaited moment has not come,
  // true means the work is done. Values are copied here because the status, caption and pointer
  // are back to normal once the click returns.
  DuringRun watch([&] {
    if (!Has(Status(), "を検索しています")) return false;
    statusSeen = Status();
    captionSeen = EndCaption();
    busySeen = PointerIsBusy();
    return true;
  });
  // Must exist before the start, since the completion message is modal and would otherwise hold up
  // the click.
  MessageCloser closer(window->Handle());
  Click("comStart");

  // ASSERT rather than EXPECT, because the lines below index the first message.
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  EXPECT_EQ(closer.shown[0].title, "Trevik");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), Expected(3));
  // An exact list of names, so a temporary file left behind would fail here.
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  // rfind with position 0 can match only at the start, so this means "begins with the target
  // folder".
  EXPECT_EQ(statusSeen.rfind(tree.Path("in/"), 0), 0u) << statusSeen;
  EXPECT_EQ(captionSeen, "中止");
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_FALSE(PointerIsBusy());
  EXPECT_EQ(window->Controller().State(), RunState::Idle);
  // No output chosen: the .txt list, and its box stays checked.
  EXPECT_EQ(::SendMessageW(Find("chkCreateFile(2)"), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(RunTest, JapaneseNamesReachTheListAsTheSystemCodePageHoldsThem) {
  tree.File("in/日本語.txt", "x");
  tree.Folder("out");
  Open();
  FillFields();
  MessageCloser closer(window->Handle());
  Click("comStart");
  ASSERT_EQ(closer.shown.size(), 1u);
  // A name written with "?" is counted on a line of its own.
  EXPECT_EQ(closer.shown[0].text,
            ::GetACP() == 932 ? std::string("完了しました。")
                              : "完了しました。\n1 個の名前を、コードページにない文字を「?」に置き換えて書き出しました。");
  // The list is in the ANSI code page: 932 holds the name, 1252 has "?" for it.
  const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
  const std::string name = ::GetACP() == 932 ? "\x93\xFA\x96\x7B\x8C\xEA.txt" : "???.txt";
  EXPECT_NE(list.find(name + "\r\n"), std::string::npos) << list;
}

TEST_F(RunTest, StartWithAWrongFieldShowsItsMessageAndChangesNothing) {
  // The target must end in a separator and the base must not. In the last row both are wrong, and
  // the target's message is the one expected, so the target is checked first.
  const struct Case {
    const char* target;
    const char* base;
    const char* message;
  } cases[] = {
      {"C:\\no\\final\\separator", "C:\\out\\list", "ファイルをリスト化するフォルダ名が不正です。"},
      {"", "C:\\out\\list", "ファイルをリスト化するフォルダ名が不正です。"},
      {"C:\\data\\", "C:\\out\\", "ファイルを保存するフォルダ名が不正です。"},
      {"C:\\data", "C:\\out\\", "ファイルをリスト化するフォルダ名が不正です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " | " + c.base);
    Open(c.target);
    Type("txtSavePath", c.base);
    // Made after Open, because it needs the handle of the window opened for this row.
    MessageCloser closer(window->Handle());
    Click("comStart");
    ASSERT_EQ(closer.shown.size(), 1u);
    EXPECT_EQ(closer.shown[0].text, c.message);
    EXPECT_EQ(EndCaption(), "終了");
    EXPECT_FALSE(PointerIsBusy());
    EXPECT_EQ(Status(), "");
  }
}

TEST_F(RunTest, CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile) {
  LayOut(20);
  // An existing list under the output's name, to show that a cancelled run does not touch it.
  tree.File("out/list.txt", "older list\r\n");
  Open();
  FillFields();
  DuringRun cancel([&] {
    // Waits for the writing stage; cancelling during the search is the next test's case.
    if (!Has(Status(), "作成中")) return false;
    Click("comEnd");
    return true;
  });
  MessageCloser closer(window->Handle());
  Click("comStart");

  // Proves that the cancel really fell within the run.
  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_FALSE(PointerIsBusy());
  EXPECT_EQ(window->Controller().State(), RunState::Idle);
  // The same button ends the program when idle, so the click must have counted as a cancel only.
  EXPECT_FALSE(window->Ended());
  EXPECT_TRUE(::IsWindowVisible(window->Handle()));
}

TEST_F(RunTest, CancelDuringTheSearchWritesNoOutput) {
  LayOut(5);
  Open();
  FillFields();
  DuringRun cancel([&] {
    if (!Has(Status(), "を検索しています")) return false;
    Click("comEnd");
    return true;
  });
  MessageCloser closer(window->Handle());
  Click("comStart");
  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  // The folder exists but is empty: the cancel came before any output was begun.
  EXPECT_TRUE(FolderNames(tree.Path("out")).empty());
  EXPECT_EQ(EndCaption(), "終了");
}

TEST_F(RunTest, SecondStartDuringARunIsIgnored) {
  LayOut(5);
  Open();
  FillFields();
  RunState stateAfterSecondClick = RunState::Idle;
  // A value the run does not produce, so that an action that was never carried out cannot pass for
  // the expected 0.
  std::size_t messagesAfterSecondClick = 99;
  MessageCloser closer(window->Handle());
  DuringRun again([&] {
    if (EndCaption() != "中止") return false;
    Click("comStart");
    stateAfterSecondClick = window->Controller().State();
    messagesAfterSecondClick = closer.shown.size();
    return true;
  });
  Click("comStart");

  EXPECT_TRUE(again.done);
  EXPECT_EQ(stateAfterSecondClick, RunState::Running);
  EXPECT_EQ(messagesAfterSecondClick, 0u);
  // One message in all: the second click neither starts a run nor leaves one waiting for later.
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), Expected(5));
}

TEST_F(RunTest, ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenEnds) {
  LayOut(20);
  tree.File("out/list.txt", "older list\r\n");
  Open();
  FillFields();
  // Both flags start at the opposite of what is expected, so they pass only if the action sets
  // them.
  bool visibleRightAfterClose = false;
  bool endedRightAfterClose = true;
  DuringRun closeNow([&] {
    if (!Has(Status(), "作成中")) return false;
    ::SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
    // SendMessage returns after WM_CLOSE is handled, so these two values show that closing is put
    // off: the window stays until the cancelled run has finished, and ends then.
    visibleRightAfterClose = ::IsWindowVisible(window->Handle()) != FALSE;
    endedRightAfterClose = window->Ended();
    return true;
  });
  MessageCloser closer(window->Handle());
  Click("comStart");

  EXPECT_TRUE(closeNow.done);
  EXPECT_TRUE(visibleRightAfterClose);
  EXPECT_FALSE(endedRightAfterClose);
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(::IsWindowVisible(window->Handle()));
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

TEST_F(RunTest, OutputBoxCheckedDuringTheSearchIsWrittenToo) {
  LayOut(3);
  Open();
  FillFields();
  // The output boxes are read again just before each output.
  DuringRun pick([&] {
    if (!Has(Status(), "を検索しています")) return false;
    Click("chkCreateFile(0)");
    return true;
  });
  MessageCloser closer(window->Handle());
  Click("comStart");
  EXPECT_TRUE(pick.done);
  ASSERT_EQ(closer.shown.size(), 1u);
  // Box 0 adds the .lst output beside the .txt one, which was already checked.
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.lst", "list.txt"}));
}

TEST_F(RunTest, PickedFolderWithAnUnpairedSurrogateIsListed) {
  // Windows allows such a name; only its UTF-16 is valid, not as Unicode.
  const std::wstring odd = std::wstring(L"odd") + wchar_t(0xD800) + L"name";
  tree.Folder("in");
  tree.Folder("out");
  const std::wstring folder = WideOf(tree.Path("in\\")) + odd;
  const bool made = ::CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
  // Only Wine is excused; on Windows a failure to create the folder fails the test at the next
  // line.
  if (!made && UnderWine()) GTEST_SKIP() << "Wine keeps names in UTF-8, which cannot hold an unpaired surrogate";
  ASSERT_TRUE(made);
  ASSERT_TRUE(::CloseHandle(::CreateFileW((folder + L"\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)));
  Open();
  Type("txtSavePath", tree.Path("out/list"));
  ASSERT_TRUE(window->OpenFolderListPath(Utf8Of(folder)));
  Click("comPathAdd");
  // The odd name went through Utf8Of and comes back through WideOf, so both ways must keep the
  // lone surrogate unchanged.
  EXPECT_EQ(WideOf(window->Text(window::TextBox::txtTarget)), folder + L"\\");
  MessageCloser closer(window->Handle());
  Click("comStart");
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  // The code page has no character for it: the list holds "?" there.
  EXPECT_NE(ReadFileBytes(tree.Path("out/list.txt")).find("odd?name\\a.txt\r\n"), std::string::npos);
}

} // namespace
} // namespace trevik::test
