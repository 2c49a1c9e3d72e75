// The main of the widget tests, on the offscreen platform; with --screenshot it renders the window to PNG instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

} // namespace

int main(int argc, char** argv) {
  // The tests and the pictures need no display; a platform asked for
  // explicitly (say xcb, to watch) is left alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool screenshot = argc >= 3 && std::strcmp(argv[1], "--screenshot") == 0;
  if (!screenshot) ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (screenshot) return Screenshot(argv[2], argc >= 4 ? argv[3] : nullptr);
  return RUN_ALL_TESTS();
}
