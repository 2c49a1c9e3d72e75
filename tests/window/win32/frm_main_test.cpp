// Tests of frmMain on Win32 itself: the controls built from the form, the window, the start-up defaults and the window operations.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "window/form.h"
#include "window/shown_words.h"
#include "window/win32/form_font.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using window::CheckState;
using window::ControlId;
using window::ControlKind;
using window::TextBox;

// The rows of the icon's drawing (packaging/icons/trevik.xpm), the strings
// of the file in their order, as the Linux build shows them.
std::vector<std::string> DrawingRows() {
  const std::string text = ReadFileBytes(std::string(TREVIK_TEST_DATA_DIR) + "/../../../packaging/icons/trevik.xpm");
  std::vector<std::string> rows;
  for (std::size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    rows.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return rows;
}

// The system's control each kind of the form is made as, and the style that
// makes it that control.
struct Made {
  const char* windowClass;
  // The style bits that are compared. Whatever else a control's style holds, such as its
  // visibility or its tab stop, stays out of the comparison.
  LONG_PTR typeMask;
  // What the masked bits must equal. A bit that is in typeMask and missing here must therefore be
  // clear.
  LONG_PTR type;
};

// The height of a line of text in the font `control` draws in.
int LineHeightOf(HWND control) {
  auto* font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return metrics.tmHeight;
}

// The form's height at `dpi`, taller only by what the font's lines need.
void ExpectHeightFor(HWND control, int height, int designed, int dpi) {
  EXPECT_GE(height, designed);
  if (height > designed) {
    EXPECT_LE(height, LineHeightOf(control) + ::MulDiv(8, dpi, 96));
  }
}

// How wide `caption` is on one line in the control's own font, in pixels.
int CaptionWidth(HWND control, std::string_view caption) {
  const std::wstring wide = WideOf(std::string(caption));
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return extent.cx;
}

// The form's width at `dpi`; a label wider only by what its caption needs
// on one line.
void ExpectWidthFor(HWND control, const window::FormControl& row, int width, int designed, int dpi) {
  EXPECT_GE(width, designed);
  if (width == designed) return;
  EXPECT_EQ(row.kind, ControlKind::Label);
  EXPECT_LE(width, CaptionWidth(control, row.caption) + ::MulDiv(8, dpi, 96));
}

Made MadeAs(ControlKind kind) {
  switch (kind) {
    case ControlKind::CommandButton: return {"Button", BS_TYPEMASK, BS_PUSHBUTTON};
    case ControlKind::Label: return {"Static", SS_TYPEMASK, SS_LEFT};
    // All three bits are in the mask and the wanted value is 0, so a field that is multi-line,
    // hides its text or is read-only fails the test.
    case ControlKind::TextBox: return {"Edit", ES_MULTILINE | ES_PASSWORD | ES_READONLY, 0};
    case ControlKind::CheckBox: return {"Button", BS_TYPEMASK, BS_AUTO3STATE};
    case ControlKind::Frame: return {"Button", BS_TYPEMASK, BS_GROUPBOX};
    // The combo box types are numbers and not single bits: simple is 1, drop-down is 2, drop-down
    // list is 3. Both low bits have to be compared, or a plain drop-down could pass for a list.
    case ControlKind::DriveList: return {"ComboBox", 3, CBS_DROPDOWNLIST};
    // LBS_SORT is in the mask but not in the wanted value: this list must not sort its lines,
    // while SortedListBox below must.
    case ControlKind::FolderList: return {"ListBox", LBS_OWNERDRAWFIXED | LBS_SORT, LBS_OWNERDRAWFIXED};
    case ControlKind::SortedListBox: return {"ListBox", LBS_SORT, LBS_SORT};
    case ControlKind::StatusLine: return {"Static", SS_TYPEMASK | SS_ELLIPSISMASK, SS_LEFT | SS_PATHELLIPSIS};
    case ControlKind::DropDownList: return {"ComboBox", 3, CBS_DROPDOWNLIST};
  }
  // Reached by a kind without a case above. No control has the class "?", so such a row fails the
  // class comparison instead of passing unnoticed.
  return {"?", 0, 0};
}

// Reads the rectangle in screen coordinates and maps its corners into the client area of `frm`,
// where the form's places are measured. The 2 counts points: a RECT is laid out as two POINTs, top
// left and bottom right.
RECT InClient(HWND frm, HWND control) {
  // A drop-down list's own rectangle is its closed field; the list is a
  // window of its own.
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, frm, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class FrmMainTest : public WindowTest {};

TEST_F(FrmMainTest, EveryControlOfTheFormIsBuiltWithItsNameKindPlaceAndCaption) {
  Open();
  const window::TwipsRect frame = window::Control(ControlId::Frame1).place;
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name));
    HWND control = Find(std::string(row.name).c_str());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::GetParent(control), window->Handle());
    const Made made = MadeAs(row.kind);
    EXPECT_EQ(ClassOf(control), made.windowClass);
    EXPECT_EQ(::GetWindowLongPtrW(control, GWL_STYLE) & made.typeMask, made.type);
    // The frame's controls lie at its origin plus their place in it.
    int left = row.place.left;
    int top = row.place.top;
    if (row.container == window::Container::Frame1) {
      left += frame.left;
      top += frame.top;
    }
    const RECT at = InClient(window->Handle(), control);
    EXPECT_EQ(at.left, Px(left));
    EXPECT_EQ(at.top, Px(top));
    ExpectWidthFor(control, row, at.right - at.left, Px(row.place.width), window->Dpi());
    ExpectHeightFor(control, at.bottom - at.top, Px(row.place.height), window->Dpi());
    if (row.kind == ControlKind::StatusLine) {
      EXPECT_EQ(Text(std::string(row.name).c_str()), "");
    } else if (!row.caption.empty()) {
      EXPECT_EQ(Text(std::string(row.name).c_str()), row.caption);
    }
  }
}

// Compares the state after opening with the form's rows, then looks at what the rows do not hold:
// the entries of Combo1, the empty List1 and the picker's first target.
TEST_F(FrmMainTest, ControlsStartAsTheFormHasThem) {
  Open();
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name));
    HWND control = Find(std::string(row.name).c_str());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::IsWindowVisible(control) != FALSE, row.shown == window::Shown::Yes);
    EXPECT_EQ(::IsWindowEnabled(control) != FALSE, row.enabled == window::Enabled::Yes);
    if (const std::optional<CheckBox> box = window::CheckBoxOf(row.id)) {
      const LRESULT check = ::SendMessageW(control, BM_GETCHECK, 0, 0);
      // The system's own check state is read first and the window's Value after it, so a box that
      // shows one state while the window reports another is caught.
      EXPECT_EQ(check, row.value == CheckState::Checked ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(window->Value(*box), row.value);
    }
    // These three fields get their text from the command line, the program's folder and the
    // clipboard, so the form's text says nothing about them. StartupTest covers what they hold.
    const bool filledAtStartUp =
        row.id == ControlId::txtTarget || row.id == ControlId::txtSavePath || row.id == ControlId::txtAddText;
    if (row.kind == ControlKind::TextBox && !filledAtStartUp) {
      EXPECT_EQ(Text(std::string(row.name).c_str()), row.text);
    }
    if (row.kind == ControlKind::TextBox) {
      // No length limit of its own: the most an edit control takes.
      EXPECT_GE(static_cast<unsigned long>(::SendMessageW(control, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEul);
    }
  }
  HWND combo = Find("Combo1");
  std::vector<std::string> items;
  for (LRESULT i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
    // CB_GETLBTEXTLEN does not count the terminating zero, but CB_GETLBTEXT writes it, so the
    // buffer needs one character more. An entry of 5 characters gets a buffer of 6.
    std::wstring item(static_cast<std::size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    // Passing c_str() ends the text at the terminator. The string itself still counts that zero as
    // a character and would not compare equal to the expected entry.
    items.push_back(Utf8Of(item.c_str()));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"指定しない", "デスクトップ", "Windowsフォルダ", "Systemフォルダ", "お気に入り"}));
  // The first entry is chosen from the start, the one that stands for no special folder.
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(::SendMessageW(Find("List1"), LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(window->Picker().PickerTarget(), window::PickerField::Target);
  EXPECT_EQ(window->Controller().AddText(), "");
}

TEST_F(FrmMainTest, ControlsAreDrawnInAFontThatHoldsEveryCaptionAndEveryWordOfARun) {
  Open();
  EXPECT_TRUE(window->FaceCoversCaptions()) << Utf8Of(window->FaceName());
  for (const window::FormControl& row : window::kForm) {
    if (row.caption.empty()) continue;
    SCOPED_TRACE(std::string(row.name));
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(Find(std::string(row.name).c_str()), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(window::win32::FontCovers(font, row.caption));
  }
  // And every word of the catalogues, which a run may show on the status
  // line and on comEnd.
  for (const char* name : {"lblStatus", "comEnd"}) {
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(Find(name), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << name;
    for (const run::Word& word : window::kShownWords) {
      SCOPED_TRACE(std::string(name) + ": " + std::string(word.name));
      EXPECT_TRUE(window::win32::FontCovers(font, word.text));
    }
  }
  // The test's own measure can fail: no face has a glyph for a noncharacter.
  auto* font = reinterpret_cast<HFONT>(::SendMessageW(Find("comStart"), WM_GETFONT, 0, 0));
  EXPECT_FALSE(window::win32::FontCovers(font, "開始\xEF\xBF\xBE"));
}

TEST_F(FrmMainTest, WindowIsTrevikFixedCollapsedWithMinimizeAndCloseButNoMaximize) {
  Open();
  EXPECT_EQ(window::win32::WindowText(window->Handle()), "Trevik");
  const LONG_PTR style = ::GetWindowLongPtrW(window->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  const SIZE client = ClientSize();
  // Px converts at the window's own density, so the test holds on any screen. At 96 DPI a pixel is
  // 15 twips: 5340 / 15 = 356 and 5925 / 15 = 395, the plain numbers checked below.
  EXPECT_EQ(client.cx, Px(5340));
  EXPECT_EQ(client.cy, Px(5925));
  if (window->Dpi() == 96) {
    EXPECT_EQ(client.cx, 356);
    EXPECT_EQ(client.cy, 395);
  }
}

TEST_F(FrmMainTest, IconAt32By32IsTheDrawingPixelForPixel) {
  Open();
  auto* icon = reinterpret_cast<HICON>(::SendMessageW(window->Handle(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(::SendMessageW(window->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
  // The program's own resource, at the drawing's size.
  auto* drawn = static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(window::win32::kIconResource), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(drawn, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(drawn, &info));
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = 32;
  format.bmiHeader.biHeight = -32;  // top row first, as the drawing
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  std::vector<std::uint32_t> colour(32 * 32), mask(32 * 32);
  HDC screen = ::GetDC(nullptr);
  ASSERT_EQ(::GetDIBits(screen, info.hbmColor, 0, 32, colour.data(), &format, DIB_RGB_COLORS), 32);
  ASSERT_EQ(::GetDIBits(screen, info.hbmMask, 0, 32, mask.data(), &format, DIB_RGB_COLORS), 32);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  ::DestroyIcon(drawn);

  // The drawing's palette: "c #RRGGBB" or "c None".
  const std::vector<std::string> trevik_xpm = DrawingRows();
  ASSERT_FALSE(trevik_xpm.empty());
  int width = 0, height = 0, colours = 0;
  ASSERT_EQ(std::sscanf(trevik_xpm[0].c_str(), "%d %d %d", &width, &height, &colours), 3);
  ASSERT_EQ(trevik_xpm.size(), static_cast<std::size_t>(1 + colours + 32));
  ASSERT_EQ(width, 32);
  std::map<char, std::optional<std::uint32_t>> palette;
  for (int i = 1; i <= colours; ++i) {
    const std::string& line = trevik_xpm[static_cast<std::size_t>(i)];
    const std::size_t hash = line.find('#');
    palette[line[0]] = hash == std::string::npos ? std::nullopt
                                                 : std::optional<std::uint32_t>(std::stoul(line.substr(hash + 1), nullptr, 16));
  }
  std::set<std::uint32_t> used;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const std::optional<std::uint32_t> want = palette.at(trevik_xpm[static_cast<std::size_t>(1 + colours + y)][static_cast<std::size_t>(x)]);
      const std::size_t at = static_cast<std::size_t>(y * 32 + x);
      EXPECT_EQ((mask[at] & 0xFFFFFF) != 0, !want.has_value());
      // 32-bit colour: the drawing's transparency is the image's alpha too.
      EXPECT_EQ(colour[at] >> 24, want ? 0xFFu : 0u);
      if (want) {
        EXPECT_EQ(colour[at] & 0xFFFFFF, *want);
        used.insert(colour[at] & 0xFFFFFF);
      }
    }
  }
  EXPECT_LE(used.size(), 16u);
  EXPECT_GT(used.size(), 4u);
}

TEST_F(FrmMainTest, OuterWidthMapsToTheClientWidthLessTheBorder) {
  Open();
  // Outer and client widths in twips differ by 120 in both states: 8460 - 8340 and 5460 - 5340.
  // The wide one comes twice so that the window is widened again after it was narrowed.
  const std::pair<int, int> widths[] = {{8460, 8340}, {5460, 5340}, {8460, 8340}};
  for (auto [outer, client] : widths) {
    SCOPED_TRACE(outer);
    window->SetOuterWidth(outer);
    EXPECT_EQ(ClientSize().cx, Px(client));
    // The height must stay as it is while the width changes.
    EXPECT_EQ(ClientSize().cy, Px(5925));
  }
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  // GetMonitorInfoW looks at cbSize to tell which structure it was given, so it has to be set
  // before the call.
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The work area leaves out the taskbar, so it can be smaller than the screen and need not start
  // at 0,0.
  return monitor.rcWork;
}

TEST_F(FrmMainTest, WindowIsCentredWhenFirstShown) {
  Open();
  RECT frame{};
  ::GetWindowRect(window->Handle(), &frame);
  const RECT area = WorkAreaOf(window->Handle());
  // The sum of two opposite edges is twice the centre. Comparing sums avoids halves, and the 2
  // allows one pixel of rounding: edges 500 and 861 against an area from 0 to 1360 give 1361 and
  // 1360.
  EXPECT_LE(std::abs((frame.left + frame.right) - (area.left + area.right)), 2);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (area.top + area.bottom)), 2);
}

// Puts the collapsed window at a set distance from the right edge of the work area, opens the
// picker and checks where the wider window ends up.
TEST_F(FrmMainTest, PickerOpenedNearTheRightEdgeMovesTheWindowLeftJustEnough) {
  for (const RightEdgeCase& c : kRightEdgeCases) {
    SCOPED_TRACE(c.what);
    Open();
    const RECT area = WorkAreaOf(window->Handle());
    RECT frame{};
    ::GetWindowRect(window->Handle(), &frame);
    // Leaves gapToTheRight pixels between the window and the edge. With an area ending at 1920, a
    // gap of 10 and a window 362 wide, left is 1548.
    const int left = area.right - c.gapToTheRight - (frame.right - frame.left);
    ::SetWindowPos(window->Handle(), nullptr, left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Click("comFoldaSelect(0)");
    ASSERT_EQ(ClientSize().cx, Px(8340));
    ::GetWindowRect(window->Handle(), &frame);
    // A window that has to move ends flush with the work area, so it went no further than needed.
    // One that has room keeps its left edge and grows to the right.
    if (c.moves) {
      EXPECT_EQ(frame.right, area.right);
    } else {
      EXPECT_EQ(frame.left, left);
    }
    // The panel's confirm button is on screen.
    RECT button{};
    ::GetWindowRect(Find("comPathAdd"), &button);
    EXPECT_LE(button.right, area.right);
    EXPECT_GE(button.left, area.left);
  }
}

// The expected order is the form's own order, cut down to the kinds that take the focus. Tab is
// pressed until the focus has gone round once, then Shift+Tab the same number of times.
TEST_F(FrmMainTest, TabKeyVisitsTheControlsInTheFormsOrderFromTheConfirmButtonAndShiftTabGoesBack) {
  Open();
  std::vector<std::string> expected;
  for (const window::FormControl& row : window::kForm)
    if (window::TakesFocus(row.kind)) expected.emplace_back(row.name);
  // Repeating the first name makes the step from the last control back to the first part of the
  // test. With stops A, B, C the list is A, B, C, A.
  expected.push_back(expected.front());
  ASSERT_EQ(Focused(), "comPathAdd");
  std::vector<std::string> visited = {Focused()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    Key(VK_TAB);
    visited.push_back(Focused());
  }
  EXPECT_EQ(visited, expected);

  std::vector<std::string> back = {Focused()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    Key(VK_TAB, nullptr, true);
    back.push_back(Focused());
  }
  // The list begins and ends with the same name, so its reverse is the way back from where the
  // forward round stopped: A, C, B, A.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(back, expected);
}

TEST_F(FrmMainTest, TabPassesOverADisabledField) {
  Open();
  // The first click checks the box and enables txtChangeMark, the second disables it again. The
  // field is thus disabled by the box's handler and not just as the form left it.
  Click("chkChangeMark");
  Click("chkChangeMark");
  ASSERT_FALSE(::IsWindowEnabled(Find("txtChangeMark")));
  Key(VK_TAB, "chkChangeMark");
  EXPECT_EQ(Focused(), "Combo1");
  Key(VK_TAB, nullptr, true);
  EXPECT_EQ(Focused(), "chkChangeMark");
}

TEST_F(FrmMainTest, TabIntoAFieldSelectsItsText) {
  Open("C:\\data\\");
  Key(VK_TAB, "comPathAdd");
  ASSERT_EQ(Focused(), "txtTarget");
  DWORD from = 0, to = 0;
  ::SendMessageW(Find("txtTarget"), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  // "C:\data\" has 8 characters, so the selection runs from the first to past the last.
  EXPECT_EQ(to, 8u);
}

TEST_F(FrmMainTest, TheFocusedControlHasTheFocusAgainWhenTheWindowIsActiveAgain) {
  Open();
  Key(VK_TAB, "chkFile");
  ASSERT_EQ(Focused(), "txtType");
  // A second top-level window of the same thread: SetActiveWindow acts on windows of the calling
  // thread, so the activation can be moved there and back without the user.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 50,
                                 nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  ::SetActiveWindow(other);
  // None of the form's controls has the focus while the other window is active. Without this check
  // the last one could pass because the focus had never left.
  EXPECT_EQ(Focused(), "");
  ::SetActiveWindow(window->Handle());
  EXPECT_EQ(Focused(), "txtType");
  ::DestroyWindow(other);
}

// The current folder belongs to the whole process, and tests here change it. It is saved before
// each test and put back after it, so that later tests do not start in another one's folder.
class StartupTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
  }
  void TearDown() override {
    ::SetCurrentDirectoryW(previous_.c_str());
    WindowTest::TearDown();
  }
  std::wstring previous_;
};

std::string ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Cuts the program's name off and keeps the last backslash, so a name can be appended directly:
  // "C:\bin\tests.exe" becomes "C:\bin\". Without any backslash, npos + 1 is 0 and the result is
  // empty.
  folder.resize(folder.find_last_of(L'\\') + 1);
  return Utf8Of(folder);
}

TEST_F(StartupTest, FieldsComeFromTheCommandLineTheProgramFolderAndTheClipboard) {
  TempTree tree;
  tree.Folder("cwd/inner");
  ASSERT_TRUE(::SetCurrentDirectoryW(WideOf(tree.Path("cwd")).c_str()));
  SetClipboardText(L"接頭辞 prefix\\");
  // Blanks around the command line go, while those inside it and the quotes stay. Two paths are
  // not split: the field takes the line as one text.
  Open("   \"C:\\my data\\\" C:\\second  ");

  EXPECT_EQ(Text("txtTarget"), "\"C:\\my data\\\" C:\\second");
  EXPECT_EQ(Text("txtSavePath"), ProgramFolder() + "Tovmark");
  EXPECT_EQ(Text("txtAddText"), "接頭辞 prefix\\");
  EXPECT_EQ(window->FolderListPath(), tree.Path("cwd"));
  // The first three characters of the path are the drive with its backslash, as in "C:\".
  EXPECT_EQ(window->ChosenDrive(), tree.Path("cwd").substr(0, 3));
  EXPECT_EQ(ClientSize().cx, Px(5340));
  EXPECT_EQ(Focused(), "comPathAdd");
}

TEST_F(StartupTest, ClipboardWithoutTextGivesAnEmptyPrefix) {
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "picture" : "empty");
    if (picture)
      SetClipboardPicture();
    else
      ClearClipboard();
    Open();
    EXPECT_EQ(Text("txtAddText"), "");
    EXPECT_EQ(Text("txtTarget"), "");
  }
}

// The picker is used without being opened: the focus starts on comPathAdd, and one key is enough
// to take the folder that the list starts in.
TEST_F(StartupTest, ConfirmingAtOnceByTheFocusedButtonFillsTheTargetWithTheCurrentFolder) {
  TempTree tree;
  tree.Folder("start here");
  ASSERT_TRUE(::SetCurrentDirectoryW(WideOf(tree.Path("start here")).c_str()));
  for (WPARAM key : {VK_SPACE, VK_RETURN}) {
    SCOPED_TRACE(key == VK_SPACE ? "Space" : "Enter");
    Open();
    ASSERT_EQ(Focused(), "comPathAdd");
    Key(key);
    // The chosen folder is written with a closing backslash, which FolderListPath leaves out in
    // the test above.
    EXPECT_EQ(Text("txtTarget"), tree.Path("start here\\"));
    EXPECT_EQ(ClientSize().cx, Px(5340));
  }
}

class WindowOpsTest : public WindowTest {};

TEST_F(WindowOpsTest, StatusTextIsStoredAtOnceAndPaintedAtTheNextPump) {
  Open();
  window->View().SetStatus("C:\\data\\", " を検索しています...");
  EXPECT_EQ(Text("lblStatus"), "");
  window->View().ProcessEvents();
  EXPECT_EQ(Text("lblStatus"), "C:\\data\\ を検索しています...");
  window->View().SetStatus("", "");
  window->View().ProcessEvents();
  EXPECT_EQ(Text("lblStatus"), "");
}

TEST_F(WindowOpsTest, ALongStatusKeepsItsWholeTextAndLosesItsMiddleOnScreen) {
  Open();
  const std::string path = "C:\\Users\\user\\Documents\\projects\\2024\\とても長いフォルダ名\\another one\\list.lst";
  const std::string ending = "（リストファイル）　を作成中です・・・・。";
  window->View().SetStatus(path, ending);
  window->View().ProcessEvents();
  EXPECT_EQ(Text("lblStatus"), path + ending);
  // The system cuts a path in its middle and keeps what follows its last "\".
  EXPECT_EQ(::GetWindowLongPtrW(Find("lblStatus"), GWL_STYLE) & SS_ELLIPSISMASK, SS_PATHELLIPSIS);
  EXPECT_EQ(::GetWindowLongPtrW(Find("lblStatus"), GWL_STYLE) & SS_NOPREFIX, SS_NOPREFIX);
}

// Counts the turns it gets of the message queue; posts itself again at each
// turn when asked, as a message that never lets the queue run dry.
class TurnCounter {
public:
  // Registers the window class on first use and creates a window that does nothing but receive
  // messages. The class stays registered in the process, so later counters find it and skip the
  // registration.
  explicit TurnCounter(bool again = false) : again_(again) {
    static const wchar_t kClass[] = L"TrevikTestCounter";
    WNDCLASSEXW counterClass{};
    if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), kClass, &counterClass)) {
      // The failed query may have written into the structure, so it is cleared before it is filled
      // for the registration.
      counterClass = {};
      counterClass.cbSize = sizeof(counterClass);
      counterClass.lpfnWndProc = Proc;
      counterClass.hInstance = ::GetModuleHandleW(nullptr);
      counterClass.lpszClassName = kClass;
      ::RegisterClassExW(&counterClass);
    }
    // HWND_MESSAGE makes it a message-only window: it is not shown and gets no broadcasts, so
    // WM_APP reaches it through Post alone. Its user data holds the counter's address, so the
    // counter must not be moved or copied.
    window_ = ::CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TurnCounter() { ::DestroyWindow(window_); }
  void Post() { ::PostMessageW(window_, WM_APP, 0, 0); }
  int turns = 0;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
      // The first messages arrive during CreateWindowExW, before the address is stored. The
      // address is read for WM_APP alone, which is posted after the constructor has finished.
      auto* self = reinterpret_cast<TurnCounter*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      ++self->turns;
      // Posted while the present message is still being handled, so there is a next message as
      // soon as the pump looks.
      if (self->again_) self->Post();
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  bool again_;
  HWND window_;
};

// The options keep the address of `folders`, not a copy. Callers declare the folders before the
// window, so that the window is destroyed first.
window::win32::FrmMainOptions PumpingEvery(std::chrono::milliseconds interval, window::SpecialFolders& folders) {
  window::win32::FrmMainOptions options;
  options.pumpInterval = interval;
  options.specialFolders = &folders;
  return options;
}

TEST(WindowPump, MessagesArePumpedOnlyOnceTheIntervalHasPassed) {
  DistinctSpecialFolders folders;
  window::win32::FrmMain gated(PumpingEvery(std::chrono::hours(1), folders));
  TurnCounter counter;
  counter.Post();
  gated.View().SetStatus("", "waiting");
  for (int i = 0; i < 1000; ++i) gated.View().ProcessEvents();
  EXPECT_EQ(counter.turns, 0);
  EXPECT_EQ(window::win32::WindowText(gated.ControlWindow(ControlId::lblStatus)), "");

  window::win32::FrmMain ungated(PumpingEvery(std::chrono::milliseconds(0), folders));
  ungated.View().ProcessEvents();
  EXPECT_EQ(counter.turns, 1);
}

TEST(WindowPump, AMessageThatPostsItselfAgainCannotHoldThePumpUp) {
  DistinctSpecialFolders folders;
  window::win32::FrmMain frm(PumpingEvery(std::chrono::milliseconds(0), folders));
  TurnCounter forever(true);
  forever.Post();
  // Without a limit of its own the pump would never come back from here.
  frm.View().ProcessEvents();
  const int afterOne = forever.turns;
  EXPECT_GE(afterOne, 1);
  frm.View().ProcessEvents();
  EXPECT_GT(forever.turns, afterOne);
}

TEST_F(WindowOpsTest, PointerBecomesBusyAndBackToTheDefault) {
  Open();
  EXPECT_FALSE(PointerIsBusy());
  window->View().SetPointer(run::Pointer::Busy);
  EXPECT_TRUE(PointerIsBusy());
  window->View().SetPointer(run::Pointer::Default);
  EXPECT_FALSE(PointerIsBusy());
}

TEST_F(WindowOpsTest, MessageIsAModalBoxTitledTrevikWithOneOkButtonAndNoIcon) {
  Open();
  MessageCloser closer(window->Handle());
  window->View().ShowMessage(run::Message{run::MessageKind::CannotSave, "ファイルを保存できませんでした。",
                                      "C:\\x\\list.txt", "Access is denied."});
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].title, "Trevik");
  EXPECT_EQ(closer.shown[0].text, "ファイルを保存できませんでした。\nC:\\x\\list.txt\nAccess is denied.");
  EXPECT_FALSE(closer.shown[0].icon);
  EXPECT_EQ(closer.shown[0].buttons, 1);
  EXPECT_TRUE(closer.shown[0].ownerDisabled);
  EXPECT_TRUE(::IsWindowEnabled(window->Handle()));
  // Readable whatever the code page: the system's message font under 1252
  // has no Japanese, and a Japanese UI face draws the path's "\\" as "¥".
  EXPECT_TRUE(closer.shown[0].textHasGlyphs);
  EXPECT_TRUE(closer.shown[0].showsBackslash);
}

TEST_F(WindowOpsTest, MessageBoxIsSizedForItsTextCentredOnTheWindowAndClosedByEnterOrEscape) {
  Open();
  const std::string longPath = "C:\\" + std::string(60, 'x') + "\\" + std::string(60, 'y') + "\\list.txt";
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    SCOPED_TRACE(key);
    // Looked at, then sent the key, from turns of the box's own message
    // loop, where a user's keys arrive; closed by force, and so failed, only
    // when the key did not close it.
    HWND box = nullptr;
    RECT text{}, frame{};
    bool fits = false;
    bool forced = false;
    int turnsAfterKey = 0;
    EveryTurn every([&] {
      if (box == nullptr) {
        box = ::FindWindowW(L"#32770", L"Trevik");
        if (box == nullptr) return false;
        HWND label = ::GetDlgItem(box, window::win32::kMessageTextId);
        ::GetWindowRect(label, &text);
        ::GetWindowRect(box, &frame);
        // The label is large enough for the text as its own font breaks it.
        RECT need{0, 0, text.right - text.left, 0};
        HDC dc = ::GetDC(label);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        const std::wstring wide = window::win32::WideWindowText(label);
        ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &need,
                    DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(label, dc);
        fits = need.bottom - need.top <= text.bottom - text.top && need.right - need.left <= text.right - text.left;
        HWND focus = ::GetFocus();
        ::PostMessageW(focus, WM_KEYDOWN, key, 1);
        ::PostMessageW(focus, WM_KEYUP, key, 1 | (LPARAM{3} << 30));
        return false;
      }
      if (!::IsWindow(box)) return true;
      if (++turnsAfterKey < 100) return false;
      forced = true;
      ::EndDialog(box, IDOK);
      return true;
    });
    window->View().ShowMessage(run::Message{run::MessageKind::CannotSave, "ファイルを保存できませんでした。", longPath,
                                        "Access is denied."});
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(forced);
    EXPECT_TRUE(fits);
    RECT owner{};
    ::GetWindowRect(window->Handle(), &owner);
    // Centred on the window, to the pixel of rounding.
    EXPECT_LE(std::abs((frame.left + frame.right) - (owner.left + owner.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (owner.top + owner.bottom)), 2);
  }
}

// The window as the form places it at `dpi`: every control's rectangle in
// client pixels from its twips, and the fonts at 9 points of that density.
void ExpectLaidOutAt(window::win32::FrmMain& frm, int dpi) {
  const auto px = [dpi](int twips) { return window::TwipsToPixels(twips, dpi); };
  RECT client{};
  ::GetClientRect(frm.Handle(), &client);
  EXPECT_EQ(client.right, px(window::ClientWidthTwips(window::kCollapsedWidth)));
  // The form's height, or down to the lowest control where text took it lower.
  EXPECT_GE(client.bottom, px(window::kClientHeightTwips));
  EXPECT_LE(client.bottom, px(window::kClientHeightTwips) + ::MulDiv(8, dpi, 96));
  const window::TwipsRect frame = window::Control(ControlId::Frame1).place;
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(dpi) + " DPI");
    HWND control = frm.ControlWindow(row.id);
    int left = row.place.left;
    int top = row.place.top;
    if (row.container == window::Container::Frame1) {
      left += frame.left;
      top += frame.top;
    }
    const RECT at = InClient(frm.Handle(), control);
    EXPECT_EQ(at.left, px(left));
    EXPECT_EQ(at.top, px(top));
    ExpectWidthFor(control, row, at.right - at.left, px(row.place.width), dpi);
    ExpectHeightFor(control, at.bottom - at.top, px(row.place.height), dpi);
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW described{};
    ASSERT_NE(font, nullptr);
    ASSERT_NE(::GetObjectW(font, sizeof(described), &described), 0);
    EXPECT_EQ(described.lfHeight, -::MulDiv(9, dpi, 72));
  }
  // Dir1's lines grow with the text.
  EXPECT_GE(::SendMessageW(frm.ControlWindow(ControlId::Dir1), LB_GETITEMHEIGHT, 0, 0), ::MulDiv(16, dpi, 96));
}

TEST_F(FrmMainTest, ControlsAreLaidOutAgainFromTheFormWhenTheDpiChanges) {
  Open();
  const int first = window->Dpi();
  ExpectLaidOutAt(*window, first);
  // Goes up, then down, then back to the density of the start. Places computed from the last
  // pixels instead of from the form would gather rounding errors on this way.
  for (int dpi : {144, 192, 96, first}) {
    RECT frame{};
    ::GetWindowRect(window->Handle(), &frame);
    // The system suggests where the window goes; its size is the window's
    // own business, from the form.
    RECT suggested{frame.left + 10, frame.top + 20, frame.left + 110, frame.top + 120};
    ::SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), dpi);
    ::GetWindowRect(window->Handle(), &frame);
    // The suggested rectangle is 100 by 100 pixels, far from the window's size. Its corner must be
    // taken over, and the layout check below fails if its size is too.
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    ExpectLaidOutAt(*window, dpi);
    // The title bar's icon is the picture of its size at that density (16
    // pixels at 96 DPI), where the system has the metrics for it.
    if (::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")) {
      auto* icon = reinterpret_cast<HICON>(::SendMessageW(window->Handle(), WM_GETICON, ICON_SMALL, 0));
      ICONINFO info{};
      ASSERT_TRUE(::GetIconInfo(icon, &info));
      BITMAP picture{};
      ::GetObjectW(info.hbmColor, sizeof(picture), &picture);
      ::DeleteObject(info.hbmColor);
      ::DeleteObject(info.hbmMask);
      EXPECT_EQ(picture.bmWidth, ::MulDiv(16, dpi, 96));
    }
  }
  // The picker opened at another density is as wide as the form says there.
  RECT suggested{};
  ::GetWindowRect(window->Handle(), &suggested);
  ::SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  Click("comFoldaSelect(0)");
  // At 144 DPI a pixel is 10 twips, so the 8340 twips of the opened window come to 834 pixels.
  EXPECT_EQ(ClientSize().cx, window::TwipsToPixels(window::ClientWidthTwips(window::kOpenWidth), 144));
}

// At 96 DPI the seed's twips cut the bottom rows of a Japanese face's text
// ("*.*" read "* *"), at 192 a label lost its last character: every text
// box, combo box and label holds a whole line of its font, and every check
// box its caption, at each density, in the face that the code page gives.
TEST_F(FrmMainTest, EveryTextBoxComboBoxLabelAndCheckBoxHoldsAWholeLineOfItsTextAtEveryDpi) {
  Open();
  window->SetText(TextBox::txtTarget, "C:\\Data\\日本語\\*.*");
  for (int dpi : {96, 120, 144, 168, 192}) {
    RECT suggested{};
    ::GetWindowRect(window->Handle(), &suggested);
    ::SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(window->Dpi(), dpi);
    for (const window::FormControl& row : window::kForm) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(dpi) + " DPI");
      HWND control = window->ControlWindow(row.id);
      const int line = LineHeightOf(control);
      RECT client{};
      ::GetClientRect(control, &client);
      // The whole control above the bottom of the window's client area.
      if (row.shown == window::Shown::Yes) {
        RECT area{};
        ::GetClientRect(window->Handle(), &area);
        EXPECT_LE(InClient(window->Handle(), control).bottom, area.bottom);
      }
      switch (row.kind) {
        case ControlKind::TextBox: {
          // Where the edit draws its text, within what it shows.
          RECT text{};
          ::SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
          EXPECT_GE(text.bottom - text.top, line);
          EXPECT_GE(text.top, client.top);
          EXPECT_LE(text.bottom, client.bottom);
          break;
        }
        case ControlKind::Label:
        case ControlKind::StatusLine: {
          const std::wstring caption = WideOf(std::string(row.kind == ControlKind::Label ? row.caption : "C:\\Data\\*.*"));
          HDC dc = ::GetDC(control);
          HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
          RECT drawn{0, 0, client.right, 0};
          ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &drawn,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
          ::SelectObject(dc, old);
          ::ReleaseDC(control, dc);
          EXPECT_GE(client.bottom - client.top, drawn.bottom - drawn.top);
          // A label's caption on its one line; the status line's text is
          // the run's, and shortened in its middle where it is long.
          if (row.kind == ControlKind::Label) {
            EXPECT_LE(drawn.right, client.right);
          }
          break;
        }
        case ControlKind::DriveList:
        case ControlKind::DropDownList: {
          COMBOBOXINFO info{};
          info.cbSize = sizeof info;
          ASSERT_TRUE(::GetComboBoxInfo(control, &info));
          EXPECT_GE(info.rcItem.bottom - info.rcItem.top, line);
          EXPECT_LE(info.rcItem.bottom, client.bottom);
          break;
        }
        case ControlKind::CheckBox: {
          // The caption whole on its line right of the mark: the output
          // boxes stand closed up in one row, and a caption wider than its
          // box is cut at its edge. The mark is 13 pixels at 96 DPI, and the
          // caption starts a few pixels after it.
          EXPECT_LE(CaptionWidth(control, row.caption) + ::MulDiv(13 + 4, dpi, 96), client.right);
          break;
        }
        case ControlKind::CommandButton:
        case ControlKind::Frame:
        case ControlKind::FolderList:
        case ControlKind::SortedListBox: break;
      }
    }
  }
}

TEST_F(FrmMainTest, WhatShowsPathsIsInAFaceThatDrawsTheSeparatorAsABackslashAndHoldsEveryWord) {
  Open();
  // The measure tells a backslash from the yen sign and from other strokes.
  auto* pathFont = reinterpret_cast<HFONT>(::SendMessageW(Find("txtTarget"), WM_GETFONT, 0, 0));
  // Checks the measure before relying on it: with the path font itself, none of these strokes may
  // count as a backslash. U+00A5 is the yen sign, which some Japanese faces draw in the
  // backslash's place.
  for (wchar_t other : {L'/', L'|', L'\u00A5', L'Y', L'V'})
    EXPECT_FALSE(window::win32::LeansLikeABackslash(pathFont, other)) << static_cast<int>(other);
  EXPECT_TRUE(window->PathFaceSuits()) << Utf8Of(window->PathFaceName());
  for (const window::FormControl& row : window::kForm) {
    const bool showsPaths = row.kind == ControlKind::TextBox || row.kind == ControlKind::DriveList ||
                            row.kind == ControlKind::FolderList || row.kind == ControlKind::StatusLine;
    if (!showsPaths) continue;
    SCOPED_TRACE(std::string(row.name));
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(window->ControlWindow(row.id), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(window::win32::DrawsBackslash(font)) << Utf8Of(window->PathFaceName());
    // One text with everything a path line may need at once: a drive, separators, Japanese folder
    // names and a status ending.
    EXPECT_TRUE(window::win32::FontCovers(font, "C:\\日本語\\フォルダ\\" + std::string(run::kStatusWritingTxt)));
  }
}

TEST_F(WindowOpsTest, FieldsValuesAndCaptionReadBackWhatWasSet) {
  Open();
  // A name that Windows allows and UTF-16 cannot pair: an unpaired surrogate.
  const std::string loneSurrogate = "C:\\a\xED\xA0\x80z\\";
  const struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"Japanese", "C:\\日本語\\"},
      {"outside the BMP", "C:\\\xF0\x9F\x93\x81 folder\\"},
      {"an unpaired surrogate", loneSurrogate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetText(TextBox::txtTarget, c.name);
    EXPECT_EQ(window->Text(TextBox::txtTarget), c.name);
  }
  window->SetValue(CheckBox::chkCreateFile2, CheckState::Unchecked);
  EXPECT_EQ(::SendMessageW(Find("chkCreateFile(2)"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  window->SetValue(CheckBox::chkSoat, CheckState::Grayed);
  EXPECT_EQ(::SendMessageW(Find("chkSoat"), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(window->Value(CheckBox::chkSoat), CheckState::Grayed);
  window->View().SetEndCaption("中止");
  EXPECT_EQ(Text("comEnd"), "中止");
  Type("txtType", "*.ｔｘｔ");
  EXPECT_EQ(window->Text(TextBox::txtType), "*.ｔｘｔ");
}

TEST_F(WindowOpsTest, ExitWhileIdleEndsTheProgramAndHidesTheWindow) {
  Open();
  Click("comEnd");
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(::IsWindowVisible(window->Handle()));
  // The message loop ends at once.
  EXPECT_EQ(window->RunMessageLoop(), 0);
}

TEST_F(WindowOpsTest, ClosingWhileIdleEndsTheProgram) {
  Open();
  ::SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(::IsWindowVisible(window->Handle()));
}

} // namespace
} // namespace trevik::test
