// The fault suite's means: snapshots of the output folder, trevik-list run plainly, unprivileged, in mounts of its own, under a memory limit, or signalled at a point of its run.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/command.h"

namespace trevik::test {
class ShareHold;
}

namespace trevik::faults {

class FaultCase;
using test::CommandResult;

/// One entry of a folder as the suite compares it.
struct Entry {
  enum class Kind { File, Folder, Link, Other };
  Kind kind = Kind::Other;
  std::string bytes;  ///< a file's contents, a link's target
  unsigned mode = 0;
  unsigned uid = 0;
  unsigned gid = 0;
  std::uint64_t inode = 0;
};

/// Every entry under a folder, by its path relative to the folder.
using Snapshot = std::map<std::string, Entry>;

/// Every entry under `folder`, links not followed.
Snapshot TakeSnapshot(const std::string& folder);

/// The files a case expects to be written whole, by their path relative to
/// the output folder, with the bytes they must hold.
using Written = std::map<std::string, std::string>;

/// Whether nothing was lost, and the table's words for it.
struct Verdict {
  bool ok = false;
  std::string summary;
};

/// Nothing is lost when every entry of `before` is in `after` as it was
/// (bytes, mode, owner, link target), except the `written` files, which hold
/// exactly their bytes and, where they replaced a file, its mode and owner;
/// and when `after` holds nothing else (no temporary file left behind).
Verdict NothingLost(const Snapshot& before, const Snapshot& after, const Written& written);

/// trevik-list's path, for an argument vector.
std::string Tool();

/// Runs trevik-list with `args`.
CommandResult RunTool(const std::vector<std::string>& args, const std::string& workingFolder = "");

/// Runs trevik-list with `args` as user and group 65534 (through setpriv).
CommandResult RunToolUnprivileged(const std::vector<std::string>& args);

/// True when the run could not even start (setpriv, prlimit or the program
/// missing); `why` then says so.
bool CouldNotStart(const CommandResult& run, std::string* why);

/// The table's words for what a run said: its exit status and stderr's lines.
std::string SaidBy(const CommandResult& run);

/// Runs `run` between two snapshots of `outFolder` and judges them.
struct Scene {
  CommandResult run;
  Verdict kept;
};
Scene RunAndCompare(const std::string& outFolder, const Written& written, const std::function<CommandResult()>& run);

/// Runs `body` in a child process with mounts of its own; nothing, with
/// `why`, when the system gives none (no unshare, no right to mount), the
/// body returned Unavailable(), or the child failed. Whatever the child
/// mounts is gone with it.
std::optional<Scene> InOwnMounts(const std::function<Scene()>& body, std::string* why);
/// What a body of InOwnMounts() returns when the system refuses what it
/// needs (a mount), for `why`.
Scene Unavailable(std::string why);

/// In such a child: a tmpfs of `bytes` on `folder`; false with `why` when
/// the system refuses.
bool MountTmpfs(const std::string& folder, std::size_t bytes, std::string* why);
/// In such a child: `folder` bound onto itself, read-only.
bool BindReadOnly(const std::string& folder, std::string* why);
/// In such a child: an empty tmpfs over /proc, so that no process sees it.
bool HideProc(std::string* why);

/// The sanitizers' runtime that this process runs on (the path of libasan),
/// or empty in a build without them.
std::string SanitizerRuntime();

/// A file that a running process has open.
struct OpenFile {
  std::string target;  ///< what /proc/PID/fd/N leads to
  long long size = 0;  ///< its size now
};

/// What the suite looks at in a running process to know where it stands.
struct ProcessView {
  pid_t pid = 0;
  std::vector<OpenFile> openFiles;
  long long stderrUnread = -1;  ///< what the pipe on its standard error holds, where the suite gave it one
};
using Point = std::function<bool(const ProcessView&)>;

/// The walk has a folder under `inFolder` open.
Point WhileWalking(const std::string& inFolder);
/// Nothing under `inFolder` is open, nor any temporary file of an output in
/// `outFolder` that holds bytes: the walk is over and nothing written, so
/// the run sorts (the outputs that take a sorted list as it is read back are
/// open from before the walk).
Point WhileSorting(const std::string& inFolder, const std::string& outFolder);
/// The `nth` of `outputs` (names in `outFolder`, in the order they are
/// written; 1 for the first) is being written: the ones before it are in
/// place (no longer `olderBytes` long), the rest still are, a temporary file
/// is open and holds bytes, and more than a buffer of its `finalBytes` is
/// still to come, so the writer has lines to write, after each of which it
/// looks for a signal.
Point WhileWritingOutput(const std::string& outFolder, const std::vector<std::string>& outputs, int nth,
                         long long olderBytes, long long finalBytes);
/// The hidden ".NAME.trevik-partial-XXXXXX" of `name` in `outFolder` holds
/// bytes, and more than a buffer of `finalBytes` is still to come (for where
/// /proc cannot be seen).
Point OnceAPartialFileHoldsBytes(const std::string& outFolder, const std::string& name, long long finalBytes);

/// Where the hold preload (hold_preload.cpp) stops a run, on the thread that
/// gets there, until the run is signalled or let go: once the walk has
/// opened `folder` (the path the kernel names), before it reads it;
std::string HoldWhenFolderOpened(const std::string& folder);
/// at the sort's first key, before it is made;
std::string HoldAtTheSortsFirstKey();
/// at the first read back of a sorted run from its file without a name;
std::string HoldAtASortedRunsFirstRead();
/// at the first write of a sorted run to its file without a name in `folder`;
std::string HoldAtASortedRunsFirstWrite(const std::string& folder);
/// at the write that would carry the `nth` regular file that the run writes
/// (1 for the first; standard streams aside) past `bytes`, before it writes;
std::string HoldAtWrite(int nth, long long bytes);
/// at the first call that would wait for a pipe on standard error to take
/// more (a write it has no room for, a poll for room), before it waits.
std::string HoldBeforeAWaitForStderr();

/// Where a held run's standard error goes.
enum class HeldStderr {
  File,            ///< a file, read once the run has ended
  PipeNobodyReads  ///< a pipe of one page, read only once the run has ended
};

/// A run held at its point and signalled there.
struct Signalled {
  CommandResult run;
  bool reached = false;  ///< the run was held; false when it ended without getting there
  bool atPoint = false;  ///< the case's point held while the run stood there
  std::string heldAt;    ///< what the hold said
};

/// Runs `argv` with the hold preload at `hold` (after `alsoPreloaded`, whose
/// calls then come first). Once the run is held, checks `point` with it
/// standing there, calls `whileHeld`, sends `signal` (0: none) to the run's
/// main thread and lets the hold go; then waits for the end. The signal is
/// pending on the main thread, which every step to a commit needs, before
/// the run can take one more step, however late either gets the processor.
/// A guard of minutes against a run that hangs kills it.
Signalled SignalWhileHeld(const std::vector<std::string>& argv, const std::string& hold, const Point& point,
                          int signal, const std::function<void()>& whileHeld = {},
                          const std::vector<std::string>& alsoPreloaded = {},
                          HeldStderr stderrTo = HeldStderr::File);
/// As SignalWhileHeld(), for a run held by the share stand-in's `hold`,
/// which the case never lets go: the run can end only without that answer.
Signalled SignalWhileShareHeld(const std::vector<std::string>& argv, test::ShareHold& hold, const Point& point,
                               int signal);

/// The smallest address-space limit, to the MiB, under which `args` runs
/// trevik-list to its end; nothing when none up to 512 MiB does (then `why`).
std::optional<std::size_t> SmallestLimitThatRuns(const std::vector<std::string>& args, std::string* why);
/// Runs trevik-list with `args` under an address-space limit of `bytes`.
CommandResult RunToolWithin(std::size_t bytes, const std::vector<std::string>& args);

/// The bytes of an older list, which must survive every failed run.
inline const std::string kOlderList = "the older list\r\n";

/// Records `scene` in `row` and checks it: the exit status, stderr exactly
/// (`err`), no control byte of a name on stderr, every line of it one of
/// trevik-list's own ("trevik-list: ..."), and nothing lost.
void Judge(FaultCase& row, const Scene& scene, int status, const std::string& err);
/// As Judge(), but stderr need only hold each of `pieces`.
void JudgeHolding(FaultCase& row, const Scene& scene, int status, const std::vector<std::string>& pieces);

/// Lays out a tree of links under `folder`: levels 0 to `levels`, each with
/// `files` files and (but the last) two links "a" and "b" to the next level,
/// so that 2^levels paths lead to the last one.
void MakeLinkMaze(const std::string& folder, int levels, int files);

/// Creates `count` empty files named "<stem><number>" in the existing folder
/// `folder`, quickly.
void MakeFiles(const std::string& folder, const std::string& stem, int count);

} // namespace trevik::faults
