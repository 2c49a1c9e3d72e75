// trevik: the window program.
#include <QApplication>

#include <cstdio>

#include "platform/code_page.h"
#include "platform/process_info.h"
#include "window/qt/frm_main.h"

int main(int argc, char** argv) {
  if (!trevik::platform::UseUserLocale()) {
    // No window could show it: the names would be read in the wrong code page.
    std::fputs("trevik: out of memory while starting\n", stderr);
    return 1;
  }
  // Taken before QApplication removes the options it knows: the command line
  // is the target folder as the user typed it.
  trevik::window::qt::FrmMainOptions options;
  options.commandLine = trevik::platform::JoinArguments(argc, argv);
  QApplication app(argc, argv);
  trevik::window::qt::FrmMain window(std::move(options));
  window.Load();
  return app.exec();
}
