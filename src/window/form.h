// The form of frmMain as data: every control's name, kind, place in twips, caption and first state, in tab order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "run/defaults.h"
#include "run/words.h"
#include "window/window_words.h"
#include "window/control_id.h"
#include "window/window_controls.h"

namespace trevik::window {

/// Twips (1/1440 inch) per pixel at 96 DPI, the density the form is drawn for.
inline constexpr int kTwipsPerPixel = 15;
/// The height of the client area: the program never changes it.
inline constexpr int kClientHeightTwips = 5925;
/// What the window's fixed borders take of its outer width. An outer width W
/// leaves a client area W - kBorderTwips wide, whatever borders the system
/// really draws, so that the collapsed window ends between the main area and
/// the picker panel on every platform.
inline constexpr int kBorderTwips = 120;
/// Where the picker panel begins: the main area's controls end left of it.
inline constexpr int kPanelLeftTwips = 5400;

/// The client width for an outer width, both in twips.
constexpr int ClientWidthTwips(int outerTwips) { return outerTwips - kBorderTwips; }

/// Twips in pixels at `dpi` dots per inch, rounded down: at 96 DPI one pixel
/// is 15 twips. Negative `twips` are not used by the form.
constexpr int TwipsToPixels(int twips, int dpi = 96) { return twips * dpi / 1440; }

/// What a control is. A front end makes each kind of its own toolkit's
/// standard control.
enum class ControlKind {
  CommandButton,  ///< push button, clicked by mouse, Space or Enter
  Label,          ///< one line of static text
  TextBox,        ///< single-line edit field without a length limit
  CheckBox,       ///< three-state check box whose grayed state only the program sets
  Frame,          ///< group box with a caption, the container of the list options
  DriveList,      ///< drop-down list of the drives
  FolderList,     ///< list of the opened folder's ancestors and sub-folders
  SortedListBox,  ///< the hidden list box that keeps its items sorted
  StatusLine,     ///< one-line label with a single-line border
  DropDownList,   ///< drop-down list that accepts no typing
};

/// Whether a kind of control takes the keyboard focus. Those that do not
/// (labels, the frame, the status line, the hidden list box) still hold their
/// places in the tab order.
constexpr bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::SortedListBox:
    case ControlKind::StatusLine: return false;
    case ControlKind::CommandButton:
    case ControlKind::TextBox:
    case ControlKind::CheckBox:
    case ControlKind::DriveList:
    case ControlKind::FolderList:
    case ControlKind::DropDownList: return true;
  }
  return false;
}

/// The container whose client area a control's place is measured from.
enum class Container { Window, Frame1 };

/// The part of the window a control belongs to: the main area, always in
/// sight, or the picker panel, in sight only while the window is kOpenWidth
/// wide.
enum class Area { Main, Panel };

/// Whether a control is visible when created.
enum class Shown { No, Yes };

/// A control's place: left and top from its container's client area, and its
/// size, all in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend constexpr bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

/// One control of the form.
struct FormControl {
  ControlId id;
  /// The name the outside sees (a toolkit's object name, the tests' look-up);
  /// an element of a control array carries its index, "comFoldaSelect(0)".
  std::string_view name;
  /// What the control is for, in plain words ("sort the list" for chkSoat).
  std::string_view meaning;
  ControlKind kind;
  Container container;
  Area area;
  TwipsRect place;
  /// The caption (UTF-8, from window/window_words.h or run/words.h) of a button, label, check box or
  /// frame; empty for the others.
  std::string_view caption;
  /// The text a text box starts with (UTF-8); empty for the others. Texts set
  /// at start-up (the command line, the program's folder, the clipboard) are
  /// not part of the form.
  std::string_view text = {};
  /// The value a check box starts with.
  CheckState value = CheckState::Unchecked;
  Shown shown = Shown::Yes;
  Enabled enabled = Enabled::Yes;
};

/// The form, in tab order: kForm[i].id is ControlId(i).
inline constexpr std::array<FormControl, 34> kForm = {{
    {ControlId::comPathAdd, "comPathAdd", "confirm: the picker's folder into the field it was opened for", ControlKind::CommandButton, Container::Window, Area::Panel,
     {6840, 5520, 1455, 375}, kCaptionPathAdd},
    {ControlId::Label1, "Label1", "caption of txtAddText", ControlKind::Label, Container::Window, Area::Main, {60, 1620, 2730, 180},
     kLabelAddText},
    {ControlId::txtTarget, "txtTarget", "the folder to list, ending with the separator", ControlKind::TextBox, Container::Window, Area::Main, {540, 420, 3675, 270},
     ""},
    {ControlId::comFoldaSelect0, "comFoldaSelect(0)", "open the picker for txtTarget", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 420, 975, 315}, kCaptionFoldaSelect},
    {ControlId::txtSavePath, "txtSavePath", "the output base path: folder and base file name", ControlKind::TextBox, Container::Window, Area::Main,
     {540, 1140, 3675, 270}, ""},
    {ControlId::comFoldaSelect1, "comFoldaSelect(1)", "open the picker for txtSavePath", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 1140, 975, 315}, kCaptionFoldaSelect},
    {ControlId::txtAddText, "txtAddText", "the prefix put in front of every entry", ControlKind::TextBox, Container::Window, Area::Main,
     {540, 1860, 3675, 255}, ""},
    {ControlId::comDelText, "comDelText", "clear txtAddText", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 1860, 975, 315}, kCaptionDelText},
    {ControlId::chkSubFolda, "chkSubFolda", "list the sub-folders too", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 300, 2835, 195}, kCheckSubFolda},
    {ControlId::chkFile, "chkFile", "names relative to the target folder", ControlKind::CheckBox, Container::Frame1, Area::Main, {240, 540, 4335, 255},
     kCheckFile},
    {ControlId::txtType, "txtType", "the wildcard pattern of the entries to list", ControlKind::TextBox, Container::Frame1, Area::Main, {600, 1980, 2415, 255}, "",
     run::kDefaultPattern},
    // The five output boxes share one row of the frame. The first four filled it
    // to 360 twips of its right edge, too little for a fifth, and the frame and
    // the window keep their sizes, so the row moved left and closed up: it starts
    // at the frame's margin, 240, as its other boxes do, with the 105 twips that
    // stood between .ＴＸＴ and .ＬＳＴ between each two. Every box keeps its size.
    {ControlId::chkCreateFile0, "chkCreateFile(0)", "write the .lst file", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {1140, 2520, 795, 255}, kCheckLst},
    {ControlId::chkCreateFile1, "chkCreateFile(1)", "write the .htm page of links", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {2040, 2520, 1035, 255}, kCheckHtm},
    {ControlId::chkCreateFile3, "chkCreateFile(3)", "write the .csv table of the files", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {3180, 2520, 795, 255}, kCheckCsv},
    {ControlId::chkCreateFile4, "chkCreateFile(4)", "write the .index.html page to search and browse", ControlKind::CheckBox, Container::Frame1,
     Area::Main, {4080, 2520, 675, 255}, kCheckIndex},
    {ControlId::chkCreateFile2, "chkCreateFile(2)", "write the .txt file", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 2520, 795, 255}, kCheckTxt, "", CheckState::Checked},
    {ControlId::comStart, "comStart", "start a run", ControlKind::CommandButton, Container::Window, Area::Main,
     {3480, 5220, 1755, 375}, kCaptionStart},
    {ControlId::comEnd, "comEnd", "exit; cancel while a run goes on", ControlKind::CommandButton, Container::Window, Area::Main, {2040, 5220, 1275, 375},
     run::kCaptionExit},
    {ControlId::Label2, "Label2", "caption of txtSavePath", ControlKind::Label, Container::Window, Area::Main, {60, 900, 4575, 180},
     kLabelSavePath},
    {ControlId::Frame1, "Frame1", "the frame of the list options", ControlKind::Frame, Container::Window, Area::Main, {420, 2220, 4815, 2895},
     kFrameOptions},
    {ControlId::Label3, "Label3", "caption of txtTarget", ControlKind::Label, Container::Window, Area::Main, {60, 180, 2520, 180},
     kLabelTarget},
    {ControlId::Label4, "Label4", "caption of txtType", ControlKind::Label, Container::Frame1, Area::Main, {240, 1740, 2805, 180},
     kLabelType},
    {ControlId::Label5, "Label5", "caption of the output boxes", ControlKind::Label, Container::Frame1, Area::Main, {240, 2340, 1620, 180},
     kLabelCreateFile},
    {ControlId::Drive1, "Drive1", "the drive of the folder list", ControlKind::DriveList, Container::Window, Area::Panel, {5460, 120, 2835, 300}, ""},
    {ControlId::Dir1, "Dir1", "the folder to pick", ControlKind::FolderList, Container::Window, Area::Panel, {5460, 480, 2835, 4290}, ""},
    {ControlId::List1, "List1", "the sort box's place, never shown: the run sorts", ControlKind::SortedListBox, Container::Window, Area::Panel, {5460, 5640, 1035, 240},
     "", "", CheckState::Unchecked, Shown::No},
    {ControlId::lblStatus, "lblStatus", "the status line", ControlKind::StatusLine, Container::Window, Area::Main,
     {60, 5640, 5175, 255}, ""},
    {ControlId::Label6, "Label6", "caption of lblStatus", ControlKind::Label, Container::Window, Area::Main, {60, 5400, 990, 180},
     kLabelStatus},
    {ControlId::chkSoat, "chkSoat", "sort the list", ControlKind::CheckBox, Container::Frame1, Area::Main, {240, 840, 4095, 195},
     kCheckSoat},
    {ControlId::chkFoldaList, "chkFoldaList", "list the folders only, not the entries", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 1080, 4215, 255}, kCheckFoldaList},
    {ControlId::chkChangeMark, "chkChangeMark", "replace the folder separator by txtChangeMark", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 1320, 2895, 315}, kCheckChangeMark},
    {ControlId::txtChangeMark, "txtChangeMark", "the text that replaces the folder separator", ControlKind::TextBox, Container::Frame1, Area::Main,
     {3120, 1320, 555, 270}, "", run::kDefaultReplacement},
    {ControlId::Combo1, "Combo1", "the special folder to pick", ControlKind::DropDownList, Container::Window, Area::Panel, {5460, 5100, 2835, 300},
     ""},
    {ControlId::Label7, "Label7", "caption of Combo1", ControlKind::Label, Container::Window, Area::Panel, {5400, 4920, 1185, 180},
     kLabelSpecialFolder},
}};

/// The control `id` of the form.
constexpr const FormControl& Control(ControlId id) { return kForm[static_cast<std::size_t>(id)]; }

/// The control named `name` (exact comparison); nothing when the form has
/// no such control.
std::optional<ControlId> FindControl(std::string_view name);

/// The check box that a control is; nothing for a control of another kind.
constexpr std::optional<CheckBox> CheckBoxOf(ControlId id) {
  if (Control(id).kind != ControlKind::CheckBox) return std::nullopt;
  return static_cast<CheckBox>(id);
}

/// The text box that a control is; nothing for a control of another kind.
constexpr std::optional<TextBox> TextBoxOf(ControlId id) {
  if (Control(id).kind != ControlKind::TextBox) return std::nullopt;
  return static_cast<TextBox>(id);
}

/// Every text box and every check box, in tab order.
inline constexpr std::array kTextBoxes = {TextBox::txtTarget, TextBox::txtSavePath, TextBox::txtAddText,
                                          TextBox::txtType, TextBox::txtChangeMark};
inline constexpr std::array kCheckBoxes = {CheckBox::chkSubFolda,    CheckBox::chkFile,        CheckBox::chkCreateFile0,
                                           CheckBox::chkCreateFile1, CheckBox::chkCreateFile3, CheckBox::chkCreateFile4,
                                           CheckBox::chkCreateFile2, CheckBox::chkSoat,
                                           CheckBox::chkFoldaList,   CheckBox::chkChangeMark};

} // namespace trevik::window
