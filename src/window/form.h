// The form of frmMain as data: every control's name, kind, place in twips, caption and first state, in tab order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "window/window_controls.h"
#include "window/window_ops.h"

namespace trevik::window {

/// The window's own caption, and the title of every message box.
inline constexpr std::string_view kWindowTitle = "Trevik";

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

/// Every control of the form; the value of each is its place in the tab
/// order, 0 first.
enum class ControlId : std::size_t {
  comPathAdd,
  Label1,
  txtTarget,
  comFoldaSelect0,
  txtSavePath,
  comFoldaSelect1,
  txtAddText,
  comDelText,
  chkSubFolda,
  chkFile,
  txtType,
  chkCreateFile0,
  chkCreateFile1,
  chkCreateFile2,
  comStart,
  comEnd,
  Label2,
  Frame1,
  Label3,
  Label4,
  Label5,
  Drive1,
  Dir1,
  List1,
  lblStatus,
  Label6,
  chkSoat,
  chkFoldaList,
  chkChangeMark,
  txtChangeMark,
  Combo1,
  Label7,
};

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
  ControlKind kind;
  Container container;
  Area area;
  TwipsRect place;
  /// The caption (UTF-8) of a button, label, check box or frame; empty for
  /// the others.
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
inline constexpr std::array<FormControl, 32> kForm = {{
    {ControlId::comPathAdd, "comPathAdd", ControlKind::CommandButton, Container::Window, Area::Panel,
     {6840, 5520, 1455, 375}, "決定"},
    {ControlId::Label1, "Label1", ControlKind::Label, Container::Window, Area::Main, {60, 1620, 2730, 180},
     "●ファイル名の前に付加する文字列"},
    {ControlId::txtTarget, "txtTarget", ControlKind::TextBox, Container::Window, Area::Main, {540, 420, 3675, 270},
     ""},
    {ControlId::comFoldaSelect0, "comFoldaSelect(0)", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 420, 975, 315}, "入力支援"},
    {ControlId::txtSavePath, "txtSavePath", ControlKind::TextBox, Container::Window, Area::Main,
     {540, 1140, 3675, 270}, ""},
    {ControlId::comFoldaSelect1, "comFoldaSelect(1)", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 1140, 975, 315}, "入力支援"},
    {ControlId::txtAddText, "txtAddText", ControlKind::TextBox, Container::Window, Area::Main,
     {540, 1860, 3675, 255}, ""},
    {ControlId::comDelText, "comDelText", ControlKind::CommandButton, Container::Window, Area::Main,
     {4320, 1860, 975, 315}, "消去"},
    {ControlId::chkSubFolda, "chkSubFolda", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 300, 2835, 195}, "サブフォルダもリストする"},
    {ControlId::chkFile, "chkFile", ControlKind::CheckBox, Container::Frame1, Area::Main, {240, 540, 4335, 255},
     "ファイル名のみリストする（サブフォルダ名は付加）"},
    {ControlId::txtType, "txtType", ControlKind::TextBox, Container::Frame1, Area::Main, {600, 1980, 2415, 255}, "",
     "*.*"},
    {ControlId::chkCreateFile0, "chkCreateFile(0)", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {1500, 2520, 795, 255}, ".ＬＳＴ"},
    {ControlId::chkCreateFile1, "chkCreateFile(1)", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {2520, 2520, 1035, 255}, ".ＨＴＭＬ"},
    {ControlId::chkCreateFile2, "chkCreateFile(2)", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {600, 2520, 795, 255}, ".ＴＸＴ", "", CheckState::Checked},
    {ControlId::comStart, "comStart", ControlKind::CommandButton, Container::Window, Area::Main,
     {3480, 5220, 1755, 375}, "開始"},
    {ControlId::comEnd, "comEnd", ControlKind::CommandButton, Container::Window, Area::Main, {2040, 5220, 1275, 375},
     "終了"},
    {ControlId::Label2, "Label2", ControlKind::Label, Container::Window, Area::Main, {60, 900, 4575, 180},
     "●ファイルを保存するフォルダ(ファイル名も指定してください)"},
    {ControlId::Frame1, "Frame1", ControlKind::Frame, Container::Window, Area::Main, {420, 2220, 4815, 2895},
     "リストオプション"},
    {ControlId::Label3, "Label3", ControlKind::Label, Container::Window, Area::Main, {60, 180, 2520, 180},
     "●ファイルをリスト化するフォルダ"},
    {ControlId::Label4, "Label4", ControlKind::Label, Container::Frame1, Area::Main, {240, 1740, 2805, 180},
     "●次の形式のファイルのみリストする"},
    {ControlId::Label5, "Label5", ControlKind::Label, Container::Frame1, Area::Main, {240, 2340, 1620, 180},
     "●作成されるファイル"},
    {ControlId::Drive1, "Drive1", ControlKind::DriveList, Container::Window, Area::Panel, {5460, 120, 2835, 300}, ""},
    {ControlId::Dir1, "Dir1", ControlKind::FolderList, Container::Window, Area::Panel, {5460, 480, 2835, 4290}, ""},
    {ControlId::List1, "List1", ControlKind::SortedListBox, Container::Window, Area::Panel, {5460, 5640, 1035, 240},
     "", "", CheckState::Unchecked, Shown::No},
    {ControlId::lblStatus, "lblStatus", ControlKind::StatusLine, Container::Window, Area::Main,
     {60, 5640, 5175, 255}, ""},
    {ControlId::Label6, "Label6", ControlKind::Label, Container::Window, Area::Main, {60, 5400, 990, 180},
     "●ステータス"},
    {ControlId::chkSoat, "chkSoat", ControlKind::CheckBox, Container::Frame1, Area::Main, {240, 840, 4095, 195},
     "リスト内容をソートする"},
    {ControlId::chkFoldaList, "chkFoldaList", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 1080, 4215, 255}, "フォルダ名のみリスト"},
    {ControlId::chkChangeMark, "chkChangeMark", ControlKind::CheckBox, Container::Frame1, Area::Main,
     {240, 1320, 2895, 315}, "フォルダの区切り文字を変換　→"},
    {ControlId::txtChangeMark, "txtChangeMark", ControlKind::TextBox, Container::Frame1, Area::Main,
     {3120, 1320, 555, 270}, "", "/"},
    {ControlId::Combo1, "Combo1", ControlKind::DropDownList, Container::Window, Area::Panel, {5460, 5100, 2835, 300},
     ""},
    {ControlId::Label7, "Label7", ControlKind::Label, Container::Window, Area::Panel, {5400, 4920, 1185, 180},
     "●特殊フォルダ"},
}};

/// The control `id` of the form.
constexpr const FormControl& Control(ControlId id) { return kForm[static_cast<std::size_t>(id)]; }

/// The control named `name` (exact comparison); nothing when the form has
/// no such control.
std::optional<ControlId> FindControl(std::string_view name);

/// The control of a check box or text box of the window operations.
ControlId ControlOf(CheckBox box);
ControlId ControlOf(TextBox box);

/// The check box that a control is; nothing for a control of another kind.
std::optional<CheckBox> CheckBoxOf(ControlId id);
/// The text box that a control is; nothing for a control of another kind.
std::optional<TextBox> TextBoxOf(ControlId id);

} // namespace trevik::window
