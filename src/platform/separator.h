// The folder separator of the platform the program is built for.
#pragma once

#include <string_view>

namespace trevik::platform {

/// The character that separates folder names in a path. Folder paths handed
/// between the layers end with it.
#if defined(_WIN32)
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr char kFolderSeparator = '/';
#endif

/// The separator as text, for concatenation.
inline constexpr std::string_view kFolderSeparatorText{&kFolderSeparator, 1};

/// True when `path` is not empty and its last character is the separator.
constexpr bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && path.back() == kFolderSeparator;
}

} // namespace trevik::platform
