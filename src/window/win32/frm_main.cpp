// frmMain: the one window of Trevik, on native Win32 controls.
#include "window/win32/frm_main.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>
#include <stdexcept>

#include "platform/drive_list.h"
#include "platform/process_info.h"
#include "window/accessible_names.h"
#include "window/placement.h"
#include "window/startup_defaults.h"
#include "window/window_words.h"
#include "window/win32/accessible_name.h"
#include "window/win32/folder_list.h"
#include "window/win32/form_font.h"
#include "window/win32/message_box.h"
#include "window/win32/win32_text.h"

namespace trevik::window::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TrevikFrmMain";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = 0;
// A pump gives the queue no more than this, so that a flood of messages
// cannot hold a run up; what is left waits for the next pump.
constexpr auto kPumpBudget = std::chrono::milliseconds(10);
// How far a drop-down list reaches below its field.
constexpr int kDropDownLines = 12;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

constexpr std::size_t Index(ControlId id) { return static_cast<std::size_t>(id); }

std::optional<ControlId> IdOfIdentifier(int identifier) {
  const int index = identifier - kFirstControlId;
  if (index < 0 || static_cast<std::size_t>(index) >= kForm.size()) return std::nullopt;
  return kForm[static_cast<std::size_t>(index)].id;
}

std::runtime_error SystemFailure(const char* call) {
  return std::runtime_error(std::string(call) + " failed: error " + std::to_string(::GetLastError()));
}

int WindowDpi(HWND window) {
  // GetDpiForWindow came with Windows 10; older systems have one DPI for all.
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
    if (auto call = reinterpret_cast<GetDpiForWindowCall>(
            reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")))) {
      if (const UINT dpi = call(window); dpi > 0) return static_cast<int>(dpi);
    }
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

WPARAM CheckOf(CheckState value) {
  switch (value) {
    case CheckState::Unchecked: return BST_UNCHECKED;
    case CheckState::Checked: return BST_CHECKED;
    case CheckState::Grayed: return BST_INDETERMINATE;
  }
  return BST_UNCHECKED;
}

std::wstring ClipboardText(HWND owner) {
  // A clipboard holding no text (a picture, or nothing) gives the empty string.
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
  // swallowed: a clipboard that another program holds open at this moment
  // gives no prefix, as an empty one would; the user can paste it.
  if (!::OpenClipboard(owner)) return {};
  std::wstring text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // The data may be longer than its text; the text ends at its NUL.
      const SIZE_T room = ::GlobalSize(data) / sizeof(wchar_t);
      text.assign(chars, std::find(chars, chars + room, L'\0'));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The controls that a screen reader would not know by the system's own rule
// (a caption, or the label before a control in the window order): the
// fields, the lists, the picker buttons and the status line.
bool GivesItsName(ControlId id) {
  return Accessible(id).role != AccessibleRole::Hidden && !NamedByItsCaption(id);
}

// Asked again at each question, so that the status line is named by what it
// shows then; read from the control alone, as an object that a screen reader
// holds may outlive the window.
std::wstring AccessibleNameOf(HWND control, ControlId id) {
  if (id == ControlId::lblStatus) return ToWide(StatusLineName(WindowText(control)));
  return ToWide(Accessible(id).name);
}

} // namespace

HWND FindControlWindow(HWND frmMain, std::string_view name) {
  const std::optional<ControlId> id = FindControl(name);
  if (!id) return nullptr;
  return ::GetDlgItem(frmMain, ControlIdentifier(*id));
}

FrmMain::FrmMain(FrmMainOptions options)
    : options_(std::move(options)),
      presenter_(*this, *this, options_.pumpInterval),
      interlocks_(*this),
      picker_(*this, options_.specialFolders ? *options_.specialFolders : PathHelperFolders()) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&common);

  WNDCLASSEXW windowClass{};
  if (!::GetClassInfoExW(instance, kWindowClass, &windowClass)) {
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&windowClass)) throw SystemFailure("RegisterClassExW");
  }
  const std::wstring title = ToWide(kWindowTitle);
  window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw SystemFailure("CreateWindowExW");
  dpi_ = WindowDpi(window_);

  // The faces on the system do not change while the program runs, and
  // looking through them costs a tenth of a second.
  static const FaceChoice face = ChooseFace();
  static const FaceChoice pathFace = ChoosePathFace(face.face);
  face_ = face.face;
  faceCovers_ = face.coversCaptions;
  pathFace_ = pathFace.face;
  pathFaceSuits_ = pathFace.coversCaptions;
  fonts_ = MakeFonts();

  LoadIcons();

  SetOuterWidth(kOpenWidth);
  CreateControls();
}

FrmMain::~FrmMain() {
  if (window_) {
    // No message may reach a half-destroyed object.
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  DeleteFonts(fonts_);
  if (bigIcon_) ::DestroyIcon(bigIcon_);
  if (smallIcon_) ::DestroyIcon(smallIcon_);
  if (comReady_) ::CoUninitialize();
}

HWND FrmMain::MakeControl(const FormControl& row) {
  const wchar_t* windowClass = L"STATIC";
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  switch (row.kind) {
    case ControlKind::CommandButton:
      windowClass = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case ControlKind::Label:
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::TextBox:
      windowClass = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::CheckBox:
      windowClass = L"BUTTON";
      style |= BS_AUTO3STATE | WS_TABSTOP;
      break;
    case ControlKind::Frame:
      windowClass = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case ControlKind::DriveList:
    case ControlKind::DropDownList:
      windowClass = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
      break;
    case ControlKind::FolderList:
      windowClass = L"LISTBOX";
      style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::SortedListBox:
      windowClass = L"LISTBOX";
      style |= LBS_SORT | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
      break;
    case ControlKind::StatusLine:
      // The end says what is going on ("を作成中です"), the beginning which
      // file: a long line loses its middle.
      style |= SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS | SS_CENTERIMAGE;
      exStyle |= WS_EX_STATICEDGE;
      break;
  }
  if (row.shown == Shown::Yes) style |= WS_VISIBLE;
  if (row.enabled == Enabled::No) style |= WS_DISABLED;

  const RECT at = PlaceOf(row);
  const std::wstring caption = ToWide(row.kind == ControlKind::TextBox ? row.text : row.caption);
  HWND control = ::CreateWindowExW(exStyle, windowClass, caption.c_str(), style, at.left, at.top, at.right - at.left,
                                   at.bottom - at.top, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdentifier(row.id))),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw SystemFailure("CreateWindowExW");
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
  return control;
}

RECT FrmMain::PlaceOf(const FormControl& row) const {
  int left = row.place.left;
  int top = row.place.top;
  if (row.container == Container::Frame1) {
    left += window::Control(ControlId::Frame1).place.left;
    top += window::Control(ControlId::Frame1).place.top;
  }
  int height = FieldHeight(row);
  // A combo box's height is its field and its dropped list together.
  if (row.kind == ControlKind::DriveList || row.kind == ControlKind::DropDownList)
    height += kDropDownLines * ::MulDiv(16, dpi_, 96);
  const int x = TwipsToPixels(left, dpi_);
  const int y = TwipsToPixels(top, dpi_);
  return {x, y, x + FieldWidth(row), y + height};
}

int FrmMain::FieldHeight(const FormControl& row) const {
  // The form's height where the text fits in it; taller where the font's
  // lines are (a face with Japanese in it often draws 9 points taller than
  // the seed's twips allow), by what the control draws around the text: an
  // edit's sunken edge and its margin, a combo box's edge and padding, the
  // status line's edge. The places stay the form's.
  const int designed = TwipsToPixels(row.place.height, dpi_);
  const auto px = [this](int atStandard) { return ::MulDiv(atStandard, dpi_, 96); };
  int needed = 0;
  switch (row.kind) {
    case ControlKind::TextBox: needed = TextHeights().path + 2 * px(2) + 2 * px(1); break;
    case ControlKind::Label: needed = TextHeights().form; break;
    case ControlKind::StatusLine: needed = TextHeights().path + 2 * px(1); break;
    case ControlKind::DriveList: needed = TextHeights().path + 2 * px(2) + 2 * px(2); break;
    case ControlKind::DropDownList: needed = TextHeights().form + 2 * px(2) + 2 * px(2); break;
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::Frame:
    case ControlKind::FolderList:
    case ControlKind::SortedListBox: break;
  }
  return std::max(designed, needed);
}

int FrmMain::FieldWidth(const FormControl& row) const {
  // A label's caption on one line: the seed's twips leave "●ステータス" a
  // character short at 192 DPI, and a static wraps the rest out of sight.
  const int designed = TwipsToPixels(row.place.width, dpi_);
  if (row.kind != ControlKind::Label || fonts_.form == nullptr) return designed;
  const std::wstring caption = ToWide(row.caption);
  HDC screen = ::GetDC(nullptr);
  // swallowed: without a screen to measure on, the form's width stands.
  if (screen == nullptr) return designed;
  HGDIOBJ old = ::SelectObject(screen, fonts_.form);
  SIZE extent{};
  const BOOL measured = ::GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &extent);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return measured ? std::max(designed, static_cast<int>(extent.cx) + ::MulDiv(2, dpi_, 96)) : designed;
}

FrmMain::LineHeights FrmMain::TextHeights() const {
  LineHeights heights;
  HDC screen = ::GetDC(nullptr);
  // swallowed: without a screen to measure on, the form's heights stand.
  if (screen == nullptr) return heights;
  for (auto [font, height] : {std::pair{fonts_.form, &heights.form}, std::pair{fonts_.path, &heights.path}}) {
    if (font == nullptr) continue;
    HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    if (::GetTextMetricsW(screen, &metrics)) *height = metrics.tmHeight;
    ::SelectObject(screen, old);
  }
  ::ReleaseDC(nullptr, screen);
  return heights;
}

HFONT FrmMain::FontOf(const FormControl& row) const {
  switch (row.kind) {
    // What shows paths: a separator drawn as "¥" would misread every one.
    case ControlKind::TextBox:
    case ControlKind::DriveList:
    case ControlKind::StatusLine:
    case ControlKind::FolderList: return fonts_.path;
    case ControlKind::CommandButton:
    case ControlKind::Label:
    case ControlKind::CheckBox:
    case ControlKind::Frame:
    case ControlKind::SortedListBox:
    case ControlKind::DropDownList: return fonts_.form;
  }
  return fonts_.form;
}

void FrmMain::LoadIcons() {
  // The sizes the title bar and the task switcher want at this density; the
  // icon holds 16, 24, 32 and 48, so that none is a stretched picture.
  using MetricsForDpi = int(WINAPI*)(int, UINT);
  MetricsForDpi forDpi = nullptr;
  if (HMODULE user = ::GetModuleHandleW(L"user32.dll"))
    forDpi = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void*>(::GetProcAddress(user, "GetSystemMetricsForDpi")));
  const auto metric = [&](int index) {
    return forDpi ? forDpi(index, static_cast<UINT>(dpi_)) : ::GetSystemMetrics(index);
  };
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HICON big = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                              metric(SM_CXICON), metric(SM_CYICON), 0));
  HICON small = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                metric(SM_CXSMICON), metric(SM_CYSMICON), 0));
  // swallowed: an icon that does not load leaves the one the window has.
  if (big) {
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (bigIcon_) ::DestroyIcon(bigIcon_);
    bigIcon_ = big;
  }
  if (small) {
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (smallIcon_) ::DestroyIcon(smallIcon_);
    smallIcon_ = small;
  }
}

FrmMain::Fonts FrmMain::MakeFonts() const {
  return {CreateFormFont(face_, dpi_), CreateFormFont(pathFace_, dpi_), CreateFormFont(pathFace_, dpi_, true)};
}

void FrmMain::DeleteFonts(Fonts& fonts) {
  for (HFONT font : {fonts.form, fonts.path, fonts.pathBold})
    if (font) ::DeleteObject(font);
  fonts = {};
}

void FrmMain::ChangeDpi(int dpi, const RECT* suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  Fonts old = fonts_;
  fonts_ = MakeFonts();
  // Every control from the form's twips again, at the new density, and in
  // fonts of its size: the system would only stretch the old pixels.
  for (const FormControl& row : kForm) {
    HWND control = controls_[Index(row.id)];
    const RECT at = PlaceOf(row);
    ::SetWindowPos(control, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), TRUE);
    if (row.kind == ControlKind::DriveList || row.kind == ControlKind::DropDownList)
      SizeDropDown(control, FieldHeight(row));
  }
  dir1_->SetFonts(fonts_.path, fonts_.pathBold, dpi_);
  // The controls hold the new fonts now; the old ones can go.
  DeleteFonts(old);
  LoadIcons();
  const SIZE size = OuterSize(outerWidthTwips_);
  if (suggested) {
    ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

void FrmMain::CreateControls() {
  // A label comes just before the control it names in the window order,
  // where the system's own rule looks for a control's name; the tab order is
  // the form's whatever the window order (MoveFocus).
  std::array<bool, kForm.size()> labels{};
  for (const AccessibleControl& row : kAccessible)
    if (row.labelledBy) labels[Index(*row.labelledBy)] = true;
  std::array<bool, kForm.size()> made{};
  for (const FormControl& field : kForm) {
    if (made[Index(field.id)] || labels[Index(field.id)]) continue;
    if (const std::optional<ControlId> label = Accessible(field.id).labelledBy) CreateControl(window::Control(*label));
    CreateControl(field);
    made[Index(field.id)] = true;
  }
  // The frame lies under the controls it holds, which are its siblings: it
  // must neither hide them nor be painted over its caption.
  ::SetWindowPos(ControlWindow(ControlId::Frame1), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  dir1_ = std::make_unique<FolderList>(ControlWindow(ControlId::Dir1), fonts_.path, fonts_.pathBold, dpi_);
}

void FrmMain::CreateControl(const FormControl& row) {
  HWND control = MakeControl(row);
  controls_[Index(row.id)] = control;
  switch (row.kind) {
    case ControlKind::TextBox:
      // No length limit of its own: a path can be as long as the system allows.
      ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
      // Explorer's items dropped there come as WM_DROPFILES to the field.
      if (const std::optional<TextBox> box = TextBoxOf(row.id); box && FolderDrop::TakesDrops(*box))
        ::DragAcceptFiles(control, TRUE);
      break;
    case ControlKind::CheckBox:
      values_[Index(row.id)] = row.value;
      ::SendMessageW(control, BM_SETCHECK, CheckOf(row.value), 0);
      break;
    case ControlKind::DriveList:
    case ControlKind::DropDownList: SizeDropDown(control, FieldHeight(row)); break;
    case ControlKind::CommandButton:
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::FolderList:
    case ControlKind::SortedListBox:
    case ControlKind::StatusLine: break;
  }
  // Tab, Shift+Tab and Enter follow the form, whatever control has the
  // focus; a screen reader's question is answered with the form's name.
  if (TakesFocus(row.kind) || GivesItsName(row.id))
    ::SetWindowSubclass(control, ControlProc, ControlIdentifier(row.id), reinterpret_cast<DWORD_PTR>(this));
}

void FrmMain::SizeDropDown(HWND combo, int designedHeight) {
  // The closed field's height follows its item height, which can be set,
  // with a frame and padding above and below that differ between versions
  // of the control: the item height is set, the field measured, and the
  // item height corrected by the difference.
  LRESULT item = ::SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 3 && item != CB_ERR; ++attempt) {
    RECT closed{};
    ::GetWindowRect(combo, &closed);
    const int off = designedHeight - static_cast<int>(closed.bottom - closed.top);
    if (off == 0 || item + off <= 0) return;
    item += off;
    ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
  }
}

LRESULT CALLBACK FrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<FrmMain*>(create->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FrmMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT FrmMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) {
        if (const std::optional<ControlId> id = IdOfIdentifier(LOWORD(wParam))) Command(*id, HIWORD(wParam));
      }
      return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale, or the scale changed.
      ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // While a run unwinds the window stays; the presenter ends the
      // program, and so hides the window, once the run's temporary file is gone.
      {
        // swallowed: CloseProgram() has hidden the window already when it ends now.
        const bool ignoredEndsNow = presenter_.CloseRequested();
        (void)ignoredEndsNow;
      }
      return 0;
    case WM_ACTIVATE:
      // The window keeps its focused control while another window is active,
      // as a dialog does; without this the focus would come back to the
      // window itself and no control would take the keys.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(window_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowEnabled(lastFocus_)) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Asked by every control under the pointer before it sets its own.
      if (busy_ && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, boxes and the frame on the window's own face, as in a dialog.
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(reinterpret_cast<HWND>(lParam)) ? COLOR_WINDOWTEXT
                                                                                            : COLOR_GRAYTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (dir1_ && item->CtlID == static_cast<UINT>(ControlIdentifier(ControlId::Dir1))) {
        item->itemHeight = static_cast<UINT>(dir1_->LineHeight());
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (dir1_ && item->CtlID == static_cast<UINT>(ControlIdentifier(ControlId::Dir1))) {
        dir1_->Draw(*item);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK FrmMain::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self) {
  auto* frm = reinterpret_cast<FrmMain*>(self);
  switch (message) {
    case WM_KEYDOWN:
      if (const std::optional<ControlId> which = IdOfIdentifier(static_cast<int>(id))) {
        if (frm->ControlKey(control, *which, wParam)) return 0;
      }
      break;
    case WM_CHAR:
      // The characters of the keys taken above; a single-line field would
      // only beep at them.
      if (wParam == L'\t' || wParam == L'\r' || wParam == L'\n') return 0;
      break;
    case WM_DROPFILES:
      if (const std::optional<ControlId> which = IdOfIdentifier(static_cast<int>(id))) {
        frm->FilesDropped(*which, wParam);
        return 0;
      }
      break;
    case WM_GETOBJECT:
      // The id arrives as a DWORD in the LPARAM; OBJID_CLIENT is negative.
      if (const std::optional<ControlId> which = IdOfIdentifier(static_cast<int>(id));
          which && GivesItsName(*which) && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        frm->ReadyForScreenReaders();
        const LONG role = *which == ControlId::lblStatus ? ROLE_SYSTEM_STATUSBAR : 0;
        if (const LRESULT answer =
                AnswerNamed(control, wParam, lParam, [control, at = *which] { return AccessibleNameOf(control, at); }, role))
          return answer;
      }
      break;
    case WM_NCDESTROY: ::RemoveWindowSubclass(control, ControlProc, id); break;
    default: break;
  }
  return ::DefSubclassProc(control, message, wParam, lParam);
}

bool FrmMain::ControlKey(HWND control, ControlId id, WPARAM key) {
  if (key == VK_TAB) {
    MoveFocus(id, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return true;
  }
  if (key != VK_RETURN) return false;
  switch (window::Control(id).kind) {
    case ControlKind::CommandButton: ::SendMessageW(control, BM_CLICK, 0, 0); return true;
    case ControlKind::FolderList: dir1_->OpenHighlighted(); return true;
    default: return false;
  }
}

void FrmMain::FilesDropped(ControlId id, WPARAM wParam) {
  auto drop = reinterpret_cast<HDROP>(wParam);
  std::vector<std::string> items;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(::DragQueryFileW(drop, i, path.data(), length + 1));
    items.push_back(FromWide(path));
  }
  ::DragFinish(drop);
  const std::optional<TextBox> box = TextBoxOf(id);
  if (!box) return;
  // A refused drop leaves the field as it was; Explorer shows no error either.
  if (const std::optional<std::string> text = drop_.FieldText(*box, items, Text(*box))) SetText(*box, *text);
}

void FrmMain::MoveFocus(ControlId from, bool backwards) {
  const std::size_t count = kForm.size();
  std::size_t at = Index(from);
  for (std::size_t step = 1; step < count; ++step) {
    at = backwards ? (at + count - 1) % count : (at + 1) % count;
    const FormControl& row = kForm[at];
    HWND control = controls_[at];
    // The panel's controls are reached also while the panel is out of sight.
    if (!TakesFocus(row.kind) || !::IsWindowEnabled(control) || !::IsWindowVisible(control)) continue;
    ::SetFocus(control);
    if (row.kind == ControlKind::TextBox) ::SendMessageW(control, EM_SETSEL, 0, -1);
    return;
  }
}

void FrmMain::Command(ControlId id, int code) {
  if (const std::optional<CheckBox> box = CheckBoxOf(id)) {
    if (code == BN_CLICKED) CheckClicked(*box);
    return;
  }
  switch (id) {
    case ControlId::comStart:
      if (code != BN_CLICKED) return;
      {
        // swallowed: every outcome has been shown to the user by the
        // controller already (message box or quiet cancel); a nested Start
        // is ignored.
        const run::RunOutcome ignoredOutcome = presenter_.StartClicked();
        (void)ignoredOutcome;
      }
      return;
    case ControlId::comEnd:
      if (code != BN_CLICKED) return;
      presenter_.EndClicked();
      return;
    case ControlId::comFoldaSelect0:
    case ControlId::comFoldaSelect1:
      if (code == BN_CLICKED) picker_.FoldaSelectClicked(id == ControlId::comFoldaSelect0 ? 0 : 1);
      return;
    case ControlId::comPathAdd:
      if (code == BN_CLICKED) picker_.PathAddClicked();
      return;
    case ControlId::comDelText:
      if (code == BN_CLICKED) interlocks_.DelTextClicked();
      return;
    case ControlId::Drive1:
      if (code == CBN_DROPDOWN) RefreshDrives();
      if (code == CBN_SELCHANGE) picker_.DriveChanged();
      return;
    case ControlId::Dir1:
      if (code == LBN_DBLCLK) dir1_->OpenHighlighted();
      return;
    default: return;
  }
}

void FrmMain::ReadyForScreenReaders() {
  // Only once a screen reader asks: under Wine, COM set up in every window
  // made each later window test wait some 20 s at its end.
  // swallowed: a thread that the caller set up for COM otherwise
  // (RPC_E_CHANGED_MODE) hands the objects over as it is.
  if (comAsked_) return;
  comAsked_ = true;
  comReady_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void FrmMain::CheckClicked(CheckBox box) {
  // The box has stepped by itself, and would gray from checked: the user's
  // click only ever checks or unchecks; a grayed box becomes checked.
  const CheckState before = values_[Index(ControlOf(box))];
  SetValue(box, before == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
}

void FrmMain::Load() {
  SetOuterWidth(kCollapsedWidth);
  PlaceCentred();
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  SetText(TextBox::txtTarget, TargetFromCommandLine(options_.commandLine));
  SetText(TextBox::txtSavePath, SavePathFor(SavePathPlacesNow()));
  const std::wstring clipboard = ClipboardText(window_);
  ::SetWindowTextW(ControlWindow(ControlId::txtAddText), clipboard.c_str());
  HWND combo = ControlWindow(ControlId::Combo1);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (std::string_view item : kComboItems) {
    const std::wstring wide = ToWide(item);
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);

  RefreshDrives();
  std::string whyNoCurrent;
  const std::string current = platform::CurrentFolder(&whyNoCurrent);
  // A current folder that was removed has no path to show: the lists then
  // start at the first drive's root.
  if (current.empty() || !dir1_->SetPath(current)) {
    for (const std::string& drive : drives_)
      if (dir1_->SetPath(drive)) break;
  }
  ChooseDriveOf(dir1_->Path());

  lastFocus_ = ControlWindow(ControlId::comPathAdd);
  ::SetForegroundWindow(window_);
  ::SetFocus(lastFocus_);
}

int FrmMain::RunMessageLoop() {
  MSG msg{};
  while (!presenter_.Ended()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got < 0) return 1;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

SIZE FrmMain::OuterSize(int twips) const {
  // The frame as the system draws it now, at this window's density; a frame
  // computed for the system's density would be off on another monitor.
  RECT frame{}, client{};
  ::GetWindowRect(window_, &frame);
  ::GetClientRect(window_, &client);
  const int borderWidth = (frame.right - frame.left) - (client.right - client.left);
  const int borderHeight = (frame.bottom - frame.top) - (client.bottom - client.top);
  return {TwipsToPixels(ClientWidthTwips(twips), dpi_) + borderWidth, ClientHeight() + borderHeight};
}

int FrmMain::ClientHeight() const {
  // The form's, or down to the lowest control where the heights that text
  // needs took the status line below it.
  int height = TwipsToPixels(kClientHeightTwips, dpi_);
  for (const FormControl& row : kForm) {
    if (row.shown == Shown::No) continue;
    const RECT at = PlaceOf(row);
    height = std::max(height, static_cast<int>(at.top) + FieldHeight(row));
  }
  return height;
}

RECT FrmMain::WorkArea() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return monitor.rcWork;
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void FrmMain::PlaceCentred() {
  const SIZE size = OuterSize(outerWidthTwips_);
  const ScreenPoint at = CentredIn(ToScreenRect(WorkArea()), size.cx, size.cy);
  ::SetWindowPos(window_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FrmMain::SetOuterWidth(int twips) {
  outerWidthTwips_ = twips;
  const SIZE size = OuterSize(twips);
  ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!::IsWindowVisible(window_)) return;
  // Opened near the right edge of the screen, the picker panel and its
  // "決定" would lie off screen: the window moves left just enough.
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  const ScreenPoint at = KeptOnScreen(ToScreenRect(WorkArea()), ToScreenRect(frame));
  if (at.x != frame.left || at.y != frame.top)
    ::SetWindowPos(window_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string FrmMain::Text(TextBox box) { return WindowText(ControlWindow(ControlOf(box))); }

CheckState FrmMain::Value(CheckBox box) { return values_[Index(ControlOf(box))]; }

void FrmMain::SetValue(CheckBox box, CheckState value) {
  const std::size_t at = Index(ControlOf(box));
  // The box shows the value either way: a click has stepped it already.
  ::SendMessageW(controls_[at], BM_SETCHECK, CheckOf(value), 0);
  if (values_[at] == value) return;
  values_[at] = value;
  interlocks_.ValueChanged(box);
}

void FrmMain::ShowEndCaption(std::string_view caption) {
  const std::wstring wide = ToWide(caption);
  ::SetWindowTextW(ControlWindow(ControlId::comEnd), wide.c_str());
}

void FrmMain::ShowStatus(std::string_view text) {
  HWND status = ControlWindow(ControlId::lblStatus);
  const bool changed = WindowText(status) != text;
  ::SetWindowTextW(status, ToWide(text).c_str());
  // The status line's name is what it shows: a screen reader hears each
  // change as it is painted, at the run's turns for events.
  if (changed) ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, status, OBJID_CLIENT, CHILDID_SELF);
}

void FrmMain::ShowPointer(run::Pointer pointer) {
  busy_ = pointer == run::Pointer::Busy;
  // At once where the pointer is over the window; elsewhere the next
  // WM_SETCURSOR sets it.
  POINT at{};
  RECT frame{};
  if (::GetCursorPos(&at) && ::GetWindowRect(window_, &frame) && ::PtInRect(&frame, at))
    ::SetCursor(::LoadCursorW(nullptr, busy_ ? IDC_APPSTARTING : IDC_ARROW));
}

void FrmMain::ShowMessageBox(std::string_view shown) {
  const std::wstring text = ToWide(shown);
  const std::wstring title = ToWide(kWindowTitle);
  // In the face of the fields, which holds every word and draws a path's
  // separator as it is; the system's message font may hold no Japanese.
  if (win32::ShowMessageBox(window_, text, title, fonts_.path, dpi_)) return;
  // swallowed: a box that cannot be shown (no memory) leaves nothing to
  // wait for; the run has ended either way. The system's own box is the
  // last try.
  const int ignoredAnswer = ::MessageBoxW(window_, text.c_str(), title.c_str(), MB_OK);
  (void)ignoredAnswer;
}

void FrmMain::PumpEvents() {
  const auto until = std::chrono::steady_clock::now() + kPumpBudget;
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // For the message loop that waits for it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (std::chrono::steady_clock::now() >= until) return;
  }
}

void FrmMain::CloseProgram() {
  ::ShowWindow(window_, SW_HIDE);
  // Wakes the message loop, which then sees the program ended.
  ::PostMessageW(window_, WM_NULL, 0, 0);
}

void FrmMain::SetText(TextBox box, std::string_view text) {
  const std::wstring wide = ToWide(text);
  ::SetWindowTextW(ControlWindow(ControlOf(box)), wide.c_str());
}

void FrmMain::EnableChangeMark(Enabled enabled) {
  ::EnableWindow(ControlWindow(ControlId::txtChangeMark), enabled == Enabled::Yes ? TRUE : FALSE);
}

std::size_t FrmMain::ComboIndex() {
  // CB_ERR, no item chosen, maps past the items: the picker then writes nothing.
  const LRESULT index = ::SendMessageW(ControlWindow(ControlId::Combo1), CB_GETCURSEL, 0, 0);
  return index < 0 ? kComboItems.size() : static_cast<std::size_t>(index);
}

void FrmMain::RefreshDrives() {
  HWND combo = ControlWindow(ControlId::Drive1);
  const std::string chosen = ChosenDrive();
  std::string whyIncomplete;
  // swallowed: a list of drives that cannot be read leaves the drive list
  // empty; the folder list still shows its folder and goes up to its root.
  drives_ = platform::DriveRoots(&whyIncomplete);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& drive : drives_) {
    const std::wstring wide = ToWide(drive);
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  if (chosen.empty()) return;
  const auto found = std::find(drives_.begin(), drives_.end(), chosen);
  // A chosen drive that went away leaves the first one chosen; Dir1 keeps its
  // folder until the user picks a drive.
  ::SendMessageW(combo, CB_SETCURSEL, found == drives_.end() ? 0 : found - drives_.begin(), 0);
}

std::string FrmMain::ChosenDrive() {
  const LRESULT index = ::SendMessageW(ControlWindow(ControlId::Drive1), CB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= drives_.size()) return {};
  return drives_[static_cast<std::size_t>(index)];
}

void FrmMain::ChooseDriveOf(std::string_view folder) {
  const std::optional<std::string> drive = platform::DriveOf(folder, drives_);
  // swallowed: a folder on no listed drive (its volume went away) leaves
  // Drive1 as it is; Dir1 still shows the folder.
  if (!drive) return;
  const auto found = std::find(drives_.begin(), drives_.end(), *drive);
  // CB_SETCURSEL sends no CBN_SELCHANGE: Drive1's handler does not run.
  ::SendMessageW(ControlWindow(ControlId::Drive1), CB_SETCURSEL, found - drives_.begin(), 0);
}

std::string FrmMain::FolderListPath() { return dir1_->Path(); }

bool FrmMain::OpenFolderListPath(std::string_view folder) { return dir1_->SetPath(folder); }

} // namespace trevik::window::win32
