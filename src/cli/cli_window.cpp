// The window operations of the command line, and the run of trevik-list.
#include "cli/cli_window.h"

#include "platform/code_page.h"
#include "platform/path_kind.h"
#include "platform/separator.h"
#include "platform/terminal.h"

namespace trevik::cli {

using window::CheckBox;
using window::TextBox;

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

int Box(bool on) { return on ? window::kChecked : window::kUnchecked; }

// Text for the terminal, in its code page (UTF-8 passes as it is).
std::string ForTerminal(std::string_view utf8) { return platform::TerminalText(utf8); }

// The end of `text` that fits in `columns`, led by an ellipsis when cut:
// for a path the deepest part says most.
std::string FitTail(std::string_view text, int columns) {
  if (platform::DisplayWidth(text) <= columns) return std::string(text);
  const std::string_view ellipsis = "…";  // one column
  return std::string(ellipsis) + std::string(text.substr(platform::TailThatFits(text, columns - 1)));
}

} // namespace

CliWindow::CliWindow(const CliOptions& o, Progress progress)
    : caption_(window::kCaptionExit), quiet_(o.quiet), progress_(progress) {
  texts_[TextBox::txtTarget] = o.target;
  texts_[TextBox::txtSavePath] = o.base;
  texts_[TextBox::txtType] = o.pattern;
  texts_[TextBox::txtAddText] = o.prefix;
  texts_[TextBox::txtChangeMark] = o.replacement.value_or("");
  values_[CheckBox::chkSubFolda] = Box(o.subfolders);
  values_[CheckBox::chkFile] = Box(o.relative);
  values_[CheckBox::chkSoat] = Box(o.sort);
  values_[CheckBox::chkFoldaList] = Box(o.foldersOnly);
  values_[CheckBox::chkChangeMark] = Box(o.replacement.has_value());
  values_[CheckBox::chkCreateFile0] = Box(o.lst);
  values_[CheckBox::chkCreateFile1] = Box(o.htm);
  values_[CheckBox::chkCreateFile2] = Box(o.txt);
}

void CliWindow::SetStatus(std::string_view text) {
  status_ = std::string(text);
  statusDirty_ = true;
  if (status_.empty()) ClearProgress();
}

void CliWindow::ProcessEvents() {
  if (controller_ == nullptr) return;
  if (platform::TakeInterrupt()) controller_->ExitOrCancel();
  ReportUnreadableFolders();
  if (progress_ == Progress::Shown && statusDirty_) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ >= kRedrawInterval) {
      lastDraw_ = now;
      DrawProgress();
    }
  }
}

void CliWindow::ReportUnreadableFolders() {
  const auto& unreadable = controller_->Engine().UnreadableFolders;
  for (; reportedUnreadable_ < unreadable.size(); ++reportedUnreadable_) {
    const auto& folder = unreadable[reportedUnreadable_];
    Report("cannot read " + folder.path + ": " + folder.reason);
  }
}

void CliWindow::DrawProgress() {
  statusDirty_ = false;
  if (status_.empty()) {
    ClearProgress();
    return;
  }
  const int columns = platform::TerminalColumns() - 1;
  platform::WriteStderr("\r" + ForTerminal(FitTail(status_, columns > 1 ? columns : 1)) + "\x1b[K");
  lineShown_ = true;
}

void CliWindow::ClearProgress() {
  if (!lineShown_) return;
  platform::WriteStderr("\r\x1b[K");
  lineShown_ = false;
}

void CliWindow::ShowMessage(std::string_view text) {
  ClearProgress();
  if (quiet_ && text == window::kMsgCompleted) return;
  platform::WriteStderr(ForTerminal(text) + "\n");
}

void CliWindow::Report(std::string_view line) {
  ClearProgress();
  platform::WriteStderr(ForTerminal("trevik-list: " + std::string(line)) + "\n");
}

int RunTrevikList(const std::vector<std::string>& args) {
  ParsedCommandLine parsed = ParseCommandLine(args);
  switch (parsed.action) {
  case ParsedCommandLine::Action::Help:
    platform::WriteStderr(HelpText());
    return kExitDone;
  case ParsedCommandLine::Action::Version:
    platform::WriteStderr(VersionText());
    return kExitDone;
  case ParsedCommandLine::Action::UsageError:
    platform::WriteStderr(ForTerminal("trevik-list: " + parsed.error + "\nTry 'trevik-list --help'.\n"));
    return kExitUsage;
  case ParsedCommandLine::Action::Run:
    break;
  }
  CliOptions& options = parsed.options;
  // A shell's completion often leaves the final separator off a folder name;
  // the field check would reject it.
  if (!platform::EndsWithSeparator(options.target) && platform::IsFolder(options.target))
    options.target += platform::kFolderSeparator;

  const Progress progress =
      !options.quiet && platform::StderrIsTerminal() ? Progress::Shown : Progress::Hidden;
  CliWindow cli(options, progress);
  window::RunController controller(cli);
  cli.Attach(controller);
  platform::CatchInterrupts();

  switch (controller.Start()) {
  case window::RunOutcome::Ignored:
  case window::RunOutcome::BadField:
    return kExitUsage;
  case window::RunOutcome::TargetUnopenable:
  case window::RunOutcome::OutputFailed:
    return kExitFailed;
  case window::RunOutcome::Cancelled:
    return kExitCancelled;
  case window::RunOutcome::Completed:
    break;
  }
  cli.ReportUnreadableFolders();
  if (const std::size_t replaced = controller.ReplacedCharacters(); replaced != 0)
    cli.Report(std::to_string(replaced) + " character(s) that the code page " + platform::SystemCodePageName() +
               " cannot hold were written as \"?\"");
  return controller.Engine().UnreadableFolders.empty() ? kExitDone : kExitFailed;
}

} // namespace trevik::cli
