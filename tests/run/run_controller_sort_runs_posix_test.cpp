// The run controller sorting a list in runs on disk (the tests' small bound on a run): the same lists, and a temporary folder that fails them named.
#include "run/run_controller.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "run/run_stop.h"
#include "platform/output_file.h"
#include "support/run_in_child.h"
#include "support/temp_tree.h"
#include "support/run/fake_late_inputs.h"
#include "support/run/fake_run_view.h"

namespace trevik::run {
namespace {

using test::FakeRunView;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

// Names that tie under the collation (case, width), Japanese ones, and
// folders of their own, enough for dozens of runs under a bound of 2 KiB.
void PlantTree(TempTree& tree) {
  const char* stems[] = {"Report", "report", "REPORT", "資料", "しりょう", "ａｂｃ", "abc", "a b", "a-b"};
  for (int folder = 0; folder < 6; ++folder)
    for (int k = 0; k < 60; ++k)
      tree.File("in/" + std::string(stems[folder % 9]) + std::to_string(folder) + "/" + stems[k % 9] +
                std::to_string(k % 13) + "_" + std::to_string(k) + ".txt");
}

// A sorted run of the whole tree into the three lists.
RunRequest SortedRun(const TempTree& tree, bool foldersOnly) {
  RunRequest request;
  request.targets = {tree.Path("in/")};
  request.basePath = tree.Path("out/list");
  request.patterns = {"*.*"};
  request.subfolders = true;
  request.sortList = true;
  request.foldersOnly = foldersOnly;
  for (const ListFile file : {ListFile::Lst, ListFile::Htm, ListFile::Txt}) request.files.Choose(file);
  return request;
}

struct Written {
  std::string outcome;
  Message message;
  std::vector<std::string> files;  // .lst, .htm, .txt
};

// One sorted run of the whole tree in a child, with TMPDIR and the run's
// bound set there (`bound` empty: none), `prepare` run first.
Written RunSorted(TempTree& tree, const std::string& tmpdir, const std::string& bound, bool foldersOnly,
                  const std::function<void()>& prepare = [] {}) {
  std::string why;
  const std::optional<std::vector<std::string>> out = test::RunInChild(
      [&] {
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        if (bound.empty()) ::unsetenv("TREVIK_TEST_SORT_RUN_BYTES");
        else ::setenv("TREVIK_TEST_SORT_RUN_BYTES", bound.c_str(), 1);
        prepare();
        FakeRunView view;
        RunController run(view, test::kRootCollation);
        const RunOutcome outcome = run.Start(SortedRun(tree, foldersOnly));
        const Message message = view.messageLog.empty() ? Message{} : view.messageLog.back();
        return std::vector<std::string>{outcome == RunOutcome::Completed      ? "completed"
                                        : outcome == RunOutcome::OutputFailed ? "output failed"
                                                                              : "other",
                                        std::to_string(static_cast<int>(message.kind)),
                                        std::to_string(static_cast<int>(message.step)),
                                        message.subject,
                                        message.reason,
                                        view.messages.empty() ? "" : view.messages.back()};
      },
      &why);
  EXPECT_TRUE(out.has_value()) << why;
  Written written;
  if (!out || out->size() != 6) return written;
  written.outcome = (*out)[0];
  written.message.kind = static_cast<MessageKind>(std::stoi((*out)[1]));
  written.message.step = static_cast<RunStep>(std::stoi((*out)[2]));
  written.message.subject = (*out)[3];
  written.message.reason = (*out)[4];
  written.message.text = "";
  for (const char* extension : {".lst", ".htm", ".txt"})
    written.files.push_back(ReadFileBytes(tree.Path("out/list") + extension));
  written.files.push_back((*out)[5]);
  return written;
}

TEST(RunSortRunsTest, ListsSortedInManyRunsEqualTheListsSortedAtOnceByteForByte) {
  TempTree tree;
  PlantTree(tree);
  tree.Folder("out");
  tree.Folder("tmp");
  for (const bool foldersOnly : {false, true}) {
    SCOPED_TRACE(foldersOnly ? "folders only" : "entries");
    const Written once = RunSorted(tree, tree.Path("tmp"), "", foldersOnly);
    ASSERT_EQ(once.outcome, "completed");
    ASSERT_FALSE(once.files[2].empty());
    // A bound of one byte makes every string a run of its own.
    for (const std::string bound : {"1", "2048"}) {
      SCOPED_TRACE("a run of " + bound + " bytes");
      const Written runs = RunSorted(tree, tree.Path("tmp"), bound, foldersOnly);
      EXPECT_EQ(runs.outcome, "completed");
      for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(runs.files[k] == once.files[k]) << "output " << k;
      EXPECT_TRUE(FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
    }
  }
}

// A temporary folder that cannot take the runs ends the run before any list
// is opened: as an output that could not be written, naming that folder and
// the system's reason; the older lists stay and no file is left anywhere.
TEST(RunSortRunsTest, ATemporaryFolderThatCannotTakeTheRunsFailsTheRunAndKeepsTheOlderLists) {
  TempTree tree;
  PlantTree(tree);
  tree.Folder("tmp");
  tree.File("a-file");
  for (const char* extension : {".lst", ".htm", ".txt"}) tree.File(std::string("out/list") + extension, "older");
  const struct Case {
    const char* name;
    std::string tmpdir;
    rlim_t fileLimit;  // RLIM_INFINITY: none
    std::string reason;
  } cases[] = {
      {"missing", tree.Path("gone"), RLIM_INFINITY, "No such file"},
      {"a file", tree.Path("a-file"), RLIM_INFINITY, "Not a directory"},
      {"full for the run", tree.Path("tmp"), 1000, "too large"},
  };
  for (const bool foldersOnly : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (foldersOnly ? ", folders only" : ""));
      const Written failed = RunSorted(tree, c.tmpdir, "2048", foldersOnly, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileLimit == RLIM_INFINITY) return;
        const rlimit limit{c.fileLimit, c.fileLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
      });
      EXPECT_EQ(failed.outcome, "output failed");
      EXPECT_EQ(failed.message.kind, MessageKind::CannotSave);
      EXPECT_EQ(failed.message.step, RunStep::Sorting);
      EXPECT_EQ(failed.message.subject, c.tmpdir);
      EXPECT_NE(failed.message.reason.find(c.reason), std::string::npos) << failed.message.reason;
      EXPECT_EQ(failed.files[3], std::string(kMsgCannotSave) + "\n" + std::string(kMsgSortScratch) + "\n" + c.tmpdir +
                                     "\n" + failed.message.reason);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(failed.files[k], "older") << "output " << k;
      EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst", "list.txt"}));
      EXPECT_TRUE(FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
    }
  }
}

// A window's sorted run, which reads its fields late: they are all read
// once the walk is over and before the list is read back from the sort
// box, so that the outputs are filled as it is read back and the list is
// never held whole (where the temporary files have no name), in the same
// bytes as one sort held whole by trevik-list's run, for a list of the
// entries as for one of the folders; the status lines still
// come as they did, the sort's before the writers'.
TEST(RunSortRunsTest, AWindowsSortedListInManyRunsIsFilledAsItIsReadBackInTheSameBytes) {
  TempTree tree;
  PlantTree(tree);
  // More entries than a reading back gives out together.
  for (int folder = 0; folder < 3; ++folder)
    for (int k = 0; k < 6000; ++k)
      tree.File("in/bulk" + std::to_string(folder) + "/" + (k % 3 == 0 ? "Report" : k % 3 == 1 ? "資料" : "report") +
                std::to_string(k) + ".txt");
  tree.Folder("out");
  tree.Folder("tmp");
  const std::vector<std::string> extensions = {".lst", ".htm", ".txt", ".csv", ".index.html"};
  RunRequest request = SortedRun(tree, false);
  for (const ListFile file : {ListFile::Csv, ListFile::Index}) request.files.Choose(file);
  request.relativeNames = true;
  request.replacement = "\\";
  request.prefix = "docs/";

  // `bound` empty: none; `late`: through late inputs, as a window runs.
  const auto run = [&](const std::string& base, const std::string& bound, bool late) {
    std::string why;
    const std::optional<std::vector<std::string>> out = test::RunInChild(
        [&] {
          ::setenv("TMPDIR", tree.Path("tmp").c_str(), 1);
          if (bound.empty()) ::unsetenv("TREVIK_TEST_SORT_RUN_BYTES");
          else ::setenv("TREVIK_TEST_SORT_RUN_BYTES", bound.c_str(), 1);
          FakeRunView view;
          RunController controller(view, test::kRootCollation);
          test::FakeLateInputs inputs;
          inputs.now = request;
          inputs.now.basePath = tree.Path("out/" + base);
          inputs.alsoInto = &view.journal;
          const RunOutcome outcome = late ? controller.Start(inputs.Request(), &inputs, std::stop_token())
                                          : controller.Start(inputs.Request());
          std::vector<std::string> result{outcome == RunOutcome::Completed ? "completed" : "other",
                                          controller.Engine().EntriesLetGo() > 0 ? "let go" : "held"};
          const std::string sorting = "status " + std::string(kSortingStatus);
          for (const std::string& call : view.journal)
            if (call.starts_with("read ") || call == sorting || call.starts_with("status " + tree.Path("out/")) ||
                call == "status " + std::string(kStatusConverting))
              result.push_back(call);
          return result;
        },
        &why);
    EXPECT_TRUE(out.has_value()) << why;
    return out.value_or(std::vector<std::string>(2));
  };
  for (const bool foldersOnly : {false, true}) {
    SCOPED_TRACE(foldersOnly ? "folders only" : "entries");
    request.foldersOnly = foldersOnly;
    const std::string once = foldersOnly ? "folders-once" : "once";
    const std::string windowBase = foldersOnly ? "folders-window" : "window";
    // A bound of one byte makes every folder a run of its own.
    const std::vector<std::string> window = run(windowBase, foldersOnly ? "1" : "4096", true);
    ASSERT_EQ(run(once, "", false)[0], "completed");
    EXPECT_EQ(window[0], "completed");
    if (!foldersOnly) {
      platform::OutputFile probe;
      ASSERT_TRUE(probe.Open(tree.Path("out/probe")));
      EXPECT_EQ(window[1], probe.TemporaryIsNameless() ? "let go" : "held");
      probe.Abandon();
    }
    for (const std::string& extension : extensions) {
      SCOPED_TRACE(extension);
      const std::string bytes = ReadFileBytes(tree.Path("out/" + windowBase + extension));
      EXPECT_GT(bytes.size(), foldersOnly ? 200u : 18000u * 10);
      EXPECT_TRUE(bytes == ReadFileBytes(tree.Path("out/" + once + extension))) << "the lists differ";
    }
    EXPECT_TRUE(FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";

    // Each read after the walk comes before the sort, in its order; then the
    // status lines as they always came.
    std::vector<std::string> expected = {"read folders only", "read replacement"};
    for (const std::string& extension : extensions) {
      expected.push_back("read writes " + extension);
      expected.push_back("read base path");
    }
    expected.push_back("status " + std::string(kSortingStatus));
    expected.push_back("status " + std::string(kStatusConverting));
    for (const std::string& extension : extensions) expected.push_back(tree.Path("out/" + windowBase) + extension);
    std::vector<std::string> after(window.begin() + 2, window.end());
    const auto walked = std::find(after.begin(), after.end(), "read folders only");
    ASSERT_NE(walked, after.end());
    after.erase(after.begin(), walked);
    // The writers' lines name the file; their words are the writers' own.
    for (std::string& call : after)
      if (call.starts_with("status " + tree.Path("out/" + windowBase)))
        call = call.substr(7, call.find("（") - 7);
    EXPECT_EQ(after, expected);
  }
}

// The window's Cancel command in any of the turns that a sort in runs gives
// (a spill's during the walk, the sort's, its reading back's): the run ends
// cancelled, the older lists stay, nothing is left in either folder, and
// the status line, which showed the sort's progress, shows nothing more of
// the sort after the cancel (the first writer still starts and meets it);
// so too in a window's run, whose outputs are open during the read-back.
TEST(RunSortRunsTest, ACancelInAnyTurnOfASortInRunsKeepsTheOlderLists) {
  TempTree tree;
  for (int folder = 0; folder < 4; ++folder)
    for (int k = 0; k < 600; ++k)
      tree.File("in/" + std::to_string(folder) + "/" + (k % 2 == 0 ? "Report" : "資料") + std::to_string(k) + ".txt");
  tree.Folder("tmp");
  for (const char* extension : {".lst", ".htm", ".txt"}) tree.File(std::string("out/list") + extension, "older");
  // Cancels in the turn `cancelAt` (0: none); gives the outcome, the turns
  // given, whether the status showed the sort's progress, and what it showed
  // of the sort after the cancel.
  const auto run = [&](long cancelAt, bool late) {
    std::string why;
    const std::optional<std::vector<std::string>> out = test::RunInChild(
        [&] {
          ::setenv("TMPDIR", tree.Path("tmp").c_str(), 1);
          ::setenv("TREVIK_TEST_SORT_RUN_BYTES", "16384", 1);
          FakeRunView view;
          RunController controller(view, test::kRootCollation);
          RunStop stop;
          bool progress = false;
          std::string afterCancel;
          view.onStatus = [&] {
            if (view.status.starts_with(SortingProgressText(0).substr(0, kSortingStatus.size() + 3)))
              progress = true;
            if (view.waitingCalls >= cancelAt && cancelAt != 0 && view.status.find(kSortingStatus) != std::string::npos)
              afterCancel += view.status;
          };
          view.onWaiting = [&] {
            if (view.waitingCalls == cancelAt) (void)stop.ExitOrCancel();
          };
          test::FakeLateInputs inputs;
          inputs.now = SortedRun(tree, false);
          const RunOutcome outcome = controller.Start(inputs.Request(), late ? &inputs : nullptr, stop.Starting());
          (void)stop.Ended();
          return std::vector<std::string>{outcome == RunOutcome::Completed   ? "completed"
                                          : outcome == RunOutcome::Cancelled ? "cancelled"
                                                                             : "other",
                                          std::to_string(view.waitingCalls), progress ? "progress" : "",
                                          afterCancel};
        },
        &why);
    EXPECT_TRUE(out.has_value()) << why;
    return out.value_or(std::vector<std::string>(4));
  };
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "a window's run" : "trevik-list's run");
    const std::vector<std::string> whole = run(0, late);
    ASSERT_EQ(whole[0], "completed");
    EXPECT_EQ(whole[2], "progress") << "the status line never showed how far the sort had come";
    const std::string sorted = ReadFileBytes(tree.Path("out/list.txt"));
    EXPECT_NE(sorted, "older");
    for (const char* extension : {".lst", ".htm", ".txt"}) tree.File(std::string("out/list") + extension, "older");
    const long turns = std::stol(whole[1]);
    ASSERT_GE(turns, 3);
    // Some turns come by the clock (one every 10 ms of a long step), so another
    // run may give fewer: a turn that a run never gives is not a case of its.
    // One at the start of each step comes in every run, so some always are.
    long reached = 0;
    for (long cancelAt = 1; cancelAt <= turns; ++cancelAt) {
      SCOPED_TRACE("cancelled in turn " + std::to_string(cancelAt));
      const std::vector<std::string> cancelled = run(cancelAt, late);
      if (cancelled[0] == "completed" && std::stol(cancelled[1]) < cancelAt) {
        for (const char* extension : {".lst", ".htm", ".txt"}) tree.File(std::string("out/list") + extension, "older");
        continue;
      }
      ++reached;
      EXPECT_EQ(cancelled[0], "cancelled");
      EXPECT_EQ(cancelled[3], "") << "the sort on the status line after the cancel";
      for (const char* extension : {".lst", ".htm", ".txt"})
        EXPECT_EQ(ReadFileBytes(tree.Path("out/list") + extension), "older") << extension;
      EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst", "list.txt"}));
      EXPECT_TRUE(FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
    }
    EXPECT_GE(reached, 3) << "the runs gave fewer turns than each run's steps";
  }
}

} // namespace
} // namespace trevik::run
