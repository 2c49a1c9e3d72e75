// The fault suite's means: snapshots, runs of trevik-list in each setting, signals at points of a run.
#include "scene.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <cstdlib>
#include <string_view>
#include <sched.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_table.h"
#include "support/child_process.h"
#include "support/memory_limit.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"
#include "support/terminal_run.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace trevik::faults {

namespace {

// Runs a command-line tool under controlled conditions and judges whether its output folder came
// through intact. Snapshots from before and after a run go to NothingLost, which also takes the
// files the run should have written; RunAndCompare joins these steps, and InOwnMounts brings the
// resulting Scene back from a child as one packed string. For signals, RunAndSignalAt polls a
// started process through /proc and asks a Point, a predicate over its open files or the output
// folder, whether the moment has come. The points and the file makers append names directly to
// their folders, so those must end in a slash.
std::string ReadLink(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// `relative` is empty at the top and ends in a slash below it, so a file x in a folder sub gets
// the keys "sub" and "sub/x". A folder that cannot be opened adds nothing beneath its own entry.
void SnapshotInto(const std::string& folder, const std::string& relative, Snapshot& into) {
  DIR* dir = ::opendir((folder + relative).c_str());
  if (dir == nullptr) return;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = relative + name;
    struct stat st {};
    // lstat describes a link itself, not what it leads to. Links are therefore never descended
    // into, and a loop of links cannot make the recursion endless.
    if (::lstat((folder + path).c_str(), &st) != 0) continue;
    Entry entry;
    // Keeps the permission bits with setuid, setgid and sticky; the file type is dropped here
    // because `kind` carries it.
    entry.mode = st.st_mode & 07777;
    entry.uid = st.st_uid;
    entry.gid = st.st_gid;
    entry.inode = st.st_ino;
    if (S_ISREG(st.st_mode)) {
      entry.kind = Entry::Kind::File;
      entry.bytes = test::ReadFileBytes(folder + path);
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = Entry::Kind::Link;
      entry.bytes = ReadLink(folder + path);
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = Entry::Kind::Folder;
    }
    into[path] = entry;
    if (entry.kind == Entry::Kind::Folder) SnapshotInto(folder, path + "/", into);
  }
  ::closedir(dir);
}

const char* KindName(Entry::Kind kind) {
  switch (kind) {
  case Entry::Kind::File:
    return "file";
  case Entry::Kind::Folder:
    return "folder";
  case Entry::Kind::Link:
    return "link";
  case Entry::Kind::Other:
    break;
  }
  return "other";
}

// Fields, each led by its length, for what a child hands back.
std::string Pack(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& field : fields) {
    // The length makes any byte allowed in a field, colons included: {"no", "x:y"} becomes
    // "2:no3:x:y".
    out += std::to_string(field.size()) + ":";
    out += field;
  }
  return out;
}

std::vector<std::string> Unpack(const std::string& packed) {
  std::vector<std::string> fields;
  // Traced on "2:no3:x:y": the colon at 1 gives size 2 and the field "no", and `at` moves to 4;
  // the colon at 5 gives size 3 and "x:y", and `at` becomes 9, the end.
  for (std::size_t at = 0; at < packed.size();) {
    const std::size_t colon = packed.find(':', at);
    if (colon == std::string::npos) break;
    const std::size_t size = std::stoul(packed.substr(at, colon - at));
    fields.push_back(packed.substr(colon + 1, size));
    at = colon + 1 + size;
  }
  return fields;
}

std::vector<std::string> WithTool(const std::vector<std::string>& args) {
  // As a script runs it, its stdout captured: -q keeps the line that says
  // where the list went out of what each fault is judged by, and errors are
  // said all the same.
  std::vector<std::string> argv = {Tool(), "-q"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Lists the descriptors of `pid` as they are at this moment. When the folder in /proc cannot be
// opened, because the process is gone or /proc is covered, the view has no open files.
ProcessView Look(pid_t pid) {
  ProcessView view;
  view.pid = pid;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return view;
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    OpenFile file;
    file.target = ReadLink(folder + d->d_name);
    struct stat st {};
    // stat goes through the descriptor's link to the open file itself, so it also gives the size
    // of an unnamed or deleted file, whose target text is no usable path. If it fails, the size
    // stays 0.
    if (::stat((folder + d->d_name).c_str(), &st) == 0) file.size = st.st_size;
    view.openFiles.push_back(file);
  }
  ::closedir(dir);
  return view;
}

// The output file's buffer and a line beyond it: while more than this is
// still to come, the writer has lines left to write.
constexpr long long kStillToCome = 72 * 1024;
// An output is written on the writer's own thread up to its first MiB; past
// that, a thread of the output file's own writes it, and several MiB may have
// left the writer without being on disk yet. Only below this does the size on
// disk tell how far the writer is.
constexpr long long kWrittenAsItGoesUpTo = 1024 * 1024;

// True while the bytes on disk show that the writer still has lines to write.
bool LinesStillToCome(long long onDisk, long long finalBytes) {
  // With a final size of 100,000 bytes this holds from 1 to 26,271 bytes on disk, as 73,728 must
  // remain. With 5,000,000 the 1 MiB bound counts instead, and it holds up to 974,847. A final
  // size of 73,728 or less can never satisfy it.
  return onDisk > 0 && onDisk + kStillToCome < std::min(finalBytes, kWrittenAsItGoesUpTo);
}

// The status with which a body in mounts of its own says it could not set up.
constexpr int kUnavailable = -2;

// A plain comparison of text: without its closing slash, "/t/out" would also match "/t/outer".
// With the slash, the folder itself, which /proc shows as "/t/out", does not count as under it.
bool IsUnder(const std::string& path, const std::string& folder) { return path.rfind(folder, 0) == 0; }

// An output's temporary file in `outFolder`: unnamed ("#12345 (deleted)")
// or hidden and plainly named.
bool IsTemporaryIn(const std::string& path, const std::string& outFolder) {
  // A path equal to the folder would leave `rest` empty, and front() must not be called on an
  // empty string.
  if (!IsUnder(path, outFolder) || path.size() == outFolder.size()) return false;
  const std::string rest = path.substr(outFolder.size());
  return rest.front() == '#' || rest.find(".trevik-partial-") != std::string::npos;
}

} // namespace

Snapshot TakeSnapshot(const std::string& folder) {
  Snapshot snapshot;
  // The last character is read, so `folder` must not be empty. The closing slash is added here if
  // it is missing, since SnapshotInto joins names without one.
  SnapshotInto(folder.back() == '/' ? folder : folder + "/", "", snapshot);
  return snapshot;
}

// Goes over the older entries, then the new ones, then the expected files, and collects every
// fault instead of stopping at the first, so that the summary names them all.
Verdict NothingLost(const Snapshot& before, const Snapshot& after, const Written& written) {
  std::vector<std::string> faults;
  int kept = 0;
  int replaced = 0;
  int made = 0;
  for (const auto& [path, older] : before) {
    const auto now = after.find(path);
    // An expected file that existed before and is now gone is reported here and once more by the
    // last loop, as not written.
    if (now == after.end()) {
      faults.push_back(path + " is gone");
      continue;
    }
    const Entry& e = now->second;
    // For a path that existed and was to be written, the bytes must be the new ones while mode and
    // owner must still be those of the older entry.
    if (const auto w = written.find(path); w != written.end()) {
      if (e.kind != Entry::Kind::File || e.bytes != w->second)
        faults.push_back(path + " is not the whole new list (" + std::to_string(e.bytes.size()) + " of " +
                         std::to_string(w->second.size()) + " bytes)");
      else if (e.mode != older.mode || e.uid != older.uid || e.gid != older.gid)
        faults.push_back(path + " lost its mode or owner");
      else
        ++replaced;
      continue;
    }
    // The inode is not compared, so a file put back with the same bytes, mode and owner counts as
    // kept.
    if (e.kind != older.kind || e.bytes != older.bytes || e.mode != older.mode || e.uid != older.uid ||
        e.gid != older.gid)
      faults.push_back(path + " changed (" + KindName(older.kind) + " of " + std::to_string(older.bytes.size()) +
                       " bytes, now " + KindName(e.kind) + " of " + std::to_string(e.bytes.size()) + ")");
    else
      ++kept;
  }
  for (const auto& [path, e] : after) {
    // Paths that existed before were judged in the first loop; only entries that are new since
    // then are looked at here.
    if (before.count(path) != 0) continue;
    const auto w = written.find(path);
    if (w == written.end()) {
      faults.push_back(path + " was left behind");
    } else if (e.kind != Entry::Kind::File || e.bytes != w->second) {
      faults.push_back(path + " is not the whole new list");
    } else {
      ++made;
    }
  }
  for (const auto& [path, bytes] : written)
    if (after.count(path) == 0) faults.push_back(path + " was not written");
  Verdict verdict;
  verdict.ok = faults.empty();
  if (verdict.ok) {
    // Reads for example "yes: 3 kept, 1 replaced whole"; counts of zero are left out except for
    // the kept ones.
    verdict.summary = "yes: " + std::to_string(kept) + " kept";
    if (replaced > 0) verdict.summary += ", " + std::to_string(replaced) + " replaced whole";
    if (made > 0) verdict.summary += ", " + std::to_string(made) + " written whole";
  } else {
    verdict.summary = "NO:";
    for (const std::string& fault : faults) verdict.summary += " " + fault + ";";
  }
  return verdict;
}

std::string Tool() { return TREVIK_LIST_BINARY; }

CommandResult RunTool(const std::vector<std::string>& args, const std::string& workingFolder) {
  return test::RunCommand(WithTool(args), workingFolder);
}

CommandResult RunToolUnprivileged(const std::vector<std::string>& args) {
  return test::RunCommand(test::UnprivilegedCommand(WithTool(args)));
}

bool CouldNotStart(const CommandResult& run, std::string* why) {
  // 127 is the shell's status for a command not found, and also what the child in RunAndSignalAt
  // exits with when execvp fails.
  if (run.status != 127 && run.status != -1) return false;
  if (why != nullptr) *why = run.err.empty() ? std::string("the command could not be run") : run.err;
  return true;
}

std::string SaidBy(const CommandResult& run) {
  std::string said = "exit " + std::to_string(run.status);
  if (run.err.empty()) return said + ", nothing";
  std::string lines = run.err;
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  // Puts stderr on one line for the table: status 2 with "a\nb\n" becomes "exit 2: a / b". The
  // replacement holds no newline, so the loop comes to an end.
  for (std::size_t at; (at = lines.find('\n')) != std::string::npos;) lines.replace(at, 1, " / ");
  return said + ": " + lines;
}

Scene RunAndCompare(const std::string& outFolder, const Written& written, const std::function<CommandResult()>& run) {
  const Snapshot before = TakeSnapshot(outFolder);
  Scene scene;
  // The run must be over before the second snapshot is taken on the next line, and the first one
  // must already exist.
  scene.run = run();
  scene.kept = NothingLost(before, TakeSnapshot(outFolder), written);
  return scene;
}

std::optional<Scene> InOwnMounts(const std::function<Scene()>& body, std::string* why) {
  // The body runs in the child, so what it changes in memory does not reach the caller. Only the
  // Scene it returns comes back, as text: "no" and a reason, or "yes" and five fields.
  const std::optional<std::string> packed = test::RunInChild(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0) return Pack({"no", std::string("unshare: ") + std::strerror(errno)});
        // A new mount namespace starts with the propagation of the one it was copied from. Where
        // that is shared, mounts made by the body would also appear outside, so everything is made
        // private before the body runs.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return Pack({"no", std::string("private mounts: ") + std::strerror(errno)});
        const Scene scene = body();
        // -2 cannot be mistaken for a tool's exit status, which lies between 0 and 255.
        if (scene.run.status == kUnavailable) return Pack({"no", scene.run.err});
        return Pack({"yes", std::to_string(scene.run.status), scene.run.out, scene.run.err,
                     scene.kept.ok ? "1" : "0", scene.kept.summary});
      },
      test::Privileges::Keep, why);
  if (!packed) return std::nullopt;
  const std::vector<std::string> fields = Unpack(*packed);
  if (fields.size() == 2 && fields[0] == "no") {
    if (why != nullptr) *why = fields[1];
    return std::nullopt;
  }
  // Checked before the fields are read by index: "yes", status, stdout, stderr, the verdict's flag
  // and its summary.
  if (fields.size() != 6) {
    if (why != nullptr) *why = "the child's answer was cut short";
    return std::nullopt;
  }
  Scene scene;
  scene.run.status = std::stoi(fields[1]);
  scene.run.out = fields[2];
  scene.run.err = fields[3];
  scene.kept.ok = fields[4] == "1";
  scene.kept.summary = fields[5];
  return scene;
}

Scene Unavailable(std::string why) {
  Scene scene;
  // The status marks the scene as no result at all; InOwnMounts then passes the text in `err` on
  // as its `why`.
  scene.run.status = kUnavailable;
  scene.run.err = std::move(why);
  return scene;
}

bool MountTmpfs(const std::string& folder, std::size_t bytes, std::string* why) {
  // The size makes writes fail with ENOSPC once the mount is full, and mode 0777 lets a run under
  // another user create files in it.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) return true;
  if (why != nullptr) *why = "mount -t tmpfs -o " + options + ": " + std::strerror(errno);
  return false;
}

bool BindReadOnly(const std::string& folder, std::string* why) {
  // Two calls are needed because Linux ignores MS_RDONLY when a bind mount is first made; only the
  // remount makes it read-only.
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
      ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
    return true;
  if (why != nullptr) *why = std::string("read-only bind mount: ") + std::strerror(errno);
  return false;
}

// Preloaded ahead of any other library, as it must be; its check of that
// order can be turned off only by options it reads from /proc, which a case
// may hide.
std::string SanitizerRuntime() {
  std::string found;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string_view::npos) return 0;
        *static_cast<std::string*>(data) = std::string(name);
        return 1;
      },
      &found);
  return found;
}

bool HideProc(std::string* why) {
  // Look() then finds no descriptors either, so points that rely on open files cannot be used
  // here; OnceAPartialFileHoldsBytes reads the output folder instead.
  if (::mount("none", "/proc", "tmpfs", 0, nullptr) == 0) return true;
  if (why != nullptr) *why = std::string("hiding /proc: ") + std::strerror(errno);
  return false;
}

Point WhileWalking(const std::string& inFolder) {
  return [inFolder](const ProcessView& view) {
    for (const OpenFile& file : view.openFiles)
      if (IsUnder(file.target, inFolder)) return true;
    return false;
  };
}

Point WhileSorting(const std::string& inFolder, const std::string& outFolder) {
  return [inFolder, outFolder](const ProcessView& view) {
    // The outputs that take the sorted list as it is read back are open
    // from before the walk, but hold nothing yet.
    for (const OpenFile& file : view.openFiles)
      if (IsUnder(file.target, inFolder) || (IsTemporaryIn(file.target, outFolder) && file.size != 0)) return false;
    return true;
  };
}

Point WhileWritingOutput(const std::string& outFolder, const std::vector<std::string>& outputs, int nth,
                         long long olderBytes, long long finalBytes) {
  return [outFolder, outputs, nth, olderBytes, finalBytes](const ProcessView& view) {
    // With three outputs and `nth` 2, the first must no longer have the older length while the
    // second and third still must.
    for (int k = 0; k < static_cast<int>(outputs.size()); ++k) {
      struct stat st {};
      // Length is the only mark of an older list, so a new list must differ from it in length. A
      // missing file counts as not older.
      const bool older = ::lstat((outFolder + outputs[static_cast<std::size_t>(k)]).c_str(), &st) == 0 &&
                         st.st_size == olderBytes;
      if (older != (k >= nth - 1)) return false;
    }
    for (const OpenFile& file : view.openFiles)
      if (IsTemporaryIn(file.target, outFolder) && LinesStillToCome(file.size, finalBytes)) return true;
    return false;
  };
}

Point OnceAPartialFileHoldsBytes(const std::string& outFolder, const std::string& name, long long finalBytes) {
  // For "list.txt" this is ".list.txt.trevik-partial-", and whatever follows it in a file's name
  // is accepted.
  const std::string stem = "." + name + ".trevik-partial-";
  return [outFolder, stem, finalBytes](const ProcessView&) {
    DIR* dir = ::opendir(outFolder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* d = ::readdir(dir)) {
      struct stat st {};
      if (std::string_view(d->d_name).rfind(stem, 0) != 0 ||
          ::lstat((outFolder + d->d_name).c_str(), &st) != 0)
        continue;
      found = found || LinesStillToCome(st.st_size, finalBytes);
    }
    ::closedir(dir);
    return found;
  };
}

std::string HoldWhenFolderOpened(const std::string& folder) {
  // As the kernel names it: no link on the way, no trailing slash.
  std::error_code failed;
  const fs::path real = fs::canonical(folder, failed);
  return "open:" + (failed ? folder : real.string());
}
std::string HoldAtTheSortsFirstKey() { return "sortkey"; }
std::string HoldAtASortedRunsFirstRead() { return "run-read"; }
std::string HoldAtASortedRunsFirstWrite(const std::string& folder) {
  // As the kernel names it: no link on the way, no trailing slash.
  std::error_code failed;
  const fs::path real = fs::canonical(folder, failed);
  return "run-write:" + (failed ? folder : real.string());
}
std::string HoldAtWrite(int nth, long long bytes) { return "write:" + std::to_string(nth) + ":" + std::to_string(bytes); }
std::string HoldBeforeAWaitForStderr() { return "stderr-wait"; }

namespace {

// A guard against a run that hangs, not a measure of speed.
constexpr int kGuardMs = 300 * 1000;

// Starts `argv` with standard input and output on /dev/null and standard
// error into `errFile` (or onto `errFd`, when given); `envp`, when given, is
// its environment, and `keep` are descriptors it is to have open. -1 when no
// process could be made: never a number to signal.
pid_t Launch(const std::vector<std::string>& argv, const std::string& errFile, char** envp, const std::vector<int>& keep,
             int errFd = -1) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nothing = ::open("/dev/null", O_RDWR);
    const int err = errFd >= 0 ? errFd : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(nothing, 0);
    ::dup2(nothing, 1);
    ::dup2(err, 2);
    for (const int fd : keep) ::fcntl(fd, F_SETFD, 0);
    if (envp != nullptr) ::execvpe(args[0], args.data(), envp);
    else ::execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for the end of `pid`, killing it once the guard is past.
CommandResult WaitForEnd(pid_t pid, const std::string& errFile) {
  if (pid <= 0) {
    CommandResult none;
    none.status = -1;
    none.err = "no process could be started";
    return none;
  }
  const int ends = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ends >= 0) {
    pollfd end{ends, POLLIN, 0};
    if (::poll(&end, 1, kGuardMs) <= 0) ::kill(pid, SIGKILL);
    ::close(ends);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  CommandResult run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = test::ReadFileBytes(errFile);
  return run;
}

} // namespace

Signalled SignalWhileHeld(const std::vector<std::string>& argv, const std::string& hold, const Point& point,
                          int signal, const std::function<void()>& whileHeld,
                          const std::vector<std::string>& alsoPreloaded, HeldStderr stderrTo) {
  Signalled result;
  test::TempTree scratch;
  const std::string errFile = scratch.Path("stderr");
  int notice[2];
  int release[2];
  int errPipe[2] = {-1, -1};
  if (::pipe2(notice, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0 ||
      (stderrTo == HeldStderr::PipeNobodyReads && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
    result.run.status = -1;
    result.run.err = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  // One page: a few of the run's messages fill it.
  if (errPipe[1] >= 0 && ::fcntl(errPipe[1], F_SETPIPE_SZ, static_cast<int>(::sysconf(_SC_PAGESIZE))) < 0) {
    result.run.status = -1;
    result.run.err = std::string("F_SETPIPE_SZ: ") + std::strerror(errno);
    return result;
  }
  // The child's environment, made before the fork: its own ends of the pipes
  // and the preload after the ones asked for.
  std::string preload = SanitizerRuntime();
  if (!preload.empty()) preload += ":";
  for (const std::string& first : alsoPreloaded) preload += first + ":";
  preload += TREVIK_HOLD_PRELOAD;
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> environment = {
      "LD_PRELOAD=" + preload, "TREVIK_HOLD=" + hold, "TREVIK_HOLD_NOTICE_FD=" + std::to_string(notice[1]),
      "TREVIK_HOLD_RELEASE_FD=" + std::to_string(release[0]),
      // The sanitizers' runtime must come first unless told that it need not.
      "ASAN_OPTIONS=" + std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name != "LD_PRELOAD" && name != "ASAN_OPTIONS" && !name.starts_with("TREVIK_HOLD")) environment.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = Launch(argv, errFile, envp.data(), {notice[1], release[0]}, errPipe[1]);
  ::close(notice[1]);
  ::close(release[0]);
  if (errPipe[1] >= 0) ::close(errPipe[1]);
  // The notice, or its end when the run ended without being held.
  std::string said;
  for (char c = 0; c != '\n';) {
    pollfd in{notice[0], POLLIN, 0};
    if (::poll(&in, 1, kGuardMs) <= 0 || ::read(notice[0], &c, 1) != 1) break;
    said += c;
  }
  ::close(notice[0]);
  result.reached = pid > 0 && !said.empty() && said.back() == '\n';
  if (result.reached) {
    result.heldAt = said.substr(0, said.size() - 1);
    ProcessView view = Look(pid);
    if (int unread = 0; errPipe[0] >= 0 && ::ioctl(errPipe[0], FIONREAD, &unread) == 0) view.stderrUnread = unread;
    result.atPoint = point(view);
    if (whileHeld) whileHeld();
    if (signal != 0) ::tgkill(pid, pid, signal);
  }
  ::close(release[1]);
  result.run = WaitForEnd(pid, errFile);
  if (errPipe[0] >= 0) {
    // The run has ended, and with it every writer: what it said, to the end.
    result.run.err.clear();
    char buffer[4096];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      result.run.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(errPipe[0]);
  }
  return result;
}

Signalled SignalWhileShareHeld(const std::vector<std::string>& argv, test::ShareHold& hold, const Point& point,
                               int signal) {
  Signalled result;
  test::TempTree scratch;
  const std::string errFile = scratch.Path("stderr");
  const pid_t pid = Launch(argv, errFile, nullptr, {});
  result.reached = pid > 0 && hold.WaitUntilHeld();
  if (result.reached) {
    result.heldAt = "the share's folder";
    result.atPoint = point(Look(pid));
    ::tgkill(pid, pid, signal);
  } else if (pid > 0) {
    ::kill(pid, SIGKILL);
  }
  result.run = WaitForEnd(pid, errFile);
  return result;
}

std::optional<std::size_t> SmallestLimitThatRuns(const std::vector<std::string>& args, std::string* why) {
  constexpr std::size_t kMiB = 1024 * 1024;
  std::string last;
  std::size_t failing = 0;
  // Climbs in coarse steps to the first limit that works, keeping the last one that failed, then
  // narrows the gap between the two. This relies on every limit above a working one working too.
  for (const std::size_t mib : {16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512}) {
    const CommandResult run = RunToolWithin(mib * kMiB, args);
    if (run.status != 0) {
      failing = mib;
      last = SaidBy(run);
      continue;
    }
    // Down to the MiB, so that a case can leave a known margin above it.
    std::size_t works = mib;
    // If 53 MiB is the least that works, 48 fails and 64 works; then 56 works, 52 fails, 54 works
    // and 53 works, which leaves a gap of 1 and the answer 53.
    while (works - failing > 1) {
      const std::size_t middle = (works + failing) / 2;
      if (RunToolWithin(middle * kMiB, args).status == 0)
        works = middle;
      else
        failing = middle;
    }
    return works * kMiB;
  }
  if (why != nullptr) *why = "trevik-list did not run within 512 MiB of address space (" + last + ")";
  return std::nullopt;
}

CommandResult RunToolWithin(std::size_t bytes, const std::vector<std::string>& args) {
  return test::RunCommand(test::WithAddressSpaceLimit(bytes, WithTool(args)));
}

void MakeLinkMaze(const std::string& folder, int levels, int files) {
  for (int level = 0; level <= levels; ++level) {
    const std::string here = folder + std::to_string(level) + "/";
    fs::create_directories(here);
    MakeFiles(here, "f", files);
    // The last level gets no links, which ends the maze. With `levels` 2, the paths 0/a/a, 0/a/b,
    // 0/b/a and 0/b/b all lead to folder 2.
    if (level == levels) continue;
    // The target is relative to the folder holding the link, so "../1" in folder 0 is its
    // neighbour 1. A link may be made before its target exists, as it is here.
    for (const char* link : {"a", "b"}) fs::create_symlink("../" + std::to_string(level + 1), here + link);
  }
}

void MakeFiles(const std::string& folder, const std::string& stem, int count) {
  for (int i = 0; i < count; ++i) {
    const int fd = ::open((folder + stem + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // Closed at once, so that `count` can exceed the number of files a process may have open.
    if (fd >= 0) ::close(fd);
  }
}

namespace {

// Every line that trevik-list writes to stderr is one message of its own,
// which says whose it is.
void ExpectEveryLineIsTheTools(const std::string& err) {
  // Takes one line per newline, so text after the last newline is not checked. 13 is the length of
  // the prefix with its closing space.
  for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_EQ(err.compare(at, 13, "trevik-list: "), 0) << err.substr(at, end - at);
}

} // namespace

// The row is filled in before the checks, and these are EXPECTs, which do not end the function: a
// failing case still shows in the table, with all of its faults reported.
void Judge(FaultCase& row, const Scene& scene, int status, const std::string& err) {
  row.Said(SaidBy(scene.run));
  row.Kept(scene.kept.summary);
  EXPECT_EQ(scene.run.status, status) << scene.run.err;
  EXPECT_EQ(scene.run.err, err);
  EXPECT_EQ(test::ControlsIn(scene.run.err), "");
  ExpectEveryLineIsTheTools(scene.run.err);
  EXPECT_TRUE(scene.kept.ok) << scene.kept.summary;
}

void JudgeHolding(FaultCase& row, const Scene& scene, int status, const std::vector<std::string>& pieces) {
  row.Said(SaidBy(scene.run));
  row.Kept(scene.kept.summary);
  EXPECT_EQ(scene.run.status, status) << scene.run.err;
  // Each piece is searched for from the start of stderr, so neither their order nor other text
  // around them matters.
  for (const std::string& piece : pieces) EXPECT_NE(scene.run.err.find(piece), std::string::npos) << piece << "\n" << scene.run.err;
  EXPECT_EQ(test::ControlsIn(scene.run.err), "");
  ExpectEveryLineIsTheTools(scene.run.err);
  EXPECT_TRUE(scene.kept.ok) << scene.kept.summary;
}

} // namespace trevik::faults
