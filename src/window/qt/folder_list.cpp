// Dir1: a folder list with one opened folder, its ancestors above it and its sub-folders below.
#include "window/qt/folder_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include "platform/path_kind.h"
#include "window/folder_list_entries.h"
#include "window/qt/qt_text.h"

namespace trevik::window::qt {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentBlanks = 2;

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::Open);
  Rebuild();
}

std::string FolderList::EntryPath(const QListWidgetItem* item) {
  return ToStdBytes(item->data(kPathRole).toByteArray());
}

bool FolderList::SetPath(std::string_view folder) {
  const std::string path = OpenedFolderPath(folder);
  if (path.empty() || !platform::IsFolder(path)) return false;
  const bool changed = path != path_;
  path_ = path;
  Rebuild();
  if (changed) emit pathChanged();
  return true;
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    if (QListWidgetItem* item = currentItem()) Open(item);
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FolderList::Open(QListWidgetItem* item) {
  // swallowed: a folder removed since the list was read simply does not
  // open; the list stays as it was and still shows the folder the user had.
  const bool ignoredOpened = SetPath(EntryPath(item));
  (void)ignoredOpened;
}

void FolderList::Rebuild() {
  clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QListWidgetItem* opened = nullptr;
  // swallowed: an unreadable folder opens with no sub-folders shown, as the
  // classic list does; the user can still go up from it.
  for (const FolderListEntry& entry : FolderListEntries(path_)) {
    const QIcon& icon = entry.level == FolderLevel::SubFolder ? closedIcon : openIcon;
    auto* item =
        new QListWidgetItem(icon, QString(entry.depth * kIndentBlanks, u' ') + NameToQString(entry.name), this);
    item->setData(kPathRole, ToByteArray(entry.path));
    if (entry.level == FolderLevel::Opened) opened = item;
  }
  if (opened == nullptr) return;
  QFont bold = opened->font();
  bold.setBold(true);
  opened->setFont(bold);
  setCurrentItem(opened);
  scrollToItem(opened);
}

} // namespace trevik::window::qt
