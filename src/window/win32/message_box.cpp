// The program's message box on Win32: a small modal dialog of its own, drawn in the window's face.
#include "window/win32/message_box.h"

#include <algorithm>
#include <vector>

namespace trevik::window::win32 {

namespace {

constexpr DWORD kBoxStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

struct BoxSetUp {
  const std::wstring* text;
  HFONT font;
  int dpi;
};

int Scaled(int pixelsAt96, int dpi) { return ::MulDiv(pixelsAt96, dpi, 96); }

// Lays the box out for its text and centres it on its owner, kept on the
// owner's monitor.
void LayOut(HWND box, const BoxSetUp& setUp) {
  HWND label = ::GetDlgItem(box, kMessageTextId);
  HWND ok = ::GetDlgItem(box, IDOK);
  const int margin = Scaled(16, setUp.dpi);
  const int gap = Scaled(12, setUp.dpi);
  const int buttonWidth = Scaled(88, setUp.dpi);
  const int buttonHeight = Scaled(26, setUp.dpi);
  RECT text{0, 0, Scaled(420, setUp.dpi), 0};
  HDC dc = ::GetDC(box);
  HGDIOBJ old = ::SelectObject(dc, setUp.font);
  ::DrawTextW(dc, setUp.text->c_str(), static_cast<int>(setUp.text->size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  const int textWidth = std::max<int>(text.right - text.left, 1);
  const int textHeight = std::max<int>(text.bottom - text.top, 1);
  const int clientWidth = std::max(textWidth, std::max(buttonWidth, Scaled(200, setUp.dpi))) + 2 * margin;
  const int clientHeight = margin + textHeight + gap + buttonHeight + margin;
  ::MoveWindow(label, margin, margin, textWidth, textHeight, FALSE);
  ::MoveWindow(ok, (clientWidth - buttonWidth) / 2, margin + textHeight + gap, buttonWidth, buttonHeight, FALSE);

  // The frame as the system draws it around this client area.
  RECT frame{}, client{};
  ::GetWindowRect(box, &frame);
  ::GetClientRect(box, &client);
  const int width = clientWidth + (frame.right - frame.left) - client.right;
  const int height = clientHeight + (frame.bottom - frame.top) - client.bottom;
  HWND owner = ::GetWindow(box, GW_OWNER);
  RECT over{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  const bool onMonitor = ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : box, MONITOR_DEFAULTTOPRIMARY), &monitor);
  if (!owner || !::GetWindowRect(owner, &over) || ::IsIconic(owner)) over = monitor.rcWork;
  int left = over.left + ((over.right - over.left) - width) / 2;
  int top = over.top + ((over.bottom - over.top) - height) / 2;
  if (onMonitor) {
    left = std::clamp<int>(left, monitor.rcWork.left, std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
    top = std::clamp<int>(top, monitor.rcWork.top, std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - height));
  }
  ::SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* setUp = reinterpret_cast<const BoxSetUp*>(lParam);
      HINSTANCE instance = ::GetModuleHandleW(nullptr);
      HWND label = ::CreateWindowExW(0, L"STATIC", setUp->text->c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX |
                                     SS_EDITCONTROL, 0, 0, 0, 0, box,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageTextId)), instance, nullptr);
      HWND ok = ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0,
                                  0, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
      for (HWND control : {label, ok})
        if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(setUp->font), FALSE);
      LayOut(box, *setUp);
      if (ok) ::SetFocus(ok);
      // The focus is set.
      return FALSE;
    }
    case WM_COMMAND:
      // OK, Enter (the default button), Escape and the close box.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(box, IDOK);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// A dialog template without controls: the box makes its two controls
// itself, in pixels of the owner's DPI, where a template's dialog units
// would follow the system's font.
std::vector<WORD> BoxTemplate(const std::wstring& title) {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
  head->style = kBoxStyle;
  head->cdit = 0;
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog class
  for (wchar_t c : title) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  return words;
}

} // namespace

bool ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, HFONT font, int dpi) {
  const std::vector<WORD> words = BoxTemplate(title);
  BoxSetUp setUp{&text, font, dpi};
  const INT_PTR result =
      ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
                                BoxProc, reinterpret_cast<LPARAM>(&setUp));
  return result != -1 && result != 0;
}

} // namespace trevik::window::win32
