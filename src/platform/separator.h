// The path syntax of the platform the program is built for, and its folder separator.
#pragma once

#include <string_view>

#include "base/path_syntax.h"

namespace trevik::platform {

using base::PathSyntax;

/// The syntax of the paths of the platform the program is built for.
constexpr PathSyntax NativePathSyntax() {
#if defined(_WIN32)
  return PathSyntax::Windows;
#else
  return PathSyntax::Posix;
#endif
}

/// The character that separates folder names in a path. Folder paths handed
/// between the layers end with it.
inline constexpr char kFolderSeparator = base::FolderSeparatorOf(NativePathSyntax());

/// The separator as text, for concatenation.
inline constexpr std::string_view kFolderSeparatorText{&kFolderSeparator, 1};

/// True when `path` is not empty and its last character is the separator.
constexpr bool EndsWithSeparator(std::string_view path) {
  return base::EndsWithSeparatorOf(path, NativePathSyntax());
}

} // namespace trevik::platform
