// The run controller over the tests' doubles of a view and of the late inputs, on real temporary folders.
#include "run/run_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/separator.h"
#include "run_fixture.h"
#include "support/temp_tree.h"
#include "support/written_form.h"

namespace trevik::run {
namespace {

using test::Exists;
using test::FolderNames;
using test::ReadFileBytes;

// A run of its own: a view, the late inputs and the controller.
struct OneRun {
  explicit OneRun(RunRequest now) { late.now = std::move(now); }
  RunOutcome Start() { return run.Start(late.Request(), &late); }
  test::FakeRunView view;
  test::FakeLateInputs late;
  RunController run{view, test::kRootCollation};
};

// The tests put an output's path in front of these suffixes, as in Out(".lst") + kListStatus, and
// compare the result byte for byte with what the window was told. A changed character in the
// controller's texts makes the comparisons fail, and also stops the hooks that wait for a status
// from firing.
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
    OneRun fresh(TextListRequest(c.target, c.base));
    fresh.late.now.files = {};  // .txt would be chosen by a run that passes
    EXPECT_EQ(fresh.Start(), RunOutcome::BadField);
    EXPECT_EQ(fresh.view.journal, std::vector<std::string>{"message " + std::string(c.message)});
    EXPECT_EQ(fresh.late.reads, std::vector<std::string>{});
    EXPECT_FALSE(fresh.late.now.files.Any());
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
    OneRun fresh(late.now);
    fresh.late.now.basePath = c.base;
    const RunOutcome outcome = fresh.Start();
    ASSERT_EQ(fresh.view.messageLog.size(), 1u);
    if (c.problem == FieldProblem::None) {
      EXPECT_EQ(outcome, RunOutcome::Completed);
      EXPECT_TRUE(Exists(c.base + ".txt"));
      std::filesystem::remove(c.base + ".txt");
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.view.messages, std::vector<std::string>{std::string(kMsgBadSavePath)});
    EXPECT_EQ(fresh.view.messageLog[0].kind, MessageKind::BadSavePath);
    EXPECT_EQ(fresh.view.messageLog[0].problem, c.problem);
    EXPECT_EQ(fresh.view.messageLog[0].subject, c.base);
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
    OneRun fresh(late.now);
    fresh.late.now.basePath = c.base;
    const RunOutcome outcome = fresh.Start();
    ASSERT_EQ(fresh.view.messageLog.size(), 1u);
    if (!windows) {
      EXPECT_NE(outcome, RunOutcome::BadField);
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.view.messageLog[0].kind, MessageKind::BadSavePath);
    EXPECT_EQ(fresh.view.messageLog[0].problem, c.problem);
    EXPECT_EQ(BoxText(fresh.view.messageLog[0], TextForm::Display),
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
    OneRun fresh(TextListRequest(target, tree.Path("out/list")));
    EXPECT_EQ(fresh.Start(), RunOutcome::TargetUnopenable);
    EXPECT_EQ(fresh.view.journal, std::vector<std::string>{"message " + std::string(kMsgTargetUnopenable)});
  }
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, CompletedRunFollowsTheOrderOfCalls) {
  late.now.files.Choose(ListFile::Lst);
  late.now.files.Choose(ListFile::Htm);
  EXPECT_EQ(Start(), RunOutcome::Completed);

  const std::vector<std::string> calls = JournalBesideTheWalk();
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

// The late inputs are read each at its moment, between what the run shows:
// the outputs after the checks, the walk's options just before it, the
// folders-only choice after it, the replacement once, and each output's
// choice and base path just before that output is opened: all of them
// before the one pass that fills them, whose first status line shows then.
TEST_F(RunFixture, TheLateInputsAreReadEachAtItsMoment) {
  late.now.files.Choose(ListFile::Lst);
  late.now.replacement = "\\";
  late.alsoInto = &view.journal;
  EXPECT_EQ(Start(), RunOutcome::Completed);
  const std::vector<std::string> calls = JournalBesideTheWalk();
  const std::vector<std::string> expected = {
      "read writes .lst",
      // Whether the walk reads the entries' facts for the table or the page.
      "read writes .csv",
      "read writes .index.html",
      "pointer busy",
      "read before walk",
      "caption 中止",
      "read folders only",
      "read replacement",
      "status " + std::string(kStatusConverting),
      "read writes .lst",
      "read base path",
      "read writes .htm",
      "read writes .txt",
      "read base path",
      "read writes .csv",
      "read writes .index.html",
      "status " + Out(".lst") + kListStatus,
      "status " + Out(".txt") + kTextStatus,
      "status ",
      "caption 終了",
      "pointer default",
      "message 完了しました。",
  };
  EXPECT_EQ(calls, expected);
}

// None chosen: the run writes the text file and chooses it through its late
// inputs, as the user would (a window checks its box).
TEST_F(RunFixture, NoOutputChosenWritesTheTextFileAndChoosesIt) {
  late.now.files = {};
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_TRUE(late.now.files.Writes(ListFile::Txt));
  EXPECT_EQ(std::count(late.reads.begin(), late.reads.end(), "choose .txt"), 1);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

TEST_F(RunFixture, OptionsOffListFullNamesUnsortedOfTheTargetAlone) {
  tree.File("in/sub/c.txt");
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  // Full names, no sorting, no folder list, and sub/ not walked.
  const std::string list = ReadFileBytes(Out(".txt"));
  EXPECT_EQ(list, PlainList());
  EXPECT_NE(list.find(tree.Path("in/a.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find(tree.Path("in/b.txt") + "\r\n"), std::string::npos) << list;
  EXPECT_EQ(controller.Engine().Entries().size(), 2u);
  EXPECT_EQ(std::find(view.statusLog.begin(), view.statusLog.end(), "リストをソートしています・・・・。"),
            view.statusLog.end());
}

TEST_F(RunFixture, BaseWithAnExtensionGetsAnotherOne) {
  late.now.basePath = tree.Path("out/list.txt");
  late.now.files.Choose(ListFile::Lst);
  late.now.files.Choose(ListFile::Htm);
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")),
            (std::vector<std::string>{"list.txt.htm", "list.txt.lst", "list.txt.txt"}));
}

TEST_F(RunFixture, BaseWithoutAFolderWritesIntoTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(tree.Path("out"));
  late.now.basePath = "list";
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
    OneRun fresh(late.now);
    fresh.late.now.replacement = c.replacement;
    ASSERT_EQ(fresh.Start(), RunOutcome::Completed);
    auto lines = Lines(ReadFileBytes(Out(".txt")));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{test::AsWritten(c.expectedRoot + "a.txt"),
                                               test::AsWritten(c.expectedRoot + "b.txt")}));
    EXPECT_NE(std::find(fresh.view.statusLog.begin(), fresh.view.statusLog.end(), std::string(kStatusConverting)),
              fresh.view.statusLog.end());
  }
}

TEST_F(RunFixture, SeparatorReplacementLeavesOtherSlashesAndOnlyWhenAskedFor) {
  tree.File("in/x／y.txt");  // a full-width solidus is part of the name, not a separator
  late.now.relativeNames = true;
  late.now.subfolders = true;
  tree.File("in/sub/c.txt");
  late.now.replacement = "\\";
  ASSERT_EQ(Start(), RunOutcome::Completed);
  auto lines = Lines(ReadFileBytes(Out(".txt")));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"a.txt", "b.txt", "sub\\c.txt", test::AsWritten("x／y.txt")}));

  OneRun unreplaced(late.now);
  unreplaced.late.now.replacement = std::nullopt;
  ASSERT_EQ(unreplaced.Start(), RunOutcome::Completed);
  lines = Lines(ReadFileBytes(Out(".txt")));
  EXPECT_NE(std::find(lines.begin(), lines.end(), test::Native("sub/c.txt")), lines.end());
}

TEST_F(RunFixture, PrefixIsTakenAtStart) {
  late.now.prefix = "docs/";
  // The user clears the prefix field while the walk runs: this run keeps the prefix.
  view.At(1, [&] { late.now.prefix = ""; });
  ASSERT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(controller.AddText(), "docs/");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList("docs/"));
}

TEST_F(RunFixture, FieldsReadAfterTheWalkTakeTheirLaterValues) {
  late.now.files.Choose(ListFile::Lst);
  late.now.files.Choose(ListFile::Txt);
  // While the walk goes, the user unchecks .txt and checks .htm, and changes
  // the base path: the outputs follow. Once the lists are being written
  // every output is open, all filled at once: a change then is too late for
  // this run, and an output chosen then is not begun half way.
  view.onEveryEvent = [&] {
    if (view.status.ends_with(kSearchingSuffix)) {
      late.now.files.Set(ListFile::Txt, false);
      late.now.files.Choose(ListFile::Htm);
      late.now.basePath = tree.Path("out/other");
    } else if (view.status.rfind(tree.Path("out/other.lst"), 0) == 0) {
      late.now.files.Set(ListFile::Htm, false);
      late.now.files.Choose(ListFile::Txt);
      late.now.basePath = tree.Path("out/late");
    }
  };
  ASSERT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"other.htm", "other.lst"}));
  EXPECT_EQ(ReadFileBytes(tree.Path("out/other.lst")), PlainList());
}

// Where nothing is read late (trevik-list) and the list is neither sorted
// nor of the folders, every output is filled as the walk goes and the list
// is let go of as they take it: never held whole, and the same bytes in
// every output as a run that holds it, over two targets of relative names.
TEST_F(RunFixture, AListFilledAsTheWalkGoesIsNeverHeldWholeAndWritesTheSameBytes) {
  // More entries than such a run holds at once, in both targets.
  for (int i = 0; i < 9000; ++i) tree.File("in/sub/f" + std::to_string(i) + ".txt");
  for (int i = 0; i < 9000; ++i) tree.File("in2/deeper/g" + std::to_string(i) + ".txt");
  for (ListFile file : {ListFile::Lst, ListFile::Htm, ListFile::Txt, ListFile::Csv, ListFile::Index})
    late.now.files.Choose(file);
  late.now.subfolders = true;
  late.now.relativeNames = true;
  late.now.prefix = "docs/";
  late.now.targets = {tree.Path("in/"), tree.Path("in2/")};
  const std::vector<std::string> extensions = {".lst", ".htm", ".txt", ".csv", ".index.html"};

  // Read late, as a window reads its fields: the list is held whole.
  late.now.basePath = tree.Path("out/held");
  ASSERT_EQ(Start(), RunOutcome::Completed);
  const std::size_t count = controller.Engine().Entries().size();
  EXPECT_EQ(count, 18002u);
  EXPECT_EQ(controller.Engine().EntriesLetGo(), 0u);

  RunRequest live = late.Request();
  live.basePath = tree.Path("out/live");
  ASSERT_EQ(controller.Start(live), RunOutcome::Completed);
  // Where a temporary file has a name (Windows), the walk could list it: the
  // list is held then, and the outputs filled once the walk is over.
  platform::OutputFile probe;
  ASSERT_TRUE(probe.Open(tree.Path("out/probe")));
  if (probe.TemporaryIsNameless()) {
    EXPECT_GT(controller.Engine().EntriesLetGo(), 0u);
    EXPECT_LT(controller.Engine().Entries().size(), count / 2);
  } else {
    EXPECT_EQ(controller.Engine().EntriesLetGo(), 0u);
  }
  probe.Abandon();
  EXPECT_EQ(controller.Engine().EntriesLetGo() + controller.Engine().Entries().size(), count);
  EXPECT_EQ(controller.Engine().TargetEnds().back(), count);
  for (const std::string& extension : extensions) {
    SCOPED_TRACE(extension);
    const std::string bytes = ReadFileBytes(tree.Path("out/live" + extension));
    EXPECT_EQ(bytes, ReadFileBytes(tree.Path("out/held" + extension)));
    EXPECT_GT(bytes.size(), count * 10);
  }
  // The status lines of the outputs come once the walk is over, in order.
  std::vector<std::string> written;
  for (const std::string& line : view.statusLog)
    if (line.rfind(tree.Path("out/live"), 0) == 0)
      written.push_back(line.substr(tree.Path("out/live").size(), line.find("（") - tree.Path("out/live").size()));
  EXPECT_EQ(written, extensions);
}

TEST_F(RunFixture, CancelDuringTheWalkKeepsOlderFilesAndWritesNothingElse) {
  late.now.files.Choose(ListFile::Htm);
  late.now.files.Choose(ListFile::Txt);
  late.now.sortList = true;
  tree.File("out/list.htm", "older page");
  tree.File("out/list.txt", "older list");
  view.At(2, [&] { PressEnd(); });  // the Cancel click, at the first entry
  EXPECT_EQ(Start(), RunOutcome::Cancelled);

  EXPECT_EQ(view.messages, std::vector<std::string>{});
  CheckIdle();
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "older page");
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "older list");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.txt"}));
  // The page was started (its status shown) and then dropped; the text file never started.
  EXPECT_NE(std::find(view.statusLog.begin(), view.statusLog.end(), Out(".htm") + kHtmlStatus),
            view.statusLog.end());
  EXPECT_EQ(std::find(view.statusLog.begin(), view.statusLog.end(), Out(".txt") + kTextStatus),
            view.statusLog.end());
  // Nothing of the cancelled walk is written, so nothing of it is sorted:
  // a sort would keep the cancel waiting the longer the more it collected.
  EXPECT_EQ(std::find(view.statusLog.begin(), view.statusLog.end(), std::string(run::kSortingStatus)),
            view.statusLog.end());
}

TEST_F(RunFixture, CancelWhileThePageIsWrittenKeepsTheFinishedList) {
  for (ListFile file : {ListFile::Lst, ListFile::Htm, ListFile::Txt}) late.now.files.Choose(file);
  view.onEveryEvent = [&] {
    if (view.status == Out(".htm") + kHtmlStatus) PressEnd();
  };
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(view.messages, std::vector<std::string>{});
  // The Cancel command, then the writer's clean-up at the line that saw it.
  const auto cancel = std::find(view.journal.begin(), view.journal.end(), "caption 終了");
  ASSERT_GE(view.journal.end() - cancel, 4);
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
    RunRequest request = late.Request();
    request.files.Choose(ListFile::Txt);
    request.files.Choose(ListFile::Index);
    bool txtBefore = false;
    view.onEveryEvent = [&] {
      if (view.status != status) return;
      txtBefore = Exists(Out(".txt"));
      if (cancel) PressEnd();
    };
    EXPECT_EQ(controller.Start(request, nullptr, stop.Starting()), cancel ? RunOutcome::Cancelled : RunOutcome::Completed);
    EXPECT_TRUE(txtBefore);
    EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
    const std::string page = ReadFileBytes(Out(".index.html"));
    if (cancel) EXPECT_EQ(page, "older");
    else EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 100);
    view.onEveryEvent = nullptr;
  }
}

TEST_F(RunFixture, CancelListingClearsTheStatusSetsTheFlagAndRestoresThePointer) {
  controller.CancelListing();
  EXPECT_TRUE(controller.Cancelled());
  EXPECT_EQ(view.journal, (std::vector<std::string>{"status ", "pointer default"}));
}

TEST_F(RunFixture, CancelPendingWhenTheWritersStartDropsTheFirstOutputOnly) {
  late.now.files.Choose(ListFile::Lst);
  tree.File("out/list.lst", "older");
  // The last event of the walk: the third call (the folder, then two entries).
  view.At(3, [&] { PressEnd(); });
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  EXPECT_EQ(view.eventCalls, 4);  // the writer's first line gave the pending cancel its turn
  EXPECT_EQ(ReadFileBytes(Out(".lst")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.lst"});
  CheckIdle();
}

// The cancel that the first output would meet at its first line comes
// before an output that cannot be opened: the run ends as a cancel, and
// says nothing of the file it never began.
TEST_F(RunFixture, CancelPendingWhenAnOutputCannotBeOpenedEndsAsACancel) {
  late.now.basePath = tree.Path("nowhere/list");
  view.At(3, [&] { PressEnd(); });  // the last event of the walk, as above
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  EXPECT_EQ(view.messages, std::vector<std::string>{});
  CheckIdle();
  EXPECT_FALSE(Exists(tree.Path("nowhere")));
}

TEST_F(RunFixture, CancelWithAnEmptyListStillEndsIdle) {
  late.now.patterns = {"*.none"};
  view.At(1, [&] { PressEnd(); });
  EXPECT_EQ(Start(), RunOutcome::Cancelled);
  CheckIdle();
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
}

TEST_F(RunFixture, EmptyListStillWritesEveryChosenFile) {
  late.now.patterns = {"*.none"};
  late.now.files.Choose(ListFile::Htm);
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_TRUE(controller.Engine().Entries().empty());
  EXPECT_EQ(ReadFileBytes(Out(".txt")), "");
  EXPECT_EQ(ReadFileBytes(Out(".htm")), "<HTML><BODY>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(view.messages, std::vector<std::string>{std::string(kMsgCompleted)});
}

TEST_F(RunFixture, OutputThatCannotBeCreatedIsReportedAndEndsTheRun) {
  late.now.basePath = tree.Path("nowhere/list");
  late.now.files.Choose(ListFile::Lst);
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(view.messages.size(), 1u);
  const std::string prefix = std::string(kMsgCannotSave) + "\n" + tree.Path("nowhere/list.lst") + "\n";
  EXPECT_EQ(view.messages[0].substr(0, prefix.size()), prefix);
  EXPECT_GT(view.messages[0].size(), prefix.size()) << "the system's reason is missing";
  CheckIdle();
  EXPECT_FALSE(Exists(tree.Path("nowhere")));
}

TEST_F(RunFixture, OutputThatCannotReplaceItsNameIsReportedAndLaterOnesAreNotWritten) {
  tree.Folder("out/list.htm");  // a folder stands where the page should go
  for (ListFile file : {ListFile::Lst, ListFile::Htm, ListFile::Txt}) late.now.files.Choose(file);
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0].rfind(std::string(kMsgCannotSave) + "\n" + Out(".htm") + "\n", 0), 0u);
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
    OneRun fresh(late.now);
    fresh.late.now.files.Choose(ListFile::Lst);
    fresh.view.At(1, [&] { fresh.late.now.basePath = spoilt; });
    const RunOutcome outcome = fresh.Start();
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome, RunOutcome::BadField);
    EXPECT_EQ(fresh.view.messages, std::vector<std::string>{std::string(kMsgBadSavePath)});
    EXPECT_EQ(fresh.view.messageKinds, std::vector<MessageKind>{MessageKind::BadSavePath});
    EXPECT_EQ(fresh.run.State(), RunState::Idle);
    EXPECT_EQ(fresh.view.endCaption, kCaptionExit);
    EXPECT_EQ(fresh.view.pointer, Pointer::Default);
    EXPECT_EQ(fresh.view.status, "");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
  }
}

TEST_F(RunFixture, EveryMessageCarriesItsKind) {
  EXPECT_EQ(Start(), RunOutcome::Completed);
  late.now.basePath = tree.Path("nowhere/list");
  EXPECT_EQ(Start(), RunOutcome::OutputFailed);
  late.now.targets = {tree.Path("missing/")};
  EXPECT_EQ(Start(), RunOutcome::TargetUnopenable);
  late.now.targets = {"x"};
  EXPECT_EQ(Start(), RunOutcome::BadField);
  EXPECT_EQ(view.messageKinds, (std::vector<MessageKind>{MessageKind::Completed, MessageKind::CannotSave,
                                                           MessageKind::TargetUnopenable, MessageKind::BadTarget}));
}

TEST_F(RunFixture, StartDuringARunIsIgnored) {
  RunOutcome nested = RunOutcome::Completed;
  view.At(2, [&] { nested = Start(); });
  EXPECT_EQ(Start(), RunOutcome::Completed);
  EXPECT_EQ(nested, RunOutcome::Ignored);
  EXPECT_EQ(view.messages, std::vector<std::string>{std::string(kMsgCompleted)});
  EXPECT_EQ(ReadFileBytes(Out(".txt")), PlainList());
}

TEST_F(RunFixture, ExitWhenIdleEndsTheProgram) {
  PressEnd();
  EXPECT_EQ(view.endProgramCalls, 1);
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
    OneRun fresh(late.now);
    RunStop freshStop;
    int endsDuringRun = -1;
    fresh.view.onEveryEvent = [&] {
      if (fresh.view.status.rfind(Out(".txt"), 0) == 0 && endsDuringRun < 0) {
        c.end(freshStop);
        endsDuringRun = fresh.view.endProgramCalls;
      }
    };
    EXPECT_EQ(fresh.run.Start(fresh.late.Request(), &fresh.late, freshStop.Starting()), RunOutcome::Cancelled);
    // The front end ends the program once the run has returned.
    EXPECT_TRUE(freshStop.Ended());
    EXPECT_EQ(endsDuringRun, 0);
    EXPECT_EQ(fresh.view.endProgramCalls, 0);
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
