// The window controls that the option interlocks and the folder picker work on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "window/form_inputs.h"

namespace trevik::window {

/// Outer widths of the window in twips: the main area alone, and with the
/// folder picker panel beside it.
inline constexpr int kCollapsedWidth = 5460;
inline constexpr int kOpenWidth = 8460;

/// Whether a control takes input.
enum class Enabled { No, Yes };

/// The operations of the window that its option handlers and the folder picker
/// need, written without a toolkit. Implemented by the Qt window and by the
/// tests' double. Every call happens on the one thread of the program.
class WindowControls : public FormFields {
public:
  /// Replaces the text of txtTarget, txtSavePath or txtAddText with `text`,
  /// in the names' form (a folder path as the file system holds it).
  /// Text() gives it back byte for byte until the user edits the
  /// field (or a screen reader writes it), whatever the display could show
  /// of it.
  virtual void SetText(TextBox box, std::string_view text) = 0;
  /// Enables or disables txtChangeMark; its text stays as it is.
  virtual void EnableChangeMark(Enabled enabled) = 0;
  /// Sets the window's outer width in twips (kCollapsedWidth or kOpenWidth).
  virtual void SetOuterWidth(int twips) = 0;

  /// The position of the item chosen in Combo1, 0 for its first item
  /// (Combo1 accepts no typing, so one of its items is always chosen).
  virtual std::size_t ComboIndex() = 0;
  /// The root folder of the drive chosen in Drive1, such as "/" or "/media/usb".
  virtual std::string ChosenDrive() = 0;
  /// Chooses in Drive1 the drive that holds `folder`, without running
  /// Drive1's change handler.
  virtual void ChooseDriveOf(std::string_view folder) = 0;
  /// The folder opened in Dir1: no final separator except for the root "/".
  virtual std::string FolderListPath() = 0;
  /// Opens `folder` in Dir1 (a final separator is allowed). False, with Dir1
  /// left as it was, when `folder` names no folder.
  virtual bool OpenFolderListPath(std::string_view folder) = 0;
};

} // namespace trevik::window
