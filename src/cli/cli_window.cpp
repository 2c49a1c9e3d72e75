// The window operations of the command line, and the run of trevik-list.
#include "cli/cli_window.h"

#include "platform/code_page.h"

#include "listing/string_list.h"
#include "platform/false_warnings.h"
#include "platform/name_form.h"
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

window::CheckState Box(bool on) { return on ? window::CheckState::Checked : window::CheckState::Unchecked; }

// A message laid out as the window's box shows it, in the terminal's code
// page, each name in it quoted on its own: a name's own line breaks become
// escapes and cannot forge lines. The system's own words need no quoting.
std::string ForTerminal(const window::Message& message) {
  const window::Message quoted{message.kind, message.text, platform::QuoteForTerminal(message.subject),
                               platform::QuoteForTerminal(message.reason)};
  return window::BoxText(quoted, window::TextForm::Names);
}

// `text` (in the terminal's code page) quoted, and cut to its end that fits
// in `columns`, led by an ellipsis when cut: for a path the deepest part says
// most.
std::string FitTail(const std::string& text, int columns) {
  std::string whole = platform::QuoteForTerminal(text);
  if (platform::DisplayWidth(whole) <= columns) return whole;
  return platform::ToNameForm("…") + platform::QuotedTailThatFits(text, columns - 1);
}

} // namespace

CliWindow::CliWindow(const CliOptions& o, Progress progress)
    : quiet_(o.quiet), progress_(progress) {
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

void CliWindow::SetStatus(std::string_view names, std::string_view words) {
  statusNames_.assign(names);
  statusWords_.assign(words);
  statusDirty_ = true;
  if (names.empty() && words.empty()) ClearProgress();
}

void CliWindow::ProcessEvents() {
  if (controller_ == nullptr) return;
  if (const platform::Interrupt interrupt = platform::TakeInterrupt(); interrupt != platform::Interrupt::None) {
    if (interrupt_ == platform::Interrupt::None) interrupt_ = interrupt;
    controller_->ExitOrCancel();
  }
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
  const auto& unreadable = controller_->Engine().UnreadableFolders();
  for (; reportedUnreadable_ < unreadable.size(); ++reportedUnreadable_) {
    const auto& folder = unreadable[reportedUnreadable_];
    Report("cannot read " + platform::QuoteForTerminal(folder.path) + ": " + platform::QuoteForTerminal(folder.reason));
  }
}

void CliWindow::ReportLineBreaks(const listing::StringList& entries) {
  // The page frames such a name (&#10; in the text, %0A in the target); only
  // the plain lists cannot.
  if (values_[CheckBox::chkCreateFile0] != window::CheckState::Checked &&
      values_[CheckBox::chkCreateFile2] != window::CheckState::Checked)
    return;
  std::size_t count = 0;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const std::string_view entry = entries[index];
    if (entry.find_first_of("\r\n") == std::string_view::npos) continue;
    ++count;
    Report("a line break in this name splits its line in the lists: " + platform::QuoteForTerminal(entry));
  }
  if (count == 0) return;
  Report(count == 1 ? std::string("1 name holds a line break and reads as several lines of the lists")
                     : std::to_string(count) + " names hold a line break and read as several lines of the lists");
}

void CliWindow::DrawProgress() {
  statusDirty_ = false;
  if (statusNames_.empty() && statusWords_.empty()) {
    ClearProgress();
    return;
  }
  const int columns = platform::TerminalColumns() - 1;
  // The terminal shares the locale: names go as they are, the words in its
  // code page, and the whole quoted so that no name can act on the terminal.
  const std::string line = statusNames_ + platform::ToNameForm(statusWords_);
  TREVIK_FALSE_RESTRICT_BEGIN
  platform::WriteStderr("\r" + FitTail(line, columns > 1 ? columns : 1) + "\x1b[K");
  TREVIK_FALSE_RESTRICT_END
  lineShown_ = true;
}

void CliWindow::ClearProgress() {
  if (!lineShown_) return;
  platform::WriteStderr("\r\x1b[K");
  lineShown_ = false;
}

void CliWindow::ShowMessage(const window::Message& message) {
  ClearProgress();
  if (quiet_ && message.kind == window::MessageKind::Completed) return;
  platform::WriteStderr(ForTerminal(message) + "\n");
}

void CliWindow::Report(std::string_view line) {
  ClearProgress();
  platform::WriteStderr("trevik-list: " + std::string(line) + "\n");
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
    platform::WriteStderr(platform::QuoteForTerminal("trevik-list: " + parsed.error) + "\nTry 'trevik-list --help'.\n");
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
    // Only an interrupt cancels here; the key's status stands in should none be known.
    return platform::ExitStatusFor(cli.CancelledBy() != platform::Interrupt::None ? cli.CancelledBy()
                                                                                  : platform::Interrupt::Key);
  case window::RunOutcome::Completed:
    break;
  }
  cli.ReportUnreadableFolders();
  cli.ReportLineBreaks(controller.Engine().Entries());
  if (const std::size_t replaced = controller.ReplacedCharacters(); replaced != 0)
    cli.Report(std::to_string(replaced) + " character(s) that the code page " + platform::SystemCodePageName() +
               " cannot hold were written as \"?\"");
  return controller.Engine().UnreadableFolders().empty() ? kExitDone : kExitFailed;
}

} // namespace trevik::cli
