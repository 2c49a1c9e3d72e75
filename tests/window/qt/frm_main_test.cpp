// Widget tests of frmMain itself: the control table, the start-up defaults and the window operations.
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStorageInfo>
#include <set>

#include "window/shown_words.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "window/form.h"
#include "window/qt/drive_box.h"
#include "window/qt/folder_list.h"
#include "window/qt/status_label.h"
#include "window/qt/tri_check_box.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using window::TextBox;

// Buttons and check boxes share QAbstractButton, so one cast serves both. A widget of any other
// class gives an empty string, which callers take to mean that there is no caption to check.
QString Caption(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  return {};
}

// The class each kind of control is made as (or inherits).
const char* QtClassOf(window::ControlKind kind) {
  // The names are compared as text by QObject::inherits(), so they must be spelled as the
  // meta-object has them, namespaces included. Renaming or moving one of these classes makes the
  // kind's check fail without any compile error here.
  switch (kind) {
    case window::ControlKind::CommandButton: return "trevik::window::qt::CommandButton";
    case window::ControlKind::Label: return "QLabel";
    case window::ControlKind::TextBox: return "QLineEdit";
    case window::ControlKind::CheckBox: return "trevik::window::qt::TriCheckBox";
    case window::ControlKind::Frame: return "QGroupBox";
    case window::ControlKind::DriveList: return "trevik::window::qt::DriveList";
    case window::ControlKind::FolderList: return "trevik::window::qt::FolderList";
    // Any widget will do for this kind, because its one control, List1, is never shown.
    case window::ControlKind::SortedListBox: return "QWidget";
    case window::ControlKind::StatusLine: return "trevik::window::qt::StatusLabel";
    case window::ControlKind::DropDownList: return "QComboBox";
  }
  // No class has this name, so a kind without a case above fails the check of its controls.
  return "?";
}

class FrmMainTest : public WindowTest {};

// What the window shows of its own, looked at on the screen: every caption,
// every item of Combo1 and the title come from the catalogues of words. The
// fields, the drive and folder lists and the status line hold the user's
// names instead.
TEST_F(FrmMainTest, EveryTextTheWindowShowsOfItsOwnIsAWordOfTheCatalogue) {
  Open();
  std::set<QString> words;
  for (const run::Word& word : window::kShownWords) words.insert(Q(std::string(word.text)));
  EXPECT_TRUE(words.contains(window->windowTitle()));
  int looked = 0;
  // The search goes through all levels, so it also finds the controls inside Frame1 and the
  // widgets Qt makes within its own, such as those of a combo box.
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->objectName() == "lblStatus") continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    if (const QString caption = Caption(widget); !caption.isEmpty()) {
      EXPECT_TRUE(words.contains(caption)) << caption.toStdString();
      ++looked;
    }
  }
  auto* combo = qobject_cast<QComboBox*>(Find("Combo1"));
  ASSERT_NE(combo, nullptr);
  for (int i = 0; i < combo->count(); ++i) EXPECT_TRUE(words.contains(combo->itemText(i))) << i;
  // The look found every control with a caption.
  int captioned = 0;
  for (const window::FormControl& row : window::kForm) captioned += row.caption.empty() ? 0 : 1;
  // At least as many, and not exactly as many, because Qt's inner widgets may carry texts as well.
  // The count guards against a search that found nothing and therefore objected to nothing.
  EXPECT_GE(looked, captioned);
}

TEST_F(FrmMainTest, EveryControlOfTheFormIsBuiltWithItsNameKindContainerGeometryAndCaption) {
  Open();
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name));
    QWidget* widget = Find(std::string(row.name).c_str());
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(QtClassOf(row.kind))) << widget->metaObject()->className();
    ASSERT_NE(widget->parentWidget(), nullptr);
    // The frame's controls must be its children and not merely lie over it, since Qt measures a
    // child's geometry from its parent, as the form does from the container.
    EXPECT_EQ(widget->parentWidget()->objectName(),
              row.container == window::Container::Frame1 ? QString("Frame1") : QString("frmMain"));
    const window::TwipsRect& at = row.place;
    // At 96 dots per inch 15 twips are one pixel. chkSubFolda, at 240, 300 and 2835 by 195 twips,
    // must lie at 16, 20 and be 189 by 13 pixels.
    EXPECT_EQ(widget->geometry(), QRect(at.left / 15, at.top / 15, at.width / 15, at.height / 15));
    if (row.kind == window::ControlKind::StatusLine) {
      EXPECT_EQ(Caption(widget), "");
    } else if (!row.caption.empty()) {
      EXPECT_EQ(Caption(widget), Q(std::string(row.caption)));
    }
  }
  // Each name once: the arrays' elements are told apart by their index.
  for (const window::FormControl& row : window::kForm)
    EXPECT_EQ(window->findChildren<QWidget*>(Q(std::string(row.name))).size(), 1) << row.name;
}

// The output boxes stand closed up in one row: each must still show its
// whole caption beside its mark in the width the form gives it, or the
// caption is cut at the box's edge.
TEST_F(FrmMainTest, EveryCheckBoxShowsItsMarkAndWholeCaptionInItsWidth) {
  Open();
  int looked = 0;
  for (const window::FormControl& row : window::kForm) {
    if (row.kind != window::ControlKind::CheckBox) continue;
    SCOPED_TRACE(std::string(row.name));
    auto* box = qobject_cast<QCheckBox*>(Find(std::string(row.name).c_str()));
    ASSERT_NE(box, nullptr);
    // Where the style draws the caption, right of the mark and its spacing.
    QStyleOptionButton option;
    // initFrom() copies the state, font and rectangle of a plain widget but knows nothing of
    // captions, so the text is set by hand before the style is asked.
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_GE(contents.left(), 0);
    // Compares the width of the text in the box's own font with the room the style leaves for it.
    // The result therefore depends on the fonts and the style in use, not on the form alone.
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), contents.width()) << box->text().toStdString();
    ++looked;
  }
  EXPECT_EQ(looked, static_cast<int>(window::kCheckBoxes.size()));
}

TEST_F(FrmMainTest, TextBoxesAndCheckBoxesStartAsTheFormHasThem) {
  Open();
  for (const window::FormControl& row : window::kForm) {
    SCOPED_TRACE(std::string(row.name));
    QWidget* widget = Find(std::string(row.name).c_str());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->isEnabled(), row.enabled == window::Enabled::Yes);
    // isVisible() asks whether a widget and its parents are shown, not whether it lies within the
    // window's edges. The picker's controls therefore count as visible while the window is
    // collapsed, and only List1 does not.
    EXPECT_EQ(widget->isVisible(), row.shown == window::Shown::Yes);
    if (row.kind == window::ControlKind::CheckBox) {
      auto* box = qobject_cast<window::qt::TriCheckBox*>(widget);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->Value(), row.value);
    }
    // The fields that start-up fills are left out: they hold the command
    // line, the program's folder and the clipboard.
    const bool filledAtStartUp = row.id == window::ControlId::txtTarget || row.id == window::ControlId::txtSavePath ||
                                 row.id == window::ControlId::txtAddText;
    if (row.kind == window::ControlKind::TextBox && !filledAtStartUp) {
      EXPECT_EQ(qobject_cast<QLineEdit*>(widget)->text(), Q(std::string(row.text)));
    }
  }
}

TEST_F(FrmMainTest, ControlsBehaveAsTheirKindsAsk) {
  Open();
  for (const window::FormControl& row : window::kForm) {
    if (row.kind != window::ControlKind::CheckBox) continue;
    SCOPED_TRACE(std::string(row.name));
    // Needed on every box, not only on the interlocked ones: without it Qt has no partial state in
    // which to show a grayed value.
    EXPECT_TRUE(Find<QCheckBox>(std::string(row.name).c_str())->isTristate());
  }
  EXPECT_EQ(Find<QLabel>("lblStatus")->frameShape(), QFrame::Panel);
  EXPECT_FALSE(Find<QLabel>("lblStatus")->wordWrap());
  EXPECT_FALSE(Find("List1")->isVisible());
  auto* combo = Find<QComboBox>("Combo1");
  EXPECT_FALSE(combo->isEditable());
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  EXPECT_EQ(items, QStringList({"指定しない", "デスクトップ", "Windowsフォルダ", "Systemフォルダ", "お気に入り"}));
  EXPECT_EQ(combo->currentText(), "指定しない");
  // Before either input button has been clicked, the picker is already set to fill the target
  // field, so confirming at once has somewhere to put the folder.
  EXPECT_EQ(window->Picker().PickerTarget(), window::PickerField::Target);
  EXPECT_EQ(window->Controller().AddText(), "");
}

TEST_F(FrmMainTest, WindowIsTrevikFixedCollapsedWithMinimizeAndCloseButNoMaximize) {
  Open();
  EXPECT_EQ(window->windowTitle(), "Trevik");
  // The collapsed client area: 5340 twips by 5925, divided by 15. Equal minimum and maximum sizes
  // are what keep the user from resizing it.
  EXPECT_EQ(window->size(), QSize(356, 395));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes().value(0), QSize(32, 32));
  const QImage image = icon.pixmap(32, 32).toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  // An upper bound for a picture of few colours and a lower one that a blank or nearly blank
  // picture would not reach.
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GT(colours.size(), 4u);
}

TEST_F(FrmMainTest, OuterWidthMapsToTheClientWidthLessTheBorder) {
  Open();
  // The border takes 120 twips off the outer width: 8460 - 120 = 8340 twips are 556 pixels, and
  // 5460 - 120 = 5340 are 356. Going wide and then narrow again also shows that the limits of the
  // fixed size move both ways.
  const std::pair<int, int> widths[] = {{8460, 556}, {5460, 356}};
  for (auto [twips, pixels] : widths) {
    SCOPED_TRACE(twips);
    window->SetOuterWidth(twips);
    EXPECT_EQ(window->size(), QSize(pixels, 395));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
  }
}

TEST_F(FrmMainTest, WindowIsCentredWhenFirstShown) {
  Open();
  const QRect available = window->screen()->availableGeometry();
  // Under a window manager the frame comes after the window is shown.
  const auto centred = [&] {
    const QPoint centre = window->frameGeometry().center();
    // The centre of a QRect is rounded to whole pixels, for the frame and the screen area alike,
    // so a difference of up to two pixels is accepted.
    return std::abs(centre.x() - available.center().x()) <= 2 && std::abs(centre.y() - available.center().y()) <= 2;
  };
  // The condition is asked again and again for up to five seconds, because a window manager may
  // place and frame the window some time after it is shown.
  EXPECT_TRUE(QTest::qWaitFor(centred, 5000)) << "frame centre (" << window->frameGeometry().center().x() << ", "
                                              << window->frameGeometry().center().y() << "), area centre ("
                                              << available.center().x() << ", " << available.center().y() << ")";
}

TEST_F(FrmMainTest, PickerOpenedNearTheRightEdgeMovesTheWindowLeftJustEnough) {
  for (const RightEdgeCase& c : kRightEdgeCases) {
    SCOPED_TRACE(c.what);
    Open();
    const QRect available = window->screen()->availableGeometry();
    // The first placement comes first: on X11, where a window manager frames
    // the window, only once the frame is there.
    const bool managed = QGuiApplication::platformName() == "xcb";
    // The frame's rectangle differs from the client's only once a border has been added. On
    // platforms other than xcb nothing is waited for.
    const auto framed = [&] { return !managed || window->frameGeometry() != window->geometry(); };
    if (!QTest::qWaitFor(framed, 5000))
      GTEST_SKIP() << "the window manager did not frame the window; nothing to measure against";
    // The window must have come to rest in the centre before it is moved. A placement that arrived
    // later would undo the move below and spoil the measurement.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const QPoint centre = window->frameGeometry().center();
          return std::abs(centre.x() - available.center().x()) <= 2 &&
                 std::abs(centre.y() - available.center().y()) <= 2;
        },
        5000))
        << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << ", client "
        << window->geometry().x() << "," << window->geometry().y();
    // QRect::right() is the last column inside the rectangle, hence the + 1. With the area's right
    // at 1919, a gap of 100 and a frame 360 wide, left is 1460, and the frame's last column is
    // 1819, just 100 short of the edge.
    const int left = available.right() - c.gapToTheRight - window->frameGeometry().width() + 1;
    const int top = window->frameGeometry().top();
    window->move(left, top);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().left() == left; }, 5000));

    // Taken before the picker opens, so that the frame's final size can be told from the new
    // client size plus these same borders.
    const QSize margins = window->frameGeometry().size() - window->geometry().size();
    window->Picker().FoldaSelectClicked(0);
    // The client width changes at once, from 356 to 556 pixels. Only the frame and the place have
    // to be waited for, since they are the window manager's to confirm.
    ASSERT_EQ(window->width(), 556);
    if (c.moves) {
      // Moved just enough means that the frame's last column lies exactly on that of the available
      // area, neither beyond it nor short of it.
      EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().right() == available.right(); }, 5000))
          << "right edge " << window->frameGeometry().right() << ", area's " << available.right();
    } else {
      // Looked at once the window manager has confirmed the new width in a
      // frame of the same margins: while it does, the frame may be reported
      // in passing states, though the window stays where it was.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return window->frameGeometry().size() == window->geometry().size() + margins &&
                       window->frameGeometry().width() == 556 + margins.width(); },
          5000))
          << "frame " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
      EXPECT_EQ(window->frameGeometry().left(), left);
    }
    EXPECT_EQ(window->frameGeometry().top(), top);
    // The panel's confirm button is on screen, once the window manager has
    // confirmed both the new size and the new place (it may report them in
    // two steps).
    auto* confirm = Find<QPushButton>("comPathAdd");
    const auto button = [&] { return QRect(confirm->mapToGlobal(QPoint(0, 0)), confirm->size()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(button()); }, 5000))
        << button().x() << "+" << button().width();
    // Each case measures a new window, so the old one is destroyed, and the events still waiting
    // are handled, before the next one opens.
    window.reset();
    QApplication::processEvents();
  }
}

TEST_F(FrmMainTest, TabKeyVisitsTheControlsInTheDesignedOrderFromTheConfirmButton) {
  Open();
  // Without an active window QApplication::focusWidget() is null, and the lines below use it
  // unasked.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The form's order, round to the first control again.
  QStringList expected;
  for (const window::FormControl& row : window::kForm)
    if (window::TakesFocus(row.kind)) expected << Q(std::string(row.name));
  // Back at the first control the chain closes. With 24 controls that take the focus, 24 presses
  // of Tab give 25 names, the first of them read before any press.
  expected << expected.front();
  QStringList visited;
  visited << QApplication::focusWidget()->objectName();
  for (int i = 1; i < expected.size(); ++i) {
    // The key goes to whichever control has the focus at that moment, so a control that swallowed
    // Tab would show up as the same name twice. The picker's controls are part of the chain even
    // while the window is collapsed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, expected);
}

class StartupTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The current folder belongs to the whole process, so it is noted before a test changes it and
    // put back afterwards. Otherwise later tests would start in a folder of this one's temporary
    // tree.
    previous_ = QDir::currentPath();
  }
  void TearDown() override {
    QDir::setCurrent(previous_);
    WindowTest::TearDown();
  }
  QString previous_;
};

TEST_F(StartupTest, FieldsComeFromTheCommandLineTheProgramFolderAndTheClipboard) {
  TempTree tree;
  tree.Folder("cwd/inner");
  tree.Folder("home/Documents");
  // The documents folder is looked up through this file, and $HOME in it stands for the tree's
  // home, so a list that starts in the documents folder starts in home/Documents of the tree and
  // not in the user's own.
  tree.File("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  ASSERT_TRUE(QDir::setCurrent(Q(tree.Path("cwd"))));
  const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(tree.Path("home")));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(tree.Path("config")));
  QGuiApplication::clipboard()->setText("接頭辞 prefix/");
  // The command line is given as one string. The blanks at its ends are dropped, while the quotes
  // and the blanks inside stay, so two targets remain together in the one field.
  Open("   \"/my data/\" /second  ");
  qputenv("HOME", home);
  qputenv("XDG_CONFIG_HOME", config);

  EXPECT_EQ(Find<QLineEdit>("txtTarget")->text(), "\"/my data/\" /second");
  // The build's folder is its builder's to write; root may write there only
  // by privilege, so root's lists start in its documents folder.
  const QString programFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
  EXPECT_EQ(Find<QLineEdit>("txtSavePath")->text(),
            (test::HasPrivileges() ? Q(tree.Path("home/Documents")) : programFolder) + "/Tovmark");
  EXPECT_EQ(Find<QLineEdit>("txtAddText")->text(), "接頭辞 prefix/");
  EXPECT_EQ(window->FolderListPath(), tree.Path("cwd"));
  // The volume that holds the folder; the root where the mount table knows
  // none (a chroot, a container).
  const QString volume = QStorageInfo(Q(tree.Path("cwd"))).rootPath();
  EXPECT_EQ(Q(window->ChosenDrive()), volume.isEmpty() ? QString("/") : volume);
  EXPECT_EQ(window->size(), QSize(356, 395));
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The confirm button comes first in the tab order and so has the focus, although it lies in the
  // panel, beyond the edge of the collapsed window.
  EXPECT_EQ(QApplication::focusWidget(), Find("comPathAdd"));
}

TEST_F(StartupTest, ClipboardWithoutTextGivesAnEmptyPrefix) {
  // Two ways for a clipboard to have no text: nothing in it at all, or contents of another kind.
  for (bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "picture" : "empty");
    if (picture) {
      QImage image(4, 4, QImage::Format_RGB32);
      image.fill(Qt::red);
      QGuiApplication::clipboard()->setImage(image);
    } else {
      QGuiApplication::clipboard()->clear();
    }
    Open();
    EXPECT_EQ(Find<QLineEdit>("txtAddText")->text(), "");
    EXPECT_EQ(Find<QLineEdit>("txtTarget")->text(), "");
  }
}

TEST_F(StartupTest, ConfirmingAtOnceByTheFocusedButtonFillsTheTargetWithTheCurrentFolder) {
  TempTree tree;
  tree.Folder("start here");
  ASSERT_TRUE(QDir::setCurrent(Q(tree.Path("start here"))));
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Space presses the focused button, comPathAdd. It confirms the folder list's folder, which is
  // the current folder at the start, into the target field, where the picker points until told
  // otherwise.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // The confirmed folder ends in a separator although the current folder's name has none.
  EXPECT_EQ(Find<QLineEdit>("txtTarget")->text(), Q(tree.Path("start here/")));
  EXPECT_EQ(window->size(), QSize(356, 395));
}

class WindowOpsTest : public WindowTest {};

TEST_F(WindowOpsTest, ALongStatusIsCutInTheMiddleSoItsEndStays) {
  Open();
  auto* status = Find<window::qt::StatusLabel>("lblStatus");
  ASSERT_NE(status, nullptr);
  const std::string ending = "（テキストファイル）　を作成中です・・・・。";
  const struct Case {
    const char* what;
    std::string path;
    bool cut;
  } cases[] = {
      {"short", "/data/a.txt", false},
      {"a long path", "/home/user/documents/projects/2024/very long folder name/another one/list", true},
      {"a long Japanese path", "/ホーム/ユーザー/書類/プロジェクト/二〇二四年/とても長いフォルダ名/一覧", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path and the words after it are handed over apart; the label shows them joined as one
    // text.
    window->View().SetStatus(c.path, ending);
    const QString text = QString::fromStdString(c.path + ending);
    window->View().ProcessEvents();
    const QString shown = status->text();
    EXPECT_EQ(status->FullText(), text);
    EXPECT_EQ(status->toolTip(), text);
    // Holds for the short text as well as for the cut ones: what is shown must fit the label's
    // inner width in its own font. The full text stays available through FullText() and the tool
    // tip.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
    if (c.cut) {
      EXPECT_NE(shown, text);
      // The ellipsis, U+2026, must lie inside the text: the path's leading slash is still there
      // before it, and the words that say what is being done are whole after it.
      EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith("作成中です・・・・。")) << shown.toStdString();
      EXPECT_TRUE(shown.startsWith("/")) << shown.toStdString();
    } else {
      EXPECT_EQ(shown, text);
    }
  }
  // Clearing the status must clear the tool tip too, or the last path would still appear under the
  // pointer.
  window->View().SetStatus("", "");
  window->View().ProcessEvents();
  EXPECT_EQ(status->text(), "");
  EXPECT_EQ(status->toolTip(), "");
}

TEST_F(WindowOpsTest, StatusTextIsStoredAtOnceAndPaintedAtTheNextPump) {
  Open();
  auto* status = Find<QLabel>("lblStatus");
  window->View().SetStatus("/data/", " を検索しています...");
  // Still empty, because SetStatus() only keeps the text. A run may set it far more often than it
  // can be seen, and it reaches the label with the next pump.
  EXPECT_EQ(status->text(), "");
  window->View().ProcessEvents();
  EXPECT_EQ(status->text(), "/data/ を検索しています...");
  window->View().SetStatus("", "");
  window->View().ProcessEvents();
  EXPECT_EQ(status->text(), "");
}

TEST(WindowPump, EventsArePumpedOnlyOnceTheIntervalHasPassed) {
  // Declared before both windows, which are given a pointer to it, so that it is destroyed after
  // them.
  DistinctSpecialFolders folders;
  window::qt::FrmMainOptions slow;
  // So long that it cannot pass during the test, however slow the machine.
  slow.pumpInterval = std::chrono::hours(1);
  slow.specialFolders = &folders;
  window::qt::FrmMain gated(std::move(slow));
  bool fired = false;
  // A timer of zero fires as soon as events are handled at all, so `fired` tells whether any of
  // the thousand calls below let events through.
  QTimer::singleShot(0, &gated, [&] { fired = true; });
  gated.View().SetStatus("", "waiting");
  for (int i = 0; i < 1000; ++i) gated.View().ProcessEvents();
  EXPECT_FALSE(fired);
  // The painting of the status is held back by the same interval as the events.
  EXPECT_EQ(gated.findChild<QLabel*>("lblStatus")->text(), "");

  window::qt::FrmMainOptions eager;
  // With no interval to wait for, the very first call has to handle events.
  eager.pumpInterval = std::chrono::milliseconds(0);
  eager.specialFolders = &folders;
  window::qt::FrmMain ungated(std::move(eager));
  bool firedToo = false;
  QTimer::singleShot(0, &ungated, [&] { firedToo = true; });
  ungated.View().ProcessEvents();
  EXPECT_TRUE(firedToo);
  QApplication::processEvents();
}

TEST_F(WindowOpsTest, PointerBecomesBusyAndBackToTheDefault) {
  Open();
  window->View().SetPointer(run::Pointer::Busy);
  // The attribute shows that the pointer was set on the window itself and not taken over from
  // elsewhere.
  EXPECT_TRUE(window->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
  window->View().SetPointer(run::Pointer::Default);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowOpsTest, MessageIsAModalBoxTitledTrevikWithOneOkButtonAndNoIcon) {
  Open();
  // Made before the message, because a modal box has to be closed while ShowMessage() is still
  // waiting for it.
  MessageCloser closer;
  window->View().ShowMessage(run::Message{.kind = run::MessageKind::CannotSave,
                                      .text = "ファイルを保存できませんでした。",
                                      .subject = "/x/list.txt",
                                      .reason = "Permission denied"});
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].title, "Trevik");
  // The text, the subject and the reason are put on a line each, in this order.
  EXPECT_EQ(closer.shown[0].text, "ファイルを保存できませんでした。\n/x/list.txt\nPermission denied");
  EXPECT_EQ(closer.shown[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(closer.shown[0].buttonCount, 1);
  EXPECT_TRUE(closer.shown[0].modal);
}

TEST_F(WindowOpsTest, FieldsValuesAndCaptionReadBackWhatWasSet) {
  Open();
  window->SetText(TextBox::txtTarget, "/日本語/");
  EXPECT_EQ(window->Text(TextBox::txtTarget), "/日本語/");
  EXPECT_EQ(Find<QLineEdit>("txtTarget")->text(), "/日本語/");
  // The text file's box is the one output box that starts checked, so unchecking it is a real
  // change.
  window->SetValue(CheckBox::chkCreateFile2, window::CheckState::Unchecked);
  EXPECT_EQ(Find<QCheckBox>("chkCreateFile(2)")->checkState(), Qt::Unchecked);
  window->SetValue(CheckBox::chkSoat, window::CheckState::Grayed);
  // The form's grayed state is Qt's partially checked one, and it must survive the way there and
  // back.
  EXPECT_EQ(Find<QCheckBox>("chkSoat")->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(window->Value(CheckBox::chkSoat), window::CheckState::Grayed);
  window->View().SetEndCaption("中止");
  EXPECT_EQ(Find<QPushButton>("comEnd")->text(), "中止");
}

TEST_F(WindowOpsTest, ExitWhileIdleClosesTheWindow) {
  Open();
  // The same button serves to stop a run, under another caption; with no run going, a click on it
  // ends the program.
  QTest::mouseClick(Find("comEnd"), Qt::LeftButton);
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowOpsTest, ClosingWhileIdleEndsTheProgram) {
  Open();
  // close() returns true only if the window accepted being closed. The title bar's button and
  // comEnd must come to the same end: Ended() is set and the window is gone.
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace trevik::test
