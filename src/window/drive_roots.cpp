// Which mounted volumes the drive list shows, and which of them holds a folder.
#include "window/drive_roots.h"

#include <algorithm>
#include <array>

#include "platform/separator.h"

namespace trevik::window {

namespace {

constexpr std::array<std::string_view, 22> kPseudoFileSystems = {
    "proc",     "sysfs",    "devpts",      "devtmpfs", "cgroup",  "cgroup2",   "securityfs", "debugfs",
    "tracefs",  "pstore",   "bpf",         "configfs", "fusectl", "mqueue",    "hugetlbfs",  "autofs",
    "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs", "selinuxfs", "fuse.gvfsd-fuse",
};

bool IsAncestorOrSelf(std::string_view ancestor, std::string_view folder) {
  // An empty ancestor is a prefix of every folder, and for "/x" the separator test below would
  // then look at the first character and match.
  if (ancestor.empty()) return false;
  // substr() stops at the end of a shorter folder, which then compares unequal. Past this line the
  // folder is at least as long as the ancestor, so the index below stays in range.
  if (folder.substr(0, ancestor.size()) != ancestor) return false;
  // "/media/usb" holds "/media/usb/x" but not "/media/usb2".
  return folder.size() == ancestor.size() || platform::EndsWithSeparator(ancestor) ||
         folder[ancestor.size()] == platform::kFolderSeparator;
}

} // namespace

bool HoldsFiles(std::string_view fsType, std::string_view root) {
  if (std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), fsType) != kPseudoFileSystems.end())
    return false;
  constexpr std::string_view kSnapImages = "/snap/";
  // A squashfs volume mounted elsewhere, say at "/mnt/image", still counts.
  if (fsType == "squashfs" && root.substr(0, kSnapImages.size()) == kSnapImages) return false;
  return true;
}

std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives) {
  std::optional<std::string> best;
  // The longest match wins in any order of drives: for "/media/usb/x", "/media/usb" (10) beats "/"
  // (1).
  for (const std::string& drive : drives)
    if (IsAncestorOrSelf(drive, folder) && (!best || drive.size() > best->size())) best = drive;
  return best;
}

} // namespace trevik::window
