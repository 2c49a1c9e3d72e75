// The per-system steps under platform::OutputFile: resolve, open the temporary, write, lock, copy in, put in place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/system_result.h"

/// For output_file.cpp alone: OutputFile's buffer, its writer thread, its
/// lifecycle and its commit rules are written once there, over these steps,
/// which each backend implements with its own calls. The contract of the
/// whole is OutputFile's (output_file.h); each step here says only its part.
/// Every failure comes back as the system's reason; no step keeps one.
namespace trevik::platform::output_file_system {

/// What one output file holds of the system from its Open() to its end: the
/// place the path led to (the folder, the name in it, the older file found
/// there), the temporary file, and, where the list is copied into the older
/// file, that file open for writing.
struct Files;
/// Closes everything and removes a temporary file that was not put in
/// place; the target is left alone. Never fails (what will not go is named
/// so that the next run of that name removes it).
struct FilesCloser {
  void operator()(Files* files) const noexcept;
};
using FilesHandle = std::unique_ptr<Files, FilesCloser>;

/// The code page that the lines are converted to, as SystemCodePageName()
/// names it; empty where the lines are written as the bytes they are (POSIX,
/// and Windows with the UTF-8 code page).
std::string LinesCodePage();

/// The reason given for writing to a file that is not open (EBADF,
/// ERROR_INVALID_HANDLE).
std::string NotOpenReason();

/// Follows `path` to its target safely (POSIX: every link under the rule of
/// fs.protected_symlinks, one component at a time) and notes the older file
/// there. Fails for an empty path, a name too long for the final rename, a
/// loop, another user's link in a sticky folder (the reason names it), a
/// missing or denied folder, a folder named, or someone else's file the
/// writer may not write.
SystemResult<FilesHandle> ResolvePath(const std::string& path);

/// Removes the killed runs' temporary files of the target's name, then
/// opens the temporary file: beside the target where the folder takes new
/// files, else (POSIX, a writable older file there) one of no name in the
/// temporary folder, to be copied in. Fails when no temporary file can be
/// made, or the folder takes no new file and no writable target is there.
SystemStatus OpenTemporary(Files& files);

/// True when Commit must copy the list into the older file rather than put
/// the temporary file in its place.
bool CopiesIn(const Files& files);

/// True when the temporary file has no name in any folder until it is put
/// in place, so that no walk of a folder can meet it.
bool TemporaryIsNameless(const Files& files);

/// Writes all of `bytes` at the end of the temporary file. One caller at a
/// time, from any one thread.
SystemStatus WriteOut(Files& files, std::string_view bytes);

/// One try at the exclusive lock of the older file that the list is copied
/// into, as another run copying into it holds it.
enum class LockTry {
  Taken,    ///< held now, until the file is closed
  Busy,     ///< someone else holds it
  NoLocks,  ///< the file system has no locks: the copy goes in unlocked
};
LockTry TryLockTarget(Files& files);

/// Copies the written temporary file into the older file and syncs it.
/// Fails when the older file was replaced by another since Open(), leaving
/// it as it is, and when the space cannot be had (then it is as it was); a
/// copy that fails part way leaves the target empty.
SystemStatus CopyIn(Files& files);

/// Makes the written temporary file's bytes durable.
SystemStatus SyncTemporary(Files& files);

/// Gives the synced temporary file what it keeps of the older file (POSIX:
/// mode and owner; Windows: attributes and security) and puts it at the
/// target's name in one step. On failure the older file stays whole.
SystemStatus PutInPlace(Files& files);

} // namespace trevik::platform::output_file_system
