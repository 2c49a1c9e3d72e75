// Faults of the outputs: links, other users' files, folders, files and mounts that cannot be written, full disks, a list inside the listed folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;

// No completion message on a pipe.
const std::string kDone = "";
// What MakeTarget's two files become under the switches of Args: names relative to in/, in sorted
// order, each ended by CRLF. A change to either helper has to be matched here, since the cases
// compare whole files with these bytes.
const std::string kNewList = "a.txt\r\nsub/b.txt\r\n";

// `name` is the full path with its extension, although the tool is given only the base after -b.
// The reason is strerror's text for the errno a case expects, so ENOSPC and EROFS give different
// messages and a failure for the wrong reason is noticed.
std::string CannotWrite(const std::string& name, int error) {
  return "trevik-list: cannot write " + name + ": " +
         std::strerror(error) + "\n";
}

// The target of every case: two files, one in a sub-folder, listed sorted
// and relative so that the new list's bytes are known.
void MakeTarget(TempTree& tree) {
  tree.File("in/a.txt", "a");
  tree.File("in/sub/b.txt", "b");
}

// `base` carries no extension: with no `outputs` the cases expect base.txt, while {"--lst",
// "--htm"} gives -s -r -S -b base --lst --htm in/ and two files. The target is added last, after
// every switch.
std::vector<std::string> Args(const std::string& base, const TempTree& tree, std::vector<std::string> outputs = {}) {
  std::vector<std::string> args = {"-s", "-r", "-S", "-b", base};
  args.insert(args.end(), outputs.begin(), outputs.end());
  args.push_back(tree.Path("in/"));
  return args;
}

TEST(OutputFaults, AnOutputThatIsALinkIsReplacedWhereItLeadsAndTheLinkStays) {
  const struct Case {
    const char* name;
    std::string link;  // what out/list.txt points to
    bool older;        // real/list.txt exists
    Written written;   // relative to the tree's root
  } cases[] = {
      {"an output that is a link", "../real/list.txt", true, {{"real/list.txt", kNewList}}},
      {"an output that is a dangling link", "../real/new.txt", false, {{"real/new.txt", kNewList}}},
  };
  for (const Case& c : cases) {
    TempTree tree;
    MakeTarget(tree);
    // Made for both cases, so that the dangling link lacks only its file: the folder where new.txt
    // has to appear is there.
    tree.Folder("real");
    if (c.older) tree.File("real/list.txt", kOlderList);
    // A relative link is resolved from the folder that holds it, so "../real/list.txt" seen from
    // out/ is real/list.txt under the root.
    tree.Link("out/list.txt", c.link);
    FaultCase row(c.name, "out/list.txt -> " + c.link + "; trevik-list -b out/list in/", tree.Root());
    // The comparison spans the whole tree rather than out/ alone, because the new list lands in
    // real/ while the link that must survive is in out/.
    const Scene scene = RunAndCompare(tree.Root(), c.written, [&] { return RunTool(Args(tree.Path("out/list"), tree)); });
    Judge(row, scene, 0, kDone);
  }
}

TEST(OutputFaults, AnOutputThatIsALoopOfLinksIsRefused) {
  TempTree tree;
  MakeTarget(tree);
  // Each link names the other, so following them never reaches a file and the system gives up with
  // ELOOP. The empty Written below means that no file may change.
  tree.Link("out/list.txt", "loop.txt");
  tree.Link("out/loop.txt", "list.txt");
  FaultCase row("an output that is a loop of links", "out/list.txt -> loop.txt -> list.txt; trevik-list -b out/list in/",
                tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] { return RunTool(Args(tree.Path("out/list"), tree)); });
  Judge(row, scene, 1, CannotWrite(tree.Path("out/list.txt"), ELOOP));
}

TEST(OutputFaults, ReplacingAnotherUsersListKeepsItsOwnerGroupAndMode) {
  TempTree tree;
  FaultCase row("root replaces another user's list", "out/list.txt of 65534:65534, mode 0640; as root: trevik-list",
                tree.Root());
  if (!test::HasPrivileges()) {
    // The row is opened before this check so that a skipped case still appears in the table. A
    // plain return is enough, as the row itself marks the test as skipped.
    row.Skip("only root may give a file to another user");
    return;
  }
  MakeTarget(tree);
  tree.File("out/list.txt", kOlderList);
  // Neither this mode nor the owner set next is what a file newly made by root would usually get,
  // so a replacement that does not copy them over shows up as a difference.
  tree.Mode("out/list.txt", 0640);
  ASSERT_EQ(::chown(tree.Path("out/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
  // The verdict checks that the replaced file keeps the older one's mode and owner.
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", kNewList}},
                                    [&] { return RunTool(Args(tree.Path("out/list"), tree)); });
  Judge(row, scene, 0, kDone);
}

TEST(OutputFaults, ReplacingSplitsAHardLinkAndTheOtherNameKeepsTheOlderList) {
  TempTree tree;
  MakeTarget(tree);
  tree.File("out/list.txt", kOlderList);
  // Both names now share one inode. Writing in place would change other-name.txt too; only
  // list.txt is named as written, so the other name has to keep the older bytes.
  ASSERT_EQ(::link(tree.Path("out/list.txt").c_str(), tree.Path("out/other-name.txt").c_str()), 0);
  FaultCase row("an output with a second hard link", "out/other-name.txt = out/list.txt; trevik-list -b out/list in/",
                tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", kNewList}},
                                    [&] { return RunTool(Args(tree.Path("out/list"), tree)); });
  Judge(row, scene, 0, kDone);
}

// As nobody, since root writes everything: a folder, a file and a mount that
// cannot be written.
TEST(OutputFaults, WhatCannotBeWrittenIsRefusedOrWrittenInPlaceAsAPlainOpenWould) {
  const struct Case {
    const char* name;
    std::string done;
    unsigned folderMode;
    bool older;
    unsigned listMode;
    // Whether the list belongs to the user the tool runs as. Only the row that sets it can run
    // without root; the other three are then skipped.
    bool nobodysList;
    int status;
    int error;  // 0: written
  } cases[] = {
      {"a folder that cannot be written", "out/ 0555, no older list", 0555, false, 0, false, 1, EACCES},
      // One's own read-only list is replaced and stays read-only, as on Windows.
      {"one's own read-only list in a writable folder", "out/ 0777, out/list.txt nobody's, 0444: replaced", 0777, true,
       0444, true, 0, 0},
      {"someone else's list in a writable folder", "out/ 0777, out/list.txt root's, 0644", 0777, true, 0644, false, 1,
       EACCES},
      {"a writable list in a folder that cannot be written", "out/ 0555, out/list.txt 0666: written in place", 0555,
       true, 0666, false, 0, 0},
  };
  for (const Case& c : cases) {
    TempTree tree;
    MakeTarget(tree);
    tree.Folder("out");
    if (c.older) tree.File("out/list.txt", kOlderList);
    // The case's own modes are set after this call, so that they are what the run meets.
    tree.OpenToEveryone();
    if (c.older) tree.Mode("out/list.txt", c.listMode);
    // Without root the list already belongs to the user running the test, so there is no owner to
    // change.
    if (c.nobodysList && test::HasPrivileges()) {
      ASSERT_EQ(::chown(tree.Path("out/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
    }
    // Set only after the list is made: a test without root could not create a file in a 0555
    // folder.
    tree.Mode("out", c.folderMode);
    FaultCase row(c.name, c.done + "; as nobody: trevik-list -b out/list in/", tree.Root());
    if (!c.nobodysList && !test::HasPrivileges()) {
      row.Skip("only root can make a file someone else's");
      // The loop goes on instead of using GTEST_SKIP, which would return from the test and drop
      // the cases that follow.
      continue;
    }
    struct stat older {};
    const bool olderExists = ::stat(tree.Path("out/list.txt").c_str(), &older) == 0;
    const Written written = c.error == 0 ? Written{{"list.txt", kNewList}} : Written{};
    const Scene scene = RunAndCompare(tree.Path("out"), written,
                                      [&] { return RunToolUnprivileged(Args(tree.Path("out/list"), tree)); });
    // A tool that could not be started as nobody says nothing about permissions, so the case is
    // skipped before its status is judged.
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
      continue;
    }
    Judge(row, scene, c.status, c.error == 0 ? kDone : CannotWrite(tree.Path("out/list.txt"), c.error));
    // True only for the 0666 list in the 0555 folder. No new file can be put beside it there, so
    // its inode must be the one read before the run; the 0444 list in the 0777 folder is replaced,
    // and its inode is not checked.
    if (c.error == 0 && olderExists && c.folderMode == 0555) {
      struct stat now {};
      ASSERT_EQ(::stat(tree.Path("out/list.txt").c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, older.st_ino) << "written in place, the file stays the same file";
    }
  }
}

TEST(OutputFaults, AReadOnlyMountIsRefusedAndKept) {
  TempTree tree;
  MakeTarget(tree);
  tree.File("out/list.txt", kOlderList);
  FaultCase row("a read-only mount", "out/ bound read-only (unshare -m); trevik-list -b out/list in/", tree.Root());
  std::string why;
  const std::optional<Scene> scene = InOwnMounts(
      [&] {
        std::string refused;
        // Bound inside the lambda, after the older list was made, since nothing can be added to
        // out/ from here on. The reason for a refusal travels out through Unavailable and ends up
        // in the row's skip text.
        if (!BindReadOnly(tree.Path("out"), &refused)) return Unavailable(refused);
        return RunAndCompare(tree.Path("out"), {}, [&] { return RunTool(Args(tree.Path("out/list"), tree)); });
      },
      &why);
  if (!scene) {
    row.Skip(why);
    GTEST_SKIP() << why;
  }
  // A read-only mount refuses root as well, with EROFS rather than EACCES, so this case needs no
  // run as nobody.
  Judge(row, *scene, 1, CannotWrite(tree.Path("out/list.txt"), EROFS));
}

// A list of 3,000 names of 100 bytes (300 KB, the page twice that) on a
// tmpfs that cannot hold it.
TEST(OutputFaults, AFullDiskDuringEachFormatKeepsTheOlderListsAndLeavesNoTemporaryFile) {
  TempTree tree;
  tree.Folder("in");
  MakeFiles(tree.Path("in/"), std::string(95, 'n'), 3000);
  tree.Folder("ctl");
  std::string list;
  {
    const CommandResult control = RunTool({"-r", "-S", "-q", "--lst", "--htm", "-b", tree.Path("ctl/list"), tree.Path("in/")});
    ASSERT_EQ(control.status, 0) << control.err;
    list = test::ReadFileBytes(tree.Path("ctl/list.lst"));
  }
  tree.Folder("out");
  const struct Case {
    const char* name;
    std::size_t disk;
    std::vector<std::string> outputs;
    Written written;
    std::string failing;
    bool sorts = true;
  } cases[] = {
      {"a full disk during .lst", 64 * 1024, {"--lst"}, {}, "list.lst"},
      {"a full disk during .htm", 64 * 1024, {"--htm"}, {}, "list.htm"},
      {"a full disk during .txt", 64 * 1024, {"--txt"}, {}, "list.txt"},
      // The plain list fits, the page beside it does not: both are filled at
      // once, and neither replaces its older list.
      {"the second of two outputs failing", 512 * 1024, {"--lst", "--htm"}, {}, "list.htm"},
      // Unsorted, the lists are filled as the walk goes: the full disk stops
      // the walk.
      {"a full disk during a walk that fills the lists", 64 * 1024, {"--lst", "--txt"}, {}, "list.lst", false},
  };
  for (const Case& c : cases) {
    std::string outputs;
    for (const std::string& o : c.outputs) outputs += " " + o;
    FaultCase row(c.name, std::to_string(c.disk / 1024) + " KiB tmpfs on out/ (unshare -m);" + (c.sorts ? " -S" : "") + outputs + ", " +
                              std::to_string(list.size() / 1024) + " KB list",
                  tree.Root());
    std::string why;
    const std::optional<Scene> scene = InOwnMounts(
        [&] {
          std::string refused;
          if (!MountTmpfs(tree.Path("out"), c.disk, &refused)) return Unavailable(refused);
          for (const char* older : {"list.lst", "list.htm", "list.txt"})
            tree.File(std::string("out/") + older, kOlderList);
          std::vector<std::string> args = {"-r", "-b", tree.Path("out/list")};
          if (c.sorts) args.insert(args.begin() + 1, "-S");
          args.insert(args.end(), c.outputs.begin(), c.outputs.end());
          args.push_back(tree.Path("in/"));
          return RunAndCompare(tree.Path("out"), c.written, [&] { return RunTool(args); });
        },
        &why);
    if (!scene) {
      row.Skip(why);
      continue;
    }
    Judge(row, *scene, 1, CannotWrite(tree.Path("out/" + c.failing), ENOSPC));
  }
}

// A file-size limit (ulimit -f) that each list outgrows: the write is
// refused with EFBIG, named for that output as a full disk is, and the older
// lists stay. The child's own limit holds the run at that byte, as a tmpfs
// of that size would.
TEST(OutputFaults, AFileSizeLimitDuringEachFormatIsAWriteErrorThatKeepsTheOlderLists) {
  TempTree tree;
  tree.Folder("in");
  MakeFiles(tree.Path("in/"), std::string(95, 'n'), 3000);
  tree.Folder("ctl");
  const CommandResult control = RunTool({"-r", "-S", "-q", "--lst", "--htm", "-b", tree.Path("ctl/list"), tree.Path("in/")});
  ASSERT_EQ(control.status, 0) << control.err;
  const std::string list = test::ReadFileBytes(tree.Path("ctl/list.lst"));
  const std::size_t page = test::ReadFileBytes(tree.Path("ctl/list.htm")).size();
  ASSERT_GT(page, list.size() + 2 * 1024);
  tree.Folder("out");
  const struct Case {
    const char* name;
    std::size_t limit;
    std::vector<std::string> outputs;
    Written written;
    std::string failing;
  } cases[] = {
      {"a file-size limit during .lst", 64 * 1024, {"--lst"}, {}, "list.lst"},
      {"a file-size limit during .htm", 64 * 1024, {"--htm"}, {}, "list.htm"},
      {"a file-size limit during .txt", 64 * 1024, {"--txt"}, {}, "list.txt"},
      // The plain list fits under the limit, the page beside it does not:
      // neither replaces its older list.
      {"a file-size limit that the second of two outputs outgrows", (list.size() + page) / 2, {"--lst", "--htm"},
       {}, "list.htm"},
  };
  for (const Case& c : cases) {
    std::string outputs;
    for (const std::string& o : c.outputs) outputs += " " + o;
    FaultCase row(c.name, "prlimit --fsize=" + std::to_string(c.limit) + " trevik-list" + outputs + ", " +
                              std::to_string(list.size() / 1024) + " KB list",
                  tree.Root());
    for (const char* older : {"list.lst", "list.htm", "list.txt"}) tree.File(std::string("out/") + older, kOlderList);
    std::vector<std::string> argv = {"prlimit", "--fsize=" + std::to_string(c.limit), "--", Tool(), "-r", "-S", "-b",
                                     tree.Path("out/list")};
    argv.insert(argv.end(), c.outputs.begin(), c.outputs.end());
    argv.push_back(tree.Path("in/"));
    const Scene scene = RunAndCompare(tree.Path("out"), c.written, [&] { return test::RunCommand(argv); });
    Judge(row, scene, 1, CannotWrite(tree.Path("out/" + c.failing), EFBIG));
  }
}

TEST(OutputFaults, ASecondOutputThatCannotReplaceItsNameLeavesTheFirstWhole) {
  TempTree tree;
  MakeTarget(tree);
  tree.File("out/list.lst", kOlderList);
  // A file cannot take the name of a folder, hence EISDIR. The .lst comes first and must be
  // complete by then, with the same bytes as a plain .txt list.
  tree.Folder("out/list.htm");
  FaultCase row("the second of two outputs is a folder", "out/list.htm/ a folder; trevik-list --lst --htm", tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.lst", kNewList}}, [&] {
    return RunTool(Args(tree.Path("out/list"), tree, {"--lst", "--htm"}));
  });
  Judge(row, scene, 1, CannotWrite(tree.Path("out/list.htm"), EISDIR));
}

// The walk is over before the first output is opened, and the temporary
// file has no name: the list holds the older list, never a temporary one.
TEST(OutputFaults, AnOutputInsideTheListedFolderListsOnlyWhatWasThere) {
  TempTree tree;
  MakeTarget(tree);
  tree.File("in/list.txt", kOlderList);
  FaultCase row("an output inside the listed folder", "trevik-list -s -r -S -b in/list in/", tree.Root());
  // The list names itself because list.txt was there before the run, and sorting puts it between
  // a.txt and sub/b.txt. The snapshots are of in/, which is both target and output folder here, so
  // a leftover file would show as well.
  const Scene scene = RunAndCompare(tree.Path("in"), {{"list.txt", "a.txt\r\nlist.txt\r\nsub/b.txt\r\n"}},
                                    [&] { return RunTool(Args(tree.Path("in/list"), tree)); });
  Judge(row, scene, 0, kDone);
}

// Unsorted, the lists are filled as the walk goes, where their temporary
// files have no name; where they would have one (no /proc through which an
// unnamed file is linked in), the list is held and written once the walk is
// over, so that it never lists its own partial file.
TEST(OutputFaults, AnUnsortedOutputInsideTheListedFolderNeverListsItsOwnPartialFile) {
  for (const bool procHidden : {false, true}) {
    TempTree tree;
    tree.File("in/a.txt", "a");
    tree.File("in/list.txt", kOlderList);
    FaultCase row(procHidden ? "an unsorted output inside the listed folder, /proc hidden"
                             : "an unsorted output inside the listed folder",
                  std::string(procHidden ? "unshare -m, a tmpfs over /proc; " : "") +
                      "trevik-list -s -r -p '*list*' -b in/list in/",
                  tree.Root());
    if (procHidden && !SanitizerRuntime().empty()) {
      // The leak checker reads its options and the threads from /proc, and
      // fails a run that ends without them.
      row.Skip("the sanitizers' leak checker needs /proc");
      continue;
    }
    std::string why;
    const std::optional<Scene> scene = InOwnMounts(
        [&] {
          std::string refused;
          if (procHidden && !HideProc(&refused)) return Unavailable(refused);
          return RunAndCompare(tree.Path("in"), {{"list.txt", "list.txt\r\n"}}, [&] {
            return RunTool({"-s", "-r", "-p", "*list*", "-b", tree.Path("in/list"), tree.Path("in/")});
          });
        },
        &why);
    if (!scene) {
      row.Skip(why);
      continue;
    }
    Judge(row, *scene, 0, kDone);
  }
}

} // namespace
} // namespace trevik::faults
