// A desktop of a test's own: the system's MIME database, one program registered for some types, nothing else of the machine's.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/run_in_child.h"
#include "support/temp_tree.h"

namespace trevik::test {

/// Lays out, under `tree`, a home, a data and a config folder that see only
/// the system's MIME database (to tell types apart) and the program that
/// RegisterEditor() names; Seal() points a child's XDG variables there.
class SealedDesktop {
public:
  explicit SealedDesktop(TempTree& tree) : tree_(tree) {
    tree_.Folder("home");
    tree_.Folder("sysconfig");
    tree_.Link("sysdata/mime", "/usr/share/mime");
  }

  /// Registers `exec` (the desktop entry's Exec key before " %f") as the
  /// default program of each of `types` ("text/plain;inode/directory;").
  void RegisterEditor(const std::string& exec, const std::string& types) {
    tree_.File("data/applications/trevik-fake-editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake Editor\nExec=" + exec + " %f\nMimeType=" + types + "\n");
    std::string defaults = "[Default Applications]\n";
    for (std::size_t begin = 0, end; (end = types.find(';', begin)) != std::string::npos; begin = end + 1)
      defaults += types.substr(begin, end - begin) + "=trevik-fake-editor.desktop\n";
    tree_.File("config/mimeapps.list", defaults);
  }

  /// In the child: only this desktop is visible, and programs are looked up
  /// in the tree's "bin" folder.
  void Seal() const {
    SetVariable("HOME", tree_.Path("home"));
    SetVariable("XDG_DATA_HOME", tree_.Path("data"));
    SetVariable("XDG_DATA_DIRS", tree_.Path("sysdata"));
    SetVariable("XDG_CONFIG_HOME", tree_.Path("config"));
    SetVariable("XDG_CONFIG_DIRS", tree_.Path("sysconfig"));
    SetVariable("XDG_CURRENT_DESKTOP", std::nullopt);
    SetVariable("PATH", tree_.Path("bin"));
  }

private:
  TempTree& tree_;
};

} // namespace trevik::test
