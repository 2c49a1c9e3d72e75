// Widget tests of what a screen reader reads through Qt's accessibility interfaces: each control's role and name, the status line's changes.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "support/temp_tree.h"
#include "window/accessible_names.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::AccessibleControl;
using window::AccessibleRole;
using window::ControlId;
using window::ControlKind;

QAccessible::Role QtRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton: return QAccessible::Button;
    case AccessibleRole::Label: return QAccessible::StaticText;
    case AccessibleRole::Text: return QAccessible::EditableText;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    case AccessibleRole::Grouping: return QAccessible::Grouping;
    case AccessibleRole::ComboBox: return QAccessible::ComboBox;
    case AccessibleRole::List: return QAccessible::List;
    case AccessibleRole::StatusBar: return QAccessible::StatusBar;
    case AccessibleRole::Hidden: return QAccessible::NoRole;
  }
  return QAccessible::NoRole;
}

class ScreenReaderTest : public WindowTest {
protected:
  QAccessibleInterface* Interface(ControlId id) {
    QWidget* widget = Find(std::string(window::Control(id).name).c_str());
    if (widget == nullptr) return nullptr;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(iface, nullptr);
    return iface;
  }
  QString StatusName() { return Interface(ControlId::lblStatus)->text(QAccessible::Name); }
};

TEST_F(ScreenReaderTest, EveryControlIsAnnouncedWithTheRoleNameAndLabelOfTheTable) {
  Open();
  for (const AccessibleControl& row : window::kAccessible) {
    SCOPED_TRACE(std::string(window::Control(row.id).name));
    QAccessibleInterface* iface = Interface(row.id);
    ASSERT_NE(iface, nullptr);
    if (row.role == AccessibleRole::Hidden) {
      EXPECT_TRUE(iface->state().invisible);
      continue;
    }
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_EQ(iface->role(), QtRole(row.role));
    // Qt announces a combo box's chosen item as its name; what it is, the
    // description says.
    const QString said = iface->text(row.role == AccessibleRole::ComboBox ? QAccessible::Description : QAccessible::Name);
    EXPECT_EQ(said, Q(std::string(row.name)));
    if (row.labelledBy && window::Control(*row.labelledBy).kind == ControlKind::Label) {
      QAccessibleInterface* label = Interface(*row.labelledBy);
      bool found = false;
      for (const auto& [other, relation] : iface->relations(QAccessible::Label)) found |= other == label;
      EXPECT_TRUE(found) << "not labelled by " << window::Control(*row.labelledBy).name;
    }
  }
  // Told apart, while both still show the same caption.
  EXPECT_NE(Interface(ControlId::comFoldaSelect0)->text(QAccessible::Name),
            Interface(ControlId::comFoldaSelect1)->text(QAccessible::Name));
  EXPECT_EQ(Find<QPushButton>("comFoldaSelect(0)")->text(), Find<QPushButton>("comFoldaSelect(1)")->text());
}

// A screen reader or a dictation program may write a field through the
// accessibility interface instead of typing into it: the run reads what it
// wrote, not the name the program put there at start-up.
TEST_F(ScreenReaderTest, AFieldWrittenThroughTheAccessibilityInterfaceIsWhatTheRunReads) {
  Open("/start/up/");
  for (const window::TextBox box : {window::TextBox::txtTarget, window::TextBox::txtSavePath}) {
    QAccessibleInterface* iface = Interface(window::ControlOf(box));
    ASSERT_NE(iface, nullptr);
    SCOPED_TRACE(iface->text(QAccessible::Name).toStdString());
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    const int length = iface->textInterface()->characterCount();
    editable->replaceText(0, length, "/written/by/日本語/");
    EXPECT_EQ(window->Text(box), "/written/by/日本語/");
    iface->setText(QAccessible::Value, "/set/as/its/value/");
    EXPECT_EQ(window->Text(box), "/set/as/its/value/");
  }
}

// The status line is named by the whole of what it shows, however it is cut
// on the screen, and only at the run's paced turns, as it is painted.
TEST_F(ScreenReaderTest, TheStatusLineIsNamedByItsWholeTextFromEachPaintOn) {
  Open();
  EXPECT_EQ(StatusName(), Q(std::string(window::Accessible(ControlId::lblStatus).name)));
  const std::string folder = "/a/folder/whose/name/is/far/too/long/for/the/status/line/to/show/it/whole/at/all/";
  window->View().SetStatus(folder, run::kSearchingSuffix);
  EXPECT_EQ(StatusName(), Q(std::string(window::Accessible(ControlId::lblStatus).name)));
  window->View().ProcessEvents();
  const QString whole = Q(folder + std::string(run::kSearchingSuffix));
  EXPECT_EQ(StatusName(), whole);
  EXPECT_NE(Find<QLabel>("lblStatus")->text(), whole);  // the screen shows it cut
  window->View().SetStatus("", "");
  window->View().ProcessEvents();
  EXPECT_EQ(StatusName(), Q(std::string(window::Accessible(ControlId::lblStatus).name)));
}

// A run through "開始": every text the line shows during the run is its name
// for that while, and the line ends the run cleared, named as when empty.
TEST_F(ScreenReaderTest, ARunNamesTheStatusLineByWhatItSearchesAndWritesAndClearsTheNameAtTheEnd) {
  TempTree tree;
  tree.File("in/a.txt");
  Open();
  auto* target = Find<QLineEdit>("txtTarget");
  target->clear();
  QTest::keyClicks(target, Q(tree.Path("in/")));
  auto* base = Find<QLineEdit>("txtSavePath");
  base->clear();
  QTest::keyClicks(base, Q(tree.Path("list")));
  QStringList names;
  DuringRun watch([&] {
    const QString name = StatusName();
    if (names.isEmpty() || names.back() != name) names.push_back(name);
    return false;
  });
  MessageCloser closer;
  QTest::mouseClick(Find("comStart"), Qt::LeftButton);
  ASSERT_EQ(closer.shown.size(), 1u);
  SCOPED_TRACE(names.join("|").toStdString());
  EXPECT_TRUE(names.contains(Q(tree.Path("in/") + "*.*" + std::string(run::kSearchingSuffix))));
  EXPECT_TRUE(names.contains(Q(tree.Path("list.txt") + std::string(run::kStatusWritingTxt))));
  EXPECT_EQ(StatusName(), Q(std::string(window::Accessible(ControlId::lblStatus).name)));
}

} // namespace
} // namespace trevik::test
