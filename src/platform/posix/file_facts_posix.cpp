// The facts of one entry through statx on Linux (lstat elsewhere), and local time through localtime_r.
#include "platform/file_facts.h"

#include "platform/posix/examine_at.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace trevik::platform {

namespace {

EntryKind KindOf(unsigned mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

} // namespace

namespace posix {

FileFacts ExamineAt(int folder, const char* name, WithIdentity identity) {
  FileFacts facts;
#ifdef AT_EMPTY_PATH
  const int self = name[0] == '\0' ? AT_EMPTY_PATH : 0;
#else
  const int self = 0;
#endif
#if defined(__linux__) && defined(STATX_BTIME)
  struct statx st {};
  unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
  if (identity == WithIdentity::Yes) mask |= STATX_INO | STATX_NLINK;
  // swallowed: an entry that went away (or may no longer be examined) keeps
  // its row with empty facts; the list itself came from the walk.
  if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | self, mask, &st) != 0) return facts;
  if ((st.stx_mask & STATX_TYPE) == 0) return facts;
  facts.kind = KindOf(st.stx_mode);
  if ((st.stx_mask & STATX_SIZE) != 0 && facts.kind == EntryKind::File) facts.size = st.stx_size;
  if ((st.stx_mask & STATX_MTIME) != 0) facts.modified = st.stx_mtime.tv_sec;
  // A file system that keeps no birth time leaves the bit clear.
  if ((st.stx_mask & STATX_BTIME) != 0) facts.created = st.stx_btime.tv_sec;
  if ((st.stx_mask & STATX_INO) != 0) {
    facts.device = (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    facts.inode = st.stx_ino;
  }
  if ((st.stx_mask & STATX_NLINK) != 0) facts.links = st.stx_nlink;
#else
  (void)identity;
  struct stat st {};
  // swallowed: as above, empty facts for an entry that went away.
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW | self) != 0) return facts;
  facts.kind = KindOf(st.st_mode);
  if (facts.kind == EntryKind::File) facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.modified = st.st_mtime;
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  facts.links = static_cast<std::uint32_t>(st.st_nlink);
#endif
  return facts;
}

} // namespace posix

FileFacts ExamineEntry(const std::string& path) {
  if (path.empty()) return {};
  return posix::ExamineAt(AT_FDCWD, path.c_str(), posix::WithIdentity::Yes);
}

bool EntriesHaveAttributes() { return false; }

std::optional<CivilTime> LocalCivilTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local {};
  if (::localtime_r(&time, &local) == nullptr) return std::nullopt;
  return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace trevik::platform
