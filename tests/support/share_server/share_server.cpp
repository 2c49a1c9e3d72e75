// A stand-in for a file server's share: a read-only FUSE view of a folder, or of a seeded tree computed from its paths, that answers every request after a set delay, and can hold the opening of one folder.
//
// Usage: trevik-share-stand-in [--delay-us N] [--keep SECONDS] [--threads N] [--foreground] [--counts FILE]
//                              [--hold-opendir PATH --notice FIFO --release FIFO] SOURCE MOUNTPOINT
//        trevik-share-stand-in [the same options] --synthetic FILES [--width N] [--depth N] [--per-folder N]
//                              [--name-length MIN-MAX] [--seed N] MOUNTPOINT
//   --synthetic FILES  serve a tree of exactly FILES empty files that exists nowhere: every name and count is
//                   computed from the path (synthetic_tree.h), so no file is on disk and no table of the entries is
//                   held, whatever FILES is; the folders (mode 0755) are as many as FILES / --per-folder (default
//                   200), each with up to --width sub-folders (default 10), --depth levels at most (default 6);
//                   names of --name-length bytes (default 8-40), mixing ASCII, Japanese and odd characters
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

#include "synthetic_tree.h"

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

// The seeded tree, when one is served instead of a folder.
const trevik::share::SyntheticTree* synthetic = nullptr;

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
  // Entries listed with their attributes would each become a node of the
  // library's table and an inode of the kernel: millions of them. The
  // listing's kinds still come with the names.
  if (synthetic != nullptr) conn->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS);
  // A share's directory query brings the attributes with every part of a
  // listing, not only with its first part or after a lookup in the folder.
  else conn->want &= ~static_cast<unsigned>(FUSE_CAP_READDIRPLUS_AUTO);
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

// Asked for a listing with attributes, it answers as an SMB directory query
// or an NFS READDIRPLUS does: each entry with its full status, which the
// kernel keeps as long as the attributes may be kept, so that examining a
// listed entry then costs no request. Still one round trip for the call.
int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
            fuse_readdir_flags flags) {
  Wait(kReadDir);
  const bool plus = (flags & FUSE_READDIR_PLUS) != 0;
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
    auto filled = static_cast<fuse_fill_dir_flags>(0);
    const bool dots = std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0;
    // "." and ".." are not entries the kernel keeps; an entry gone since it
    // was read goes with its kind alone, and its examination finds it gone.
    if (plus && !dots && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      filled = FUSE_FILL_DIR_PLUS;
    } else {
      st = {};
      st.st_ino = entry->d_ino;
      st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    }
    if (fill(buffer, entry->d_name, &st, ::telldir(dir), filled) != 0) return 0;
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

// The seeded tree's handlers: the same waits and holds, the answers computed.
using trevik::share::SyntheticTree;

void FillFolder(std::uint64_t folder, struct stat* st) {
  *st = {};
  st->st_ino = synthetic->FolderInode(folder);
  // Writable by its owner: a folder without that bit counts as read-only,
  // and would be listed like a file.
  st->st_mode = S_IFDIR | 0755;
  st->st_nlink = static_cast<nlink_t>(2 + synthetic->SubFolders(folder));
  st->st_uid = ::getuid();
  st->st_gid = ::getgid();
  st->st_mtime = st->st_atime = st->st_ctime = 1'700'000'000;
}

void FillFile(std::uint64_t folder, std::uint64_t k, struct stat* st) {
  *st = {};
  st->st_ino = synthetic->FileInode(folder, k);
  st->st_mode = S_IFREG | 0644;
  st->st_nlink = 1;
  st->st_uid = ::getuid();
  st->st_gid = ::getgid();
  st->st_mtime = st->st_atime = st->st_ctime = 1'700'000'000;
}

int SyntheticGetAttr(const char* path, struct stat* st, fuse_file_info*) {
  Wait(kGetAttr);
  const SyntheticTree::Place place = synthetic->Resolve(path);
  if (place.kind == SyntheticTree::Kind::kFolder) FillFolder(place.folder, st);
  else if (place.kind == SyntheticTree::Kind::kFile) FillFile(place.folder, place.file, st);
  else return -ENOENT;
  return 0;
}

int SyntheticOpenDir(const char* path, fuse_file_info* fi) {
  Wait(kOpenDir);
  if (const int withdrawn = HoldIfAsked(path); withdrawn != 0) return withdrawn;
  const SyntheticTree::Place place = synthetic->Resolve(path);
  if (place.kind == SyntheticTree::Kind::kMissing) return -ENOENT;
  if (place.kind == SyntheticTree::Kind::kFile) return -ENOTDIR;
  fi->fh = place.folder;
  return 0;
}

// Entry n of a folder: ".", "..", its sub-folders, its files; the offset of
// an entry is the number of the next, so a read in several requests goes on
// where the last one stopped.
int SyntheticReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
                     fuse_readdir_flags) {
  Wait(kReadDir);
  const std::uint64_t folder = fi->fh;
  const std::uint64_t subFolders = synthetic->SubFolders(folder);
  const std::uint64_t end = 2 + subFolders + synthetic->Files(folder);
  struct stat st {};
  for (auto n = static_cast<std::uint64_t>(offset); n < end; ++n) {
    std::string name;
    if (n < 2) {
      name = n == 0 ? "." : "..";
      FillFolder(folder, &st);
    } else if (n < 2 + subFolders) {
      name = synthetic->FolderName(folder, n - 2);
      FillFolder(synthetic->SubFolder(folder, n - 2), &st);
    } else {
      name = synthetic->FileName(folder, n - 2 - subFolders);
      FillFile(folder, n - 2 - subFolders, &st);
    }
    if (fill(buffer, name.c_str(), &st, static_cast<off_t>(n + 1), static_cast<fuse_fill_dir_flags>(0)) != 0) return 0;
  }
  return 0;
}

int SyntheticReleaseDir(const char*, fuse_file_info*) {
  Wait(kReleaseDir);
  return 0;
}

int SyntheticOpen(const char* path, fuse_file_info*) {
  Wait(kOpen);
  if (synthetic->Resolve(path).kind != SyntheticTree::Kind::kFile) return -ENOENT;
  return 0;
}

int SyntheticRead(const char*, char*, size_t, off_t, fuse_file_info*) {
  Wait(kRead);
  return 0;  // every file is empty
}

int SyntheticRelease(const char*, fuse_file_info*) {
  Wait(kRelease);
  return 0;
}

int SyntheticStatFs(const char*, struct statvfs* st) {
  Wait(kStatFs);
  *st = {};
  st->f_bsize = st->f_frsize = 4096;
  st->f_files = synthetic->Folders() + synthetic->Shape().files;
  st->f_namemax = 255;
  return 0;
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
               "                             [--hold-opendir PATH --notice FIFO --release FIFO] SOURCE MOUNTPOINT\n"
               "       trevik-share-stand-in [the same options] --synthetic FILES [--width N] [--depth N] [--per-folder N]\n"
               "                             [--name-length MIN-MAX] [--seed N] MOUNTPOINT\n",
               why);
  return 2;
}

// A multi-threaded loop with up to `threads` requests served at once, as a
// server answers many clients' requests.
int Serve(const char* program, long threads, bool foreground, const std::string& mountpoint, const fuse_operations& ops) {
  const std::string options = "ro,fsname=trevik-share,subtype=trevik-share,max_threads=" + std::to_string(threads) +
                              ",max_idle_threads=" + std::to_string(threads);
  std::vector<std::string> args = {program, "-o", options, mountpoint};
  if (foreground) args.push_back("-f");
  std::vector<char*> argvOut;
  for (std::string& s : args) argvOut.push_back(s.data());
  argvOut.push_back(nullptr);
  return fuse_main(static_cast<int>(args.size()), argvOut.data(), &ops, nullptr);
}

// A whole number for an option of the seeded tree, or false.
bool ParseCount(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
  out = value;
  return true;
}

// "MIN-MAX" or one length for both.
bool ParseLengths(const std::string& text, trevik::share::SyntheticShape& shape) {
  const std::size_t dash = text.find('-');
  std::uint64_t low = 0, high = 0;
  if (!ParseCount(text.substr(0, dash).c_str(), low)) return false;
  if (dash == std::string::npos) high = low;
  else if (!ParseCount(text.substr(dash + 1).c_str(), high)) return false;
  if (low < 1 || low > high || high > 255) return false;
  shape.nameMin = static_cast<unsigned>(low);
  shape.nameMax = static_cast<unsigned>(high);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  long threads = 64;
  bool foreground = false;
  std::string releaseFifo;
  std::vector<std::string> places;
  bool seeded = false;
  trevik::share::SyntheticShape shape;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const bool hasValue = k + 1 < argc;
    std::uint64_t* count = a == "--synthetic"    ? &shape.files
                           : a == "--width"      ? &shape.width
                           : a == "--depth"      ? &shape.depth
                           : a == "--per-folder" ? &shape.perFolder
                           : a == "--seed"       ? &shape.seed
                                                 : nullptr;
    if (count != nullptr) {
      if (!hasValue || !ParseCount(argv[++k], *count)) return Usage(("needs a whole number: " + a).c_str());
      if (a == "--synthetic") seeded = true;
      if ((a == "--width" || a == "--per-folder") && *count == 0) return Usage((a + " must be at least 1").c_str());
    } else if (a == "--name-length" && hasValue) {
      if (!ParseLengths(argv[++k], shape)) return Usage("--name-length needs MIN-MAX bytes, 1 <= MIN <= MAX <= 255");
    } else if (a == "--delay-us" && hasValue) delayMicroseconds = std::atol(argv[++k]);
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
  if (seeded && places.size() != 1) return Usage("--synthetic needs MOUNTPOINT alone");
  if (!seeded && places.size() != 2) return Usage("needs SOURCE and MOUNTPOINT");
  if (delayMicroseconds < 0 || threads < 1) return Usage("the delay and the threads must be positive");
  if (!holdFolder.empty()) {
    if (noticeFifo.empty() || releaseFifo.empty()) return Usage("--hold-opendir needs --notice and --release");
    // Opened here, before the server leaves for the background; read-only
    // and without waiting, so that no writer need be there yet.
    releaseFd = ::open(releaseFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (releaseFd < 0) return Usage(("cannot open the release FIFO " + releaseFifo + ": " + std::strerror(errno)).c_str());
  }
  fuse_operations ops{};
  const trevik::share::SyntheticTree tree(shape);
  if (seeded) {
    synthetic = &tree;
    ops.init = Init;
    ops.getattr = SyntheticGetAttr;
    ops.opendir = SyntheticOpenDir;
    ops.readdir = SyntheticReadDir;
    ops.releasedir = SyntheticReleaseDir;
    ops.open = SyntheticOpen;
    ops.read = SyntheticRead;
    ops.release = SyntheticRelease;
    ops.statfs = SyntheticStatFs;
    ops.destroy = Destroy;
    return Serve(argv[0], threads, foreground, places[0], ops);
  }
  char* resolved = ::realpath(places[0].c_str(), nullptr);
  if (resolved == nullptr) return Usage(("cannot open the source " + places[0] + ": " + std::strerror(errno)).c_str());
  source = resolved;
  std::free(resolved);
  if (source == "/") source.clear();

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
  return Serve(argv[0], threads, foreground, places[1], ops);
}
