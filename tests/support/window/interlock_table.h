// The interlock table of the list options as the window tests of every front end play it: a state, a click, the result.
#pragma once

#include <array>
#include <optional>

#include "support/window/check_states.h"
#include "window/control_id.h"

namespace trevik::test {

/// One row: the state laid down first, the box the user clicks, and what the
/// three boxes hold afterwards.
struct InterlockRow {
  const char* what;
  /// Checked by the program first (its handler runs), or chkSubFolda for none.
  window::CheckBox setUpBox;
  /// The name of the box clicked.
  const char* clicked;
  window::CheckState afterFile;
  window::CheckState afterFoldaList;
  /// kUnchanged: chkSoat keeps what it had.
  std::optional<window::CheckState> afterSoat;
};

inline constexpr std::array<InterlockRow, 6> kInterlockRows = {{
    {"0,0 checks chkFile", window::CheckBox::chkSubFolda, "chkFile", C, G, kUnchanged},
    {"0,0 checks chkFoldaList", window::CheckBox::chkSubFolda, "chkFoldaList", G, C, G},
    {"1,2 unchecks chkFile", window::CheckBox::chkFile, "chkFile", U, U, U},
    {"2,1 unchecks chkFoldaList", window::CheckBox::chkFoldaList, "chkFoldaList", U, U, U},
    {"1,2 clicks the grayed chkFoldaList", window::CheckBox::chkFile, "chkFoldaList", G, C, G},
    {"2,1 clicks the grayed chkFile", window::CheckBox::chkFoldaList, "chkFile", C, G, kUnchanged},
}};

} // namespace trevik::test
