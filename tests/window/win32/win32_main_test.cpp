// The main of the Win32 window tests; with --screenshot it renders the window and its message boxes to BMP files instead.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "run/words.h"
#include "window/win32/frm_main.h"
#include "window_fixture.h"

namespace {

// The client area as the screen shows it, or the whole window with its
// frame, as a 24-bit bottom-up BMP.
bool SaveClient(HWND window, const char* path, bool withFrame = false) {
  RECT client{};
  if (withFrame) {
    ::GetWindowRect(window, &client);
    ::OffsetRect(&client, -client.left, -client.top);
  } else {
    ::GetClientRect(window, &client);
  }
  const int width = client.right, height = client.bottom;
  HDC source = withFrame ? ::GetWindowDC(window) : ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP picture = ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, picture);
  const bool copied = ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != FALSE;
  ::GdiFlush();
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  bool written = false;
  if (copied) {
    if (std::FILE* out = std::fopen(path, "wb")) {
      written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                std::fwrite(bits, static_cast<std::size_t>(stride * height), 1, out) == 1;
      written = std::fclose(out) == 0 && written;
    }
  }
  ::SelectObject(memory, old);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
  ::ReleaseDC(window, source);
  return written;
}

// Lets the window paint itself fully before it is copied.
void Settle(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const DWORD until = ::GetTickCount() + 500;
  MSG msg;
  while (::GetTickCount() < until) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(20);
  }
}

// Saves the message box that showing `message` opens, frame and all, once
// it has painted itself, and closes it.
bool SaveMessage(trevik::window::win32::FrmMain& window, const trevik::run::Message& message, const char* path) {
  HWND box = nullptr;
  int turns = 0;
  bool saved = false;
  {
    trevik::test::EveryTurn every([&] {
      if (box == nullptr) box = ::FindWindowW(L"#32770", L"Trevik");
      // Some turns of its loop for the box to paint itself.
      if (box == nullptr || ++turns < 25) return false;
      ::SetFocus(nullptr);
      ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      saved = SaveClient(box, path, true);
      ::EndDialog(box, IDOK);
      return true;
    });
    window.View().ShowMessage(message);
  }
  if (!saved) std::fprintf(stderr, "cannot write %s\n", path);
  return saved;
}

// Renders the window as a user first sees it, with the picker panel open,
// and the two kinds of message: the completion, and an error that names a
// path.
int Screenshot(const char* collapsedBmp, const char* openBmp, const char* completedBmp, const char* errorBmp,
               const char* commandLine, const char* prefix, const char* base) {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    const std::wstring text(prefix, prefix + std::strlen(prefix));
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(data), text.c_str(), bytes);
    ::GlobalUnlock(data);
    ::SetClipboardData(CF_UNICODETEXT, data);
    ::CloseClipboard();
  }
  trevik::window::win32::FrmMainOptions options;
  options.commandLine = commandLine;
  trevik::window::win32::FrmMain window(std::move(options));
  window.Load();
  // As an installed program starts, not with the folder of whoever built
  // the picture.
  window.SetText(trevik::window::TextBox::txtSavePath, base);
  // Neither the focus rectangle of the first button nor a control lit by the
  // pointer over it is part of the picture.
  ::SetFocus(nullptr);
  ::SetCursorPos(0, 0);
  Settle(window.Handle());
  if (!SaveClient(window.Handle(), collapsedBmp)) {
    std::fprintf(stderr, "cannot write %s\n", collapsedBmp);
    return 1;
  }
  window.Picker().FoldaSelectClicked(0);
  Settle(window.Handle());
  if (!SaveClient(window.Handle(), openBmp)) {
    std::fprintf(stderr, "cannot write %s\n", openBmp);
    return 1;
  }
  window.SetOuterWidth(trevik::window::kCollapsedWidth);
  Settle(window.Handle());
  using trevik::run::Message;
  using trevik::run::MessageKind;
  const std::string file = std::string(base) + ".txt";
  if (!SaveMessage(window, Message{MessageKind::Completed, trevik::run::kMsgCompleted, "", ""},
                   completedBmp) ||
      !SaveMessage(window,
                   Message{MessageKind::CannotSave, trevik::run::kMsgCannotSave, file, "Access is denied."},
                   errorBmp))
    return 1;
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 9 && std::strcmp(argv[1], "--screenshot") == 0)
    return Screenshot(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7], argv[8]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
