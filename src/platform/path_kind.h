// What kind of file system entry a path names, and whether the user may add files to a folder.
#pragma once

#include <string>

namespace trevik::platform {

/// True when `path` names a folder (following symbolic links), readable or not.
bool IsFolder(const std::string& path);

/// True when the user may create files in `folder` by the folder's own
/// permissions: it exists, is a folder, and a new file could be made there
/// now. False for anything else, a folder on a read-only file system
/// included. On POSIX a privileged user (effective user 0) gets false: root
/// passes every permission check, so its creating files in a program's folder
/// (/usr/bin) would say nothing about the folder being meant for them. On
/// Windows the answer is a real attempt: a hidden file is created there
/// with CREATE_NEW and removed again at once.
bool MayCreateFilesIn(const std::string& folder);

} // namespace trevik::platform
