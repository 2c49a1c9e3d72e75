// Special folders on Linux: the XDG user directories and base directories.
#include "platform/shell_folders.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/path_kind.h"

namespace trevik::platform {

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  // Without $HOME the account's entry still names the home folder, as it
  // does for a login shell.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  // swallowed: an account without a home folder has none of the folders
  // kept under it; each of them then counts as unknown.
  return {};
}

std::string JoinFolder(std::string base, std::string_view relative) {
  if (base.empty()) return {};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.back() != '/') base += '/';
  base += relative;
  return base;
}

// The XDG base directory rule: the variable when it holds an absolute path
// (a relative one is to be ignored), else the default under the home folder.
std::string XdgBaseFolder(const char* variable, std::string_view defaultUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  return JoinFolder(HomeFolder(), defaultUnderHome);
}

std::string DesktopFolder() {
  // GLib keeps the parsed user-dirs.dirs for the life of the process; the
  // folder is to be asked afresh each time, so drop that copy first.
  g_reload_user_special_dirs_cache();
  const gchar* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  return desktop != nullptr ? std::string(desktop) : std::string();
}

std::string KnownFolder(int csidl) {
  switch (csidl) {
    case shell_folder::kDesktop: return DesktopFolder();
    case shell_folder::kStartup: return JoinFolder(XdgBaseFolder("XDG_CONFIG_HOME", ".config"), "autostart");
    case shell_folder::kPrograms:
    case shell_folder::kStartMenu: return JoinFolder(XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "applications");
    case shell_folder::kFonts: return "/usr/share/fonts";
    default: return {};
  }
}

} // namespace

std::string SpecialFolderPath(int csidl) {
  std::string folder = KnownFolder(csidl);
  if (folder.empty() || !IsFolder(folder)) return {};
  return folder;
}

std::string WindowsDirectory() { return {}; }

std::string SystemDirectory() { return {}; }

} // namespace trevik::platform
