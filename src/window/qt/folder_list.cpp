// Dir1: a folder list with one opened folder, its ancestors above it and its sub-folders below.
#include "window/qt/folder_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include "platform/folder_reader.h"
#include "platform/path_kind.h"
#include "platform/separator.h"
#include "platform/sort_box.h"
#include "window/qt/qt_text.h"

namespace trevik::window::qt {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentBlanks = 2;

std::string Normalized(std::string_view folder) {
  std::string path(folder);
  while (path.size() > 1 && platform::EndsWithSeparator(path)) path.pop_back();
  return path;
}

std::string Child(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!platform::EndsWithSeparator(path)) path += platform::kFolderSeparator;
  path += name;
  return path;
}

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
  const std::string path = Normalized(folder);
  if (path.empty() || path.front() != platform::kFolderSeparator || !platform::IsFolder(path)) return false;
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
  auto add = [&](const std::string& path, std::string_view name, int depth, const QIcon& icon) {
    auto* item = new QListWidgetItem(icon, QString(depth * kIndentBlanks, u' ') + NameToQString(name), this);
    item->setData(kPathRole, ToByteArray(path));
    return item;
  };

  // The ancestors from the root down, the opened folder last among them.
  add(std::string(platform::kFolderSeparatorText), platform::kFolderSeparatorText, 0, openIcon);
  int depth = 0;
  std::string walked;
  for (std::size_t from = 1; from < path_.size();) {
    std::size_t to = path_.find(platform::kFolderSeparator, from);
    if (to == std::string::npos) to = path_.size();
    walked = path_.substr(0, to);
    add(walked, std::string_view(path_).substr(from, to - from), ++depth, openIcon);
    from = to + 1;
  }
  QListWidgetItem* opened = item(count() - 1);

  platform::FolderReader reader(path_);
  // swallowed: an unreadable folder opens with no sub-folders shown, as the
  // classic list does; the user can still go up from it.
  if (reader.IsOpen()) {
    platform::SortBox names;
    while (reader.Next()) {
      const std::string_view name = reader.Name();
      if (name == "." || name == ".." || !reader.MayBeFolder()) continue;
      const std::uint32_t attributes = reader.Attributes();
      if ((attributes & platform::kAttrDirectory) == 0 || (attributes & platform::kAttrHidden) != 0) continue;
      names.Add(name);
    }
    for (std::size_t i = 0; i < names.Count(); ++i) {
      const std::string name(names.Item(i));
      add(Child(path_, name), name, depth + 1, closedIcon);
    }
  }
  QFont bold = opened->font();
  bold.setBold(true);
  opened->setFont(bold);
  setCurrentItem(opened);
  scrollToItem(opened);
}

} // namespace trevik::window::qt
