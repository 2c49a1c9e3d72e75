// trevik: the window program.
#include <QApplication>

#include "platform/code_page.h"
#include "platform/process_info.h"
#include "window/qt/frm_main.h"

int main(int argc, char** argv) {
  trevik::platform::UseUserLocale();
  // Taken before QApplication removes the options it knows: the command line
  // is the target folder as the user typed it.
  trevik::window::qt::FrmMainOptions options;
  options.commandLine = trevik::platform::JoinArguments(argc, argv);
  QApplication app(argc, argv);
  trevik::window::qt::FrmMain window(std::move(options));
  window.Load();
  return app.exec();
}
