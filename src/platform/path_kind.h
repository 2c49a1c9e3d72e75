// What kind of file system entry a path names.
#pragma once

#include <string>

namespace trevik::platform {

/// True when `path` names a folder (following symbolic links), readable or not.
bool IsFolder(const std::string& path);

} // namespace trevik::platform
