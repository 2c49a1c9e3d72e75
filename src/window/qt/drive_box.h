// Drive1 on Qt: a drop-down box of the root folders of the mounted volumes that hold files.
#pragma once

#include <QComboBox>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::window::qt {

/// A drop-down list of the mounted volumes that hold files, shown by the
/// paths of their root folders. The list is read again each time it drops
/// down, so a volume mounted later appears.
class DriveList : public QComboBox {
  Q_OBJECT
public:
  explicit DriveList(QWidget* parent);

  /// Reads the mounted volumes again, keeping the chosen one when it is still
  /// there; emits no change.
  void Refresh();
  /// The root folders shown, in their order.
  std::vector<std::string> Drives() const;
  /// The root folder chosen; empty when the list is empty.
  std::string Chosen() const;
  /// Chooses the drive that holds `folder`, emitting no change. False when no
  /// drive shown holds it.
  bool ChooseDriveOf(std::string_view folder);

protected:
  void showPopup() override;
};

} // namespace trevik::window::qt
