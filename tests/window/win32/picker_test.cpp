// Tests of the folder picker panel on Win32: the drive list, the folder list and the choice of a special folder, through messages.
#include <algorithm>
#include <cstring>

#include <shlobj.h>

#include "platform/drive_list.h"
#include "support/temp_tree.h"
#include "window/win32/folder_list.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::FolderLevel;
using window::FolderListEntry;

class PickerTest : public WindowTest {
protected:
  // Copies the paths in the order of the lines, so a list taken earlier can be compared with the
  // state after a change.
  std::vector<std::string> Entries() {
    std::vector<std::string> paths;
    for (const FolderListEntry& entry : window->Dir1().Entries()) paths.push_back(entry.path);
    return paths;
  }
  // The line of Dir1 that stands for `path`; -1, with a failure, when none.
  int Line(const std::string& path) {
    // An index into the entries serves as a line number of the list box because both hold the same
    // folders in the same order, which the first test below checks line by line.
    const std::vector<std::string> paths = Entries();
    const auto found = std::find(paths.begin(), paths.end(), path);
    if (found == paths.end()) {
      ADD_FAILURE() << "no line for " << path;
      return -1;
    }
    return static_cast<int>(found - paths.begin());
  }
  // LB_SETCURSEL sends no notification to the parent, so this moves the highlight and nothing
  // else. For an unknown path the -1 from Line() clears the selection, and the failure is already
  // recorded.
  void Highlight(const std::string& path) { ::SendMessageW(Find("Dir1"), LB_SETCURSEL, Line(path), 0); }
  // A double-click on a line: it highlights, then the list tells its window.
  void DoubleClick(const std::string& path) {
    // The highlight must come first: LBN_DBLCLK carries the control and its identifier but not the
    // line, so the window has to ask the list which line is meant.
    Highlight(path);
    ::SendMessageW(window->Handle(), WM_COMMAND,
                   MAKEWPARAM(window::win32::ControlIdentifier(window::ControlId::Dir1), LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(Find("Dir1")));
  }
  // A drive chosen in Drive1 as the user chooses it: the list changes its
  // choice and tells its window.
  void ChooseDrive(const std::string& drive) {
    // CB_SETCURSEL does not send CBN_SELCHANGE by itself, so the notification is sent by hand
    // after it. The position in Drives() is used as the line in the combo box.
    const std::vector<std::string>& drives = window->Drives();
    const auto found = std::find(drives.begin(), drives.end(), drive);
    // A fatal failure leaves this method only; the calling test runs on with the drive unchanged.
    ASSERT_NE(found, drives.end()) << drive;
    ::SendMessageW(Find("Drive1"), CB_SETCURSEL, found - drives.begin(), 0);
    ::SendMessageW(window->Handle(), WM_COMMAND,
                   MAKEWPARAM(window::win32::ControlIdentifier(window::ControlId::Drive1), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Find("Drive1")));
  }
  // Puts a path of the tree into the form the folder list uses, so that expected and actual
  // strings can be compared directly.
  std::string Folder(const std::string& relative) { return window::OpenedFolderPath(tree.Path(relative)); }

  // Each test runs on a fixture object of its own, and so on a tree of its own.
  TempTree tree;
};

TEST_F(PickerTest, FolderListShowsTheAncestorsTheOpenedFolderAndItsSubFoldersSorted) {
  // The names are made out of order and in mixed case. By character code "Alpha", "Gamma", "beta"
  // would be the order; the expected list has beta in the middle, so the sort must ignore case.
  tree.Folder("top/beta");
  tree.Folder("top/Alpha");
  tree.Folder("top/Gamma");
  tree.File("top/file.txt");
  Open();
  // The path is given with a final separator, while FolderListPath() is expected without one.
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("top\\")));
  const std::string top = Folder("top");
  EXPECT_EQ(window->FolderListPath(), top);

  // The first three characters are the drive root with its separator, such as "C:\".
  std::vector<std::string> expected = {top.substr(0, 3)};
  // The search starts behind the root's own separator. For "C:\tmp\x\top" it adds "C:\tmp" and
  // "C:\tmp\x" after the root; the opened folder itself follows below the loop.
  for (std::size_t at = top.find('\\', 3); at != std::string::npos; at = top.find('\\', at + 1))
    expected.push_back(top.substr(0, at));
  expected.push_back(top);
  for (const char* name : {"\\Alpha", "\\beta", "\\Gamma"}) expected.push_back(top + name);
  EXPECT_EQ(Entries(), expected);

  // The list box holds the names, each line at its level, the opened folder highlighted.
  HWND list = Find("Dir1");
  // Fatal, because the loop below uses the same index for the list box and for the entries.
  ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(expected.size()));
  const std::vector<FolderListEntry>& entries = window->Dir1().Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].path);
    // LB_GETTEXTLEN does not count the closing NUL, but LB_GETTEXT writes it, hence one more
    // character.
    std::wstring text(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    EXPECT_EQ(Utf8Of(text.c_str()), entries[i].name);
    EXPECT_EQ(entries[i].depth, i < expected.size() - 3 ? static_cast<int>(i) : static_cast<int>(expected.size() - 3));
  }
  EXPECT_EQ(entries[expected.size() - 4].level, FolderLevel::Opened);
  EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(expected.size() - 4));
}

TEST_F(PickerTest, FoldersTheSystemCallsHiddenAreLeftOut) {
  tree.Folder("top/shown");
  tree.Folder("top/marked hidden");
  tree.Folder("top/.dotted");
  // The mark has to be set before the folder list reads "top", or the entries would not reflect
  // it.
  ASSERT_TRUE(::SetFileAttributesW(WideOf(tree.Path("top/marked hidden")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("top")));
  const std::vector<std::string> entries = Entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), Folder("top/shown")), entries.end());
  // As the system reports them: Wine keeps no hidden mark on some file
  // systems, and calls a dot-name hidden.
  for (const char* name : {"top/marked hidden", "top/.dotted"}) {
    SCOPED_TRACE(name);
    const DWORD attributes = ::GetFileAttributesW(WideOf(tree.Path(name)).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    const bool listed = std::find(entries.begin(), entries.end(), Folder(name)) != entries.end();
    // Checked in both directions: a folder reported as hidden must be absent, and one not reported
    // so must be present, even with a dot in front.
    EXPECT_EQ(listed, (attributes & FILE_ATTRIBUTE_HIDDEN) == 0);
  }
}

TEST_F(PickerTest, DriveRootConfirmedGivesASingleSeparator) {
  tree.Folder("x");
  Open();
  Click("comFoldaSelect(0)");
  EXPECT_EQ(ClientSize().cx, Px(8340));
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("x")));
  // The root is taken from the tree's own path, since the drive of the temporary folder differs
  // between machines.
  const std::string drive = Folder("x").substr(0, 3);
  DoubleClick(drive);
  EXPECT_EQ(window->FolderListPath(), drive);
  Click("comPathAdd");
  // Other folders get a separator when confirmed, but a root already ends with one: "C:\" has to
  // stay as it is.
  EXPECT_EQ(Text("txtTarget"), drive);
  EXPECT_EQ(ClientSize().cx, Px(5340));
}

TEST_F(PickerTest, HighlightedFolderIsNotOpenedUntilDoubleClickOrEnter) {
  tree.Folder("data/a");
  tree.Folder("data/b");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("data")));
  Click("comFoldaSelect(0)");
  Highlight(Folder("data/a"));
  // The highlight has moved to a, yet the opened folder is still data.
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
  Click("comPathAdd");
  // Confirming takes the opened folder, not the highlighted one, and adds the final separator.
  EXPECT_EQ(Text("txtTarget"), tree.Path("data\\"));

  DoubleClick(Folder("data/a"));
  EXPECT_EQ(window->FolderListPath(), Folder("data/a"));

  // Keyboard: go up one line (the parent data) and press Enter.
  Highlight(Folder("data/a"));
  // With a opened, its parent data is the line directly above, so one step up reaches it. Moving
  // the highlight alone must not open it, which the next check shows.
  Key(VK_UP, "Dir1");
  EXPECT_EQ(window->FolderListPath(), Folder("data/a"));
  Key(VK_RETURN);
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
}

TEST_F(PickerTest, TheLaterOpenButtonDecidesTheField) {
  tree.Folder("pick");
  Open("C:\\typed\\");
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("pick")));
  Click("comFoldaSelect(0)");
  Click("comFoldaSelect(1)");
  // The second button changes the field that will be filled and leaves the panel open; it does not
  // toggle it shut.
  EXPECT_EQ(ClientSize().cx, Px(8340));
  Click("comPathAdd");
  EXPECT_EQ(Text("txtSavePath"), tree.Path("pick\\"));
  EXPECT_EQ(Text("txtTarget"), "C:\\typed\\");
}

TEST_F(PickerTest, ConfirmingBeforeEitherOpenButtonFillsTheTarget) {
  tree.Folder("pick");
  Open();
  // Kept to show that confirming leaves this field as it was, whatever Open() put there.
  const std::string base = Text("txtSavePath");
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("pick")));
  // Neither button has named a field at this point, so the confirmation falls back to txtTarget.
  Click("comPathAdd");
  EXPECT_EQ(Text("txtTarget"), tree.Path("pick\\"));
  EXPECT_EQ(Text("txtSavePath"), base);
  EXPECT_EQ(ClientSize().cx, Px(5340));
}

TEST_F(PickerTest, SpecialFolderChosenInTheComboFillsTheField) {
  const std::pair<int, const char*> cases[] = {
      {1, "C:\\Users\\tester\\Desktop\\"}, {2, "C:\\windows\\"}, {3, "C:\\windows\\system32\\"}, {4, "\\"}};
  for (auto [item, expected] : cases) {
    SCOPED_TRACE(item);
    Open();
    Click("comFoldaSelect(1)");
    ::SendMessageW(Find("Combo1"), CB_SETCURSEL, item, 0);
    // CB_SETCURSEL sent no CBN_SELCHANGE, so the confirmation has to read the choice from the
    // combo box itself.
    Click("comPathAdd");
    EXPECT_EQ(Text("txtSavePath"), expected);
    // The panel keeps its choice for the next time.
    Click("comFoldaSelect(0)");
    EXPECT_EQ(::SendMessageW(Find("Combo1"), CB_GETCURSEL, 0, 0), item);
  }
}

TEST_F(PickerTest, ComboIsChangedByTheKeyboardAndTakesNoTyping) {
  Open();
  // The two low bits of the style hold the kind of combo box as a value from 1 to 3, not as
  // separate flags. They are compared as a whole, since CBS_DROPDOWNLIST contains the bits of the
  // other two kinds.
  EXPECT_EQ(::GetWindowLongPtrW(Find("Combo1"), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  Key(VK_DOWN, "Combo1");
  Key(VK_DOWN);
  EXPECT_EQ(Text("Combo1"), "Windowsフォルダ");
  EXPECT_EQ(window->ComboIndex(), 2u);
}

TEST_F(PickerTest, DriveListHoldsTheSystemsDrives) {
  Open();
  // Compares the order as well as the drives, and the loop below then relies on the index.
  EXPECT_EQ(window->Drives(), platform::DriveRoots());
  HWND list = Find("Drive1");
  ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(window->Drives().size()));
  for (std::size_t i = 0; i < window->Drives().size(); ++i) {
    // The length leaves out the closing NUL that CB_GETLBTEXT also writes.
    std::wstring text(static_cast<std::size_t>(::SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    EXPECT_EQ(Utf8Of(text.c_str()), window->Drives()[i]);
  }
  // Windows always has the system's drive.
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  // Cuts a path such as "C:\Windows\system32" to "C:\", the form in which the drives are listed.
  const std::string systemDrive = Utf8Of(std::wstring(system).substr(0, 3));
  EXPECT_NE(std::find(window->Drives().begin(), window->Drives().end(), systemDrive), window->Drives().end());
}

TEST_F(PickerTest, ChoosingADriveOpensItsRootAndTheListFollowsTheFolder) {
  tree.Folder("here");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("here")));
  // Brings Drive1 into line with the opened folder first, so that there is a known drive to fall
  // back to.
  window->ChooseDriveOf(window->FolderListPath());
  const std::string home = tree.Path("here").substr(0, 3);
  EXPECT_EQ(window->ChosenDrive(), home);
  for (const std::string& drive : window->Drives()) {
    if (drive == home) continue;
    SCOPED_TRACE(drive);
    ChooseDrive(drive);
    // A drive whose root cannot be read (no medium) leaves the folder list
    // where it was and goes back to its drive.
    if (window->FolderListPath() == Folder("here")) {
      // The drive was refused, so Drive1 must not go on showing it while the list still stands on
      // the home drive.
      EXPECT_EQ(window->ChosenDrive(), home);
    } else {
      EXPECT_EQ(window->FolderListPath(), drive);
      EXPECT_EQ(window->ChosenDrive(), drive);
    }
  }
  // Choosing the home drive leads to its root, not back to "here". The notification is sent even
  // if that drive is already chosen, so this step also works on a machine with a single drive.
  ChooseDrive(home);
  EXPECT_EQ(window->FolderListPath(), home);
}

TEST_F(PickerTest, FolderThatNamesNoFolderIsNotOpened) {
  tree.File("plain.txt");
  tree.Folder("kept");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("kept")));
  // A file, a missing folder, a relative path, a drive without its separator and two bare
  // separators: each must be refused.
  for (const std::string& path : {tree.Path("plain.txt"), tree.Path("missing"), std::string("relative"),
                                  std::string("C:"), std::string("\\\\")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(window->OpenFolderListPath(path));
  }
  // The refusals have left the folder opened before them in place.
  EXPECT_EQ(window->FolderListPath(), Folder("kept"));
}

TEST_F(PickerTest, ListDoesNotJumpWhenTheFolderChangesOnDisk) {
  tree.Folder("data/a");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("data")));
  const std::vector<std::string> before = Entries();
  tree.Folder("data/new");
  // Gives the window the chance to react to the new folder; without this the unchanged list would
  // prove little.
  window->View().ProcessEvents();
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
}

// What Explorer sends when items are dropped on a field: WM_DROPFILES with
// an HDROP that holds their paths, wide, one after another, two NULs at the
// end. The field releases it.
void DropOnto(HWND field, const std::vector<std::string>& paths) {
  std::wstring list;
  // The NUL is added as a character of its own, because appending a C string would stop before it.
  for (const std::string& path : paths) list += WideOf(path) + L'\0';
  // The extra NUL ends the whole list. "C:\a" and "C:\b" make 4 + 1 + 4 + 1 + 1 = 11 wide
  // characters, or 22 bytes behind the header.
  list += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // GHND gives movable memory filled with zeros, so the header fields not set below are zero.
  // Movable memory must be locked before it is written.
  HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
  ASSERT_NE(memory, nullptr);
  auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
  // An offset in bytes from the start of the structure: the paths begin right behind the header.
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  // The cast to char makes the offset count bytes and not whole DROPFILES structures.
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  ::SendMessageW(field, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

TEST_F(PickerTest, OnlyTheTwoPathFieldsTakeDroppedItems) {
  Open();
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name));
    const bool takes = row.id == window::ControlId::txtTarget || row.id == window::ControlId::txtSavePath;
    // WS_EX_ACCEPTFILES is what marks a window as a drop target for files. The check covers the
    // whole form, so a control that gains the style by accident fails as well.
    EXPECT_EQ((::GetWindowLongPtrW(window->ControlWindow(row.id), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0, takes);
  }
}

TEST_F(PickerTest, AFolderDroppedOnAPathFieldFillsItAsThePickerWould) {
  TempTree tree;
  tree.Folder("日本語 in");
  const std::string folder = tree.Path("日本語 in");
  Open();
  // The field starts with a folder and a list name, so the drop can show which part it replaces.
  Type("txtSavePath", "C:\\somewhere\\mylist");
  DropOnto(Find("txtTarget"), {folder});
  EXPECT_EQ(Text("txtTarget"), folder + "\\");
  DropOnto(Find("txtSavePath"), {folder});
  // Only the folder part is exchanged: "mylist", after the last separator, is kept behind the new
  // folder.
  EXPECT_EQ(Text("txtSavePath"), folder + "\\mylist");
  // The window's own copy of the text must follow too, not just what the control shows.
  EXPECT_EQ(window->Text(window::TextBox::txtSavePath), folder + "\\mylist");
}

TEST_F(PickerTest, FilesAndSeveralItemsDroppedOnAFieldAreRefusedWithoutChange) {
  TempTree tree;
  tree.Folder("in");
  tree.Folder("other");
  tree.File("a.txt", "a");
  Open("C:\\kept\\");
  Type("txtSavePath", "C:\\kept\\list");
  // The last two cases begin with a folder that would be accepted alone, so taking the first item
  // of several would be caught.
  const std::vector<std::vector<std::string>> refused = {
      {tree.Path("a.txt")}, {tree.Path("in"), tree.Path("other")}, {tree.Path("in"), tree.Path("a.txt")}};
  for (const auto& items : refused) {
    SCOPED_TRACE(::testing::PrintToString(items));
    // A new memory block is built for each drop, because the field that receives one releases it.
    DropOnto(Find("txtTarget"), items);
    DropOnto(Find("txtSavePath"), items);
    EXPECT_EQ(Text("txtTarget"), "C:\\kept\\");
    EXPECT_EQ(Text("txtSavePath"), "C:\\kept\\list");
  }
}

} // namespace
} // namespace trevik::test
