// Dir1 on Win32: an owner-drawn list box of the opened folder's ancestors and sub-folders.
#include "window/win32/folder_list.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/path_kind.h"
#include "window/win32/win32_text.h"

namespace trevik::window::win32 {

namespace {

HICON FolderIcon(bool open) {
  SHFILEINFOW info{};
  // A folder's picture as the shell draws it, without asking the disk.
  const UINT flags = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | (open ? SHGFI_OPENICON : 0);
  if (::SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info), flags) == 0) return nullptr;
  return info.hIcon;
}

int TextHeight(HWND window, HFONT font) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return metrics.tmHeight;
}

} // namespace

FolderList::FolderList(HWND list, HFONT font, HFONT bold, int dpi)
    : list_(list), openIcon_(FolderIcon(true)), closedIcon_(FolderIcon(false)) {
  SetFonts(font, bold, dpi);
}

void FolderList::SetFonts(HFONT font, HFONT bold, int dpi) {
  font_ = font;
  bold_ = bold;
  indent_ = ::MulDiv(8, dpi, 96);
  iconSize_ = ::MulDiv(16, dpi, 96);
  lineHeight_ = std::max(TextHeight(list_, font) + ::MulDiv(2, dpi, 96), iconSize_ + ::MulDiv(2, dpi, 96));
  ::SendMessageW(list_, LB_SETITEMHEIGHT, 0, lineHeight_);
  ::InvalidateRect(list_, nullptr, TRUE);
}

FolderList::~FolderList() {
  if (openIcon_) ::DestroyIcon(openIcon_);
  if (closedIcon_) ::DestroyIcon(closedIcon_);
}

bool FolderList::SetPath(std::string_view folder) {
  const std::string path = OpenedFolderPath(folder);
  if (path.empty() || !platform::IsFolder(path)) return false;
  path_ = path;
  Rebuild();
  return true;
}

std::optional<std::size_t> FolderList::Highlighted() const {
  const LRESULT index = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR || static_cast<std::size_t>(index) >= entries_.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void FolderList::OpenHighlighted() {
  const std::optional<std::size_t> index = Highlighted();
  if (!index) return;
  // Copied: opening rebuilds the lines.
  const std::string path = entries_[*index].path;
  // swallowed: a folder removed since the list was read simply does not
  // open; the list stays as it was and still shows the folder the user had.
  const bool ignoredOpened = SetPath(path);
  (void)ignoredOpened;
}

void FolderList::Rebuild() {
  // swallowed: an unreadable folder opens with no sub-folders shown, as the
  // classic list does; the user can still go up from it.
  entries_ = FolderListEntries(path_);
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  std::size_t opened = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::wstring name = ToWide(entries_[i].name);
    ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (entries_[i].level == FolderLevel::Opened) opened = i;
  }
  ::SendMessageW(list_, LB_SETCURSEL, opened, 0);
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void FolderList::Draw(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) {
    // An empty list with the focus still shows where the focus is.
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &item.rcItem);
    return;
  }
  const FolderListEntry& entry = entries_[item.itemID];
  const int height = item.rcItem.bottom - item.rcItem.top;
  int x = item.rcItem.left + ::MulDiv(2, iconSize_, 16) + entry.depth * indent_;
  HICON icon = entry.level == FolderLevel::SubFolder ? closedIcon_ : openIcon_;
  if (icon) ::DrawIconEx(dc, x, item.rcItem.top + (height - iconSize_) / 2, icon, iconSize_, iconSize_, 0, nullptr, DI_NORMAL);
  x += iconSize_ + ::MulDiv(4, iconSize_, 16);

  HGDIOBJ old = ::SelectObject(dc, entry.level == FolderLevel::Opened ? bold_ : font_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = item.rcItem;
  text.left = x;
  const std::wstring name = ToWide(entry.name);
  ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(dc, old);
  if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &item.rcItem);
}

} // namespace trevik::window::win32
