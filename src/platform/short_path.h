// The short (8.3) form of a path, where the file system has one.
#pragma once

#include <string>

namespace trevik::platform {

/// The short form of `path` as the file system reports it; empty when the
/// path does not exist or has no short form. On Linux, where names have no
/// short form, an existing path (file, folder or anything else) is its own
/// short form and comes back exactly as given.
std::string ShortPathName(const std::string& path);

} // namespace trevik::platform
