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

TEST_F(RunFixture, OutputIntoAReadOnlyFolderIsReportedAndTheOlderFileKept) {
  tree.File("out/list.txt", "older");
  tree.OpenToEveryone();
  tree.Mode("out", 0555);
  std::string why;
  const auto result = test::RunUnprivileged(
      [&] {
        FakeWindow fresh;
        fresh.texts = window.texts;
        RunController run(fresh);
        const RunOutcome outcome = run.Start();
        return std::string(outcome == RunOutcome::OutputFailed ? "failed" : "other") + "|" +
               (fresh.messages.empty() ? "" : fresh.messages[0]);
      },
      &why);
  ASSERT_TRUE(result.has_value()) << why;
  EXPECT_EQ(result->rfind("failed|" + std::string(kMsgCannotSave) + "\n" + Out(".txt") + "\n", 0), 0u) << *result;
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

} // namespace
} // namespace trevik::window
