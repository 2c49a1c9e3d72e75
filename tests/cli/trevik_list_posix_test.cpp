// trevik-list end to end on POSIX: the binary on real temporary folders, its files, messages, signals and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/cli_front.h"
#include "cli/cli_messages.h"
#include "cli/trevik_list.h"
#include "platform/code_page.h"
#include "platform/terminal.h"
#include "support/command.h"
#include "support/encodings.h"
#include "support/locale_guard.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "support/terminal_run.h"
#include "support/unprivileged.h"
#include "support/wait_channel.h"
#include "trevik_list_fixture.h"
#include "run/run_controller.h"
#include "base/false_warnings.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

using Result = test::CommandResult;
using test::RunCommand;

Result TrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), TREVIK_LIST_BINARY);
  return RunCommand(args);
}

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

using test::ControlsIn;
using test::RunOnTerminal;
const std::string& kHostile = test::kHostileName;
const std::string& kHostileShown = test::kHostileNameShown;

// One fixture class for the suite, shared with the portable end-to-end tests.
using TrevikListTest = test::TrevikListFixture;

TEST_F(TrevikListTest, UnreadableFoldersAreNamedAndTheRestIsListed) {
  tree.File("in/locked/secret.txt");
  tree.OpenToEveryone();
  tree.Mode("in/locked", 0333);
  const Result r = RunCommand(test::UnprivilegedCommand(
      {TREVIK_LIST_BINARY, "-s", "-r", "-b", tree.Path("out/list"), tree.Path("in/")}));
  if (r.status == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot read " + tree.Path("in/locked/")), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("done"), std::string::npos) << "no completion message on a pipe";
  const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
  EXPECT_NE(list.find("a.txt\r\n"), std::string::npos);
  EXPECT_NE(list.find("sub/b.txt\r\n"), std::string::npos);
  EXPECT_EQ(list.find("secret"), std::string::npos);
}

std::vector<std::string> SortedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Names in several encodings, listed under locales of several code pages:
// every list holds the names as they are on disk, the arguments as given.
TEST(TrevikListNamesTest, ListsHoldTheNamesOnDiskByteForByteInEveryLocale) {
  const std::vector<std::string>& names = test::NamesInManyEncodings();
  const std::string& folder = test::kEucJpFolder;
  for (const test::TestLocale& locale : test::LocalesOfManyCodePages()) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(locale.Name() + (sorted ? ", sorted" : ""));
      TempTree tree;
      for (const std::string& name : names) tree.File("in/" + folder + "/" + name);
      tree.Folder("out");
      test::LocaleGuard guard;
      std::string why;
      ASSERT_TRUE(test::TakeLocale(guard, tree, locale, &why)) << why;
      // The prefix and the target are bytes, as a shell in any locale passes them.
      const std::string prefix = "\xC1\xB0\xFF/";
      // -q: nothing but a name the lists could not hold may be said.
      std::vector<std::string> args = {"-q", "-s", "--lst", "--txt", "-P", prefix, "-b", tree.Path("out/list")};
      if (sorted) args.push_back("-S");
      args.push_back(tree.Path("in/" + folder + "/"));
      const Result r = TrevikList(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      std::vector<std::string> expected;
      for (const std::string& name : names) expected.push_back(prefix + tree.Path("in/" + folder + "/") + name);
      std::sort(expected.begin(), expected.end());
      for (const char* list : {"out/list.lst", "out/list.txt"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(SortedLines(ReadFileBytes(tree.Path(list))), expected);
      }
      EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), ReadFileBytes(tree.Path("out/list.txt")));
    }
  }
}

// The pieces of `text` between the ends of its lines, sorted.
std::vector<std::string> SortedPieces(const std::string& text, const std::string& end) {
  std::vector<std::string> pieces;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t at = text.find(end, from);
    pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + end.size();
  }
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

// A name with CR or LF cannot be framed by a line of the list: its bytes
// stay, and trevik-list names each such entry, quoted, then their count.
TEST(TrevikListLineBreakTest, NamesWithLineBreaksKeepTheirBytesAndAreNamed) {
  const std::string kNamed = "trevik-list: a line break in this name splits its line in the lists: ";
  const struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> names;  // under in/
    std::vector<std::string> named;  // quoted as stderr shows them, "@" for the target
    std::string count;               // the last line of stderr, empty for none
  } cases[] = {
      {"one LF", {}, {"a\nb", "ok"}, {"@a\\nb"}, "1 name holds a line break and reads as several lines of the lists"},
      {"CR, CR LF and a terminal escape, relative",
       {"-r", "--lst"},
       {"c\rd\x1b[2J", "e\r\nf", "plain"},
       {"c\\rd\\033[2J", "e\\r\\nf"},
       "2 names hold a line break and read as several lines of the lists"},
      {"none", {}, {"plain", "tab\there"}, {}, ""},
      // Entries share their folder's path in the list: each is named.
      {"in a folder's name",
       {"-s"},
       {"br\nk/one", "br\nk/two", "fine"},
       {"@br\\nk/one", "@br\\nk/two"},
       "2 names hold a line break and read as several lines of the lists"},
      // The page frames such a name itself (&#10;, %0A): nothing to say.
      {"page only", {"--htm"}, {"a\nb"}, {}, ""},
      // Lines on standard output split as the files' do; NUL-ended entries do not.
      {"standard output", {"-o", "-"}, {"a\nb"}, {"@a\\nb"},
       "1 name holds a line break and reads as several lines of the lists"},
      {"NUL-ended standard output", {"-0", "-o", "-"}, {"a\nb"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const bool relative = std::find(c.options.begin(), c.options.end(), "-r") != c.options.end();
    std::vector<std::string> lines;
    for (const std::string& name : c.names) {
      tree.File("in/" + name);
      lines.push_back((relative ? "" : tree.Path("in/")) + name);
    }
    std::sort(lines.begin(), lines.end());
    tree.Folder("out");
    std::vector<std::string> args = c.options;
    for (const std::string& extra : {std::string("-q"), std::string("-b"), tree.Path("out/list"), tree.Path("in/")})
      args.push_back(extra);
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 0) << r.err;

    // Each named once, in the walk's order, and the count last.
    std::vector<std::string> expected;
    for (std::string named : c.named) {
      if (named.front() == '@') named = tree.Path("in/") + named.substr(1);
      expected.push_back(kNamed + named);
    }
    if (!c.count.empty()) expected.push_back("trevik-list: " + c.count);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedPieces(r.err, "\n"), expected);
    if (!c.count.empty()) {
      EXPECT_TRUE(r.err.ends_with("trevik-list: " + c.count + "\n")) << r.err;
    }

    for (const char* list : {"out/list.lst", "out/list.txt"}) {
      if (!test::Exists(tree.Path(list))) continue;
      SCOPED_TRACE(list);
      // Every name's line is there whole, and nothing else: a name with CR
      // LF of its own cannot be told from two lines by splitting.
      const std::string bytes = ReadFileBytes(tree.Path(list));
      std::size_t size = 0;
      for (const std::string& line : lines) {
        EXPECT_NE(bytes.find(line + "\r\n"), std::string::npos) << line;
        size += line.size() + 2;
      }
      EXPECT_EQ(bytes.size(), size);
    }
  }
}

// A folder whose name breaks makes every entry under it such a name: the
// first ones are named, the rest counted, and the list holds them all.
TEST(TrevikListLineBreakTest, OnlyTheFirstNamesWithLineBreaksAreNamedAndTheRestCounted) {
  const std::string kNamed = "trevik-list: a line break in this name splits its line in the lists: ";
  const std::size_t total = cli::kLineBreaksNamed + 37;
  TempTree tree;
  tree.Folder("in/cr\rfolder");
  std::vector<std::string> names;
  for (std::size_t k = 0; k < total; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04zu", k);
    tree.File(std::string("in/cr\rfolder/") + name);
    names.push_back(name);
  }
  tree.Folder("out");
  const Result r = TrevikList({"-s", "-r", "-S", "-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected;
  for (std::size_t k = 0; k < cli::kLineBreaksNamed; ++k) expected += kNamed + "cr\\rfolder/" + names[k] + "\n";
  expected += "trevik-list: ... and 37 more\n";
  expected += "trevik-list: " + std::to_string(total) + " names hold a line break and read as several lines of the lists\n";
  EXPECT_EQ(r.err, expected);
  std::string list;
  for (const std::string& name : names) list += "cr\rfolder/" + name + "\r\n";
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), list);
}

// The interrupt key, SIGTERM and SIGHUP are the Cancel command: one waiting
// when the run gives its first turn to events cancels it, the older list
// survives, and the exit status says which signal it was.
TEST_F(TrevikListTest, EachCancellingSignalKeepsTheOlderListAndGivesItsStatus) {
  const struct Case {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    tree.File("out/list.txt", "older");
    const int savedErr = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    platform::CatchInterrupts();
    while (platform::TakeInterrupt() != platform::Interrupt::None) {
    }
    std::raise(c.signal);
    dup2(devNull, 2);
    const int status = RunTrevikList({"-s", "-b", tree.Path("out/list"), tree.Path("in/")});
    dup2(savedErr, 2);
    close(savedErr);
    close(devNull);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

TEST_F(TrevikListTest, NamesOfUnreadableFoldersReachStderrQuoted) {
  const struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {kHostile, kHostileShown},
      {"forged\ntrevik-list: all is well\r", "forged\\ntrevik-list: all is well\\r"},
      {"back\\slash", "back\\\\slash"},
      {"bad\xff\xfe", "bad\\377\\376"},
      {"写真\t2024", "写真\\t2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    TempTree local;
    local.File("in/a.txt");
    local.File("in/" + c.name + "/secret.txt");
    local.Folder("out");
    local.OpenToEveryone();
    local.Mode("in/" + c.name, 0333);
    const Result r = RunCommand(test::UnprivilegedCommand(
        {TREVIK_LIST_BINARY, "-s", "-b", local.Path("out/list"), local.Path("in/")}));
    if (r.status == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("trevik-list: cannot read " + local.Path("in/" + c.shown + "/") + ": " + std::strerror(EACCES) +
                         "\n"),
              std::string::npos)
        << ::testing::PrintToString(r.err);
    EXPECT_EQ(ControlsIn(r.err), "");
    // The list itself holds the names as they are.
    EXPECT_EQ(ReadFileBytes(local.Path("out/list.txt")), local.Path("in/a.txt") + "\r\n");
  }
}

TEST_F(TrevikListTest, ProgressLineOnATerminalCarriesNoControlByteOfAName) {
  TempTree local;
  local.File("in/" + kHostile + "/a.txt");
  local.Folder("out/" + kHostile);
  for (const int columns : {200, 24, 6}) {
    SCOPED_TRACE(columns);
    const Result r = RunOnTerminal({TREVIK_LIST_BINARY, "-s", "-r", "-b", local.Path("out/" + kHostile + "/li\nst"),
                                    local.Path("in/" + kHostile + "/")},
                                   columns);
    if (r.status == -1) GTEST_SKIP() << "no pseudo terminal can be opened here";
    EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.err);
    EXPECT_EQ(ControlsIn(r.err), "");
    if (columns == 200) {
      EXPECT_NE(r.err.find(local.Path("in/" + kHostileShown + "/")), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFileBytes(local.Path("out/" + kHostile + "/li\nst.txt")), "a.txt\r\n");
  }
}

TEST_F(TrevikListTest, CannotSaveMessageQuotesAHostileBase) {
  const std::string base = "no\nwhere\033[2J/list";
  const Result r = TrevikList({"-b", tree.Path(base), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "trevik-list: cannot write " +
                       tree.Path("no\\nwhere\\033[2J/list.txt") + ": " + std::strerror(ENOENT) + "\n");
}

// A sorted list whose runs the temporary folder cannot take (the tests'
// small bound on a run) fails as a list that cannot be written: named, with
// the folder quoted and the system's reason, exit status 1, the older list
// kept, nothing left in the output's folder.
TEST_F(TrevikListTest, ATemporaryFolderThatCannotTakeTheSortedRunsIsNamedAndKeepsTheOlderList) {
  for (int k = 0; k < 200; ++k) tree.File("in/sub/" + std::to_string(k) + ".txt");
  tree.File("out/list.txt", "older");
  const Result r = RunCommand({"env", "TMPDIR=" + tree.Path("gone\n\033[2J"), "TREVIK_TEST_SORT_RUN_BYTES=512",
                               TREVIK_LIST_BINARY, "-s", "-S", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "trevik-list: cannot sort the list: the temporary folder " + tree.Path("gone\\n\\033[2J") +
                       " cannot take its sorted runs or give them back: " + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  // The same tree grown past what the run hands out at once (16,384
  // entries), with a temporary folder that takes the runs: the list of one
  // sort in memory, byte for byte, given out as the merge makes it.
  tree.Folder("in/many");
  for (int k = 0; k < 20000; ++k) {
    const std::string name = std::string(k % 2 == 0 ? "F" : "f") + std::to_string(k * 7919 % 20000);
    const int fd = ::open(tree.Path("in/many/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  tree.Folder("tmp");
  const Result inRuns = RunCommand({"env", "TMPDIR=" + tree.Path("tmp"), "TREVIK_TEST_SORT_RUN_BYTES=512",
                                    TREVIK_LIST_BINARY, "-s", "-S", "-o", "-", tree.Path("in/")});
  const Result atOnce = RunCommand({"env", "TMPDIR=" + tree.Path("tmp"), TREVIK_LIST_BINARY, "-s", "-S", "-o", "-",
                                    tree.Path("in/")});
  EXPECT_EQ(inRuns.status, 0) << inRuns.err;
  EXPECT_EQ(atOnce.status, 0) << atOnce.err;
  EXPECT_GT(atOnce.out.size(), 20000u * 10);
  EXPECT_TRUE(inRuns.out == atOnce.out);
  EXPECT_TRUE(FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
}

TEST_F(TrevikListTest, UsageErrorsQuoteWhatWasGiven) {
  const Result r = TrevikList({"--bo\033[2Jgus", tree.Path("in/")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "trevik-list: unknown option '--bo\\033[2Jgus' (see trevik-list --help)\n");
}

TEST_F(TrevikListTest, AStderrThatIsGoneNeitherStopsTheRunNorChangesItsStatus) {
  const struct Case {
    const char* what;
    test::StderrGone how;
    bool unreadable;
    int status;
  } cases[] = {
      {"reader gone", test::StderrGone::ReaderGone, false, 0},
      {"reader gone, a folder to report mid-run", test::StderrGone::ReaderGone, true, 1},
      {"closed", test::StderrGone::Closed, false, 0},
      {"closed, a folder to report mid-run", test::StderrGone::Closed, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree local;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
      local.File("in/f" + std::to_string(100 + i) + ".txt");
      TREVIK_FALSE_RESTRICT_BEGIN
      expected += "f" + std::to_string(100 + i) + ".txt\r\n";
      TREVIK_FALSE_RESTRICT_END
    }
    local.Folder("out");
    if (c.unreadable) local.File("in/locked/secret.txt");
    local.OpenToEveryone();
    if (c.unreadable) local.Mode("in/locked", 0333);
    const Result r = test::RunWithStderrGone(
        test::UnprivilegedCommand({TREVIK_LIST_BINARY, "-s", "-r", "-S", "-b", local.Path("out/list"), local.Path("in/")}),
        c.how);
    if (r.status == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(ReadFileBytes(local.Path("out/list.txt")), expected);
    EXPECT_EQ(FolderNames(local.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

// Waits for `pid` to end, and kills it when it has not within half a minute:
// a guard against a hang, not a measure of speed. `status` is its wait status.
bool EndsWithinHalfAMinute(pid_t pid, int& status) {
  for (int tries = 0; tries < 3000; ++tries) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// A stderr that takes nothing (a pipe nobody reads, a terminal held by
// Ctrl-S) must not keep a signal from cancelling the run.
TEST_F(TrevikListTest, ASignalCancelsEvenWhileStderrTakesNothing) {
  TempTree local;
  for (int i = 0; i < 400; ++i) local.File("in/locked" + std::to_string(i) + "/secret.txt");
  local.File("out/list.txt", "older");
  local.OpenToEveryone();
  for (int i = 0; i < 400; ++i) local.Mode("in/locked" + std::to_string(i), 0333);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // One page, which the reports of a few unreadable folders fill.
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  // Never a number to signal: -1 would reach every process this one may.
  ASSERT_GE(pid, 0) << std::strerror(errno);
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    Exec(test::UnprivilegedCommand({TREVIK_LIST_BINARY, "-s", "-b", local.Path("out/list"), local.Path("in/")}));
  }
  close(fds[1]);
  // Held at its point by the pipe, which nobody reads: once the pipe holds
  // reports and trevik-list's main thread sleeps in a wait for it to take
  // more, the run cannot go on, and the signal comes while it waits there.
  // (A signal just before that wait is the fault suite's case, where a
  // preload holds the run at that instant.) The tries only guard against a
  // run that never comes there.
  bool waits = false;
  int queued = 0;
  int early = 0;
  bool endedEarly = false;
  for (int tries = 0; tries < 3000 && !waits && !endedEarly; ++tries) {
    ioctl(fds[0], FIONREAD, &queued);
    waits = queued > 0 && test::WaitsOnItsOutput(test::WaitChannel(pid));
    endedEarly = !waits && waitpid(pid, &early, WNOHANG) == pid;
    if (!waits && !endedEarly) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (endedEarly) {
    // What it said tells why it ended before it waited on its reports.
    std::string said(static_cast<std::size_t>(queued), '\0');
    said.resize(static_cast<std::size_t>(std::max<ssize_t>(0, read(fds[0], said.data(), said.size()))));
    close(fds[0]);
    if (WIFEXITED(early) && WEXITSTATUS(early) == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
    FAIL() << "trevik-list ended before it waited on its stderr, with status " << early << ": " << said;
  }
  ASSERT_TRUE(waits) << "trevik-list never waited on its stderr (" << queued << " bytes in the pipe, in "
                     << test::WaitChannel(pid) << ")";
  kill(pid, SIGTERM);
  // Nothing is read from the pipe before trevik-list has ended; a guard
  // against a hang, not a measure of speed.
  int status = 0;
  const bool ended = EndsWithinHalfAMinute(pid, status);
  close(fds[0]);
  ASSERT_TRUE(ended) << "trevik-list still waited on its stderr after SIGTERM";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadFileBytes(local.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(local.Path("out")), std::vector<std::string>{"list.txt"});
}

// A list on a standard output that nobody reads must not keep a signal from
// cancelling the run either, however the signal and the full pipe meet.
TEST_F(TrevikListTest, ASignalCancelsEvenWhileStdoutTakesNothing) {
  TempTree local;
  const std::string longName(200, 'n');
  for (int i = 0; i < 200; ++i) local.File("in/" + longName + std::to_string(i));
  local.File("out/list.txt", "older");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0) << std::strerror(errno);
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    Exec({TREVIK_LIST_BINARY, "-o", "-", "--txt", "-b", local.Path("out/list"), local.Path("in/")});
  }
  close(fds[1]);
  const int capacity = fcntl(fds[0], F_GETPIPE_SZ);
  int queued = 0;
  for (int tries = 0; tries < 3000 && queued + 256 < capacity; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ioctl(fds[0], FIONREAD, &queued);
  }
  ASSERT_GE(queued + 256, capacity) << "trevik-list did not fill its stdout";
  kill(pid, SIGTERM);
  // A guard against a hang, not a measure of speed.
  int status = 0;
  const bool ended = EndsWithinHalfAMinute(pid, status);
  close(fds[0]);
  ASSERT_TRUE(ended) << "trevik-list still waited on its stdout after SIGTERM";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(ReadFileBytes(local.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(local.Path("out")), std::vector<std::string>{"list.txt"});
}

// The reasons of the system, exactly, and a target the tests' user may not read.
TEST_F(TrevikListTest, TargetsThatCannotBeOpenedGiveTheSystemsReason) {
  tree.Folder("locked");
  tree.OpenToEveryone();
  tree.Mode("locked", 0333);
  const std::string unopenable = "trevik-list: cannot open ";
  const struct Case {
    std::string target;
    bool unprivileged;
    std::string err;
  } cases[] = {
      {tree.Path("missing"), false, unopenable + tree.Path("missing/") + ": " + std::strerror(ENOENT) + "\n"},
      {tree.Path("in/a.txt"), false, unopenable + tree.Path("in/a.txt/") + ": " + std::strerror(ENOTDIR) + "\n"},
      {tree.Path("locked"), true, unopenable + tree.Path("locked/") + ": " + std::strerror(EACCES) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<std::string> argv = {TREVIK_LIST_BINARY, "-b", tree.Path("out/list"), c.target};
    if (c.unprivileged) argv = test::UnprivilegedCommand(argv);
    const Result r = RunCommand(argv);
    if (c.unprivileged && r.status == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
  }
}

// A standard output that cannot take the help is a failure like any write.
TEST_F(TrevikListTest, HelpIntoAFullStandardOutputIsAFailure) {
  for (const std::string option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Result full = RunCommand({"sh", "-c", "exec \"$0\" " + option + " >/dev/full", TREVIK_LIST_BINARY});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, std::string("trevik-list: cannot write to standard output: ") + std::strerror(ENOSPC) + "\n");
  }
}

// Links to folders are listed as entries and not entered: a tree where
// many paths of links lead to the same folders is then listed at once.
TEST_F(TrevikListTest, NoFollowListsFolderLinksWithoutEnteringThem) {
  TempTree local;
  constexpr int kLevels = 40;
  for (int level = 0; level <= kLevels; ++level) local.File("in/" + std::to_string(level) + "/f.txt");
  for (int level = 0; level < kLevels; ++level)
    for (const char* link : {"a", "b"})
      local.Link("in/" + std::to_string(level) + "/" + link, "../" + std::to_string(level + 1));
  local.Folder("out");
  const Result r = TrevikList({"--no-follow", "-s", "-r", "-S", "-q", "-b", local.Path("out/list"), local.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected;
  for (int level = 0; level <= kLevels; ++level) {
    const std::string folder = std::to_string(level) + "/";
    expected.push_back(folder + "f.txt");
    if (level < kLevels) {
      expected.push_back(folder + "a");
      expected.push_back(folder + "b");
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedLines(ReadFileBytes(local.Path("out/list.txt"))), expected);
}

// A relative target is made a full path from the folder the program starts
// in, by its text: "." and leading ".." folded, a ".." after a typed name kept
// (that name may be a link).
TEST_F(TrevikListTest, RelativeTargetsBecomeFullPathsInTheListsAndLinks) {
  tree.File("in/sub/deep/c.txt");
  struct Case {
    std::string typed;
    std::string shownAs;
  };
  const std::string root = tree.Root();
  for (const Case& c : {Case{"in", root + "in/"}, Case{"./in/", root + "in/"}, Case{"in/./sub", root + "in/sub/"},
                        Case{"in/sub/..", root + "in/sub/../"}, Case{"in/sub//deep", root + "in/sub/deep/"}}) {
    SCOPED_TRACE(c.typed);
    const Result here = RunCommand({TREVIK_LIST_BINARY, "--max-depth", "1", "-p", "*.txt", "--htm", "--txt", "-b",
                                    tree.Path("out/list"), c.typed},
                                   root);
    EXPECT_EQ(here.status, 0) << here.err;
    const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
    EXPECT_EQ(list.rfind(c.shownAs, 0), 0u) << list;
    const std::string page = ReadFileBytes(tree.Path("out/list.htm"));
    EXPECT_NE(page.find("<A href=\"" + c.shownAs), std::string::npos) << page;
  }
}

// What trevik-list says, in the locale it is given, of a target it cannot open.
std::string SaidOfAMissingTarget(const TempTree& tree) {
  return TrevikList({"-b", tree.Path("out/list"), tree.Path("missing/")}).err;
}

TEST_F(TrevikListTest, MessagesAreInTheLocalesLanguage) {
  const std::string english = "trevik-list: cannot open " + tree.Path("missing/") + ": ";
  EXPECT_EQ(SaidOfAMissingTarget(tree).rfind(english, 0), 0u) << "the tests' own C locale";
  struct Case {
    std::string language;
    std::string charset;
    std::vector<std::string> installed;
    bool japanese;
  };
  for (const Case& c : {Case{"en_US", "UTF-8", {"en_US.UTF-8", "en_US.utf8", "C.UTF-8"}, false},
                        Case{"ja_JP", "UTF-8", {"ja_JP.UTF-8", "ja_JP.utf8"}, true},
                        Case{"ja_JP", "EUC-JP", {"ja_JP.eucJP", "ja_JP.eucjp", "ja_JP.EUC-JP"}, true}}) {
    SCOPED_TRACE(c.language + "." + c.charset);
    test::LocaleGuard guard;
    std::string why;
    if (test::UseLocale(guard, tree, c.language, c.charset, c.installed, &why).empty()) {
      ADD_FAILURE() << "no such locale here: " << why;
      continue;
    }
    const std::string said = SaidOfAMissingTarget(tree);
    // The words come in the locale's code page, as the names do.
    const std::string expected =
        c.japanese ? "trevik-list: " + platform::ToSystemCodePage(run::kMsgTargetUnopenable) + " " +
                         tree.Path("missing/") + ": "
                   : english;
    EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
    const Result usage = TrevikList({"--bogus", tree.Path("in/")});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.find("unknown option") == std::string::npos, c.japanese) << usage.err;
    // The help as well, in the locale's code page.
    const Result help = TrevikList({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(c.japanese ? platform::ToSystemCodePage("使い方: trevik-list") : "Usage: trevik-list", 0), 0u)
        << help.out;
    // The progress line: the run's own words, or their English.
    tree.File("in/" + std::string(200, 'x') + ".txt");
    const Result shown = RunOnTerminal({TREVIK_LIST_BINARY, "-b", tree.Path("out/list"), tree.Path("in/")}, 300);
    if (shown.status == -1) continue;  // no pseudo terminal here
    const std::string searching = c.japanese ? platform::ToSystemCodePage(run::kSearchingSuffix) : ": searching...";
    EXPECT_NE(shown.err.find(tree.Path("in/") + "*.*" + searching), std::string::npos)
        << ::testing::PrintToString(shown.err);
  }
  // The C locales are English throughout: no Japanese word on the line.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    const Result shown = RunOnTerminal(
        {"env", std::string("LC_ALL=") + locale, TREVIK_LIST_BINARY, "-b", tree.Path("out/list"), tree.Path("in/")}, 300);
    if (shown.status == -1) GTEST_SKIP() << "no pseudo terminal can be opened here";
    EXPECT_NE(shown.err.find("*.*: searching..."), std::string::npos) << ::testing::PrintToString(shown.err);
    EXPECT_EQ(shown.err.find("\xE3"), std::string::npos) << ::testing::PrintToString(shown.err);
  }
}

TEST_F(TrevikListTest, CompletionIsSaidOnATerminalButNotBesideTheListOnStandardOutput) {
  struct Case {
    std::vector<std::string> more;
    bool said;
  };
  for (const Case& c : {Case{{}, true}, Case{{"-q"}, false}, Case{{"-o", "-"}, false},
                        Case{{"-o", "-", "--progress"}, true}}) {
    SCOPED_TRACE(::testing::PrintToString(c.more));
    std::vector<std::string> argv = {TREVIK_LIST_BINARY, "-b", tree.Path("out/list")};
    argv.insert(argv.end(), c.more.begin(), c.more.end());
    argv.push_back(tree.Path("in/"));
    const Result r = RunOnTerminal(argv, 80);
    if (r.status == -1) GTEST_SKIP() << "no pseudo terminal can be opened here";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("trevik-list: done") != std::string::npos, c.said) << ::testing::PrintToString(r.err);
  }
}

// The folders left out for their dot are counted where the user looks when
// the run is done, with the option that enters them.
TEST_F(TrevikListTest, CompletionCountsTheDotFoldersNotEntered) {
  tree.File("in/.git/config");
  tree.File("in/sub/.cache/x.txt");
  tree.File("in/sub/.cache/.inner/y.txt");
  struct Case {
    std::vector<std::string> more;
    std::string said;
  };
  for (const Case& c : {Case{{"-s"}, "done; 2 folders whose names begin with \".\" were not entered (-H enters them)\r\n"},
                        Case{{"--max-depth", "2"}, "done; 1 folder whose name begins with \".\" was not entered (-H enters it)\r\n"},
                        Case{{"-s", "-H"}, "done\r\n"}, Case{{}, "done\r\n"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.more));
    std::vector<std::string> argv = {TREVIK_LIST_BINARY, "-b", tree.Path("out/list")};
    argv.insert(argv.end(), c.more.begin(), c.more.end());
    argv.push_back(tree.Path("in/"));
    const Result r = RunOnTerminal(argv, 80);
    if (r.status == -1) GTEST_SKIP() << "no pseudo terminal can be opened here";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("trevik-list: " + c.said), std::string::npos) << ::testing::PrintToString(r.err);
  }
}

// `| head` closes the pipe after the lines it wants: the run ends at once with
// status 1, says nothing of it, and leaves the files as a failed run does.
TEST_F(TrevikListTest, APipeClosedByItsReaderEndsTheRunQuietlyAndKeepsTheOlderList) {
  // Several times what a pipe and the list's own block hold.
  const std::string longName(120, 'n');
  for (int i = 0; i < 4000; ++i) tree.File("in/many/" + std::to_string(i) + longName);
  tree.File("out/list.txt", "older");
  const Result r = RunCommand({"sh", "-c", "( \"$0\" -s -o - --txt -b \"$1\" \"$2\"; echo \"status $?\" >&2 ) | head -n 1",
                               TREVIK_LIST_BINARY, tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.err, "status 1\n");
  EXPECT_EQ(r.out.rfind(tree.Path("in/"), 0), 0u) << r.out.substr(0, 200);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

TEST_F(TrevikListTest, AFullStandardOutputIsNamedAndFailsTheRun) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full here";
  ::close(fd);
  const Result r = RunCommand({"sh", "-c", "\"$0\" -o - \"$1\" > /dev/full", TREVIK_LIST_BINARY, tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("trevik-list: cannot write to standard output: ") + std::strerror(ENOSPC) + "\n");
}

// A standard output that is closed (then the null device since start-up) or
// open only for reading would swallow the list as if given: the run says so
// before the walk and fails, and the files asked for beside it are written.
TEST_F(TrevikListTest, AListAskedOnAClosedOrUnwritableStandardOutputIsAnErrorBeforeTheWalk) {
  const Result reference = TrevikList({"-s", "--txt", "-b", tree.Path("out/reference"), tree.Path("in/")});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string list = ReadFileBytes(tree.Path("out/reference.txt"));
  ASSERT_NE(list, "");
  const std::string said =
      "trevik-list: " + Messages(platform::MessageLanguage::English).Text(Say::StdoutUnusable, {std::strerror(EBADF)}) +
      "\n";
  const struct Case {
    const char* what;
    const char* redirection;
    std::vector<std::string> more;
    bool file;
  } cases[] = {
      {"closed", ">&-", {}, false},
      {"closed, NUL ends", ">&-", {"-0"}, false},
      {"open for reading", "1</dev/null", {}, false},
      {"closed, with a file asked for", ">&-", {"--txt"}, true},
      {"open for reading, with a file asked for", "1</dev/null", {"--lst", "-0"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = tree.Path(std::string("out/") + (c.file ? "asked" : "unasked"));
    std::vector<std::string> args{"sh", "-c", std::string("exec \"$@\" ") + c.redirection, "sh", TREVIK_LIST_BINARY,
                                  "-s", "-o", "-", "-b", base};
    args.insert(args.end(), c.more.begin(), c.more.end());
    args.push_back(tree.Path("in/"));
    const Result r = RunCommand(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, said);
    if (c.file) {
      const std::string extension = c.more.front() == "--txt" ? ".txt" : ".lst";
      EXPECT_EQ(ReadFileBytes(base + extension), list);
      std::filesystem::remove(base + extension);
    }
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"reference.txt"});
  }

  // In Japanese where the locale's language is.
  test::LocaleGuard guard;
  std::string why;
  if (test::UseLocale(guard, tree, "ja_JP", "UTF-8", {"ja_JP.UTF-8", "ja_JP.utf8"}, &why).empty()) {
    ADD_FAILURE() << "no such locale here: " << why;
    return;
  }
  const test::ProgramResult r = test::RunProgramWithoutStdout({TREVIK_LIST_BINARY, "-o", "-", tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  const std::string japanese =
      "trevik-list: " + Messages(platform::MessageLanguage::Japanese).Text(Say::StdoutUnusable, {""});
  EXPECT_EQ(r.err.rfind(japanese, 0), 0u) << r.err;
}

} // namespace
} // namespace trevik::cli
