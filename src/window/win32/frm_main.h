// frmMain: the one window of Trevik, on native Win32 controls.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/event_pacing.h"
#include "run/run_controller.h"
#include "run/run_view.h"
#include "window/folder_drop.h"
#include "window/folder_picker.h"
#include "window/form.h"
#include "window/form_inputs.h"
#include "window/option_interlocks.h"
#include "window/run_presenter.h"
#include "window/window_controls.h"

namespace trevik::window::win32 {

class FolderList;

/// How a frmMain is set up.
struct FrmMainOptions {
  /// The program's arguments as one text (the start-up target).
  std::string commandLine;
  /// The pending messages are pumped at most this often from inside a run;
  /// calls in between cost a clock read.
  std::chrono::milliseconds pumpInterval{40};
  /// Where the picker's special folders come from; null means the path helper.
  SpecialFolders* specialFolders = nullptr;
};

/// The control identifier of the form's control `id`: kFirstControlId plus
/// its place in the tab order. A control is found by its name through
/// FindControl() and this, from inside the program or from outside it.
inline constexpr int kFirstControlId = 1000;
constexpr int ControlIdentifier(ControlId id) { return kFirstControlId + static_cast<int>(id); }

/// The control of the window `frmMain` named `name` as the form names it
/// ("comFoldaSelect(0)"); null when the form has no such control.
HWND FindControlWindow(HWND frmMain, std::string_view name);

/// The resource number of the program's icon.
inline constexpr int kIconResource = 1;

/// The window: every control of the form as the system's standard control,
/// the start-up defaults, the option interlocks, the folder picker and the run
/// controller, which reads its inputs from the window's fields and shows
/// itself in the window (the run's view).
///
/// The controls of Frame1 are the group box's siblings, placed at its origin
/// plus their place in it, so that one tab order runs through both. Tab and
/// Shift+Tab follow the form's order over the controls that are enabled;
/// Enter clicks a focused button and opens the folder highlighted in Dir1.
/// The check boxes are three-state boxes whose clicks step between checked
/// and unchecked: a user's click never grays one.
///
/// Sizes follow the window's DPI: an outer width W (twips) gives a client
/// area TwipsToPixels(W - 120, dpi) wide and TwipsToPixels(5925, dpi) high.
/// On WM_DPICHANGED every control is placed and sized again from the form
/// at the new DPI and given fonts of that DPI. Messages are shown in a box
/// of the program's own in the path face (see ShowMessageBox()).
/// The window has a fixed border, minimize and close boxes and no maximize
/// box; it is centred on its monitor's work area when first shown, and a
/// wider window moves left just enough to stay on it.
class FrmMain final : public RunDisplay, public WindowControls {
public:
  /// Creates the window, hidden, and every control. Throws
  /// std::runtime_error naming the call that failed when the system gives
  /// no window.
  explicit FrmMain(FrmMainOptions options);
  ~FrmMain() override;
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  /// The start-up sequence: collapsed width, centred and shown, then the
  /// fields from the command line, the program's folder and the clipboard,
  /// Combo1's items, the drive and folder lists on the current folder, focus
  /// on comPathAdd.
  void Load();
  /// Dispatches messages until the program is ended; gives the exit status.
  int RunMessageLoop();

  HWND Handle() const { return window_; }
  HWND ControlWindow(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
  run::RunController& Controller() { return presenter_.Controller(); }
  /// The run's view, which the presenter is: what a run shows goes through it.
  run::RunView& View() { return presenter_; }
  FolderPicker& Picker() { return picker_; }
  FolderList& Dir1() { return *dir1_; }
  /// The drive roots Drive1 shows, in its order.
  const std::vector<std::string>& Drives() const { return drives_; }
  /// The face the controls are drawn in, and whether it holds every caption.
  const std::wstring& FaceName() const { return face_; }
  bool FaceCoversCaptions() const { return faceCovers_; }
  /// The face of what shows paths (text boxes, Drive1, Dir1, the status line,
  /// the message boxes), and whether it both holds every word and draws "\"
  /// as a backslash.
  const std::wstring& PathFaceName() const { return pathFace_; }
  bool PathFaceSuits() const { return pathFaceSuits_; }
  /// The dots per inch the window's sizes are computed for.
  int Dpi() const { return dpi_; }
  /// True once the program has been ended (the window is hidden then).
  bool Ended() const { return presenter_.Ended(); }

  // RunDisplay
  void ShowEndCaption(std::string_view caption) override;
  void ShowStatus(std::string_view text) override;
  void ShowPointer(run::Pointer pointer) override;
  void ShowMessageBox(std::string_view text) override;
  /// Gives the queued messages one turn, for at most a short while.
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

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  /// A key that a control passes on: Tab, Shift+Tab and Enter. True when
  /// the key was taken.
  bool ControlKey(HWND control, ControlId id, WPARAM key);

  /// Items dropped from Explorer onto the control `id`: `drop` is the
  /// HDROP of WM_DROPFILES, which this releases.
  void FilesDropped(ControlId id, WPARAM drop);
  /// The window's fonts at its DPI: the form's face, and the path face
  /// plain and bold.
  struct Fonts {
    HFONT form = nullptr;
    HFONT path = nullptr;
    HFONT pathBold = nullptr;
  };
  Fonts MakeFonts() const;
  /// The title bar's and the task switcher's icons at the window's DPI.
  void LoadIcons();
  static void DeleteFonts(Fonts& fonts);
  /// The font a control of the form is drawn in.
  HFONT FontOf(const FormControl& row) const;
  /// Where a control of the form lies at the window's DPI, in client pixels
  /// (a combo box with its dropped list).
  RECT PlaceOf(const FormControl& row) const;
  /// The height of a control (a combo box's closed field) at the window's
  /// DPI: the form's, or more where its text's lines need more.
  int FieldHeight(const FormControl& row) const;
  /// The height of a line of text in the form's font and in the path font.
  struct LineHeights {
    int form = 0;
    int path = 0;
  };
  LineHeights TextHeights() const;
  /// The width of a control at the window's DPI: the form's, or a label's
  /// caption's where that is wider.
  int FieldWidth(const FormControl& row) const;
  /// The height of the client area at the window's DPI: the form's, or down
  /// to the lowest control where that lies lower.
  int ClientHeight() const;
  /// WM_DPICHANGED: sizes, places and fonts again from the form at `dpi`,
  /// the window moved to `suggested` (when given) at its size for `dpi`.
  void ChangeDpi(int dpi, const RECT* suggested);
  void CreateControls();
  /// Makes the control of `row`, sets it up for its kind and keeps it.
  void CreateControl(const FormControl& row);
  HWND MakeControl(const FormControl& row);
  void SizeDropDown(HWND combo, int designedHeight);
  void Command(ControlId id, int code);
  void CheckClicked(CheckBox box);
  /// Sets the window's thread up for COM, through which the objects that
  /// answer a screen reader are handed over, the first time one asks.
  void ReadyForScreenReaders();
  void MoveFocus(ControlId from, bool backwards);
  void RefreshDrives();
  void PlaceCentred();
  RECT WorkArea() const;
  SIZE OuterSize(int twips) const;

  FrmMainOptions options_;
  RunPresenter presenter_;
  OptionInterlocks interlocks_;
  FolderPicker picker_;
  FolderDrop drop_;

  HWND window_ = nullptr;
  std::array<HWND, kForm.size()> controls_{};
  std::array<CheckState, kForm.size()> values_{};
  std::unique_ptr<FolderList> dir1_;
  std::vector<std::string> drives_;
  int dpi_ = 96;
  std::wstring face_;
  bool faceCovers_ = false;
  std::wstring pathFace_;
  bool pathFaceSuits_ = false;
  Fonts fonts_;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  int outerWidthTwips_ = kOpenWidth;

  HWND lastFocus_ = nullptr;  // the control that had the focus when the window went inactive
  bool busy_ = false;
  bool comAsked_ = false;  // a screen reader has asked for a control
  bool comReady_ = false;  // this window's CoInitializeEx, to be undone
};

} // namespace trevik::window::win32
