// Which path syntax the platform's paths follow: where folders split and whether a drive letter counts.
#pragma once

namespace trevik::platform {

/// The rules by which a path text is taken apart.
/// - Windows: "\" separates folders; when a text holds no "\", its first ":"
///   ends a drive part ("C:report.txt").
/// - Posix: "/" separates folders; ":" is an ordinary character.
/// In both, "/" and "\" are single ASCII bytes, so UTF-8 text is searched
/// byte by byte without splitting a character.
enum class PathSyntax { Windows, Posix };

/// The syntax of the paths of the platform the program is built for.
constexpr PathSyntax NativePathSyntax() {
#if defined(_WIN32)
  return PathSyntax::Windows;
#else
  return PathSyntax::Posix;
#endif
}

/// The folder separator of `syntax`.
constexpr char FolderSeparatorOf(PathSyntax syntax) { return syntax == PathSyntax::Windows ? '\\' : '/'; }

} // namespace trevik::platform
