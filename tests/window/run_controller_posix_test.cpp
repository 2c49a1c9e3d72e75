// The run controller where POSIX alone can deny a read or a write: an unprivileged user and folder modes.
#include "window/run_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/fake_window.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::window {
namespace {

using test::FakeWindow;
using test::FolderNames;
using test::ReadFileBytes;

// Runs the controller inside test::RunUnprivileged, where file and folder modes really deny
// access, and judges each run by one returned string. The callable builds its own window and
// controller and joins what it saw (outcome, message, list) with '|', and the test body compares
// that string and then looks at the files on disk. An absent result fails the test with the text
// left in `why`. The restrictive modes are set after OpenToEveryone, so they are the ones in force
// when the run starts.
TEST_F(RunFixture, UnreadableTargetIsReportedAsUnopenable) {
  tree.Folder("locked");
  tree.OpenToEveryone();
  tree.Mode("locked", 0333);
  std::string why;
  const auto journal = test::RunUnprivileged(
      [&] {
        FakeWindow fresh;
        fresh.texts[TextBox::txtTarget] = tree.Path("locked/");
        fresh.texts[TextBox::txtSavePath] = tree.Path("out/list");
        RunController run(fresh);
        const bool unopenable = run.Start() == RunOutcome::TargetUnopenable;
        return std::string(unopenable ? "unopenable" : "other") + "|" + fresh.journal.at(0);
      },
      &why);
  ASSERT_TRUE(journal.has_value()) << why;
  EXPECT_EQ(*journal, "unopenable|message " + std::string(kMsgTargetUnopenable));
}

// A folder that takes no new file: a file there that can be written is
// written in place, one that cannot is reported and kept.
TEST_F(RunFixture, OutputIntoAReadOnlyFolderIsWrittenInPlaceOrReportedAndKept) {
  // In both rows the folder takes no new file, so the file's own mode decides: 0444 lets nobody
  // write it, 0666 lets the unprivileged user write it too.
  const struct Case {
    unsigned mode;
    bool written;
  } cases[] = {{0444, false}, {0666, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The row before left the folder at 0555; it is opened again before the older file is put
    // back.
    tree.Mode("out", 0755);
    tree.File("out/list.txt", "older");
    tree.OpenToEveryone();
    tree.Mode("out/list.txt", c.mode);
    tree.Mode("out", 0555);
    std::string why;
    const auto result = test::RunUnprivileged(
        [&] {
          FakeWindow fresh;
          fresh.texts = window.texts;
          RunController run(fresh);
          const RunOutcome outcome = run.Start();
          const char* how = outcome == RunOutcome::OutputFailed ? "failed"
                            : outcome == RunOutcome::Completed  ? "completed"
                                                                : "other";
          std::string list;
          for (const auto& entry : run.Engine().Entries().ToVector()) list += entry + "\r\n";
          return std::string(how) + "|" + (fresh.messages.empty() ? "" : fresh.messages[0]) + "|" + list;
        },
        &why);
    ASSERT_TRUE(result.has_value()) << why;
    // The list is cut out after the last '|' and put back into the expected text, so the
    // whole-string comparison checks only outcome and message; the list itself is checked against
    // the file's bytes.
    if (c.written) {
      const std::string list = result->substr(result->rfind('|') + 1);
      EXPECT_EQ(*result, "completed|" + std::string(kMsgCompleted) + "|" + list);
      EXPECT_NE(list, "");
      EXPECT_EQ(ReadFileBytes(Out(".txt")), list);
    } else {
      EXPECT_EQ(result->rfind("failed|" + std::string(kMsgCannotSave) + "\n" + Out(".txt") + "\n", 0), 0u) << *result;
      EXPECT_EQ(ReadFileBytes(Out(".txt")), "older");
    }
    // Holds for both rows: neither writing in place nor failing may leave a second name in the
    // folder.
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

} // namespace
} // namespace trevik::window
