// Shared set-up of the Win32 window tests: a loaded frmMain, control look-up by name, input by messages, and the closer of message boxes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/folder_picker.h"
#include "window/win32/form_font.h"
#include "window/win32/frm_main.h"
#include "window/win32/message_box.h"
#include "window/win32/win32_text.h"

namespace trevik::test {

/// Special folders that differ from each other, so that a test sees which one was taken.
class DistinctSpecialFolders final : public window::SpecialFolders {
public:
  std::string Desktop() override { return "C:\\Users\\tester\\Desktop\\"; }
  std::string WindowsFolder() override { return "C:\\windows\\"; }
  std::string SystemFolder() override { return "C:\\windows\\system32\\"; }
  std::string Favorites() override { return "\\"; }
};

/// UTF-8 of wide text, unpaired surrogates kept, and the reverse.
inline std::string Utf8Of(const std::wstring& wide) { return window::win32::FromWide(wide); }
inline std::wstring WideOf(const std::string& utf8) { return window::win32::ToWide(utf8); }

inline std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return Utf8Of(name);
}

/// What a message box showed when it was closed.
struct ShownMessage {
  std::string title;
  std::string text;
  bool icon = false;           // a picture beside the text
  int buttons = 0;             // visible push buttons
  bool ownerDisabled = false;  // the window below it took no input meanwhile
  bool textHasGlyphs = false;  // the text's font has a glyph for every character of it
  bool showsBackslash = false; // and draws "\\" as a backslash
};

/// Closes every message box of this thread as soon as it is set up, by its
/// OK button, and records it. One at a time.
class MessageCloser {
public:
  explicit MessageCloser(HWND owner) : owner_(owner) {
    active() = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr);
  }
  ~MessageCloser() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    active() = nullptr;
  }
  MessageCloser(const MessageCloser&) = delete;
  MessageCloser& operator=(const MessageCloser&) = delete;

  std::vector<ShownMessage> shown;

private:
  static MessageCloser*& active() {
    static MessageCloser* closer = nullptr;
    return closer;
  }
  // A message box has its text and buttons once its dialog procedure has
  // answered WM_INITDIALOG.
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && active() && sent->message == WM_INITDIALOG && ClassOf(sent->hwnd) == "#32770") {
      HWND box = sent->hwnd;
      ShownMessage seen;
      seen.title = window::win32::WindowText(box);
      // The message itself is the box's static control 0xFFFF.
      if (HWND text = ::GetDlgItem(box, window::win32::kMessageTextId)) {
        seen.text = window::win32::WindowText(text);
        auto* font = reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0));
        if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
        // The line breaks are no characters that are drawn.
        std::string drawn = seen.text;
        std::erase_if(drawn, [](char c) { return c == '\n' || c == '\r'; });
        seen.textHasGlyphs = window::win32::FontCovers(font, drawn);
        seen.showsBackslash = window::win32::DrawsBackslash(font);
      }
      for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!(::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        const std::string kind = ClassOf(child);
        if (kind == "Button") ++seen.buttons;
        if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON && ::SendMessageW(child, STM_GETICON, 0, 0) != 0)
          seen.icon = true;
      }
      seen.ownerDisabled = active()->owner_ && !::IsWindowEnabled(active()->owner_);
      active()->shown.push_back(seen);
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HWND owner_;
  HHOOK hook_ = nullptr;
};

/// Runs `check` at the first turn of the message queue after each change of
/// a control's text (the status line, a caption, a field), until it returns
/// true once: so a test acts inside a run at one of its event-processing
/// points, as a user's input arrives there. One at a time.
class DuringRun {
public:
  explicit DuringRun(std::function<bool()> check) : check_(std::move(check)) {
    static const wchar_t kClass[] = L"TrevikTestTurn";
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW turnClass{};
    if (!::GetClassInfoExW(instance, kClass, &turnClass)) {
      turnClass = {};
      turnClass.cbSize = sizeof(turnClass);
      turnClass.lpfnWndProc = TurnProc;
      turnClass.hInstance = instance;
      turnClass.lpszClassName = kClass;
      ::RegisterClassExW(&turnClass);
    }
    turn_ = ::CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    EXPECT_NE(turn_, nullptr);
    active() = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr);
  }
  ~DuringRun() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    if (turn_) ::DestroyWindow(turn_);
    active() = nullptr;
  }
  DuringRun(const DuringRun&) = delete;
  DuringRun& operator=(const DuringRun&) = delete;

  bool done = false;

private:
  static constexpr UINT kTurn = WM_APP + 1;
  static DuringRun*& active() {
    static DuringRun* run = nullptr;
    return run;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    DuringRun* run = active();
    if (code == HC_ACTION && run && !run->done && !run->posted_ && sent->message == WM_SETTEXT) {
      run->posted_ = true;
      ::PostMessageW(run->turn_, kTurn, 0, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK TurnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DuringRun* run = active();
    if (message == kTurn && run) {
      run->posted_ = false;
      if (!run->done && run->check_()) run->done = true;
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  std::function<bool()> check_;
  HHOOK hook_ = nullptr;
  HWND turn_ = nullptr;  // a message-only window whose message is the turn
  bool posted_ = false;
};

/// Calls `turn` at every tick of a 10 ms timer as the thread's message loop
/// takes it, the modal loop of a message box included, until `turn` returns
/// true once: so a test acts inside a box, as a user does. One at a time.
class EveryTurn {
public:
  explicit EveryTurn(std::function<bool()> turn) : turn_(std::move(turn)) {
    active() = this;
    timer_ = ::SetTimer(nullptr, 0, 10, nullptr);
    hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr);
  }
  ~EveryTurn() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    if (timer_) ::KillTimer(nullptr, timer_);
    active() = nullptr;
  }
  EveryTurn(const EveryTurn&) = delete;
  EveryTurn& operator=(const EveryTurn&) = delete;

  bool done = false;

private:
  static EveryTurn*& active() {
    static EveryTurn* every = nullptr;
    return every;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    EveryTurn* every = active();
    if (code == HC_ACTION && wParam == PM_REMOVE && every && !every->done && msg->message == WM_TIMER &&
        msg->hwnd == nullptr && msg->wParam == every->timer_)
      every->done = every->turn_();
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  std::function<bool()> turn_;
  UINT_PTR timer_ = 0;
  HHOOK hook_ = nullptr;
};

/// The clipboard: text, a picture, or nothing.
inline void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(::GlobalLock(data), text.c_str(), bytes);
  ::GlobalUnlock(data);
  EXPECT_NE(::SetClipboardData(CF_UNICODETEXT, data), nullptr);
  ::CloseClipboard();
}

inline void SetClipboardPicture() {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HDC screen = ::GetDC(nullptr);
  HBITMAP picture = ::CreateCompatibleBitmap(screen, 4, 4);
  ::ReleaseDC(nullptr, screen);
  EXPECT_NE(::SetClipboardData(CF_BITMAP, picture), nullptr);
  ::CloseClipboard();
}

inline void ClearClipboard() {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
}

/// A fresh, loaded window per test, pumping at every event-processing point
/// of a run.
class WindowTest : public ::testing::Test {
protected:
  // Every test starts from an empty clipboard; a test that wants a prefix sets one.
  void SetUp() override { ClearClipboard(); }
  void TearDown() override {
    window.reset();
    // What was left in the queue goes with the window it was for.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }

  void Open(const std::string& commandLine = "") {
    window.reset();
    window::win32::FrmMainOptions options;
    options.commandLine = commandLine;
    options.pumpInterval = std::chrono::milliseconds(0);
    options.specialFolders = &folders;
    window = std::make_unique<window::win32::FrmMain>(std::move(options));
    window->Load();
    ASSERT_TRUE(::IsWindowVisible(window->Handle()));
  }

  /// The control named as the form names it; null, with a failure, when none.
  HWND Find(const char* name) {
    HWND control = window::win32::FindControlWindow(window->Handle(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  /// The control's text as UTF-8.
  std::string Text(const char* name) { return window::win32::WindowText(Find(name)); }
  /// A click of a button or check box, as the mouse gives it.
  void Click(const char* name) { ::SendMessageW(Find(name), BM_CLICK, 0, 0); }
  /// The whole text of a field replaced, as a user's selecting all and typing
  /// leaves it.
  void Type(const char* name, const std::string& text) {
    const std::wstring wide = WideOf(text);
    ::SendMessageW(Find(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  /// A key pressed and let go on the control that has the focus (`name`
  /// takes the focus first when given), with Shift held when asked. The
  /// character the key makes comes between, as the message loop's
  /// translation gives it.
  void Key(WPARAM key, const char* name = nullptr, bool shift = false) {
    if (name) ::SetFocus(Find(name));
    HWND target = ::GetFocus();
    ASSERT_NE(target, nullptr);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    const BYTE shiftBefore = keys[VK_SHIFT];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    ::SendMessageW(target, WM_KEYDOWN, key, 1 | scan);
    const wchar_t character = key == VK_SPACE ? L' ' : key == VK_TAB ? L'\t' : key == VK_RETURN ? L'\r' : 0;
    if (character) ::SendMessageW(::GetFocus(), WM_CHAR, character, 1 | scan);
    ::SendMessageW(::GetFocus(), WM_KEYUP, key, 1 | scan | (LPARAM{3} << 30));
    keys[VK_SHIFT] = shiftBefore;
    ::SetKeyboardState(keys);
  }
  /// The name of the form's control that has the keyboard focus; empty when
  /// none has.
  std::string Focused() {
    HWND focus = ::GetFocus();
    for (const window::FormControl& row : window::kForm)
      if (window->ControlWindow(row.id) == focus) return std::string(row.name);
    return {};
  }
  /// Whether the pointer over the window is the busy one.
  bool PointerIsBusy() {
    // As the system asks when the pointer moves over a control.
    HWND over = Find("txtTarget");
    ::SendMessageW(over, WM_SETCURSOR, reinterpret_cast<WPARAM>(over), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor() == ::LoadCursorW(nullptr, IDC_APPSTARTING);
  }
  /// The window's client size in pixels.
  SIZE ClientSize() {
    RECT client{};
    ::GetClientRect(window->Handle(), &client);
    return {client.right - client.left, client.bottom - client.top};
  }
  /// Twips in pixels at the window's DPI.
  int Px(int twips) { return window::TwipsToPixels(twips, window->Dpi()); }

  DistinctSpecialFolders folders;
  std::unique_ptr<window::win32::FrmMain> window;
};

} // namespace trevik::test
