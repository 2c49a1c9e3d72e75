// trevik: the window program.
#include <QApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "listing/let_go_threads.h"
#include "platform/code_page.h"
#include "platform/name_form.h"
#include "platform/process_info.h"
#include "platform/session_bus.h"
#include "platform/terminal.h"
#include "platform/user_language.h"
#include "window/program_options.h"
#include "window/qt/frm_main.h"

namespace {

// --help and --version: asked for, so they go to standard output; one that
// cannot take them is a failure.
int Print(const std::string& utf8) {
  if (trevik::platform::WriteStdout(trevik::platform::ToNameForm(utf8))) return 0;
  return 1;
}

// Qt's own words while its platform starts, held back: without a display
// they are its warnings ("could not connect to display") and then a fatal
// error that aborts the process with "Reinstalling the application may fix
// this problem", where one line of ours and exit status 1 say it all.
std::vector<std::string>& HeldMessages() {
  static std::vector<std::string> held;
  return held;
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    trevik::platform::WriteStderr(
        trevik::platform::ToNameForm(trevik::window::NoDisplayText(trevik::platform::UserMessageLanguage())));
    std::_Exit(1);
  }
  HeldMessages().push_back(text.toLocal8Bit().toStdString());
}

} // namespace

int main(int argc, char** argv) {
  if (!trevik::platform::UseUserLocale()) {
    // No window could show it: the names would be read in the wrong code page.
    std::fputs("trevik: out of memory while starting\n", stderr);
    return 1;
  }
  if (const std::optional<std::string> text = trevik::window::TextToPrint(
          trevik::platform::ProgramArguments(argc, argv), trevik::platform::UserMessageLanguage()))
    return Print(*text);
  // Taken before QApplication removes the options it knows: the command line
  // is the target folder as the user typed it.
  trevik::window::qt::FrmMainOptions options;
  options.commandLine = trevik::platform::JoinArguments(argc, argv);
  // Qt's accessibility would otherwise have D-Bus start a bus of its own,
  // which stays behind when the window ends.
  trevik::platform::KeepFromStartingASessionBus();
  int status = 0;
  {
    const QtMessageHandler qtOwn = qInstallMessageHandler(HoldWhileStarting);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtOwn);
    // The platform started: what Qt said on the way is its to say after all.
    for (const std::string& held : HeldMessages()) std::fprintf(stderr, "%s\n", held.c_str());
    HeldMessages().clear();
    trevik::window::qt::FrmMain window(std::move(options));
    window.Load();
    status = app.exec();
  }
  // The window and the display's connection are gone; a read that a cancel
  // let go on a hung share does not keep the program from ending.
  std::fflush(stderr);
  return trevik::listing::EndOfProgram(status);
}
