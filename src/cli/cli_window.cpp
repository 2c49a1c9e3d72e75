// The window operations of the command line, and the run of trevik-list.
#include "cli/cli_window.h"

#include <new>

#include "platform/code_page.h"

#include "listing/string_list.h"
#include "base/false_warnings.h"
#include "platform/name_form.h"
#include "platform/separator.h"
#include "platform/terminal.h"
#include "text/terminal_text.h"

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

// What is wrong with a field, in plain words, naming it.
std::string FieldWords(window::MessageKind kind, window::FieldProblem problem, const std::string& shown) {
  const std::string separator(platform::kFolderSeparatorText);
  const bool target = kind == window::MessageKind::BadTarget;
  const std::string field = target ? "the folder to list" : "the base path";
  switch (problem) {
  case window::FieldProblem::Empty:
    return field + " is empty";
  case window::FieldProblem::NoFinalSeparator:
    return field + " must end with " + separator + ": " + shown;
  case window::FieldProblem::FinalSeparator:
    return field + " must not end with " + separator + ", it needs a file name: " + shown;
  case window::FieldProblem::NoFileName:
    return field + " must end with a file name, not . or ..: " + shown;
  case window::FieldProblem::None:
    break;
  }
  return field + " is not right: " + shown;
}

std::string OutOfMemoryWords(const window::Message& message, const std::string& shown) {
  switch (message.step) {
  case window::RunStep::Listing:
    return "out of memory while listing " + shown;
  case window::RunStep::Sorting:
    return "out of memory while sorting the list";
  case window::RunStep::Writing:
    return shown.empty() ? std::string("out of memory while writing the lists") : "out of memory while writing " + shown;
  case window::RunStep::None:
    break;
  }
  return "out of memory while starting the run";
}

// A message as one line of stderr: the program's name, the window's own
// text in the terminal's code page, then what is wrong and what it is about
// in plain words. Every name in it is quoted, so that none can act on the
// terminal or forge a line.
std::string ForTerminal(const window::Message& message) {
  const std::string shown = text::QuoteForTerminal(message.subject);
  const std::string reason = text::QuoteForTerminal(message.reason);
  std::string words;
  switch (message.kind) {
  case window::MessageKind::Completed:
    break;
  case window::MessageKind::BadTarget:
  case window::MessageKind::BadSavePath:
    words = FieldWords(message.kind, message.problem, shown);
    break;
  case window::MessageKind::TargetUnopenable:
    words = "cannot open " + shown + ": " + reason;
    break;
  case window::MessageKind::CannotSave:
    words = "cannot write " + shown + ": " + reason;
    break;
  case window::MessageKind::OutOfMemory:
    // The words that scripts and users look for come first.
    return "trevik-list: " + OutOfMemoryWords(message, shown) + "\n";
  }
  std::string line = "trevik-list: " + window::ComposeText("", message.text, window::TextForm::Names);
  if (!words.empty()) line += " " + words;
  return line + "\n";
}

// `text` (in the terminal's code page) quoted, and cut to its end that fits
// in `columns`, led by an ellipsis when cut: for a path the deepest part says
// most.
std::string FitTail(const std::string& text, int columns) {
  std::string whole = text::QuoteForTerminal(text);
  if (text::DisplayWidth(whole) <= columns) return whole;
  return platform::ToNameForm("…") + text::QuotedTailThatFits(text, columns - 1);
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
    const auto now = platform::CoarseClock::now();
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
    Report("cannot read " + text::QuoteForTerminal(folder.path) + ": " + text::QuoteForTerminal(folder.reason));
  }
}

void CliWindow::ReportLineBreaks(const listing::StringList& entries) {
  // The page frames such a name (&#10; in the text, %0A in the target); only
  // the plain lists cannot.
  if (values_[CheckBox::chkCreateFile0] != window::CheckState::Checked &&
      values_[CheckBox::chkCreateFile2] != window::CheckState::Checked)
    return;
  // One search per byte value scans at memory speed, where a search for
  // either of two would test each byte against both.
  const auto hasBreak = [](std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
  };
  std::size_t count = 0;
  std::string scratch;
  // A folder's path is shared by all its entries in the list: looked at once
  // for all of them, and a break in it named with each, as each is a line.
  std::string_view lastHead;
  bool lastHeadBreaks = false;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const listing::StringParts parts = entries[index];
    if (!listing::SameStoredText(parts.head, lastHead)) {
      lastHead = parts.head;
      lastHeadBreaks = hasBreak(parts.head);
    }
    if (!lastHeadBreaks && !hasBreak(parts.tail)) continue;
    ++count;
    Report("a line break in this name splits its line in the lists: " + text::QuoteForTerminal(parts.Joined(scratch)));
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
  const std::string line = window::ComposeText(statusNames_, statusWords_, window::TextForm::Names);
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
  platform::WriteStderr(ForTerminal(message));
}

void CliWindow::Report(std::string_view line) {
  ClearProgress();
  platform::WriteStderr("trevik-list: " + std::string(line) + "\n");
}

namespace {

// --help and --version: asked for, so they go to standard output; one that
// cannot take them is a failure like any other write.
int Print(const std::string& text) {
  std::string reason;
  if (platform::WriteStdout(text, &reason)) return kExitDone;
  platform::WriteStderr("trevik-list: cannot write to standard output: " + text::QuoteForTerminal(reason) + "\n");
  return kExitFailed;
}

int Run(CliOptions& options) {
  // TARGET names a folder whether or not it ends with the separator, which a
  // shell's completion often leaves off. Given one, a name that is missing or
  // no folder is then "cannot open" with the system's reason.
  if (!options.target.empty() && !platform::EndsWithSeparator(options.target))
    options.target += platform::kFolderSeparator;

  const Progress progress =
      !options.quiet && platform::StderrIsTerminal() ? Progress::Shown : Progress::Hidden;
  CliWindow cli(options, progress);
  window::RunController controller(cli);
  controller.SetFolderLinks(options.noFollow ? listing::FolderLinks::ListOnly : listing::FolderLinks::Follow);
  controller.SetReadThreads(options.jobs);
  cli.Attach(controller);
  platform::CatchInterrupts();

  switch (controller.Start()) {
  case window::RunOutcome::Ignored:
  case window::RunOutcome::BadField:
    return kExitUsage;
  case window::RunOutcome::TargetUnopenable:
  case window::RunOutcome::OutputFailed:
  case window::RunOutcome::OutOfMemory:
    return kExitFailed;
  case window::RunOutcome::Cancelled:
    // Only an interrupt cancels here; the key's status stands in should none be known.
    return platform::ExitStatusFor(cli.CancelledBy() != platform::Interrupt::None ? cli.CancelledBy()
                                                                                  : platform::Interrupt::Key);
  case window::RunOutcome::Completed:
    break;
  }
  try {
    cli.ReportUnreadableFolders();
    cli.ReportLineBreaks(controller.Engine().Entries());
    if (const std::size_t replaced = controller.ReplacedCharacters(); replaced != 0)
      cli.Report(std::to_string(replaced) + " character(s) that the code page " + platform::SystemCodePageName() +
                 " cannot hold were written as \"?\"");
  } catch (const std::bad_alloc&) {
    // The lists are written; only what would have been said about them is not.
    platform::WriteStderr("trevik-list: out of memory while naming what the lists lack or split\n");
    return kExitFailed;
  }
  return controller.Engine().UnreadableFolders().empty() ? kExitDone : kExitFailed;
}

} // namespace

int RunTrevikList(const std::vector<std::string>& args) {
  try {
    ParsedCommandLine parsed = ParseCommandLine(args);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
      return Print(HelpText());
    case ParsedCommandLine::Action::Version:
      return Print(VersionText());
    case ParsedCommandLine::Action::UsageError:
      // One line, as every message: the hint follows what is wrong.
      platform::WriteStderr(text::QuoteForTerminal("trevik-list: " + parsed.error) +
                            " (see trevik-list --help)\n");
      return kExitUsage;
    case ParsedCommandLine::Action::Run:
      break;
    }
    return Run(parsed.options);
  } catch (const std::bad_alloc&) {
    // A run catches its own; this is memory that ran out before one began
    // (the collator, the arguments). A literal needs no memory to be written.
    platform::WriteStderr("trevik-list: out of memory while starting the run\n");
    return kExitFailed;
  }
}

} // namespace trevik::cli
