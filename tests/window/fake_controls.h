// The tests' double of the window controls that the option interlocks and the folder picker use.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/separator.h"
#include "window/form.h"
#include "window/window_controls.h"

namespace trevik::test {

/// Window controls in memory. SetValue() behaves like a real check box: on a
/// change it stores the value and runs `onValueChanged` (wired to the
/// interlocks) before it returns; setting the same value runs nothing. Every
/// value set, and every width, is journalled in order.
class FakeControls : public window::WindowControls {
public:
  FakeControls() {
    // As the real windows build theirs: from the form.
    for (window::CheckBox box : window::kCheckBoxes) values[box] = window::Control(window::ControlOf(box)).value;
  }

  std::string Text(window::TextBox box) override {
    const auto text = texts.find(box);
    return text == texts.end() ? std::string() : text->second;
  }
  window::CheckState Value(window::CheckBox box) override { return values.at(box); }
  void SetValue(window::CheckBox box, window::CheckState value) override {
    // Journalled as 0, 1, 2: unchecked, checked, grayed.
    journal.push_back(Name(box) + "=" + std::to_string(static_cast<int>(value)));
    if (values.at(box) == value) return;
    values[box] = value;
    if (onValueChanged) onValueChanged(box);
  }
  void SetText(window::TextBox box, std::string_view text) override {
    texts[box] = std::string(text);
    journal.push_back("text " + std::to_string(static_cast<int>(box)) + "=" + std::string(text));
  }
  void EnableChangeMark(window::Enabled enabled) override { changeMarkEnabled = enabled == window::Enabled::Yes; }
  void SetOuterWidth(int twips) override {
    outerWidth = twips;
    journal.push_back("width " + std::to_string(twips));
  }
  std::size_t ComboIndex() override { return comboIndex; }
  std::string ChosenDrive() override { return chosenDrive; }
  void ChooseDriveOf(std::string_view folder) override {
    choseDriveOf.emplace_back(folder);
    chosenDrive = driveOfFolder(std::string(folder));
  }
  std::string FolderListPath() override { return folderPath; }
  bool OpenFolderListPath(std::string_view folder) override {
    opened.emplace_back(folder);
    if (!openable(std::string(folder))) return false;
    std::string path(folder);
    while (path.size() > 1 && platform::EndsWithSeparator(path)) path.pop_back();
    folderPath = path;
    return true;
  }

  /// The user's click on a box: the toolkit changes the value, then the
  /// handler runs, exactly as for a change by the program.
  void Click(window::CheckBox box, window::CheckState newValue) { SetValue(box, newValue); }

  static std::string Name(window::CheckBox box) {
    switch (box) {
      case window::CheckBox::chkSubFolda: return "chkSubFolda";
      case window::CheckBox::chkFile: return "chkFile";
      case window::CheckBox::chkSoat: return "chkSoat";
      case window::CheckBox::chkFoldaList: return "chkFoldaList";
      case window::CheckBox::chkChangeMark: return "chkChangeMark";
      case window::CheckBox::chkCreateFile0: return "chkCreateFile(0)";
      case window::CheckBox::chkCreateFile1: return "chkCreateFile(1)";
      case window::CheckBox::chkCreateFile2: return "chkCreateFile(2)";
      case window::CheckBox::chkCreateFile3: return "chkCreateFile(3)";
      case window::CheckBox::chkCreateFile4: return "chkCreateFile(4)";
    }
    return "?";
  }

  std::function<void(window::CheckBox)> onValueChanged;
  std::function<bool(const std::string&)> openable = [](const std::string&) { return true; };
  std::function<std::string(const std::string&)> driveOfFolder = [](const std::string&) { return std::string("/"); };

  std::map<window::CheckBox, window::CheckState> values;
  std::map<window::TextBox, std::string> texts;
  bool changeMarkEnabled = true;
  int outerWidth = window::kCollapsedWidth;
  std::size_t comboIndex = 0;  ///< "指定しない"
  std::string chosenDrive = "/";
  std::string folderPath = "/";
  std::vector<std::string> opened;
  std::vector<std::string> choseDriveOf;
  std::vector<std::string> journal;
};

} // namespace trevik::test
