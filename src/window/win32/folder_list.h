// Dir1 on Win32: an owner-drawn list box of the opened folder's ancestors and sub-folders, each level indented.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/folder_list_entries.h"

namespace trevik::window::win32 {

/// The folder list over a list box made with LBS_OWNERDRAWFIXED and
/// LBS_HASSTRINGS: each line is an entry of FolderListEntries(), drawn with
/// a folder's picture (open for the ancestors and the opened folder) at its
/// level's indentation, the opened folder in bold. Each line's text is the
/// entry's name. A double-click or Enter opens the highlighted line; a
/// single click or the arrow keys only highlight. The list is read when a
/// folder is opened and never changes by itself.
class FolderList {
public:
  /// `list` is the list box; `font` and `bold` (owned by the caller, alive
  /// as long as this) draw the lines.
  FolderList(HWND list, HFONT font, HFONT bold, int dpi);
  ~FolderList();
  FolderList(const FolderList&) = delete;
  FolderList& operator=(const FolderList&) = delete;

  /// The opened folder: no final separator except for a root.
  const std::string& Path() const { return path_; }
  /// Opens `folder` (a final separator is allowed). False, with the list as
  /// it was, when `folder` names no folder.
  bool SetPath(std::string_view folder);

  /// The lines shown, in order.
  const std::vector<FolderListEntry>& Entries() const { return entries_; }
  /// The highlighted line; nothing when none is.
  std::optional<std::size_t> Highlighted() const;
  /// Opens the highlighted line's folder; a folder removed since the list was
  /// read does not open, and the list stays as it was.
  void OpenHighlighted();

  /// New fonts (the caller's, alive as long as this) at `dpi`: the lines
  /// are measured and drawn again.
  void SetFonts(HFONT font, HFONT bold, int dpi);

  /// The height of a line, for WM_MEASUREITEM.
  int LineHeight() const { return lineHeight_; }
  /// Draws one line, for WM_DRAWITEM.
  void Draw(const DRAWITEMSTRUCT& item) const;

private:
  void Rebuild();

  HWND list_;
  HFONT font_;
  HFONT bold_;
  int indent_ = 0;
  int lineHeight_ = 0;
  int iconSize_ = 0;
  HICON openIcon_ = nullptr;
  HICON closedIcon_ = nullptr;
  std::string path_;
  std::vector<FolderListEntry> entries_;
};

} // namespace trevik::window::win32
