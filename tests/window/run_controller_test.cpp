// The run controller over the tests' double of the window, on real temporary folders.
#include "window/run_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/separator.h"
#include "run_fixture.h"
#include "support/fake_window.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

using test::Exists;
using test::FakeWindow;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

// Runs RunController::Start on a FakeWindow and real folders, and judges it by the returned
// outcome, by what the window recorded and by the names and bytes left in the out folder.
// Callbacks given to At or onEveryEvent act while Start is still on the stack, which is how a test
// edits a field, cancels or closes in the middle of a run; they have to be installed before Start.
// Tests with a table of cases take a new window and controller per row but share one folder tree.
// The status suffixes below follow an output's full path.
const std::string kListStatus = "（リストファイル）　を作成中です・・・・。";
const std::string kHtmlStatus = "（ＨＴＭＬファイル）　を作成中です・・・・。";
const std::string kTextStatus = "（テキストファイル）　を作成中です・・・・。";

// A rejected field must stop the run before it touches the window: the journal holds the message
// alone, with no pointer or caption call before it. The target has to end in a separator, and the
// base path must not.
TEST_F(RunFixture, FieldChecksRejectAndChangeNothing) {
  struct Case {
    std::string target;
    std::string base;
    std::string_view message;
  };
  const std::string in = tree.Path("in/");
  const std::vector<Case> cases = {
      {"", tree.Path("out/list"), kMsgBadTarget},
      {tree.Path("in"), tree.Path("out/list"), kMsgBadTarget},
      {tree.Path("in"), tree.Path("out/"), kMsgBadTarget},  // both wrong: the target's message only
      {"\"" + in + "\"", tree.Path("out/list"), kMsgBadTarget},
      {in, "", kMsgBadSavePath},
      {in, tree.Path("out/"), kMsgBadSavePath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " | " + c.base);
    FakeWindow fresh;
    fresh.values[CheckBox::chkCreateFile2] = kUnchecked;  // would be set by a run that passes
    fresh.texts[TextBox::txtTarget] = c.target;
    fresh.texts[TextBox::txtSavePath] = c.base;
    RunController run(fresh);
    EXPECT_EQ(run.Start(), RunOutcome::BadField);
    EXPECT_EQ(fresh.journal, std::vector<std::string>{"message " + std::string(c.message)});
    EXPECT_EQ(fresh.values[CheckBox::chkCreateFile2], kUnchecked);
  }
  // Checked once after the loop: the rows share the out folder, so a file written by any of them
  // would show here.
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, TargetThatCannotBeOpenedIsReportedBeforeAnythingChanges) {
  // Both targets end in a separator and so pass the field check; the first does not exist, the
  // second treats a file as a folder.
  std::vector<std::string> targets = {tree.Path("missing/"), tree.Path("in/a.txt/")};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    FakeWindow fresh;
    fresh.texts[TextBox::txtTarget] = target;
    fresh.texts[TextBox::txtSavePath] = tree.Path("out/list");
    RunController run(fresh);
    EXPECT_EQ(run.Start(), RunOutcome::TargetUnopenable);
    EXPECT_EQ(fresh.journal, std::vector<std::string>{"message " + std::string(kMsgTargetUnopenable)});
  }
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, CompletedRunFollowsTheOrderOfCalls) {
  window.values[CheckBox::chkCreateFile0] = kChecked;
  window.values[CheckBox::chkCreateFile1] = kChecked;
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);

  // Drop the walk's own status texts; what the controller shows stays.
  std::vector<std::string> calls;
  // The walk shows status texts of its own; dropping them by their common wording leaves a
  // sequence that does not depend on what is walked.
  for (const auto& call : window.journal)
    if (call.find(" を検索しています...") == std::string::npos) calls.push_back(call);
  // Outputs go in the order .lst, .htm, .txt, whichever are chosen. The status, caption and
  // pointer are restored before the message, so the window is already idle when the user reads it.
  const std::vector<std::string> expected = {
      "pointer busy",
      "caption 中止",
      "status " + Out(".lst") + kListStatus,
      "status " + Out(".htm") + kHtmlStatus,
      "status " + Out(".txt") + kTextStatus,
      "status ",
      "caption 終了",
      "pointer default",
      "message 完了しました。",
  };
  EXPECT_EQ(calls, expected);
  CheckIdle();

  const std::string plain = PlainList();
  EXPECT_EQ(ReadFileBytes(Out(".lst")), plain);
  EXPECT_EQ(ReadFileBytes(Out(".txt")), plain);
  // Only the page's opening line is compared: 6 characters for each of the two tags and 2 for the
  // line end make 14.
  EXPECT_EQ(ReadFileBytes(Out(".htm")).substr(0, 14), "<HTML><BODY>\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst", "list.txt"}));
}

TEST_F(RunFixture, NoOutputChosenWritesTheTextFileAndKeepsItsBoxChecked) {
  window.values[CheckBox::chkCreateFile2] = kUnchecked;
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);
  // The run itself checks the box, so the window shows afterwards which output was used.
  EXPECT_EQ(window.values[CheckBox::chkCreateFile2], kChecked);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

// A box has a third state besides checked and unchecked, and an option is on only when checked.
// Testing for "not unchecked" instead would turn on relative names, sorting, the .lst file and the
// subfolder here.
TEST_F(RunFixture, GrayedOptionsCountAsOff) {
  window.values[CheckBox::chkFile] = kGrayed;
  window.values[CheckBox::chkSoat] = kGrayed;
  window.values[CheckBox::chkCreateFile0] = kGrayed;
  window.values[CheckBox::chkSubFolda] = kGrayed;
  tree.File("in/sub/c.txt");
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);
  EXPECT_FALSE(controller.Engine().RelativeNames);
  EXPECT_FALSE(controller.Engine().SortList);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  const auto entries = controller.Engine().EntryList.ToVector();
  // The two files directly in the folder; sub/c.txt would be the third.
  EXPECT_EQ(entries.size(), 2u);  // sub/ not walked
}

// The extension is appended to the base and never replaces one: out/list.txt with .txt chosen
// gives list.txt.txt.
TEST_F(RunFixture, BaseWithAnExtensionGetsAnotherOne) {
  window.texts[TextBox::txtSavePath] = tree.Path("out/list.txt");
  window.values[CheckBox::chkCreateFile0] = kChecked;
  window.values[CheckBox::chkCreateFile1] = kChecked;
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")),
            (std::vector<std::string>{"list.txt.htm", "list.txt.lst", "list.txt.txt"}));
}

TEST_F(RunFixture, BaseWithoutAFolderWritesIntoTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back right after Start and
  // before the first check; a failing check then cannot leave later tests in the temporary folder.
  std::filesystem::current_path(tree.Path("out"));
  window.texts[TextBox::txtSavePath] = "list";
  const RunOutcome outcome = controller.Start();
  std::filesystem::current_path(before);
  EXPECT_EQ(outcome, RunOutcome::Completed);
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
}

TEST_F(RunFixture, SeparatorReplacementTable) {
  // Replacing the separator of full paths: the root's separators are replaced too.
  const std::string root = tree.Path("in/");
  // Builds the expected root independently of the controller. With "::" a root /tmp/x/in/ becomes
  // ::tmp::x::in::, and with the empty replacement it becomes tmpxin, so an empty field deletes
  // separators and does not switch the replacement off.
  auto replaced = [&](std::string_view with) {
    std::string out;
    for (char c : root) {
      if (c == platform::kFolderSeparator)
        out += with;
      else
        out += c;
    }
    return out;
  };
  struct Case {
    std::string replacement;
    std::string expectedRoot;
  };
  const std::vector<Case> cases = {
      {"\\", replaced("\\")},
      {"", replaced("")},
      {"::", replaced("::")},
      {"／", replaced("／")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    FakeWindow fresh;
    fresh.texts = window.texts;
    fresh.texts[TextBox::txtChangeMark] = c.replacement;
    fresh.values[CheckBox::chkChangeMark] = kChecked;
    RunController run(fresh);
    ASSERT_EQ(run.Start(), RunOutcome::Completed);
    auto entries = run.Engine().EntryList.ToVector();
    // Sorted because only the names matter here, not the order in which the walk found them.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{c.expectedRoot + "a.txt", c.expectedRoot + "b.txt"}));
    EXPECT_NE(std::find(fresh.statusLog.begin(), fresh.statusLog.end(), std::string(kStatusConverting)),
              fresh.statusLog.end());
  }
}

TEST_F(RunFixture, SeparatorReplacementLeavesOtherSlashesAndNeedsItsBoxAtOne) {
  tree.File("in/x／y.txt");  // a full-width solidus is part of the name, not a separator
  // Relative names keep the temporary root out of the entries, so the expected texts can be
  // written out in full.
  window.values[CheckBox::chkFile] = kChecked;
  window.values[CheckBox::chkSubFolda] = kChecked;
  tree.File("in/sub/c.txt");
  window.values[CheckBox::chkChangeMark] = kChecked;
  window.texts[TextBox::txtChangeMark] = "\\";
  ASSERT_EQ(controller.Start(), RunOutcome::Completed);
  auto entries = controller.Engine().EntryList.ToVector();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"a.txt", "b.txt", "sub\\c.txt", "x／y.txt"}));

  // A copy of the first window in which only the replacement box differs, so the separator that
  // survives in sub/c.txt can be put down to the grayed state alone.
  FakeWindow grayed;
  grayed.texts = window.texts;
  grayed.values = window.values;
  grayed.values[CheckBox::chkChangeMark] = kGrayed;
  RunController run(grayed);
  ASSERT_EQ(run.Start(), RunOutcome::Completed);
  entries = run.Engine().EntryList.ToVector();
  EXPECT_NE(std::find(entries.begin(), entries.end(), test::Native("sub/c.txt")), entries.end());
}

TEST_F(RunFixture, PrefixIsTakenAtStart) {
  window.texts[TextBox::txtAddText] = "docs/";
  // The user clears the prefix field while the walk runs: this run keeps the prefix.
  window.At(1, [&] { window.texts[TextBox::txtAddText] = ""; });
  ASSERT_EQ(controller.Start(), RunOutcome::Completed);
  EXPECT_EQ(controller.AddText(), "docs/");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList("docs/"));
}

TEST_F(RunFixture, FieldsReadAfterTheWalkTakeTheirLaterValues) {
  window.values[CheckBox::chkCreateFile0] = kChecked;
  window.values[CheckBox::chkCreateFile2] = kChecked;
  // While the .lst file is written, the user unchecks .txt and checks .htm,
  // and changes the base path: the later outputs follow.
  window.onEveryEvent = [&] {
    // True at every event while the .lst file is being written, since the status then begins with
    // that path. The assignments may repeat without harm because they set fixed values.
    if (window.status.rfind(Out(".lst"), 0) == 0) {
      window.values[CheckBox::chkCreateFile2] = kUnchecked;
      window.values[CheckBox::chkCreateFile1] = kChecked;
      window.texts[TextBox::txtSavePath] = tree.Path("out/other");
    }
  };
  ASSERT_EQ(controller.Start(), RunOutcome::Completed);
  // The .lst file keeps the base it was started with, the page takes the new one, and no .txt
  // appears because its box is read only when its turn comes.
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.lst", "other.htm"}));
}

TEST_F(RunFixture, CancelDuringTheWalkKeepsOlderFilesAndWritesNothingElse) {
  window.values[CheckBox::chkCreateFile1] = kChecked;
  window.values[CheckBox::chkCreateFile2] = kChecked;
  window.values[CheckBox::chkSoat] = kChecked;
  tree.File("out/list.htm", "older page");
  tree.File("out/list.txt", "older list");
  window.At(2, [&] { controller.ExitOrCancel(); });  // the Cancel click, at the first entry
  EXPECT_EQ(controller.Start(), RunOutcome::Cancelled);

  EXPECT_EQ(window.messages, std::vector<std::string>{});
  CheckIdle();
  // The older page survives although its replacement had been started, and the folder holds no
  // further name: an unfinished output replaces nothing and leaves nothing behind.
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "older page");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "older list");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.txt"}));
  // The page was started (its status shown) and then dropped; the text file never started.
  EXPECT_NE(std::find(window.statusLog.begin(), window.statusLog.end(), Out(".htm") + kHtmlStatus),
            window.statusLog.end());
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), Out(".txt") + kTextStatus),
            window.statusLog.end());
}

TEST_F(RunFixture, CancelWhileThePageIsWrittenKeepsTheFinishedList) {
  for (CheckBox box : {CheckBox::chkCreateFile0, CheckBox::chkCreateFile1, CheckBox::chkCreateFile2})
    window.values[box] = kChecked;
  // Cancels only once the page's own status is up, when list.lst is already finished and in place.
  // It therefore stays, while the page is dropped and the text file is not begun.
  window.onEveryEvent = [&] {
    if (window.status == Out(".htm") + kHtmlStatus) controller.ExitOrCancel();
  };
  EXPECT_EQ(controller.Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(window.messages, std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(Out(".lst")), PlainList());
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.lst"});
}

TEST_F(RunFixture, CancelPendingWhenTheWritersStartDropsTheFirstOutputOnly) {
  window.values[CheckBox::chkCreateFile0] = kChecked;
  tree.File("out/list.lst", "older");
  // The last event of the walk: the third call (the folder, then two entries).
  window.At(3, [&] { controller.ExitOrCancel(); });
  EXPECT_EQ(controller.Start(), RunOutcome::Cancelled);
  EXPECT_EQ(window.eventCalls, 4);  // the writer's first line gave the pending cancel its turn
  EXPECT_EQ(ReadFileBytes(Out(".lst")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.lst"});
  CheckIdle();
}

// With no entry there is neither a second walk event nor a line to write, yet the cancel must not
// get lost. No file appears, whereas a completed run over an empty list does write its outputs.
TEST_F(RunFixture, CancelWithAnEmptyListStillEndsIdle) {
  window.texts[TextBox::txtType] = "*.none";
  window.At(1, [&] { controller.ExitOrCancel(); });
  EXPECT_EQ(controller.Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, EmptyListStillWritesEveryChosenFile) {
  window.texts[TextBox::txtType] = "*.none";
  window.values[CheckBox::chkCreateFile1] = kChecked;
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);
  // EntryLast is the index of the last entry, so -1 stands for an empty list; 0 would mean one
  // entry.
  EXPECT_EQ(controller.Engine().EntryLast, -1);
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "");
  // The page's frame is written even without entries, while the plain list is a file of zero
  // bytes.
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "<HTML><BODY>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kMsgCompleted)});
}

TEST_F(RunFixture, OutputThatCannotBeCreatedIsReportedAndEndsTheRun) {
  window.texts[TextBox::txtSavePath] = tree.Path("nowhere/list");
  window.values[CheckBox::chkCreateFile0] = kChecked;
  EXPECT_EQ(controller.Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(window.messages.size(), 1u);
  // The message is the fixed text, the path and the system's reason, each on its own line. The
  // reason varies by system, so only its presence is checked, by the length.
  const std::string prefix = std::string(kMsgCannotSave) + "\n" + tree.Path("nowhere/list.lst") + "\n";
  EXPECT_EQ(window.messages[0].substr(0, prefix.size()), prefix);
  EXPECT_GT(window.messages[0].size(), prefix.size()) << "the system's reason is missing";
  CheckIdle();
  // A missing folder in the base path is reported, not created.
  EXPECT_FALSE(Exists(tree.Path("nowhere")));
}

// The outputs are written in turn, so the failure at the page leaves list.lst complete and ends
// the run before the text file. The folder in the way must stay as it was, with nothing put inside
// or beside it.
TEST_F(RunFixture, OutputThatCannotReplaceItsNameIsReportedAndLaterOnesAreNotWritten) {
  tree.Folder("out/list.htm");  // a folder stands where the page should go
  for (CheckBox box : {CheckBox::chkCreateFile0, CheckBox::chkCreateFile1, CheckBox::chkCreateFile2})
    window.values[box] = kChecked;
  EXPECT_EQ(controller.Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].rfind(std::string(kMsgCannotSave) + "\n" + Out(".htm") + "\n", 0), 0u);
  CheckIdle();
  EXPECT_EQ(ReadFileBytes(Out(".lst")), PlainList());
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst"}));
  EXPECT_EQ(FolderNames(tree.Path("out/list.htm")), std::vector<std::string>{});
}

TEST_F(RunFixture, StartDuringARunIsIgnored) {
  // Starts as Completed so that the later check for Ignored also proves that the callback ran.
  RunOutcome nested = RunOutcome::Completed;
  window.At(2, [&] { nested = controller.Start(); });
  EXPECT_EQ(controller.Start(), RunOutcome::Completed);
  EXPECT_EQ(nested, RunOutcome::Ignored);
  // One message only: the ignored call returns without telling the user anything.
  EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kMsgCompleted)});
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
}

// ExitOrCancel depends on the state: idle, it ends the program at once; during a run, the first
// call cancels and a second one asks for the end.
TEST_F(RunFixture, ExitWhenIdleEndsTheProgram) {
  controller.ExitOrCancel();
  EXPECT_EQ(window.endProgramCalls, 1);
}

TEST_F(RunFixture, EndingDuringARunUnwindsFirstAndRemovesTheTemporaryFile) {
  tree.File("out/list.txt", "older");
  struct Case {
    const char* name;
    std::function<void(RunController&)> end;
  };
  const std::vector<Case> cases = {
      {"exit after cancel",
       [](RunController& c) {
         c.ExitOrCancel();
         c.ExitOrCancel();
       }},
      {"window closed", [](RunController& c) { c.RequestEnd(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow fresh;
    fresh.texts = window.texts;
    RunController run(fresh);
    // -1 means that the callback has not acted yet. It then takes the count of EndProgram calls
    // straight after the request, and being 0 or more from then on, it keeps the request from
    // being repeated at later events.
    int endsDuringRun = -1;
    fresh.onEveryEvent = [&] {
      if (fresh.status.rfind(Out(".txt"), 0) == 0 && endsDuringRun < 0) {
        c.end(run);
        endsDuringRun = fresh.endProgramCalls;
      }
    };
    EXPECT_EQ(run.Start(), RunOutcome::Cancelled);
    // 0 inside the run and 1 after Start has returned: the request is only noted, and the program
    // ends after the run has unwound. Ending it at once would skip the clean-up that leaves
    // list.txt as the sole file.
    EXPECT_EQ(endsDuringRun, 0);
    EXPECT_EQ(fresh.endProgramCalls, 1);
    EXPECT_EQ(ReadFileBytes(Out(".txt")), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

} // namespace
} // namespace trevik::window
