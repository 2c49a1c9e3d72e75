// The run controller where POSIX alone can deny a read or a write (an unprivileged user, folder modes) or cap memory.
#include "run/run_controller.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/child_process.h"
#include "support/run/fake_late_inputs.h"
#include "support/run/fake_run_view.h"
#include "support/memory_limit.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::run {
namespace {

using test::FakeRunView;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

const std::string kTextStatus = "（テキストファイル）　を作成中です・・・・。";

// The names with a line break are found as the entries are given out, also
// where the list is let go of as the walk goes: the same names as a run that
// holds the list whole.
TEST_F(RunFixture, NamesWithALineBreakAreFoundAsTheListIsGivenOut) {
  for (int i = 0; i < 17000; ++i)
    tree.File("in/sub/" + std::to_string(i) + (i % 1000 == 0 ? "\nbroken.txt" : ".txt"));
  late.now.subfolders = true;
  late.now.files.Choose(ListFile::Lst);
  const RunRequest request = late.Request();
  ASSERT_EQ(Start(), RunOutcome::Completed);
  const listing::EntriesFound held = controller.NamesWithLineBreaks();
  EXPECT_EQ(held.count, 17u);
  ASSERT_EQ(controller.Start(request), RunOutcome::Completed);
  ASSERT_GT(controller.Engine().EntriesLetGo(), 0u);
  EXPECT_EQ(controller.NamesWithLineBreaks().count, held.count);
  EXPECT_EQ(controller.NamesWithLineBreaks().first, held.first);
  for (const std::string& name : held.first) EXPECT_NE(name.find("\nbroken.txt"), std::string::npos) << name;
}

TEST_F(RunFixture, UnreadableTargetIsReportedAsUnopenable) {
  tree.Folder("locked");
  tree.OpenToEveryone();
  tree.Mode("locked", 0333);
  std::string why;
  const auto journal = test::RunUnprivileged(
      [&] {
        FakeRunView view;
        RunController run(view, test::kRootCollation);
        const RunOutcome outcome = run.Start(TextListRequest(tree.Path("locked/"), tree.Path("out/list")));
        const bool unopenable = outcome == RunOutcome::TargetUnopenable;
        return std::string(unopenable ? "unopenable" : "other") + "|" + view.journal.at(0);
      },
      &why);
  ASSERT_TRUE(journal.has_value()) << why;
  EXPECT_EQ(*journal, "unopenable|message " + std::string(kMsgTargetUnopenable));
}

// A folder that the walk cannot read is told to the view at the walk's next
// turn, here the next target's, before any list is written: a front end can
// name it as it is met.
TEST_F(RunFixture, AnUnreadableFolderIsToldToTheViewAtTheWalksNextTurn) {
  tree.Folder("in/one/locked");
  tree.File("in/two/c.txt", "c");
  tree.OpenToEveryone();
  tree.Mode("in/one/locked", 0);
  std::string why;
  const auto result = test::RunUnprivileged(
      [&] {
        FakeRunView fresh;
        RunController run(fresh, test::kRootCollation);
        RunRequest request = late.Request();
        request.subfolders = true;
        request.targets = {tree.Path("in/one/"), tree.Path("in/two/")};
        if (run.Start(request) != RunOutcome::Completed) return std::string("not completed");
        const auto told = std::find(fresh.journal.begin(), fresh.journal.end(),
                                    "unreadable " + tree.Path("in/one/locked/") + ": " + std::strerror(EACCES));
        const auto two = std::find(fresh.journal.begin(), fresh.journal.end(),
                                   "status " + tree.Path("in/two/") + "*.txt" + std::string(kSearchingSuffix));
        const auto writing =
            std::find(fresh.journal.begin(), fresh.journal.end(), "status " + Out(".txt") + kTextStatus);
        if (told == fresh.journal.end() || two == fresh.journal.end() || writing == fresh.journal.end())
          return std::string("missing from the journal");
        return std::string(two < told && told < writing ? "told in the walk" : "told elsewhere") + ", " +
               std::to_string(std::count_if(fresh.journal.begin(), fresh.journal.end(),
                                            [](const std::string& e) { return e.rfind("unreadable ", 0) == 0; }));
      },
      &why);
  ASSERT_TRUE(result.has_value()) << why;
  EXPECT_EQ(*result, "told in the walk, 1");
}

// A turn during the check of the target can fail as any turn can (memory):
// the run ends with its message while the check, still waiting for the
// share's answer, is let go, where a thread left joinable ends the program.
TEST(RunControllerShareTest, ATurnThatFailsWhileTheTargetIsCheckedEndsTheRunWithItsMessage) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TempTree tree;
  tree.File("source/a.txt", "a");
  tree.Folder("share");
  tree.Folder("out");
  // The stand-in holds the check's opening of the target until the run has
  // ended, so the turn comes while the check waits however busy the machine.
  test::ShareHold hold("/");
  const test::MountedShare share(tree.Path("source"), tree.Path("share"), 0, &hold);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  struct FailingView : FakeRunView {
    void ProcessEventsWhileWaiting() override {
      ++turns;
      throw std::bad_alloc();
    }
    int turns = 0;
  } view;
  RunController run(view, test::kRootCollation);
  EXPECT_EQ(run.Start(TextListRequest(tree.Path("share/"), tree.Path("out/list"))), RunOutcome::OutOfMemory);
  EXPECT_TRUE(hold.WaitUntilHeld()) << "the check never opened the target";
  EXPECT_EQ(view.turns, 1);
  ASSERT_FALSE(view.journal.empty());
  EXPECT_EQ(view.journal.back().rfind("message " + std::string(kMsgOutOfMemory), 0), 0u) << view.journal.back();
  EXPECT_EQ(run.State(), RunState::Idle);
  EXPECT_TRUE(FolderNames(tree.Path("out")).empty());
}

// A folder that takes no new file: a file there that can be written is
// written in place, one that cannot is reported and kept.
TEST_F(RunFixture, OutputIntoAReadOnlyFolderIsWrittenInPlaceOrReportedAndKept) {
  const struct Case {
    unsigned mode;
    bool written;
  } cases[] = {{0444, false}, {0666, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    tree.Mode("out", 0755);
    tree.File("out/list.txt", "older");
    tree.OpenToEveryone();
    tree.Mode("out/list.txt", c.mode);
    tree.Mode("out", 0555);
    std::string why;
    const auto result = test::RunUnprivileged(
        [&] {
          FakeRunView fresh;
          RunController run(fresh, test::kRootCollation);
          const RunOutcome outcome = run.Start(late.Request());
          const char* how = outcome == RunOutcome::OutputFailed ? "failed"
                            : outcome == RunOutcome::Completed  ? "completed"
                                                                : "other";
          std::string list;
          for (const auto& entry : run.Engine().Entries().ToVector()) list += entry + "\r\n";
          return std::string(how) + "|" + (fresh.messages.empty() ? "" : fresh.messages[0]) + "|" + list;
        },
        &why);
    ASSERT_TRUE(result.has_value()) << why;
    if (c.written) {
      const std::string list = result->substr(result->rfind('|') + 1);
      EXPECT_EQ(*result, "completed|" + std::string(kMsgCompleted) + "|" + list);
      EXPECT_NE(list, "");
      EXPECT_EQ(ReadFileBytes(Out(".txt")), list);
    } else {
      EXPECT_EQ(result->rfind("failed|" + std::string(kMsgCannotSave) + "\n" + Out(".txt") + "\n", 0), 0u) << *result;
      EXPECT_EQ(ReadFileBytes(Out(".txt")), "older");
    }
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

// Memory that runs out in the walk, the sort or an output ends the run as a
// failure: the file being written goes (the older list stays), the list is
// freed, the box says what the run was doing, and the window is back in Idle.
// The limit is real: the child's address space is capped at the step's start.
TEST(RunControllerMemoryTest, RunningOutOfMemoryEndsTheRunCleanlyAtEachStep) {
  if (const std::optional<std::string> why = test::WhyNoMemoryLimit()) GTEST_SKIP() << *why;
  TempTree tree;
  // Enough entries that their list needs megabytes, which the capped child
  // can only get from the system.
  const std::string longName(200, 'n');
  for (int i = 0; i < 8000; ++i) tree.File("big/" + std::to_string(i) + longName);
  tree.File("small/a.txt");
  tree.File("out/list.txt", "older");
  const std::string list = tree.Path("out/list.txt");
  const struct Case {
    const char* what;
    std::string target;
    bool sorted;
    std::size_t prefixBytes;
    std::string limitAtStatus;  // the status text at whose start the cap is set; empty for the first turn
    RunStep step;
    std::string subject;
    std::string box;
  } cases[] = {
      {"walk", tree.Path("big/"), false, 0, "", RunStep::Listing, tree.Path("big/"),
       std::string(kMsgOutOfMemory) + "\n" + tree.Path("big/") + std::string(run::kSearchingSuffix)},
      {"sort", tree.Path("big/"), true, 0, std::string(run::kSortingStatus), RunStep::Sorting, "",
       std::string(kMsgOutOfMemory) + "\n" + std::string(run::kSortingStatus)},
      {"writing", tree.Path("small/"), false, 256 * 1024, list + kTextStatus, RunStep::Writing, list,
       std::string(kMsgOutOfMemory) + "\n" + list + kTextStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::optional<std::string> result = test::RunInChild(
        [&] {
          // The run opens its target on a thread of its own, whose first
          // allocation would reserve a malloc arena of its own; the cap below
          // would then leave that reserve's tens of MiB to the run. With one
          // arena the cap is what the run gets.
          if (::mallopt(M_ARENA_MAX, 1) != 1) return std::string("arena limit refused");
          FakeRunView view;
          RunRequest request = TextListRequest(c.target, tree.Path("out/list"));
          request.prefix = std::string(c.prefixBytes, 'p');
          request.sortList = c.sorted;
          RunController run(view, test::kRootCollation);
          std::string capped = "not capped";
          auto cap = [&] {
            if (capped == "not capped") capped = test::LimitAddressSpaceToNowPlus(0, &capped) ? "capped" : capped;
          };
          if (c.limitAtStatus.empty()) {
            view.At(1, cap);
          } else {
            view.onStatus = [&] {
              if (view.status == c.limitAtStatus) cap();
            };
          }
          const RunOutcome outcome = run.Start(request);
          const Message message = view.messageLog.empty() ? Message{} : view.messageLog.back();
          const bool idle = run.State() == RunState::Idle && view.endCaption == kCaptionExit &&
                            view.pointer == Pointer::Default && view.status.empty();
          return capped + "|" + (outcome == RunOutcome::OutOfMemory ? "out of memory" : "other outcome") + "|" +
                 std::to_string(static_cast<int>(message.step)) + "|" + message.subject + "|" +
                 (view.messages.empty() ? "" : view.messages.back()) + "|" + (idle ? "idle" : "not idle") + "|" +
                 std::to_string(run.Engine().Entries().size() + run.Engine().SortBox().Count());
        },
        test::Privileges::Keep, &why);
    ASSERT_TRUE(result.has_value()) << why;
    EXPECT_EQ(*result, "capped|out of memory|" + std::to_string(static_cast<int>(c.step)) + "|" + c.subject + "|" +
                           c.box + "|idle|0");
    EXPECT_EQ(ReadFileBytes(list), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

} // namespace
} // namespace trevik::run
