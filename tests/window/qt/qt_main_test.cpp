// The main of the widget tests, on the offscreen platform; with --screenshot it renders the window to PNG instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window/shown_words.h"
#include "window/accessible_names.h"
#include "window/form.h"
#include "window/qt/frm_main.h"

namespace {

// Renders the window as a user first sees it, and with the picker panel open.
int Screenshot(const char* collapsedPng, const char* openPng) {
  trevik::window::qt::FrmMainOptions options;
  options.commandLine = "/home/user/Documents/";
  QGuiApplication::clipboard()->setText("http://fileserver/share/");
  trevik::window::qt::FrmMain window(std::move(options));
  window.Load();
  // As the installed program starts for a user, not with the folder of
  // whoever built the picture.
  window.SetText(trevik::window::TextBox::txtSavePath, "/home/user/Documents/Tovmark");
  QCoreApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(collapsedPng), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", collapsedPng);
    return 1;
  }
  if (openPng) {
    window.Picker().FoldaSelectClicked(0);
    QCoreApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(openPng), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", openPng);
      return 1;
    }
  }
  return 0;
}

const char* RoleName(trevik::window::AccessibleRole role) {
  using trevik::window::AccessibleRole;
  switch (role) {
    case AccessibleRole::PushButton: return "PushButton";
    case AccessibleRole::Label: return "Label";
    case AccessibleRole::Text: return "Text";
    case AccessibleRole::CheckBox: return "CheckBox";
    case AccessibleRole::Grouping: return "Grouping";
    case AccessibleRole::ComboBox: return "ComboBox";
    case AccessibleRole::List: return "List";
    case AccessibleRole::StatusBar: return "StatusBar";
    case AccessibleRole::Hidden: return "Hidden";
  }
  return "?";
}

// What a screen reader must find in the window, for the test that reads the
// window through the desktop's accessibility bus: one line per control (its
// name, role, announced name, the caption of its label, its place in the
// client area in pixels at 96 DPI), then the catalogue's words.
int AccessibleTable() {
  using namespace trevik::window;
  for (const AccessibleControl& row : kAccessible) {
    const FormControl& control = Control(row.id);
    int left = control.place.left;
    int top = control.place.top;
    if (control.container == Container::Frame1) {
      left += Control(ControlId::Frame1).place.left;
      top += Control(ControlId::Frame1).place.top;
    }
    const std::string label = row.labelledBy && Control(*row.labelledBy).kind == ControlKind::Label
                                  ? std::string(Control(*row.labelledBy).caption)
                                  : std::string();
    std::printf("control\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\n", std::string(control.name).c_str(), RoleName(row.role),
                std::string(row.name).c_str(), label.c_str(), TwipsToPixels(left), TwipsToPixels(top),
                TwipsToPixels(control.place.width), TwipsToPixels(control.place.height));
  }
  for (const trevik::run::Word& word : trevik::window::kShownWords)
    std::printf("word\t%s\t%s\n", std::string(word.name).c_str(), std::string(word.text).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  // The tests and the pictures need no display; a platform asked for
  // explicitly (say xcb, to watch) is left alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 2 && std::strcmp(argv[1], "--accessible-table") == 0) return AccessibleTable();
  const bool screenshot = argc >= 3 && std::strcmp(argv[1], "--screenshot") == 0;
  if (!screenshot) ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (screenshot) return Screenshot(argv[2], argc >= 4 ? argv[3] : nullptr);
  return RUN_ALL_TESTS();
}
