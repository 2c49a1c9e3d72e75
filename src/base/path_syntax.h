// The rules of a path syntax: separators, roots, drive colons, shares and how drives compare, for either syntax on any platform.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::base {

/// The rules by which a path text is taken apart.
/// - Windows: "\" separates folders; a root is "C:\" or "\\server\share\";
///   a drive's colon follows an ASCII letter at the path's start; drive
///   letters compare without regard to case.
/// - Posix: "/" separates folders and is the one root; ":" and "\" are
///   ordinary characters; names compare byte by byte.
/// In both, "/", "\" and ":" are single ASCII bytes, so UTF-8 text (and names
/// that are not valid UTF-8) is searched byte by byte without splitting a
/// character. Which syntax the running platform follows is the platform's
/// to say (platform/separator.h).
enum class PathSyntax { Windows, Posix };

/// The folder separator of `syntax`: "\" or "/".
constexpr char FolderSeparatorOf(PathSyntax syntax) { return syntax == PathSyntax::Windows ? '\\' : '/'; }

/// True when the system itself reads `c` as a separator of folders: the
/// syntax's separator, and on Windows "/" as well.
constexpr bool SystemSplitsFoldersAt(char c, PathSyntax syntax) {
  return c == '/' || (syntax == PathSyntax::Windows && c == '\\');
}

/// True when `path` is not empty and ends with the separator of `syntax`.
constexpr bool EndsWithSeparatorOf(std::string_view path, PathSyntax syntax) {
  return !path.empty() && path.back() == FolderSeparatorOf(syntax);
}

/// True when the byte at `at` is a drive's colon: with the Windows syntax,
/// the second byte of `path` after an ASCII letter ("C:"); never with the
/// Posix syntax.
constexpr bool IsDriveColonAt(std::string_view path, std::size_t at, PathSyntax syntax) {
  if (syntax != PathSyntax::Windows || at != 1 || path.size() < 2 || path[1] != ':') return false;
  const char first = path[0];
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

/// Where a path's name part begins and what stands before it.
struct PathSplit {
  /// The offset of the name part: after the last separator; with the Windows
  /// syntax and no separator, after the first ":" (a drive part, "C:x");
  /// else 0.
  std::size_t nameBegins = 0;
  /// True when a folder or a drive part stands before the name.
  bool hasFolder = false;
  /// True when that part ends with the separator (false for "C:").
  bool folderEndsWithSeparator = false;
};

/// Takes `path` apart by `syntax` (see PathSplit). Never fails.
PathSplit SplitPath(std::string_view path, PathSyntax syntax);

/// The length of the root at the start of `path`: "/" with the Posix syntax;
/// "C:\" or "\\server\share\" with the Windows syntax (a share's root also
/// without its final separator). 0 when `path` begins with no root: a
/// relative path, "C:" alone, "\\server\" without a share, the empty text.
std::size_t RootLength(std::string_view path, PathSyntax syntax);

/// With the Windows syntax, true when the system reads the path part `name`
/// as a device instead of a file: CON, PRN, AUX, NUL, COM0 to COM9 and LPT0
/// to LPT9 (also with "¹", "²" or "³" for the digit), CONIN$ and CONOUT$,
/// case ignored, also with blanks after them or with an extension ("con.txt",
/// "NUL "). Never with the Posix syntax.
bool IsDeviceName(std::string_view name, PathSyntax syntax);

/// With the Windows syntax, true when the system would change the path part
/// `name` on the way from a path to the file (it drops a final dot or blank,
/// and takes a device name for the device), so that only the path's "\\?\"
/// form reaches the file of that name. "." and ".." are no names and are
/// never changed. Never with the Posix syntax.
bool SystemAltersName(std::string_view name, PathSyntax syntax);

/// With the Windows syntax, the offset of the first ":" in `path` that is no
/// drive's colon (after "\\?\" too): the system reads "file:name" as a
/// stream of the file. std::string_view::npos when there is none, and always
/// with the Posix syntax.
std::size_t StreamColonIn(std::string_view path, PathSyntax syntax);

/// The drive among `drives` (roots, each without a final separator unless
/// it is a separator's folder itself) that holds `folder`: the one with the
/// longest path that is `folder` itself or one of its ancestors, compared as
/// the syntax compares names (Windows: ASCII letters without regard to
/// case). Nothing when none is.
std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives,
                                   PathSyntax syntax);

} // namespace trevik::base
