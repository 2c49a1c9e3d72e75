// frmMain: the one window of Trevik, on Qt Widgets.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <map>
#include <string>

#include "run/run_controller.h"
#include "window/folder_drop.h"
#include "window/folder_picker.h"
#include "window/form.h"
#include "window/option_interlocks.h"
#include "window/run_presenter.h"
#include "window/window_controls.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace trevik::window::qt {

class CommandButton;
class DriveList;
class FolderList;
class StatusLabel;
class TriCheckBox;

/// How a frmMain is set up.
struct FrmMainOptions {
  /// The program's arguments joined by one blank (the start-up target).
  std::string commandLine;
  /// The real event loop is pumped at most this often from inside a run;
  /// calls in between cost a clock read.
  std::chrono::milliseconds pumpInterval{40};
  /// Where the picker's special folders come from; null means the path helper.
  SpecialFolders* specialFolders = nullptr;
};

/// The window: every control with its name as objectName, the start-up
/// defaults, the option interlocks, the folder picker, and the run's
/// presenter (window/run_presenter.h), whose clicks it passes on and whose
/// decisions it draws.
///
/// Outer widths are in twips: an outer width W gives a client area
/// (W - 120) / 15 logical pixels wide; the client area is 395 pixels high.
/// The window is centred, frame included, when first shown (again once the
/// window manager's frame is known), and a wider window moves left just
/// enough to stay on screen. The status line lblStatus is a StatusLabel.
class FrmMain : public QWidget, public RunDisplay, public WindowControls {
  Q_OBJECT
public:
  explicit FrmMain(FrmMainOptions options);
  ~FrmMain() override;

  /// The start-up sequence: collapsed width, show, then the fields from the
  /// command line, the program's folder and the clipboard, Combo1's items,
  /// the drive and folder lists on the current folder, focus on comPathAdd.
  void Load();

  run::RunController& Controller() { return presenter_.Controller(); }
  /// The run's view, which the presenter is: what a run shows goes through it.
  run::RunView& View() { return presenter_; }
  FolderPicker& Picker() { return picker_; }
  /// True once the program has been ended (the window closes then).
  bool Ended() const { return presenter_.Ended(); }

  // RunDisplay
  void ShowEndCaption(std::string_view caption) override;
  void ShowStatus(std::string_view text) override;
  void ShowPointer(run::Pointer pointer) override;
  void ShowMessageBox(std::string_view text) override;
  void PumpEvents() override;
  void CloseProgram() override;
  // WindowControls
  std::string Text(TextBox box) override;
  CheckState Value(CheckBox box) override;
  void SetValue(CheckBox box, CheckState value) override;
  void SetText(TextBox box, std::string_view text) override;
  void EnableChangeMark(Enabled enabled) override;
  void SetOuterWidth(int twips) override;
  std::size_t ComboIndex() override;
  std::string ChosenDrive() override;
  void ChooseDriveOf(std::string_view folder) override;
  std::string FolderListPath() override;
  bool OpenFolderListPath(std::string_view folder) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* MakeControl(const FormControl& row, QWidget* parent);
  void CreateControls();
  /// Gives every control that its caption does not name the name that a
  /// screen reader announces, and each field its label as buddy.
  void NameForScreenReaders();
  void SetTabOrder();
  void ConnectHandlers();
  /// Centres the window, frame included, on the screen's available area.
  void PlaceCentred();
  /// Centres again when the frame differs from the one centred with, until
  /// a window manager's real frame has been used.
  void CentreAgainWithTheFrame();
  /// Puts a name (a path, in the names' form) into a field: shown decoded,
  /// kept byte for byte for Text() until anything else changes its text.
  void PutName(QLineEdit* field, std::string_view name);
  QLineEdit* Field(TextBox box);
  /// A drag over or a drop onto a path field: what a file manager's items
  /// do there. True when the event was taken (it carried items).
  bool FieldDragEvent(TextBox box, QEvent* event);
  TriCheckBox* Box(CheckBox box);
  static constexpr std::size_t Index(ControlId id) { return static_cast<std::size_t>(id); }
  /// The widget made for a control of the form, as the class made for its kind.
  template <class T>
  T* Widget(ControlId id) const {
    return static_cast<T*>(controls_[Index(id)]);
  }

  FrmMainOptions options_;
  RunPresenter presenter_;
  OptionInterlocks interlocks_;
  FolderPicker picker_;
  FolderDrop drop_;

  /// The widgets of the form, indexed by ControlId.
  std::array<QWidget*, kForm.size()> controls_{};
  CommandButton* comPathAdd_ = nullptr;
  std::array<CommandButton*, 2> comFoldaSelect_{};
  CommandButton* comDelText_ = nullptr;
  CommandButton* comStart_ = nullptr;
  CommandButton* comEnd_ = nullptr;
  QLineEdit* txtTarget_ = nullptr;
  QLineEdit* txtSavePath_ = nullptr;
  QLineEdit* txtAddText_ = nullptr;
  QLineEdit* txtType_ = nullptr;
  QLineEdit* txtChangeMark_ = nullptr;
  StatusLabel* lblStatus_ = nullptr;
  DriveList* drive1_ = nullptr;
  FolderList* dir1_ = nullptr;
  QComboBox* combo1_ = nullptr;

  /// The names the program put into fields that the user has not edited since.
  std::map<const QLineEdit*, std::string> putNames_;
  bool putting_ = false;  // PutName() is setting a field's text
  bool inCloseEvent_ = false;
  bool shownBefore_ = false;
  QSize centredWithFrame_;     // the frame's share of the size at the last centring
  bool frameSettled_ = false;  // a real frame has been used for centring
  QTimer frameWatch_;          // looks for the frame for a while after the first show
  int frameChecks_ = 0;
};

} // namespace trevik::window::qt
