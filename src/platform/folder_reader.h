// One read of a folder: its entries in the order the file system returns them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_facts.h"

namespace trevik::platform {

/// Bits of the attribute word of a directory entry. On Linux the word is made
/// from the entry's status as the comments say; on Windows it is the word the
/// system reports (FILE_ATTRIBUTE_*, where 32 is the archive bit and 1024 a
/// reparse point such as a symbolic link or a junction).
enum AttributeBits : std::uint32_t {
  kAttrReadOnly = 1,      ///< the owner's write bit is clear
  kAttrHidden = 2,        ///< the name begins with "." (never for "." and "..")
  kAttrDirectory = 16,    ///< a folder, or a symbolic link to one
  kAttrRegularFile = 32,  ///< a regular file, or a symbolic link to one
  kAttrSymbolicLink = 1024,
};

/// Identity of a folder on this machine; two paths that reach the same folder
/// (through a symbolic link or a bind mount) give equal identities. On
/// Windows the volume serial number and the file index.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

/// A folder kept open after its read, so that its sub-folders are opened
/// relative to it: one lookup each, not one per component of their path. It
/// holds one of the process's descriptors until it is closed.
struct HeldFolder;
/// Closes a held folder.
struct HeldFolderClose {
  void operator()(HeldFolder* folder) const;
};
using HeldFolderHandle = std::unique_ptr<HeldFolder, HeldFolderClose>;

/// Reads the entries of one folder, one at a time, "." and ".." included.
///
/// A single pass serves every search the listing makes of a folder: the caller
/// looks at each entry's name and attribute word and decides for itself.
/// The attribute word costs a `stat` only where the name's type alone cannot
/// give it (folders, links, and file systems that do not report types). On
/// Windows FindFirstFileExW/FindNextFileW give it with every name, and the
/// root of a volume has no "." and "..".
class FolderReader {
public:
  /// Opens `folderPath` (with or without a final separator). Check IsOpen().
  /// A path longer than the system resolves at once (PATH_MAX on POSIX) is
  /// opened a few components at a time, so that a folder reached through
  /// its parent is reached by its path too; on Windows a long path goes in
  /// its extended-length form.
  /// Throws std::bad_alloc when the system had no memory to open it (ENOMEM
  /// on POSIX), as Next() does when it had none to read it: memory that ran
  /// out is never taken for a folder that cannot be read.
  /// `parentAttributes`, when given, is the attribute word of the folder's
  /// ".." entry as the caller already knows it (the OwnAttributes() of the
  /// folder it came from, through a real sub-folder entry, not a link); it
  /// saves examining "..". Windows reports ".." itself and needs no word.
  explicit FolderReader(const std::string& folderPath, std::optional<std::uint32_t> parentAttributes = std::nullopt);
  /// Opens the entry `name` of the folder `parent` holds, which is the same
  /// folder as `folderPath`; without a parent, or where the system opens no
  /// folder relative to another (Windows), opens `folderPath` as above.
  FolderReader(const std::string& folderPath, std::optional<std::uint32_t> parentAttributes, const HeldFolder* parent,
               std::string_view name);
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  /// False when the folder is missing, is not a folder or cannot be read.
  [[nodiscard]] bool IsOpen() const;
  /// Why opening or reading failed, in the system's words; empty otherwise.
  const std::string& Error() const;
  /// True when the opening failed only because the process (or the system)
  /// had no descriptor left: the same opening may succeed once one is free.
  bool OutOfDescriptors() const;
  /// Ends the read and keeps the folder open for its sub-folders' openings.
  /// Null where the folder is not open or the system has no relative
  /// opening; the reader is closed either way.
  HeldFolderHandle Hold();
  /// Keeps the folder open for its sub-folders' openings while the read goes
  /// on: a descriptor of its own, which the folder holds until it is closed,
  /// whatever the reader does meanwhile. Null where the folder is not open,
  /// where the system has no relative opening, or when no descriptor is free
  /// (the sub-folders are then opened by path).
  HeldFolderHandle Share() const;
  /// Identity of the opened folder. Only valid when IsOpen().
  FolderId Id() const;
  /// The attribute word of the opened folder itself, as its "." entry has it.
  /// Only valid when IsOpen().
  std::uint32_t OwnAttributes() const;

  /// Moves to the next entry. False at the end of the folder, or when reading
  /// failed part way (then Error() is set and the entries so far stand).
  bool Next();

  /// The current entry's name: the bytes as the file system holds them (on
  /// Windows the UTF-8 of the wide name). Valid until the next call of Next().
  std::string_view Name() const;
  /// Cheap test: false means the attribute word surely lacks kAttrDirectory.
  bool MayBeFolder() const;
  /// The current entry's attribute word (see AttributeBits), computed once per entry.
  std::uint32_t Attributes() const;
  /// The facts of the current entry for a table of the files (kind, size,
  /// times; on Windows the attribute word too), links not followed. On
  /// Linux one `statx` relative to the open folder for those fields alone,
  /// AT_STATX_DONT_SYNC (no round trip of its own on a share), each time it
  /// is asked; on Windows from the read's own data, at no cost. Empty facts
  /// where the entry went away since the read, and where there is no
  /// current entry: never a failure.
  EntryFacts Facts() const;
  /// Facts() with the entry's identity and its count of names, for counting
  /// a file of several hard links once (on Windows no identity: each name
  /// counts, FileFacts::links 0). The same one request on Linux.
  FileFacts FactsWithIdentity() const;
  /// The facts of the opened folder itself, as Facts() gives them; empty
  /// where it is not open (or, on POSIX, no longer: after Hold()).
  EntryFacts OwnFacts() const;
  /// Identity of the folder that the current entry names, following symbolic
  /// links; empty when the entry is no folder or cannot be examined.
  std::optional<FolderId> EntryFolderId() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::platform
