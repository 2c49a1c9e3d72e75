// Special folders on Linux: the XDG user directories (read from user-dirs.dirs at every call) and base directories.
#include "platform/shell_folders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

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

// The folder one line of user-dirs.dirs gives for `key`, read as the XDG
// user directories format writes it: KEY="$HOME/path" or KEY="/path", a
// backslash taking the next character as it is. Nothing for any other line,
// a comment, or a value that is neither under $HOME nor absolute, which the
// format says to ignore.
std::optional<std::string> UserDirOnLine(std::string_view line, std::string_view key, const std::string& home) {
  const auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  skipBlanks();
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  std::string folder;
  constexpr std::string_view kHome = "$HOME";
  if (line.substr(0, kHome.size()) == kHome && line.size() > kHome.size() &&
      (line[kHome.size()] == '/' || line[kHome.size()] == '"')) {
    if (home.empty()) return std::nullopt;
    folder = home;
    line.remove_prefix(kHome.size());
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;
  }
  for (std::size_t i = 0;; ++i) {
    if (i == line.size()) return std::nullopt;  // no closing quote
    if (line[i] == '"') break;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    folder += line[i];
  }
  return folder;
}

// The folder user-dirs.dirs names for `key` at this moment (its last line
// for that key), or nothing.
std::optional<std::string> UserDir(std::string_view key, const std::string& home) {
  // Read here at every call rather than through GLib, which keeps the last
  // value it saw once the file is gone or no longer names the folder.
  std::optional<std::string> found;
  std::ifstream userDirs(JoinFolder(XdgBaseFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  // swallowed: a missing or unreadable file names no folder, and each
  // caller's default is what the format says to use then.
  for (std::string line; userDirs && std::getline(userDirs, line);)
    if (auto folder = UserDirOnLine(line, key, home)) found = std::move(folder);
  return found;
}

std::string DesktopFolder() {
  const std::string home = HomeFolder();
  if (std::optional<std::string> desktop = UserDir("XDG_DESKTOP_DIR", home)) return *desktop;
  return JoinFolder(home, "Desktop");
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

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  // A start-up default must lead somewhere that exists, whatever the current
  // folder: a named folder that is gone, or one that is no full path (a
  // relative $HOME), falls back to the home folder, as the XDG rule does for
  // one that is not configured, and a home folder so is none.
  const auto usable = [](const std::string& folder) {
    return !folder.empty() && folder.front() == '/' && IsFolder(folder);
  };
  if (std::optional<std::string> documents = UserDir("XDG_DOCUMENTS_DIR", home); documents && usable(*documents))
    return *documents;
  if (!usable(home)) return {};
  return home;
}

std::string WindowsDirectory() { return {}; }

std::string SystemDirectory() { return {}; }

} // namespace trevik::platform
