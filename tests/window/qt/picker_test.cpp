// Widget tests of the folder picker panel, the drive list and the folder list through real input.
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "window/qt/drive_box.h"
#include "window/qt/folder_list.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::qt::FolderList;

// Drives the folder picker of a real window with synthetic clicks, key presses and drops, and
// compares the path fields, the folder list and the window size with folders made in a temporary
// tree. A test typically lays out folders, calls Open(), puts the list on a folder with
// OpenFolderListPath() and then acts on it. The "comFoldaSelect" buttons open the panel and decide
// which field is to be filled; "comPathAdd" writes the opened folder into that field and folds the
// panel again. Expected paths come from Folder() without a final separator, as the list reports
// them, while the fields receive one with it.
class PickerTest : public WindowTest {
protected:
  // The rectangle is in viewport coordinates, so the click must go to viewport() and not to the
  // list itself. Scrolling moves it, so ask for it only after scrollToItem().
  QPoint Centre(QListWidgetItem* item) { return Dir1()->visualItemRect(item).center(); }
  void ClickEntry(const std::string& path) {
    QListWidgetItem* item = Dir1Entry(path);
    ASSERT_NE(item, nullptr);
    Dir1()->scrollToItem(item);
    QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, Centre(item));
  }
  void DoubleClickEntry(const std::string& path) {
    QListWidgetItem* item = Dir1Entry(path);
    ASSERT_NE(item, nullptr);
    Dir1()->scrollToItem(item);
    // A user's double-click is a click followed by the double-click event;
    // QTest's double-click alone lacks the first press.
    QTest::mouseClick(Dir1()->viewport(), Qt::LeftButton, {}, Centre(item));
    // The item pointer is used again after the first click, which relies on a single click only
    // highlighting an entry and not refilling the list.
    QTest::mouseDClick(Dir1()->viewport(), Qt::LeftButton, {}, Centre(item));
  }
  // Reads the path stored with each row, from top to bottom, because the shown text is only the
  // indented last name.
  std::vector<std::string> Entries() {
    std::vector<std::string> paths;
    for (int i = 0; i < Dir1()->count(); ++i) paths.push_back(FolderList::EntryPath(Dir1()->item(i)));
    return paths;
  }
  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
  QString Field(const char* name) { return Find<QLineEdit>(name)->text(); }
  // The size check keeps a lone "/" from becoming an empty string; a path such as "/tmp/x/top/"
  // loses its last character.
  std::string Folder(const std::string& relative) {
    std::string path = tree.Path(relative);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }

  TempTree tree;
};

// What a file manager's drag of `paths` does to the field `name`, as Qt
// delivers it: entering, moving over, dropping. True when the drop was taken.
struct DragResult {
  // True only when both the entering and the moving event were accepted.
  bool entered = false;
  bool dropped = false;
};
// Sends the three events straight to the widget, one after the other, so `data` on the stack
// outlives them. The drop is sent even when the entering was refused, so a field has to refuse in
// its drop handling as well.
DragResult DragOnto(QWidget* field, const std::vector<QUrl>& urls) {
  QMimeData data;
  data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
  const QPoint at = field->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(field, &drop);
  return {enter.isAccepted() && move.isAccepted(), drop.isAccepted()};
}

// QString::fromStdString() reads UTF-8, so a name with other bytes would be altered here; the test
// of such a name builds its URL itself.
QUrl Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST_F(PickerTest, AFolderDroppedOnAPathFieldFillsItAsThePickerWould) {
  tree.Folder("in");
  Open();
  // The last part, "mylist", must survive the drop: only the folder before it is replaced. The
  // target field has no such part and takes the whole folder with a final "/".
  window->SetText(window::TextBox::txtSavePath, "/somewhere/mylist");
  EXPECT_TRUE(DragOnto(Find("txtTarget"), {Url(Folder("in"))}).dropped);
  EXPECT_EQ(Field("txtTarget"), Q(Folder("in") + "/"));
  EXPECT_EQ(window->Text(window::TextBox::txtTarget), Folder("in") + "/");
  EXPECT_TRUE(DragOnto(Find("txtSavePath"), {Url(Folder("in"))}).dropped);
  EXPECT_EQ(window->Text(window::TextBox::txtSavePath), Folder("in") + "/mylist");
}

TEST_F(PickerTest, FilesSeveralItemsAndRemoteUrlsDroppedOnAFieldAreRefusedWithoutChange) {
  tree.Folder("in");
  tree.Folder("other");
  tree.File("a.txt", "a");
  Open("/kept/");
  window->SetText(window::TextBox::txtSavePath, "/kept/list");
  // Each case is refused for its own reason: a file instead of a folder, two folders at once, and
  // two URLs that are not local.
  const std::vector<std::vector<QUrl>> refused = {{Url(tree.Path("a.txt"))},
                                                  {Url(Folder("in")), Url(Folder("other"))},
                                                  {QUrl("https://example.org/in/")},
                                                  {QUrl("smb://server/share/")}};
  for (const auto& urls : refused) {
    SCOPED_TRACE(urls.front().toString().toStdString());
    for (const char* name : {"txtTarget", "txtSavePath"}) {
      const DragResult r = DragOnto(Find(name), urls);
      EXPECT_FALSE(r.entered) << name;
      EXPECT_FALSE(r.dropped) << name;
    }
    EXPECT_EQ(Field("txtTarget"), "/kept/");
    EXPECT_EQ(Field("txtSavePath"), "/kept/list");
  }
}

TEST_F(PickerTest, AFolderWithANameThatIsNotUtf8IsDroppedByteForByte) {
  const std::string name = "caf\xE9";
  tree.Folder(name);
  Open();
  QUrl url;
  url.setScheme("file");
  // A lone E9 byte is not valid UTF-8 and would be lost in a QString. Percent-encoding turns the
  // name into "caf%E9", plain ASCII with the slashes kept, and TolerantMode takes "%E9" as an
  // encoded byte, where the default mode would take the percent sign literally.
  url.setPath(QString::fromLatin1(QByteArray(Folder(name).c_str()).toPercentEncoding("/")), QUrl::TolerantMode);
  EXPECT_TRUE(DragOnto(Find("txtTarget"), {url}).dropped);
  EXPECT_EQ(window->Text(window::TextBox::txtTarget), Folder(name) + "/");
}

TEST_F(PickerTest, FolderListShowsTheAncestorsTheOpenedFolderAndItsSubFoldersSorted) {
  tree.Folder("top/beta");
  tree.Folder("top/Alpha");
  tree.Folder("top/Gamma");
  tree.Folder("top/.hidden");
  tree.File("top/file.txt");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("top/")));
  EXPECT_EQ(window->FolderListPath(), Folder("top"));

  std::vector<std::string> expected = {"/"};
  const std::string top = Folder("top");
  // Starting at 1 skips the root's own slash. For "/tmp/x/top" this adds "/tmp" and "/tmp/x"; the
  // folder itself has no slash after it and is added below.
  for (std::size_t at = top.find('/', 1); at != std::string::npos; at = top.find('/', at + 1))
    expected.push_back(top.substr(0, at));
  expected.push_back(top);
  // The order ignores case: by byte value "beta" would come after "Gamma". The hidden folder and
  // the file are expected to be absent.
  expected.push_back(top + "/Alpha");
  expected.push_back(top + "/beta");
  expected.push_back(top + "/Gamma");
  EXPECT_EQ(Entries(), expected);
  // Each level is indented one step further than its parent.
  const int depthOfTop = static_cast<int>(std::find(expected.begin(), expected.end(), top) - expected.begin());
  // Two spaces stand for one level. With "/", "/tmp", "/tmp/x" and "/tmp/x/top", the opened folder
  // has depth 3, so "beta" follows 8 spaces.
  EXPECT_TRUE(Dir1Entry(top + "/beta")->text().startsWith(QString((depthOfTop + 1) * 2, ' ') + "beta"));
}

TEST_F(PickerTest, RootFolderConfirmedGivesASingleSeparator) {
  Open();
  Click("comFoldaSelect(0)");
  EXPECT_EQ(window->size(), QSize(556, 395));
  DoubleClickEntry("/");
  EXPECT_EQ(window->FolderListPath(), "/");
  Click("comPathAdd");
  // Other folders get a "/" appended on confirming; the root already ends in one, and "//" would
  // be wrong.
  EXPECT_EQ(Field("txtTarget"), "/");
  EXPECT_EQ(window->size(), QSize(356, 395));
}

TEST_F(PickerTest, HighlightedFolderIsNotOpenedUntilDoubleClickOrEnter) {
  tree.Folder("data/a");
  tree.Folder("data/b");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("data")));
  Click("comFoldaSelect(0)");
  ClickEntry(Folder("data/a"));
  EXPECT_EQ(FolderList::EntryPath(Dir1()->currentItem()), Folder("data/a"));
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
  // Confirming takes the opened folder "data", although "data/a" is the highlighted one.
  Click("comPathAdd");
  EXPECT_EQ(Field("txtTarget"), Q(tree.Path("data/")));

  DoubleClickEntry(Folder("data/a"));
  EXPECT_EQ(window->FolderListPath(), Folder("data/a"));

  // Keyboard: go up one entry (the parent data) and press Enter.
  Dir1()->setFocus();
  // With "data/a" opened, the entry above it is its parent, as the list shows ancestors and not
  // siblings. Up therefore lands on "data", and the list must stay on "data/a" until Return.
  Dir1()->setCurrentItem(Dir1Entry(Folder("data/a")));
  QTest::keyClick(Dir1(), Qt::Key_Up);
  EXPECT_EQ(window->FolderListPath(), Folder("data/a"));
  QTest::keyClick(Dir1(), Qt::Key_Return);
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
}

TEST_F(PickerTest, TheLaterOpenButtonDecidesTheField) {
  tree.Folder("pick");
  Open("/typed/");
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("pick")));
  Click("comFoldaSelect(0)");
  // Pressing the second button while the panel is open does not fold it; it only changes the field
  // that will be filled.
  Click("comFoldaSelect(1)");
  EXPECT_EQ(window->size(), QSize(556, 395));
  Click("comPathAdd");
  EXPECT_EQ(Field("txtSavePath"), Q(tree.Path("pick/")));
  EXPECT_EQ(Field("txtTarget"), "/typed/");
}

TEST_F(PickerTest, ConfirmingBeforeEitherOpenButtonFillsTheTarget) {
  tree.Folder("pick");
  Open();
  // Read after Open(), so the check below compares with whatever the window put there at the
  // start.
  const QString base = Field("txtSavePath");
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("pick")));
  Click("comPathAdd");
  EXPECT_EQ(Field("txtTarget"), Q(tree.Path("pick/")));
  EXPECT_EQ(Field("txtSavePath"), base);
  EXPECT_EQ(window->size(), QSize(356, 395));
}

TEST_F(PickerTest, SpecialFolderChosenInTheComboFillsTheField) {
  Open();
  Click("comFoldaSelect(1)");
  auto* combo = Find<QComboBox>("Combo1");
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::keyClick(combo, Qt::Key_Down);
  // Three presses of Down rely on the order of the combo's entries; if that changes, the test
  // stops here instead of confirming some other folder.
  ASSERT_EQ(combo->currentText(), "Systemフォルダ");
  Click("comPathAdd");
  EXPECT_EQ(Field("txtSavePath"), "/system-folder/");
  // The panel keeps its choice for the next time.
  Click("comFoldaSelect(0)");
  EXPECT_EQ(combo->currentText(), "Systemフォルダ");
}

TEST_F(PickerTest, DriveListHoldsTheRootAndNoPseudoFileSystems) {
  Open();
  const std::vector<std::string> drives = Find<window::qt::DriveList>("Drive1")->Drives();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
  // Which drives exist depends on the machine, so only the root is required and only these mount
  // points are ruled out.
  for (const char* pseudo : {"/proc", "/sys", "/dev/pts"})
    EXPECT_EQ(std::find(drives.begin(), drives.end(), pseudo), drives.end()) << pseudo;
}

TEST_F(PickerTest, ChoosingADriveOpensItsRoot) {
  tree.Folder("here");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("here")));
  auto* drives = Find<window::qt::DriveList>("Drive1");
  const int root = drives->findText("/");
  ASSERT_GE(root, 0);
  // Come from another drive: one of the test's own, as the machine may show
  // no drive but the root (a chroot, a container).
  tree.Folder("other-volume");
  const std::string other = tree.Path("other-volume");
  drives->addItem(Q(other), QByteArray::fromStdString(other));
  // A combo box signals a choice only when its index changes, so the root must not be the current
  // entry when it is chosen below.
  drives->setCurrentIndex(drives->count() - 1);
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("here")));
  drives->setFocus();
  drives->setCurrentIndex(root);
  EXPECT_EQ(window->FolderListPath(), "/");
}

TEST_F(PickerTest, DriveThatCannotBeOpenedLeavesTheFolderListAndGoesBack) {
  tree.Folder("here");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("here")));
  auto* drives = Find<window::qt::DriveList>("Drive1");
  drives->ChooseDriveOf(Folder("here"));
  const std::string before = drives->Chosen();
  // A volume that was unmounted after the list was read.
  const std::string gone = tree.Path("unmounted-volume");
  drives->addItem(Q(gone), QByteArray::fromStdString(gone));
  // Made before the choice, so that a message shown while the drive is being opened would be
  // recorded; the test expects the box to go back silently.
  MessageCloser closer;
  drives->setCurrentIndex(drives->count() - 1);
  EXPECT_EQ(window->FolderListPath(), Folder("here"));
  EXPECT_EQ(drives->Chosen(), before);
  EXPECT_TRUE(closer.shown.empty());
}

TEST_F(PickerTest, FolderThatNamesNoFolderIsNotOpened) {
  tree.File("plain.txt");
  tree.Folder("kept");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("kept")));
  EXPECT_FALSE(window->OpenFolderListPath(tree.Path("plain.txt")));
  EXPECT_FALSE(window->OpenFolderListPath(tree.Path("missing")));
  // A relative path is refused as such, and after all three refusals the list still stands on the
  // folder opened before.
  EXPECT_FALSE(window->OpenFolderListPath("relative"));
  EXPECT_EQ(window->FolderListPath(), Folder("kept"));
}

TEST_F(PickerTest, ListDoesNotJumpWhenTheFolderChangesOnDisk) {
  tree.Folder("data/a");
  Open();
  ASSERT_TRUE(window->OpenFolderListPath(tree.Path("data")));
  const std::vector<std::string> before = Entries();
  tree.Folder("data/new");
  // Gives pending events a turn, in which a refresh of the list would show itself.
  QTest::qWait(0);
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(window->FolderListPath(), Folder("data"));
}

TEST_F(PickerTest, UnreadableFolderOpensWithNoSubFolders) {
  tree.Folder("locked/inside");
  tree.OpenToEveryone();
  // Mode 0333 allows entering the folder but not reading its names, so it can be opened while
  // "inside" stays unlisted.
  tree.Mode("locked", 0333);
  Open();
  const std::string locked = Folder("locked");
  std::string why;
  // Permissions bite only without privileges: a child process without them
  // builds a folder list of its own on the locked folder.
  const std::optional<std::string> result = RunUnprivileged(
      [&] {
        FolderList list(nullptr);
        // A text of its own keeps a refused folder apart from one that opened with no sub-folders.
        if (!list.SetPath(locked)) return std::string("not opened");
        std::string paths;
        for (int i = 0; i < list.count(); ++i) paths += FolderList::EntryPath(list.item(i)) + "|";
        return paths;
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot run without privileges here: " << why;
  // For "/tmp/x/locked" the whole text is "/|/tmp|/tmp/x|/tmp/x/locked|", ending at the locked
  // folder itself.
  std::string expected = "/|";
  for (std::size_t at = locked.find('/', 1); at != std::string::npos; at = locked.find('/', at + 1))
    expected += locked.substr(0, at) + "|";
  expected += locked + "|";
  EXPECT_EQ(*result, expected);
}

} // namespace
} // namespace trevik::test
