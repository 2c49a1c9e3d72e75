// What the window tests of both toolkits play alike: whole runs, the folder a run lists and its list, the places near the screen's right edge.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run/run_controller.h"
#include "support/temp_tree.h"

namespace trevik::test {

/// The `i`-th file of a run's target, "in/f100.txt" first: up to 900 of them
/// stand in the same order by name and by number.
inline std::string RunFile(int i) { return "in/f" + std::to_string(100 + i) + ".txt"; }

/// The first `files` files of a run's target, and an empty "out/" for the
/// lists.
inline void LayOutRunFiles(TempTree& tree, int files) {
  for (int i = 0; i < files; ++i) tree.File(RunFile(i), "x");
  tree.Folder("out");
}

/// The plain list of those files in name order, as a run of "in/" writes it:
/// each full path and CR LF.
inline std::string RunFilesList(const TempTree& tree, int files) {
  std::string bytes;
  for (int i = 0; i < files; ++i) bytes += tree.Path(RunFile(i)) + "\r\n";
  return bytes;
}

/// Where the collapsed window stands when the picker is opened, and whether
/// opening it must move the window left to keep the panel on screen.
struct RightEdgeCase {
  const char* what;
  int gapToTheRight;  // pixels between the collapsed window's frame and the area's right edge
  bool moves;
};

inline constexpr RightEdgeCase kRightEdgeCases[] = {
    {"room enough", 400, false},
    {"near the right edge", 20, true},
    {"at the right edge", 0, true},
};

/// The whole runs that both toolkits' windows play alike, through the
/// buttons "開始" and "中止" and the window's closing, each written once and
/// played by each toolkit's RunTest. `T` is that fixture, which offers, by
/// the form's objectNames: `tree`, LayOut(files), Open(), FillFields() (the
/// target "in/" and the base "out/list" typed in), Click(name) (a button or
/// a check box, as the user clicks it), Status(), EndCaption(),
/// PointerIsBusy(), BoxChecked(name), State(), Ended(), Shown(),
/// CloseWindow(), CloseMessages() (a closer whose `shown` lists each message
/// box, with its title and text, as it closed it), the type `During` (a
/// check run at every turn of the event loop until it returns true once) and
/// Expected(files).
namespace run_scenarios {

inline bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

/// The lines of a list, CR LF and all, in sorted order.
inline std::vector<std::string> SortedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A turn-by-turn watch that clicks `control` once, at the first turn whose
// status line holds `words`.
template <class T>
typename T::During ClickOnceTheStatusHas(T& t, const char* words, const char* control) {
  return typename T::During([&t, words, control] {
    if (!Has(t.Status(), words)) return false;
    t.Click(control);
    return true;
  });
}

// Starts a run and, once it is over, returns the message boxes it showed;
// `writing` gets each status line shown while a file was written, once, in
// their order.
template <class T>
auto RunNotingEachFileWritten(T& t, std::vector<std::string>& writing) {
  typename T::During watch([&] {
    const std::string status = t.Status();
    if (Has(status, "作成中") && (writing.empty() || writing.back() != status)) writing.push_back(status);
    return false;
  });
  auto closer = t.CloseMessages();
  t.Click("comStart");
  return closer.shown;
}

template <class T>
void StartRunsAWholeListingAndShowsTheCompletionMessage(T& t) {
  t.LayOut(3);
  t.Open();
  t.FillFields();
  t.Click("chkSoat");
  std::string statusSeen, captionSeen;
  bool busySeen = false;
  typename T::During watch([&] {
    if (!Has(t.Status(), "を検索しています")) return false;
    statusSeen = t.Status();
    captionSeen = t.EndCaption();
    busySeen = t.PointerIsBusy();
    return true;
  });
  auto closer = t.CloseMessages();
  t.Click("comStart");

  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  EXPECT_EQ(closer.shown[0].title, "Trevik");
  EXPECT_EQ(ReadFileBytes(t.tree.Path("out/list.txt")), t.Expected(3));
  EXPECT_EQ(FolderNames(t.tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(statusSeen.rfind(t.tree.Path("in/"), 0), 0u) << statusSeen;
  EXPECT_EQ(captionSeen, "中止");
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(t.Status(), "");
  EXPECT_EQ(t.EndCaption(), "終了");
  EXPECT_FALSE(t.PointerIsBusy());
  EXPECT_EQ(t.State(), run::RunState::Idle);
  // No output chosen: the .txt list, and its box stays checked.
  EXPECT_TRUE(t.BoxChecked("chkCreateFile(2)"));
}

template <class T>
void CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile(T& t) {
  t.LayOut(20);
  t.tree.File("out/list.txt", "older list\r\n");
  t.Open();
  t.FillFields();
  auto cancel = ClickOnceTheStatusHas(t, "作成中", "comEnd");
  auto closer = t.CloseMessages();
  t.Click("comStart");

  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(t.tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(t.tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(t.Status(), "");
  EXPECT_EQ(t.EndCaption(), "終了");
  EXPECT_FALSE(t.PointerIsBusy());
  EXPECT_EQ(t.State(), run::RunState::Idle);
  EXPECT_FALSE(t.Ended());
  EXPECT_TRUE(t.Shown());
}

// The tests' small bound on a sorted run and a temporary folder of the
// test's own, for the window that runs in this process (TMPDIR on POSIX,
// TMP on Windows), while it lives.
class SortRunsFor {
public:
  SortRunsFor(const std::string& tmp, const char* bytes) {
    Set("TREVIK_TEST_SORT_RUN_BYTES", bytes);
    Set("TMPDIR", tmp.c_str());
    Set("TMP", tmp.c_str());
  }
  ~SortRunsFor() {
    for (const char* name : {"TREVIK_TEST_SORT_RUN_BYTES", "TMPDIR", "TMP"}) Set(name, nullptr);
  }
  SortRunsFor(const SortRunsFor&) = delete;
  SortRunsFor& operator=(const SortRunsFor&) = delete;

private:
  void Set(const char* name, const char* value) {
#ifdef _WIN32
    if (value == nullptr && was_.count(name) == 0) return;
    if (value != nullptr && was_.count(name) == 0) was_[name] = std::getenv(name) != nullptr ? std::getenv(name) : "";
    _putenv_s(name, value != nullptr ? value : was_[name].c_str());
#else
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
#endif
  }
  std::map<std::string, std::string> was_;
};

// A sorted list too large for one run (the tests' bound): the status line
// shows how much of the sort is done, and "中止" clicked then stops it: no
// list is written, the older one stays, and no temporary file is left.
template <class T>
void CancelWhileTheSortShowsItsShareDoneKeepsTheOlderList(T& t) {
  // More than a reading back's first look at the sort (1024 names).
  t.LayOut(2500);
  t.tree.File("out/list.txt", "older list\r\n");
  t.tree.Folder("tmp");
  const SortRunsFor runs(t.tree.Path("tmp"), "4096");
  t.Open();
  t.FillFields();
  t.Click("chkSoat");
  auto cancel = ClickOnceTheStatusHas(t, "％完了）", "comEnd");
  auto closer = t.CloseMessages();
  t.Click("comStart");

  EXPECT_TRUE(cancel.done) << "the status line never showed how much of the sort was done";
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_TRUE(ReadFileBytes(t.tree.Path("out/list.txt")) == "older list\r\n") << "the older list was replaced";
  EXPECT_EQ(FolderNames(t.tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_TRUE(FolderNames(t.tree.Path("tmp")).empty()) << "a temporary file was left behind";
  EXPECT_EQ(t.Status(), "");
  EXPECT_EQ(t.EndCaption(), "終了");
  EXPECT_FALSE(t.PointerIsBusy());
  EXPECT_EQ(t.State(), run::RunState::Idle);
  EXPECT_FALSE(t.Ended());
}

template <class T>
void CancelDuringTheSearchWritesNoOutput(T& t) {
  t.LayOut(5);
  t.Open();
  t.FillFields();
  auto cancel = ClickOnceTheStatusHas(t, "を検索しています", "comEnd");
  auto closer = t.CloseMessages();
  t.Click("comStart");
  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_TRUE(FolderNames(t.tree.Path("out")).empty());
  EXPECT_EQ(t.EndCaption(), "終了");
  EXPECT_FALSE(t.Ended());
}

template <class T>
void SecondStartDuringARunIsIgnored(T& t) {
  t.LayOut(5);
  t.Open();
  t.FillFields();
  run::RunState stateAfterSecondClick = run::RunState::Idle;
  std::size_t messagesAfterSecondClick = 99;
  auto closer = t.CloseMessages();
  typename T::During again([&] {
    if (t.EndCaption() != "中止") return false;
    t.Click("comStart");
    stateAfterSecondClick = t.State();
    messagesAfterSecondClick = closer.shown.size();
    return true;
  });
  t.Click("comStart");

  EXPECT_TRUE(again.done);
  EXPECT_EQ(stateAfterSecondClick, run::RunState::Running);
  EXPECT_EQ(messagesAfterSecondClick, 0u);
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  // In the file system's order, which need not be the names'.
  EXPECT_EQ(SortedLines(ReadFileBytes(t.tree.Path("out/list.txt"))), SortedLines(t.Expected(5)));
}

template <class T>
void ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenEnds(T& t) {
  t.LayOut(20);
  t.tree.File("out/list.txt", "older list\r\n");
  t.Open();
  t.FillFields();
  bool shownRightAfterClose = false;
  bool endedRightAfterClose = true;
  typename T::During closeNow([&] {
    if (!Has(t.Status(), "作成中")) return false;
    t.CloseWindow();
    shownRightAfterClose = t.Shown();
    endedRightAfterClose = t.Ended();
    return true;
  });
  auto closer = t.CloseMessages();
  t.Click("comStart");

  EXPECT_TRUE(closeNow.done);
  EXPECT_TRUE(shownRightAfterClose);
  EXPECT_FALSE(endedRightAfterClose);
  EXPECT_TRUE(t.Ended());
  EXPECT_FALSE(t.Shown());
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(t.tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(t.tree.Path("out")), std::vector<std::string>{"list.txt"});
}

// The output boxes are read again just before each output.
template <class T>
void OutputBoxCheckedDuringTheSearchIsWrittenToo(T& t) {
  t.LayOut(3);
  t.Open();
  t.FillFields();
  auto pick = ClickOnceTheStatusHas(t, "を検索しています", "chkCreateFile(0)");
  auto closer = t.CloseMessages();
  t.Click("comStart");
  EXPECT_TRUE(pick.done);
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(FolderNames(t.tree.Path("out")), (std::vector<std::string>{"list.lst", "list.txt"}));
}

// The .ＣＳＶ box writes the table of the files after the .txt list, each
// with its own status line while it is written, a row per entry.
template <class T>
void CsvBoxWritesTheTableAfterTheTextListWithItsOwnStatus(T& t) {
  t.LayOut(3);
  t.Open();
  t.FillFields();
  ASSERT_TRUE(t.BoxChecked("chkCreateFile(2)"));  // .ＴＸＴ is checked from the start
  t.Click("chkCreateFile(3)");
  std::vector<std::string> writing;
  const auto shown = RunNotingEachFileWritten(t, writing);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "完了しました。");
  EXPECT_EQ(FolderNames(t.tree.Path("out")), (std::vector<std::string>{"list.csv", "list.txt"}));
  ASSERT_EQ(writing.size(), 2u);
  // The line may shorten the path (and the words' first characters) to fit.
  EXPECT_TRUE(Has(writing[0], "テキストファイル）　を作成中です・・・・。")) << writing[0];
  EXPECT_TRUE(Has(writing[1], "ＣＳＶファイル）　を作成中です・・・・。")) << writing[1];
  const std::string table = ReadFileBytes(t.tree.Path("out/list.csv"));
  // The window's table speaks Japanese; one row per entry of the list.
  EXPECT_EQ(table.rfind("\xEF\xBB\xBF\"パス\",\"名前\",\"フォルダ\",\"種類\",\"サイズ\",\"更新日時\",\"作成日時\"", 0), 0u)
      << table.substr(0, 200);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4);
  for (int i = 0; i < 3; ++i) {
    const std::string row = "\r\n\"" + t.tree.Path(RunFile(i)) + "\",";
    EXPECT_NE(table.find(row), std::string::npos) << row;
  }
}

// The 索引 box writes the index page: checked alone, as the only output, as
// the other boxes are alone; beside .ＴＸＴ, after the list, each with its own
// status line while it is written.
template <class T>
void IndexBoxWritesThePageAloneOrAfterTheListWithItsOwnStatus(T& t) {
  t.LayOut(3);
  t.Open();
  t.FillFields();
  ASSERT_TRUE(t.BoxChecked("chkCreateFile(2)"));  // .ＴＸＴ is checked from the start
  t.Click("chkCreateFile(2)");
  t.Click("chkCreateFile(4)");
  ASSERT_FALSE(t.BoxChecked("chkCreateFile(2)"));
  ASSERT_TRUE(t.BoxChecked("chkCreateFile(4)"));
  {
    auto closer = t.CloseMessages();
    t.Click("comStart");
    ASSERT_EQ(closer.shown.size(), 1u);
    EXPECT_EQ(closer.shown[0].text, "完了しました。");
    EXPECT_EQ(FolderNames(t.tree.Path("out")), std::vector<std::string>{"list.index.html"});
    EXPECT_FALSE(t.BoxChecked("chkCreateFile(2)"));
  }
  // A page of its own, whole, with every name of the list in it.
  const std::string page = ReadFileBytes(t.tree.Path("out/list.index.html"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 100);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    const std::string name = RunFile(i).substr(3);  // "f100.txt"
    EXPECT_NE(page.find(name), std::string::npos) << name;
  }

  t.Click("chkCreateFile(2)");
  std::vector<std::string> writing;
  const auto shown = RunNotingEachFileWritten(t, writing);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "完了しました。");
  EXPECT_EQ(FolderNames(t.tree.Path("out")), (std::vector<std::string>{"list.index.html", "list.txt"}));
  // In the file system's order, which need not be the names'.
  EXPECT_EQ(SortedLines(ReadFileBytes(t.tree.Path("out/list.txt"))), SortedLines(t.Expected(3)));
  ASSERT_EQ(writing.size(), 2u);
  // The line may shorten the path (and the words' first characters) to fit.
  EXPECT_TRUE(Has(writing[0], "テキストファイル）　を作成中です・・・・。")) << writing[0];
  EXPECT_TRUE(Has(writing[1], "索引ファイル）　を作成中です・・・・。")) << writing[1];
}

} // namespace run_scenarios

} // namespace trevik::test
