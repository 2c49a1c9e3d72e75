// The drive that holds a folder: the same rule on every platform.
#include "platform/drive_list.h"

#include "platform/separator.h"

namespace trevik::platform {

namespace {

char Folded(char c) {
#if defined(_WIN32)
  // Drive letters compare without case there: "c:\data" lies on "C:\".
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
#endif
  return c;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

bool IsAncestorOrSelf(std::string_view ancestor, std::string_view folder) {
  if (ancestor.empty() || folder.size() < ancestor.size()) return false;
  if (!SameText(folder.substr(0, ancestor.size()), ancestor)) return false;
  // "/media/usb" holds "/media/usb/x" but not "/media/usb2".
  return folder.size() == ancestor.size() || EndsWithSeparator(ancestor) ||
         folder[ancestor.size()] == kFolderSeparator;
}

} // namespace

std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives) {
  std::optional<std::string> best;
  for (const std::string& drive : drives)
    if (IsAncestorOrSelf(drive, folder) && (!best || drive.size() > best->size())) best = drive;
  return best;
}

} // namespace trevik::platform
