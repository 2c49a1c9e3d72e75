// Dir1: a folder list with one opened folder, its ancestors above it and its sub-folders below.
#pragma once

#include <QListWidget>
#include <string>
#include <string_view>

namespace trevik::window::qt {

/// Shows the opened folder's ancestors from the root down, the opened folder,
/// then its sub-folders (hidden dot-folders left out), each level indented.
/// A double-click or Enter on an entry opens it; a single click or the arrow
/// keys only highlight. A folder that cannot be read opens with no
/// sub-folders. The list is read when a folder is opened and never changes by
/// itself.
class FolderList : public QListWidget {
  Q_OBJECT
public:
  explicit FolderList(QWidget* parent);

  /// The opened folder: no final separator except for the root "/".
  const std::string& Path() const { return path_; }
  /// Opens `folder` (a final separator is allowed). False, with the list as
  /// it was, when `folder` names no folder.
  bool SetPath(std::string_view folder);

  /// The path that an entry stands for.
  static std::string EntryPath(const QListWidgetItem* item);

signals:
  void pathChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Open(QListWidgetItem* item);
  void Rebuild();

  std::string path_ = "/";
};

} // namespace trevik::window::qt
