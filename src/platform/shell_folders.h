// The well-known folders of the user and of the system, by their Windows shell identifier.
#pragma once

#include <string>

namespace trevik::platform {

/// Shell folder identifiers (the values Windows gives them) that the
/// platform can be asked for. Any other int may be passed as well.
namespace shell_folder {
inline constexpr int kDesktop = 0;
inline constexpr int kPrograms = 2;
inline constexpr int kFavorites = 6;
inline constexpr int kStartup = 7;
inline constexpr int kRecent = 8;
inline constexpr int kSendTo = 9;
inline constexpr int kStartMenu = 11;
inline constexpr int kFonts = 20;
} // namespace shell_folder

/// The file-system path of the folder that shell identifier `csidl` names,
/// asked afresh at every call (a folder renamed or re-pointed in between
/// gives its new path). Empty when the platform knows no such folder, when
/// the folder has no file-system path, or when it does not exist. The path
/// may or may not end with the separator.
///
/// On Linux: Desktop is the XDG desktop folder, as user-dirs.dirs under
/// $XDG_CONFIG_HOME (default ~/.config) names it at the moment of the call
/// (XDG_DESKTOP_DIR="$HOME/..." or an absolute path), $HOME/Desktop when the
/// file is missing or names none; Startup is the autostart
/// folder under $XDG_CONFIG_HOME (default ~/.config); Programs and StartMenu
/// are the applications folder under $XDG_DATA_HOME (default ~/.local/share);
/// Fonts is /usr/share/fonts; every other identifier has none.
std::string SpecialFolderPath(int csidl);

/// The user's documents folder, asked afresh at every call, as a full path;
/// empty when it does not exist. On Linux the XDG documents folder as user-dirs.dirs under
/// $XDG_CONFIG_HOME (default ~/.config) names it (same format as for the
/// desktop above), else the home folder ($HOME, else the account's entry):
/// the XDG rule for a user directory that is not configured; a folder that
/// is gone or is no full path counts as none. On Windows the
/// Documents known folder (FOLDERID_Documents), else the user's profile
/// folder. The path may or may not end with the separator.
std::string DocumentsFolder();

/// The Windows folder, or empty when the system has none (always on Linux).
std::string WindowsDirectory();

/// The Windows system folder, or empty when the system has none (always on
/// Linux).
std::string SystemDirectory();

} // namespace trevik::platform
