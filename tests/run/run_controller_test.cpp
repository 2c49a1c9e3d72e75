// The run controller over the tests' double of the window, on real temporary folders.
#include "run/run_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/separator.h"
#include "run_fixture.h"
#include "support/window/fake_window.h"
#include "support/temp_tree.h"
#include "support/written_form.h"

namespace trevik::run {
namespace {

using test::Exists;
using test::FakeWindow;
using test::FolderNames;
using test::ReadFileBytes;

const std::string kListStatus = "（リストファイル）　を作成中です・・・・。";
const std::string kHtmlStatus = "（ＨＴＭＬファイル）　を作成中です・・・・。";
const std::string kTextStatus = "（テキストファイル）　を作成中です・・・・。";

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
    fresh.values[CheckBox::chkCreateFile2] = CheckState::Unchecked;  // would be set by a run that passes
    fresh.texts[TextBox::txtTarget] = c.target;
    fresh.texts[TextBox::txtSavePath] = c.base;
    RunController run(fresh, test::kRootCollation);
    EXPECT_EQ(run.Start(fresh.inputs.Request(), &fresh.inputs), RunOutcome::BadField);
    EXPECT_EQ(fresh.journal, std::vector<std::string>{"message " + std::string(c.message)});
    EXPECT_EQ(fresh.values[CheckBox::chkCreateFile2], CheckState::Unchecked);
  }
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

// "." and ".." name folders: with an extension they would make hidden files
// ("..txt") that nobody looks for. The window refuses them with the base
// path's message, and says to the front end what is wrong.
TEST_F(RunFixture, BasePathsThatNameNoFileAreRefusedWithWhatIsWrong) {
  const struct Case {
    std::string base;
    FieldProblem problem;
  } cases[] = {
      {".", FieldProblem::NoFileName},
      {"..", FieldProblem::NoFileName},
      {tree.Path("out/."), FieldProblem::NoFileName},
      {tree.Path("out/.."), FieldProblem::NoFileName},
      {tree.Path("out/"), FieldProblem::FinalSeparator},
      {"", FieldProblem::Empty},
      {tree.Path("out/..list"), FieldProblem::None},
      {tree.Path("out/list."), FieldProblem::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    FakeWindow fresh;
    fresh.texts = window.texts;
    fresh.texts[TextBox::txtSavePath] = c.base;
    RunController run(fresh, test::kRootCollation);
    const RunOutcome outcome = run.Start(fresh.inputs.Request(), &fresh.inputs);
    ASSERT_EQ(fresh.messageLog.size(), 1u);
    if (c.problem == FieldProblem::None) {
      EXPECT_EQ(outcome, RunOutcome::Completed);
      EXPECT_TRUE(Exists(c.base + ".txt"));
      std::filesystem::remove(c.base + ".txt");
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.messages, std::vector<std::string>{std::string(kMsgBadSavePath)});
    EXPECT_EQ(fresh.messageLog[0].kind, MessageKind::BadSavePath);
    EXPECT_EQ(fresh.messageLog[0].problem, c.problem);
    EXPECT_EQ(fresh.messageLog[0].subject, c.base);
  }
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

// On Windows "a:b" is the stream b of the file a and "CON.txt" the console:
// such a base path is refused, and the box says why, before anything is
// written. On POSIX they are names like any other.
TEST_F(RunFixture, WindowsBasePathsThatNameAStreamOrADeviceAreRefusedWithWhy) {
  const struct Case {
    std::string base;
    FieldProblem problem;
    std::string_view line;
  } cases[] = {
      {tree.Path("out/a:b"), FieldProblem::Stream, kMsgSavePathStream},
      {tree.Path("out/CON"), FieldProblem::DeviceName, kMsgSavePathDevice},
      {tree.Path("out/nul.list"), FieldProblem::DeviceName, kMsgSavePathDevice},
      {tree.Path("out/com1/list"), FieldProblem::DeviceName, kMsgSavePathDevice},
  };
  const bool windows = platform::NativePathSyntax() == platform::PathSyntax::Windows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    FakeWindow fresh;
    fresh.texts = window.texts;
    fresh.texts[TextBox::txtSavePath] = c.base;
    RunController run(fresh, test::kRootCollation);
    const RunOutcome outcome = run.Start(fresh.inputs.Request(), &fresh.inputs);
    ASSERT_EQ(fresh.messageLog.size(), 1u);
    if (!windows) {
      EXPECT_NE(outcome, RunOutcome::BadField);
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.messageLog[0].kind, MessageKind::BadSavePath);
    EXPECT_EQ(fresh.messageLog[0].problem, c.problem);
    EXPECT_EQ(BoxText(fresh.messageLog[0], TextForm::Display),
              std::string(kMsgBadSavePath) + "\n" + std::string(c.line));
  }
  if (windows) {
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
  }
}

TEST_F(RunFixture, TargetThatCannotBeOpenedIsReportedBeforeAnythingChanges) {
  std::vector<std::string> targets = {tree.Path("missing/"), tree.Path("in/a.txt/")};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    FakeWindow fresh;
    fresh.texts[TextBox::txtTarget] = target;
    fresh.texts[TextBox::txtSavePath] = tree.Path("out/list");
    RunController run(fresh, test::kRootCollation);
    EXPECT_EQ(run.Start(fresh.inputs.Request(), &fresh.inputs), RunOutcome::TargetUnopenable);
    EXPECT_EQ(fresh.journal, std::vector<std::string>{"message " + std::string(kMsgTargetUnopenable)});
  }
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, CompletedRunFollowsTheOrderOfCalls) {
  window.values[CheckBox::chkCreateFile0] = CheckState::Checked;
  window.values[CheckBox::chkCreateFile1] = CheckState::Checked;
  EXPECT_EQ(Start(), RunOutcome::Completed);

  // Drop the walk's own status texts; what the controller shows stays.
  std::vector<std::string> calls;
  for (const auto& call : window.journal)
    if (call.find(" を検索しています...") == std::string::npos) calls.push_back(call);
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
  EXPECT_EQ(ReadFileBytes(Out(".htm")).substr(0, 14), "<HTML><BODY>\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst", "list.txt"}));
}

TEST_F(RunFixture, NoOutputChosenWritesTheTextFileAndKeepsItsBoxChecked) {
  window.values[CheckBox::chkCreateFile2] = CheckState::Unchecked;
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(window.values[CheckBox::chkCreateFile2], CheckState::Checked);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

TEST_F(RunFixture, GrayedOptionsCountAsOff) {
  window.values[CheckBox::chkFile] = CheckState::Grayed;
  window.values[CheckBox::chkSoat] = CheckState::Grayed;
  window.values[CheckBox::chkCreateFile0] = CheckState::Grayed;
  window.values[CheckBox::chkSubFolda] = CheckState::Grayed;
  tree.File("in/sub/c.txt");
  window.values[CheckBox::chkFoldaList] = CheckState::Grayed;
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  // Full names, no sorting, no folder list, and sub/ not walked.
  const std::string list = ReadFileBytes(Out(".txt"));
  EXPECT_EQ(list, PlainList());
  EXPECT_NE(list.find(tree.Path("in/a.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find(tree.Path("in/b.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_EQ(controller.Engine().Entries().size(), 2u);
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), "リストをソートしています・・・・。"),
            window.statusLog.end());
}

TEST_F(RunFixture, BaseWithAnExtensionGetsAnotherOne) {
  window.texts[TextBox::txtSavePath] = tree.Path("out/list.txt");
  window.values[CheckBox::chkCreateFile0] = CheckState::Checked;
  window.values[CheckBox::chkCreateFile1] = CheckState::Checked;
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")),
            (std::vector<std::string>{"list.txt.htm", "list.txt.lst", "list.txt.txt"}));
}

TEST_F(RunFixture, BaseWithoutAFolderWritesIntoTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(tree.Path("out"));
  window.texts[TextBox::txtSavePath] = "list";
  const RunOutcome outcome = Start();
  std::filesystem::current_path(before);
  EXPECT_EQ(outcome, RunOutcome::Completed);
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
}

TEST_F(RunFixture, SeparatorReplacementTable) {
  // Replacing the separator of full paths: the root's separators are replaced too.
  const std::string root = tree.Path("in/");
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
    fresh.values[CheckBox::chkChangeMark] = CheckState::Checked;
    RunController run(fresh, test::kRootCollation);
    ASSERT_EQ(run.Start(fresh.inputs.Request(), &fresh.inputs), RunOutcome::Completed);
    auto lines = Lines(ReadFileBytes(Out(".txt")));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{test::AsWritten(c.expectedRoot + "a.txt"),
                                               test::AsWritten(c.expectedRoot + "b.txt")}));
    EXPECT_NE(std::find(fresh.statusLog.begin(), fresh.statusLog.end(), std::string(kStatusConverting)),
              fresh.statusLog.end());
  }
}

TEST_F(RunFixture, SeparatorReplacementLeavesOtherSlashesAndNeedsItsBoxAtOne) {
  tree.File("in/x／y.txt");  // a full-width solidus is part of the name, not a separator
  window.values[CheckBox::chkFile] = CheckState::Checked;
  window.values[CheckBox::chkSubFolda] = CheckState::Checked;
  tree.File("in/sub/c.txt");
  window.values[CheckBox::chkChangeMark] = CheckState::Checked;
  window.texts[TextBox::txtChangeMark] = "\\";
  ASSERT_EQ(Start(), RunOutcome::Completed);
  auto lines = Lines(ReadFileBytes(Out(".txt")));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"a.txt", "b.txt", "sub\\c.txt", test::AsWritten("x／y.txt")}));

  FakeWindow grayed;
  grayed.texts = window.texts;
  grayed.values = window.values;
  grayed.values[CheckBox::chkChangeMark] = CheckState::Grayed;
  RunController run(grayed, test::kRootCollation);
  ASSERT_EQ(run.Start(grayed.inputs.Request(), &grayed.inputs), RunOutcome::Completed);
  lines = Lines(ReadFileBytes(Out(".txt")));
  EXPECT_NE(std::find(lines.begin(), lines.end(), test::Native("sub/c.txt")), lines.end());
}

TEST_F(RunFixture, PrefixIsTakenAtStart) {
  window.texts[TextBox::txtAddText] = "docs/";
  // The user clears the prefix field while the walk runs: this run keeps the prefix.
  window.At(1, [&] { window.texts[TextBox::txtAddText] = ""; });
  ASSERT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(controller.AddText(), "docs/");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList("docs/"));
}

TEST_F(RunFixture, FieldsReadAfterTheWalkTakeTheirLaterValues) {
  window.values[CheckBox::chkCreateFile0] = CheckState::Checked;
  window.values[CheckBox::chkCreateFile2] = CheckState::Checked;
  // While the .lst file is written, the user unchecks .txt and checks .htm,
  // and changes the base path: the later outputs follow.
  window.onEveryEvent = [&] {
    if (window.status.rfind(Out(".lst"), 0) == 0) {
      window.values[CheckBox::chkCreateFile2] = CheckState::Unchecked;
      window.values[CheckBox::chkCreateFile1] = CheckState::Checked;
      window.texts[TextBox::txtSavePath] = tree.Path("out/other");
    }
  };
  ASSERT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.lst", "other.htm"}));
}

TEST_F(RunFixture, CancelDuringTheWalkKeepsOlderFilesAndWritesNothingElse) {
  window.values[CheckBox::chkCreateFile1] = CheckState::Checked;
  window.values[CheckBox::chkCreateFile2] = CheckState::Checked;
  window.values[CheckBox::chkSoat] = CheckState::Checked;
  tree.File("out/list.htm", "older page");
  tree.File("out/list.txt", "older list");
  window.At(2, [&] { PressEnd(); });  // the Cancel click, at the first entry
  EXPECT_EQ(Start(), RunOutcome::Cancelled);

  EXPECT_EQ(window.messages, std::vector<std::string>{});
  CheckIdle();
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "older page");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "older list");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.txt"}));
  // The page was started (its status shown) and then dropped; the text file never started.
  EXPECT_NE(std::find(window.statusLog.begin(), window.statusLog.end(), Out(".htm") + kHtmlStatus),
            window.statusLog.end());
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), Out(".txt") + kTextStatus),
            window.statusLog.end());
  // Nothing of the cancelled walk is written, so nothing of it is sorted:
  // a sort would keep the cancel waiting the longer the more it collected.
  EXPECT_EQ(std::find(window.statusLog.begin(), window.statusLog.end(), std::string(run::kSortingStatus)),
            window.statusLog.end());
}

TEST_F(RunFixture, CancelWhileThePageIsWrittenKeepsTheFinishedList) {
  for (CheckBox box : {CheckBox::chkCreateFile0, CheckBox::chkCreateFile1, CheckBox::chkCreateFile2})
    window.values[box] = CheckState::Checked;
  window.onEveryEvent = [&] {
    if (window.status == Out(".htm") + kHtmlStatus) PressEnd();
  };
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(window.messages, std::vector<std::string>{});
  // The Cancel command, then the writer's clean-up at the line that saw it.
  const auto cancel = std::find(window.journal.begin(), window.journal.end(), "caption 終了");
  ASSERT_GE(window.journal.end() - cancel, 4);
  EXPECT_EQ(std::vector<std::string>(cancel, cancel + 4),
            (std::vector<std::string>{"caption 終了", "status ", "status ", "pointer default"}));
  EXPECT_EQ(ReadFileBytes(Out(".lst")), PlainList());
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.lst"});
}

// The index page comes last, after the lists, with a status line of its
// own, under the rules of the other outputs: a cancel while it is written
// keeps the older page and the lists finished before it.
TEST_F(RunFixture, IndexPageIsWrittenLastAndACancelKeepsTheOlderPage) {
  const std::string status = Out(".index.html") + std::string(kStatusWritingIndex);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    tree.File("out/list.index.html", "older");
    RunRequest request = window.inputs.Request();
    request.files.Choose(ListFile::Txt);
    request.files.Choose(ListFile::Index);
    bool txtBefore = false;
    window.onEveryEvent = [&] {
      if (window.status != status) return;
      txtBefore = Exists(Out(".txt"));
      if (cancel) PressEnd();
    };
    EXPECT_EQ(controller.Start(request, nullptr, stop.Starting()), cancel ? RunOutcome::Cancelled : RunOutcome::Completed);
    EXPECT_TRUE(txtBefore);
    EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
    const std::string page = ReadFileBytes(Out(".index.html"));
    if (cancel) EXPECT_EQ(page, "older");
    else EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 100);
    window.onEveryEvent = nullptr;
  }
}

TEST_F(RunFixture, CancelListingClearsTheStatusSetsTheFlagAndRestoresThePointer) {
  controller.CancelListing();
  EXPECT_TRUE(controller.Cancelled());
  EXPECT_EQ(window.journal, (std::vector<std::string>{"status ", "pointer default"}));
}

TEST_F(RunFixture, CancelPendingWhenTheWritersStartDropsTheFirstOutputOnly) {
  window.values[CheckBox::chkCreateFile0] = CheckState::Checked;
  tree.File("out/list.lst", "older");
  // The last event of the walk: the third call (the folder, then two entries).
  window.At(3, [&] { PressEnd(); });
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  EXPECT_EQ(window.eventCalls, 4);  // the writer's first line gave the pending cancel its turn
  EXPECT_EQ(ReadFileBytes(Out(".lst")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.lst"});
  CheckIdle();
}

TEST_F(RunFixture, CancelWithAnEmptyListStillEndsIdle) {
  window.texts[TextBox::txtType] = "*.none";
  window.At(1, [&] { PressEnd(); });
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, EmptyListStillWritesEveryChosenFile) {
  window.texts[TextBox::txtType] = "*.none";
  window.values[CheckBox::chkCreateFile1] = CheckState::Checked;
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_TRUE(controller.Engine().Entries().empty());
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "");
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "<HTML><BODY>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kMsgCompleted)});
}

TEST_F(RunFixture, OutputThatCannotBeCreatedIsReportedAndEndsTheRun) {
  window.texts[TextBox::txtSavePath] = tree.Path("nowhere/list");
  window.values[CheckBox::chkCreateFile0] = CheckState::Checked;
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(window.messages.size(), 1u);
  const std::string prefix = std::string(kMsgCannotSave) + "\n" + tree.Path("nowhere/list.lst") + "\n";
  EXPECT_EQ(window.messages[0].substr(0, prefix.size()), prefix);
  EXPECT_GT(window.messages[0].size(), prefix.size()) << "the system's reason is missing";
  CheckIdle();
  EXPECT_FALSE(Exists(tree.Path("nowhere")));
}

TEST_F(RunFixture, OutputThatCannotReplaceItsNameIsReportedAndLaterOnesAreNotWritten) {
  tree.Folder("out/list.htm");  // a folder stands where the page should go
  for (CheckBox box : {CheckBox::chkCreateFile0, CheckBox::chkCreateFile1, CheckBox::chkCreateFile2})
    window.values[box] = CheckState::Checked;
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].rfind(std::string(kMsgCannotSave) + "\n" + Out(".htm") + "\n", 0), 0u);
  CheckIdle();
  EXPECT_EQ(ReadFileBytes(Out(".lst")), PlainList());
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst"}));
  EXPECT_EQ(FolderNames(tree.Path("out/list.htm")), std::vector<std::string>{});
}

// Emptied (or otherwise spoilt) while the walk runs, the base path would name
// a hidden ".txt" in the current folder; the run ends as the start would have.
TEST_F(RunFixture, BasePathSpoiltDuringTheWalkEndsTheRunWithTheStartsMessage) {
  for (const std::string& spoilt : {std::string(), tree.Path("out/")}) {
    SCOPED_TRACE("[" + spoilt + "]");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(tree.Path("out"));
    FakeWindow fresh;
    fresh.texts = window.texts;
    fresh.values[CheckBox::chkCreateFile0] = CheckState::Checked;
    RunController run(fresh, test::kRootCollation);
    fresh.At(1, [&] { fresh.texts[TextBox::txtSavePath] = spoilt; });
    const RunOutcome outcome = run.Start(fresh.inputs.Request(), &fresh.inputs);
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.messages, std::vector<std::string>{std::string(kMsgBadSavePath)});
    EXPECT_EQ(fresh.messageKinds, std::vector<MessageKind>{MessageKind::BadSavePath});
    EXPECT_EQ(run.State(), RunState::Idle);
    EXPECT_EQ(fresh.endCaption, kCaptionExit);
    EXPECT_EQ(fresh.pointer, Pointer::Default);
    EXPECT_EQ(fresh.status, "");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
  }
}

TEST_F(RunFixture, EveryMessageCarriesItsKind) {
  EXPECT_EQ(Start(), RunOutcome::Completed);
  window.texts[TextBox::txtSavePath] = tree.Path("nowhere/list");
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  window.texts[TextBox::txtTarget] = tree.Path("missing/");
  EXPECT_EQ(Start(), RunOutcome::TargetUnopenable);
  window.texts[TextBox::txtTarget] = "x";
  EXPECT_EQ(Start(), RunOutcome::BadField);
  EXPECT_EQ(window.messageKinds, (std::vector<MessageKind>{MessageKind::Completed, MessageKind::CannotSave,
                                                           MessageKind::TargetUnopenable, MessageKind::BadTarget}));
}

TEST_F(RunFixture, StartDuringARunIsIgnored) {
  RunOutcome nested = RunOutcome::Completed;
  window.At(2, [&] { nested = Start(); });
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(nested, RunOutcome::Ignored);
  EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kMsgCompleted)});
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
}

TEST_F(RunFixture, ExitWhenIdleEndsTheProgram) {
  PressEnd();
  EXPECT_EQ(window.endProgramCalls, 1);
}

TEST_F(RunFixture, EndingDuringARunUnwindsFirstAndRemovesTheTemporaryFile) {
  tree.File("out/list.txt", "older");
  struct Case {
    const char* name;
    std::function<void(RunStop&)> end;
  };
  const std::vector<Case> cases = {
      {"exit after cancel",
       [](RunStop& s) {
         EXPECT_EQ(s.ExitOrCancel(), EndPress::StopRun);
         EXPECT_EQ(s.ExitOrCancel(), EndPress::EndAfterRun);
       }},
      {"window closed", [](RunStop& s) { EXPECT_FALSE(s.EndNowOrAfterRun()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow fresh;
    fresh.texts = window.texts;
    RunController run(fresh, test::kRootCollation);
    RunStop freshStop;
    int endsDuringRun = -1;
    fresh.onEveryEvent = [&] {
      if (fresh.status.rfind(Out(".txt"), 0) == 0 && endsDuringRun < 0) {
        c.end(freshStop);
        endsDuringRun = fresh.endProgramCalls;
      }
    };
    EXPECT_EQ(run.Start(fresh.inputs.Request(), &fresh.inputs, freshStop.Starting()), RunOutcome::Cancelled);
    // The front end ends the program once the run has returned.
    EXPECT_TRUE(freshStop.Ended());
    EXPECT_EQ(endsDuringRun, 0);
    EXPECT_EQ(fresh.endProgramCalls, 0);
    EXPECT_EQ(ReadFileBytes(Out(".txt")), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

// Each run has a stop of its own: one requested in a run is gone at the
// next, and when no run goes the press is the Exit command.
TEST(RunStopTest, EachRunHasAStopOfItsOwnAndThePressDependsOnTheRunsState) {
  RunStop stop;
  EXPECT_EQ(stop.ExitOrCancel(), EndPress::EndProgram);
  EXPECT_TRUE(stop.EndNowOrAfterRun());
  const std::stop_token first = stop.Starting();
  EXPECT_TRUE(stop.Running());
  EXPECT_FALSE(stop.Stopping());
  EXPECT_EQ(stop.ExitOrCancel(), EndPress::StopRun);
  EXPECT_TRUE(first.stop_requested());
  EXPECT_TRUE(stop.Stopping());
  EXPECT_FALSE(stop.Ended());
  EXPECT_FALSE(stop.Running());
  const std::stop_token second = stop.Starting();
  EXPECT_FALSE(second.stop_requested());
  EXPECT_TRUE(first.stop_requested());
  EXPECT_FALSE(stop.Ended());  // no end was asked for in this run
  stop.Stop();                 // no run goes: nothing to stop
  EXPECT_FALSE(second.stop_requested());
}

} // namespace
} // namespace trevik::run
