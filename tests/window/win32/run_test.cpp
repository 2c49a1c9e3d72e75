// Tests of whole runs on Win32 through the "開始" and "中止" buttons, and of closing the window mid-run.
#include "support/temp_tree.h"
#include "support/under_wine.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using run::RunState;

// The fixture that the shared scenarios play on (tests/window/window_scenarios.h says what it offers).
class RunTest : public WindowTest {
public:
  using During = DuringRun;
  // The shared scenarios are free functions that receive this fixture from outside, so whatever
  // they call has to be public here.
  void LayOut(int files) { LayOutRunFiles(tree, files); }
  void Open(const std::string& commandLine = "") { WindowTest::Open(commandLine); }
  // The target ends with a separator and the save path with a name. Both are needed for a run to
  // start, as the cases with wrong fields below show; "list" becomes list.txt on disk.
  void FillFields() {
    Type("txtTarget", tree.Path("in/"));
    Type("txtSavePath", tree.Path("out/list"));
  }
  void Click(const char* name) { WindowTest::Click(name); }
  std::string Status() { return Text("lblStatus"); }
  std::string EndCaption() { return Text("comEnd"); }
  bool PointerIsBusy() { return WindowTest::PointerIsBusy(); }
  // A grayed box counts as not checked here.
  bool BoxChecked(const char* name) { return ::SendMessageW(Find(name), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Asks the controller, so a scenario can tell the state of the run from what the captions and
  // the status line show.
  RunState State() { return window->Controller().State(); }
  bool Ended() { return window->Ended(); }
  bool Shown() { return ::IsWindowVisible(window->Handle()) != FALSE; }
  // SendMessageW returns after the window has handled WM_CLOSE, so a scenario can check the effect
  // on its next line.
  void CloseWindow() { ::SendMessageW(window->Handle(), WM_CLOSE, 0, 0); }
  MessageCloser CloseMessages() { return MessageCloser(window->Handle()); }
  // Takes the same count as LayOut(), so the expected list matches the files laid out.
  std::string Expected(int files) { return RunFilesList(tree, files); }
  static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

  TempTree tree;
};

// The runs both windows play are written once, in tests/window/window_scenarios.h.
TEST_F(RunTest, StartRunsAWholeListingAndShowsTheCompletionMessage) {
  // The fixture passes itself, and the scenario's checks are reported under this test's name.
  run_scenarios::StartRunsAWholeListingAndShowsTheCompletionMessage(*this);
}
TEST_F(RunTest, CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile) {
  run_scenarios::CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile(*this);
}

TEST_F(RunTest, CancelWhileTheSortShowsItsShareDoneKeepsTheOlderList) {
  run_scenarios::CancelWhileTheSortShowsItsShareDoneKeepsTheOlderList(*this);
}
TEST_F(RunTest, CancelDuringTheSearchWritesNoOutput) { run_scenarios::CancelDuringTheSearchWritesNoOutput(*this); }
TEST_F(RunTest, SecondStartDuringARunIsIgnored) { run_scenarios::SecondStartDuringARunIsIgnored(*this); }
TEST_F(RunTest, ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenEnds) {
  run_scenarios::ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenEnds(*this);
}
TEST_F(RunTest, OutputBoxCheckedDuringTheSearchIsWrittenToo) {
  run_scenarios::OutputBoxCheckedDuringTheSearchIsWrittenToo(*this);
}

TEST_F(RunTest, CsvBoxWritesTheTableAfterTheTextListWithItsOwnStatus) {
  run_scenarios::CsvBoxWritesTheTableAfterTheTextListWithItsOwnStatus(*this);
}

TEST_F(RunTest, IndexBoxWritesThePageAloneOrAfterTheListWithItsOwnStatus) {
  run_scenarios::IndexBoxWritesThePageAloneOrAfterTheListWithItsOwnStatus(*this);
}

TEST_F(RunTest, JapaneseNamesReachTheListAsTheSystemCodePageHoldsThem) {
  tree.File("in/日本語.txt", "x");
  tree.Folder("out");
  Open();
  FillFields();
  // Must exist before the click: the message appears while the click is still being handled, and
  // the count of messages is checked straight after it.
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
  // The line end is part of the search, so nothing may follow the name on its line. On failure the
  // whole list is printed.
  EXPECT_NE(list.find(name + "\r\n"), std::string::npos) << list;
}

TEST_F(RunTest, StartWithAWrongFieldShowsItsMessageAndChangesNothing) {
  // Each case spoils the target, the save path or both. A target without a final separator or an
  // empty one is refused, and so is a save path that ends in a separator and names no file. In the
  // last case both are wrong and the target's message is expected, so the target is checked first.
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
    // Made anew for each case, so `shown` counts the messages of this click alone.
    MessageCloser closer(window->Handle());
    Click("comStart");
    ASSERT_EQ(closer.shown.size(), 1u);
    EXPECT_EQ(closer.shown[0].text, c.message);
    // The caption, the pointer and the status line are those of an idle window: the run must be
    // refused before it touches any of them.
    EXPECT_EQ(EndCaption(), "終了");
    EXPECT_FALSE(PointerIsBusy());
    EXPECT_EQ(Status(), "");
  }
}

TEST_F(RunTest, PickedFolderWithAnUnpairedSurrogateIsListed) {
  // Windows allows such a name; only its UTF-16 is valid, not as Unicode.
  const std::wstring odd = std::wstring(L"odd") + wchar_t(0xD800) + L"name";
  tree.Folder("in");
  tree.Folder("out");
  // The odd name is joined to the path as UTF-16, so the folder is made with exactly these units
  // and without a conversion on the way.
  const std::wstring folder = WideOf(tree.Path("in\\")) + odd;
  const bool made = ::CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
  // Only Wine is excused. If the folder cannot be made on Windows, the check below fails.
  if (!made && UnderWine()) GTEST_SKIP() << "Wine keeps names in UTF-8, which cannot hold an unpaired surrogate";
  ASSERT_TRUE(made);
  ASSERT_TRUE(::CloseHandle(::CreateFileW((folder + L"\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)));
  Open();
  Type("txtSavePath", tree.Path("out/list"));
  // The folder goes in through the picker as UTF-8, so the surrogate has to survive the conversion
  // there.
  ASSERT_TRUE(window->OpenFolderListPath(Utf8Of(folder)));
  Click("comPathAdd");
  // Compared as UTF-16 again, which shows that the way there and back lost nothing.
  EXPECT_EQ(WideOf(window->Text(window::TextBox::txtTarget)), folder + L"\\");
  MessageCloser closer(window->Handle());
  Click("comStart");
  ASSERT_EQ(closer.shown.size(), 1u);
  // The plain message is expected, without the line that counts replaced names.
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  // The code page has no character for it: the list holds "?" there.
  EXPECT_NE(ReadFileBytes(tree.Path("out/list.txt")).find("odd?name\\a.txt\r\n"), std::string::npos);
}

} // namespace
} // namespace trevik::test
