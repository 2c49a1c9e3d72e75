// The drive list on Linux: the mount table of this process's mount namespace.
#include "platform/drive_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/path_kind.h"
#include "platform/posix/mount_table.h"
#include "platform/separator.h"

namespace trevik::platform {

namespace posix {

namespace {

constexpr std::array<std::string_view, 23> kPseudoFileSystems = {
    "proc",        "sysfs",      "devpts",  "devtmpfs", "cgroup",    "cgroup2",         "securityfs",  "debugfs",
    "tracefs",     "pstore",     "bpf",     "configfs", "fusectl",   "mqueue",          "hugetlbfs",   "autofs",
    "binfmt_misc", "rpc_pipefs", "nsfs",    "efivarfs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal",
};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes a blank, a tab, a line break and a backslash of a path
// as "\NNN"; every other byte of the path comes as it is.
std::string Unescaped(std::string_view field) {
  std::string bytes;
  bytes.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      bytes.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                        (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    bytes.push_back(field[i]);
  }
  return bytes;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text, std::size_t* malformed) {
  std::vector<MountEntry> entries;
  std::size_t bad = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // ID, parent ID, major:minor, root, mount point, options, optional
    // fields up to "-", then the type, the source and the super options.
    const std::vector<std::string_view> fields = Fields(line);
    const auto dash = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() || dash + 1 == fields.end()) {
      ++bad;
      continue;
    }
    entries.push_back({Unescaped(fields[4]), std::string(*(dash + 1))});
  }
  if (malformed) *malformed = bad;
  return entries;
}

bool HoldsFiles(std::string_view fsType, std::string_view mountPoint) {
  if (std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), fsType) != kPseudoFileSystems.end())
    return false;
  constexpr std::string_view kSnapImages = "/snap/";
  if (fsType == "squashfs" && mountPoint.substr(0, kSnapImages.size()) == kSnapImages) return false;
  return true;
}

std::vector<std::string> RootsOf(const std::vector<MountEntry>& entries) {
  std::vector<std::string> roots;
  for (const MountEntry& entry : entries) {
    // A container bind-mounts single files (/etc/hosts); a drive is a folder.
    if (!HoldsFiles(entry.fileSystemType, entry.mountPoint) || !IsFolder(entry.mountPoint)) continue;
    roots.push_back(entry.mountPoint);
  }
  // Every folder lies on the tree that starts at the root, even where the
  // mount table does not show it (a chroot or a container): without it the
  // list could be empty and no folder would have a drive.
  roots.emplace_back(kFolderSeparatorText);
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

} // namespace posix

namespace {

// The whole of a file whose size the system does not report (/proc).
bool ReadWhole(const char* path, std::string& text, std::string& error) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  // /proc hands out a few lines per read: the chunk is filled before it is
  // appended. Reading at a length known only at run time into a chunk of
  // known size is a read that _FORTIFY_SOURCE=3 checks.
  std::array<char, 16384> buffer{};
  std::size_t filled = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::string(path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    filled += static_cast<std::size_t>(got);
    if (got == 0 || filled == buffer.size()) {
      text.append(buffer.data(), filled);
      filled = 0;
    }
    if (got == 0) break;
  }
  ::close(fd);
  return true;
}

} // namespace

std::vector<std::string> DriveRoots(std::string* error) {
  constexpr const char* kMountTable = "/proc/self/mountinfo";
  std::string text;
  std::string why;
  std::size_t malformed = 0;
  std::vector<posix::MountEntry> entries;
  if (ReadWhole(kMountTable, text, why)) {
    entries = posix::ParseMountInfo(text, &malformed);
    if (malformed > 0) why = std::string(kMountTable) + ": " + std::to_string(malformed) + " line(s) not understood";
  }
  if (error) *error = why;
  return posix::RootsOf(entries);
}

} // namespace trevik::platform
