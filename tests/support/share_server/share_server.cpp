// A stand-in for a file server's share: a read-only FUSE view of a folder that answers every request after a set delay, and can hold the opening of one folder.
//
// Usage: trevik-share-stand-in [--delay-us N] [--keep SECONDS] [--threads N] [--foreground] [--counts FILE]
//                              [--hold-opendir PATH --notice FIFO --release FIFO] SOURCE MOUNTPOINT
//   --delay-us N    every request waits N microseconds before it is answered (default 1000)
//   --keep SECONDS  how long the kernel may keep names and attributes (default 0: every lookup is a round trip;
//                   30 is what NFS and SMB attribute caches keep)
//   --threads N     requests served at once at most (default 64)
//   --foreground    stay in the foreground; otherwise it returns once the share is mounted
//   --counts FILE   at the unmount, write how many requests of each kind were served
//   --hold-opendir PATH  every opening of the folder PATH (in the share: "/" for its top, "/a/b") is held: the
//                   line "held PATH" goes to the FIFO of --notice (whose reader is open by then), and the request is
//                   answered once the FIFO of --release can be read or has lost its writer, or as interrupted once
//                   the kernel withdraws it (the waiting thread took a signal, or its process ends)
// Unmount with `fusermount3 -u MOUNTPOINT`, which also ends the server.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

enum Kind { kGetAttr, kReadLink, kOpenDir, kReadDir, kReleaseDir, kOpen, kRead, kRelease, kStatFs, kKinds };
const char* const kKindNames[kKinds] = {"getattr", "readlink", "opendir", "readdir", "releasedir",
                                        "open", "read", "release", "statfs"};
std::atomic<long> counts[kKinds];
std::string countsFile;

long delayMicroseconds = 1000;
double keepSeconds = 0;
std::string source;

std::string holdFolder;  // empty: nothing is held
std::string noticeFifo;
int releaseFd = -1;
std::atomic<bool> noticeGiven{false};

// Holds a request for `path` while the release FIFO says nothing; 0, or
// -EINTR when the kernel withdrew it. The notice is given once.
int HoldIfAsked(const char* path) {
  if (holdFolder.empty() || holdFolder != path) return 0;
  if (!noticeGiven.exchange(true)) {
    const int fd = ::open(noticeFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string line = "held " + holdFolder + "\n";
    // swallowed: a notice that cannot be given leaves the test to its
    // guard, which reports that nothing was held.
    if (fd >= 0) {
      (void)::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  for (;;) {
    pollfd release{releaseFd, POLLIN, 0};
    // Looked at between waits too: the library's signal that the request
    // was withdrawn may come just before the wait begins.
    if (fuse_interrupted()) return -EINTR;
    const int ready = ::poll(&release, 1, 20);
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return 0;
  }
}

// Every request pays the network's round trip before it is served.
void Wait(Kind kind) {
  ++counts[kind];
  if (delayMicroseconds <= 0) return;
  timespec t{delayMicroseconds / 1000000, (delayMicroseconds % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

std::string Real(const char* path) { return source + path; }

void* Init(fuse_conn_info*, fuse_config* cfg) {
  cfg->use_ino = 1;  // the source's inode numbers, so that identities mean what they do there
  cfg->entry_timeout = keepSeconds;
  cfg->attr_timeout = keepSeconds;
  cfg->negative_timeout = keepSeconds;
  // A held request must give way when the kernel withdraws it, or the
  // process that asked could never end.
  cfg->intr = holdFolder.empty() ? 0 : 1;
  return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  Wait(kGetAttr);
  return ::lstat(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buffer, size_t size) {
  Wait(kReadLink);
  if (size == 0) return -EINVAL;
  const ssize_t n = ::readlink(Real(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
  Wait(kOpenDir);
  if (const int withdrawn = HoldIfAsked(path); withdrawn != 0) return withdrawn;
  DIR* dir = ::opendir(Real(path).c_str());
  if (dir == nullptr) return -errno;
  fi->fh = reinterpret_cast<std::uint64_t>(dir);
  return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi, fuse_readdir_flags) {
  Wait(kReadDir);
  DIR* dir = reinterpret_cast<DIR*>(fi->fh);
  // Offsets are the source's own telldir positions, so that a read in
  // several requests goes on where the last one stopped.
  if (offset != 0) ::seekdir(dir, offset);
  else ::rewinddir(dir);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) return errno == 0 ? 0 : -errno;
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, ::telldir(dir), static_cast<fuse_fill_dir_flags>(0)) != 0) return 0;
  }
}

int ReleaseDir(const char*, fuse_file_info* fi) {
  Wait(kReleaseDir);
  ::closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  Wait(kOpen);
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = ::open(Real(path).c_str(), O_RDONLY);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  Wait(kRead);
  const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
  return n < 0 ? -errno : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* fi) {
  Wait(kRelease);
  ::close(static_cast<int>(fi->fh));
  return 0;
}

int StatFs(const char* path, struct statvfs* st) {
  Wait(kStatFs);
  return ::statvfs(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

void Destroy(void*) {
  if (countsFile.empty()) return;
  if (FILE* f = std::fopen(countsFile.c_str(), "w")) {
    for (int k = 0; k < kKinds; ++k) std::fprintf(f, "%s %ld\n", kKindNames[k], counts[k].load());
    std::fclose(f);
  }
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "trevik-share-stand-in: %s\n"
               "usage: trevik-share-stand-in [--delay-us N] [--keep SECONDS] [--threads N] [--foreground] [--counts FILE]\n"
               "                             [--hold-opendir PATH --notice FIFO --release FIFO] SOURCE MOUNTPOINT\n",
               why);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  long threads = 64;
  bool foreground = false;
  std::string releaseFifo;
  std::vector<std::string> places;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const bool hasValue = k + 1 < argc;
    if (a == "--delay-us" && hasValue) delayMicroseconds = std::atol(argv[++k]);
    else if (a == "--keep" && hasValue) keepSeconds = std::atof(argv[++k]);
    else if (a == "--threads" && hasValue) threads = std::atol(argv[++k]);
    else if (a == "--foreground") foreground = true;
    else if (a == "--counts" && hasValue) countsFile = argv[++k];
    else if (a == "--hold-opendir" && hasValue) holdFolder = argv[++k];
    else if (a == "--notice" && hasValue) noticeFifo = argv[++k];
    else if (a == "--release" && hasValue) releaseFifo = argv[++k];
    else if (!a.empty() && a[0] == '-') return Usage(("unknown option or missing value: " + a).c_str());
    else places.push_back(a);
  }
  if (places.size() != 2) return Usage("needs SOURCE and MOUNTPOINT");
  if (delayMicroseconds < 0 || threads < 1) return Usage("the delay and the threads must be positive");
  if (!holdFolder.empty()) {
    if (noticeFifo.empty() || releaseFifo.empty()) return Usage("--hold-opendir needs --notice and --release");
    // Opened here, before the server leaves for the background; read-only
    // and without waiting, so that no writer need be there yet.
    releaseFd = ::open(releaseFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (releaseFd < 0) return Usage(("cannot open the release FIFO " + releaseFifo + ": " + std::strerror(errno)).c_str());
  }
  char* resolved = ::realpath(places[0].c_str(), nullptr);
  if (resolved == nullptr) return Usage(("cannot open the source " + places[0] + ": " + std::strerror(errno)).c_str());
  source = resolved;
  std::free(resolved);
  if (source == "/") source.clear();

  fuse_operations ops{};
  ops.init = Init;
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.opendir = OpenDir;
  ops.readdir = ReadDir;
  ops.releasedir = ReleaseDir;
  ops.open = Open;
  ops.read = Read;
  ops.release = Release;
  ops.statfs = StatFs;
  ops.destroy = Destroy;

  // A multi-threaded loop with up to `threads` requests served at once, as a
  // server answers many clients' requests.
  const std::string options = "ro,fsname=trevik-share,subtype=trevik-share,max_threads=" + std::to_string(threads) +
                              ",max_idle_threads=" + std::to_string(threads);
  std::vector<std::string> args = {argv[0], "-o", options, places[1]};
  if (foreground) args.push_back("-f");
  std::vector<char*> argvOut;
  for (std::string& s : args) argvOut.push_back(s.data());
  argvOut.push_back(nullptr);
  return fuse_main(static_cast<int>(args.size()), argvOut.data(), &ops, nullptr);
}
