// A scratch file without a name: written through, read back anywhere, gone when it is closed or its process ends in any way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system_result.h"

namespace trevik::platform {

/// A file of the system's temporary folder that no other program can open
/// and that leaves nothing behind: on POSIX it has no name from its first
/// moment (O_TMPFILE, or a name removed at once where the file system has no
/// unnamed files), on Windows it is deleted when its handle closes, which the
/// system does for a process that is killed too. Moved, never copied.
class SpillFile {
public:
  SpillFile() = default;  ///< no file; Write() and ReadAt() fail
  SpillFile(SpillFile&& other) noexcept;
  SpillFile& operator=(SpillFile&& other) noexcept;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile();

  /// The system's temporary folder: $TMPDIR, or /tmp where it is not set,
  /// on POSIX; GetTempPathW()'s folder on Windows (empty where the system
  /// gives none). In the names' form, without a final separator.
  static std::string TemporaryFolder();

  /// Where a sort's runs go: on POSIX $TMPDIR where it is set, as the user
  /// chose it; else /tmp, unless /tmp is held in memory (tmpfs, ramfs), where
  /// runs would take the memory they were written out to spare: then
  /// `besideOutput` (the folder of the run's first list), where given. On
  /// Windows the temporary folder, which the user chooses by TMP and TEMP.
  static std::string FolderFor(const std::string& besideOutput);
  /// Whether `folder` is held in memory (POSIX: tmpfs or ramfs); false where
  /// that cannot be told, and always on Windows.
  static bool InMemory(const std::string& folder);

  /// A new, empty file in `folder` (in the names' form). Fails with the
  /// system's reason alone where the folder is missing or not writable.
  /// Where the folder's file system has no unnamed files (POSIX), the file
  /// is a hidden ".trevik-sort-XXXXXX", locked while it has its name, which
  /// goes the moment it is made; such files of the same user that a killed
  /// run left there, which no live run holds, are removed first.
  [[nodiscard]] static SystemResult<SpillFile> Create(const std::string& folder);

  /// Appends `size` bytes; fails where the disk is full or the file may not
  /// grow (on POSIX RLIMIT_FSIZE: the caller ignores SIGXFSZ to see it).
  [[nodiscard]] SystemStatus Write(const void* data, std::size_t size);
  /// Reads up to `size` bytes from `offset`: how many were read, 0 at the
  /// end; fails with the system's reason.
  [[nodiscard]] SystemResult<std::size_t> ReadAt(std::uint64_t offset, void* data, std::size_t size);

private:
  explicit SpillFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE; -1 for none
};

} // namespace trevik::platform
