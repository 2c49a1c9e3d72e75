// The rules of a path syntax, the same on every platform for either syntax.
#include "base/path_syntax.h"

namespace trevik::base {

namespace {

// Only the bytes a to z change, so the length stays the same and the bytes of a multi-byte UTF-8
// character, all above 0x7F, pass through: "é" and "É" stay different names.
char Folded(char c, PathSyntax syntax) {
  // Windows compares names without case: "c:\data" lies on "C:\".
  if (syntax == PathSyntax::Windows && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

bool SameText(std::string_view a, std::string_view b, PathSyntax syntax) {
  // Equal sizes keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i], syntax) != Folded(b[i], syntax)) return false;
  return true;
}

bool IsAncestorOrSelf(std::string_view ancestor, std::string_view folder, PathSyntax syntax) {
  // Without the first test an empty ancestor would hold every path that starts with a separator.
  // The second keeps the prefix cut, and the later look at the byte after it, inside `folder`.
  if (ancestor.empty() || folder.size() < ancestor.size()) return false;
  if (!SameText(folder.substr(0, ancestor.size()), ancestor, syntax)) return false;
  // "/media/usb" holds "/media/usb/x" but not "/media/usb2".
  return folder.size() == ancestor.size() || EndsWithSeparatorOf(ancestor, syntax) ||
         folder[ancestor.size()] == FolderSeparatorOf(syntax);
}

// "\\server\share\": the share's name ends the root, so that nothing above it
// (the server, which is no folder) counts as a folder.
std::size_t ShareRootLength(std::string_view path) {
  const std::size_t serverEnd = path.find('\\', 2);
  // A separator found at 2 means an empty server name.
  if (serverEnd == std::string_view::npos || serverEnd == 2) return 0;
  const std::size_t shareEnd = path.find('\\', serverEnd + 1);
  // "\\server\" and "\\server\\x" name no share.
  if (shareEnd == serverEnd + 1 || serverEnd + 1 == path.size()) return 0;
  // "\\srv\pub\x" has separators at 5 and 9 and gives 10; "\\srv\pub" gives its whole size, 9.
  return shareEnd == std::string_view::npos ? path.size() : shareEnd + 1;
}

} // namespace

PathSplit SplitPath(std::string_view path, PathSyntax syntax) {
  // The separator is tried before the colon, so "C:\a\b" splits at 5, before "b", and not after
  // "C:".
  if (const std::size_t last = path.rfind(FolderSeparatorOf(syntax)); last != std::string_view::npos)
    return {last + 1, true, true};
  if (syntax == PathSyntax::Windows) {
    if (const std::size_t colon = path.find(':'); colon != std::string_view::npos) return {colon + 1, true, false};
  }
  return {};
}

std::size_t RootLength(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) return !path.empty() && path[0] == '/' ? 1 : 0;
  // The third byte must be a backslash: "C:x" and "C:/x" have no root here.
  if (path.size() >= 3 && IsDriveColonAt(path, 1, syntax) && path[2] == '\\') return 3;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return ShareRootLength(path);
  return 0;
}

std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives,
                                   PathSyntax syntax) {
  std::optional<std::string> best;
  // A strictly longer match replaces the best, so the order of `drives` matters only between
  // equally long ones. With "/" and "/media/usb", "/media/usb/x" gives "/media/usb" and
  // "/media/usb2" gives "/".
  for (const std::string& drive : drives)
    if (IsAncestorOrSelf(drive, folder, syntax) && (!best || drive.size() > best->size())) best = drive;
  return best;
}

bool IsDeviceName(std::string_view name, PathSyntax syntax) {
  if (syntax != PathSyntax::Windows) return false;
  // The system looks at the part before the first dot, blanks after it cut.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem.size(), ' ');
  for (std::size_t i = 0; i < stem.size(); ++i) upper[i] = Folded(stem[i], syntax);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return true;
  // "COM" or "LPT" without a digit is an ordinary name.
  if (upper.size() < 4) return false;
  const std::string_view head = std::string_view(upper).substr(0, 3);
  if (head != "COM" && head != "LPT") return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  // The superscript digits take two bytes in UTF-8, so the whole rest is compared; "COM10" leaves
  // "10" and matches nothing.
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3";
}

bool SystemAltersName(std::string_view name, PathSyntax syntax) {
  // "." and ".." end with a dot and would otherwise pass the test below.
  if (syntax != PathSyntax::Windows || name.empty() || name == "." || name == "..") return false;
  return name.back() == '.' || name.back() == ' ' || IsDeviceName(name, syntax);
}

std::size_t StreamColonIn(std::string_view path, PathSyntax syntax) {
  if (syntax != PathSyntax::Windows) return std::string_view::npos;
  std::size_t from = 0;
  if (path.rfind("\\\\?\\", 0) == 0) from = 4;
  for (std::size_t at = path.find(':', from); at != std::string_view::npos; at = path.find(':', at + 1)) {
    // The drive test counts from after the prefix, while the result counts from the start of
    // `path`: in "\\?\C:\a:b" the colon at 5 is skipped as 5 - 4 = 1, and 8 is returned.
    if (!IsDriveColonAt(path.substr(from), at - from, syntax)) return at;
  }
  return std::string_view::npos;
}

} // namespace trevik::base
