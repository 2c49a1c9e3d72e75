// The window operations of the command line, and the run of trevik-list.
#include "cli/cli_window.h"

#include <new>
#include <optional>

#include "platform/code_page.h"

#include "listing/string_list.h"
#include "base/false_warnings.h"
#include "platform/name_form.h"
#include "platform/separator.h"
#include "platform/process_info.h"
#include "platform/terminal.h"
#include "platform/user_language.h"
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
std::string FieldWords(const Messages& m, window::MessageKind kind, window::FieldProblem problem,
                       const std::string& shown) {
  const std::string separator(platform::kFolderSeparatorText);
  const std::string field = m.Text(kind == window::MessageKind::BadTarget ? Say::TheTarget : Say::TheBasePath);
  switch (problem) {
  case window::FieldProblem::Empty:
    return m.Text(Say::FieldEmpty, {field});
  case window::FieldProblem::NoFinalSeparator:
    return m.Text(Say::FieldNoFinalSeparator, {field, separator, shown});
  case window::FieldProblem::FinalSeparator:
    return m.Text(Say::FieldFinalSeparator, {field, separator, shown});
  case window::FieldProblem::NoFileName:
    return m.Text(Say::FieldNoFileName, {field, shown});
  case window::FieldProblem::None:
    break;
  }
  return m.Text(Say::FieldWrong, {field, shown});
}

std::string OutOfMemoryWords(const Messages& m, const window::Message& message, const std::string& shown) {
  switch (message.step) {
  case window::RunStep::Listing:
    return m.Text(Say::OutOfMemoryListing, {shown});
  case window::RunStep::Sorting:
    return m.Text(Say::OutOfMemorySorting);
  case window::RunStep::Writing:
    return shown.empty() ? m.Text(Say::OutOfMemoryWritingAll) : m.Text(Say::OutOfMemoryWriting, {shown});
  case window::RunStep::None:
    break;
  }
  return m.Text(Say::OutOfMemoryStarting);
}

// A message as one line of stderr: the program's name, then what is wrong
// and what it is about, in the user's language (in Japanese the window's own
// text leads). Every name in it is quoted, so that none can act on the
// terminal or forge a line.
std::string ForTerminal(const Messages& m, const window::Message& message, const output::StdoutList* stdoutList) {
  const std::string shown = text::QuoteForTerminal(message.subject);
  const std::string reason = text::QuoteForTerminal(message.reason);
  std::string words;
  switch (message.kind) {
  case window::MessageKind::Completed:
    words = m.Text(Say::Completed);
    break;
  case window::MessageKind::BadTarget:
  case window::MessageKind::BadSavePath:
    words = FieldWords(m, message.kind, message.problem, shown);
    if (m.Language() == platform::MessageLanguage::Japanese)
      words = window::ComposeText("", message.text, window::TextForm::Names) + " " + words;
    break;
  case window::MessageKind::TargetUnopenable:
    words = m.Text(Say::CannotOpen, {shown, reason});
    break;
  case window::MessageKind::CannotSave:
    if (message.stream) {
      // `| head` closing the pipe is how such a reader says it has enough.
      if (stdoutList != nullptr && stdoutList->ReaderGone()) return {};
      words = m.Text(Say::CannotWriteStdout, {reason});
    } else {
      words = m.Text(Say::CannotWrite, {shown, reason});
    }
    break;
  case window::MessageKind::OutOfMemory:
    words = OutOfMemoryWords(m, message, shown);
    break;
  }
  return "trevik-list: " + words + "\n";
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

CliWindow::CliWindow(const CliOptions& o, Progress progress, bool completion, const Messages& messages)
    : quiet_(o.quiet), completion_(completion), messages_(messages), progress_(progress) {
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
  linesOnStdout_ = o.toStdout && o.stdoutEnd != CliOptions::StdoutEnd::Nul;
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
    Report(messages_.Text(Say::CannotRead, {text::QuoteForTerminal(folder.path), text::QuoteForTerminal(folder.reason)}));
  }
}

void CliWindow::ReportLineBreaks(const listing::StringList& entries) {
  // The page frames such a name (&#10; in the text, %0A in the target), and
  // so does a list on standard output whose entries end with NUL; only the
  // plain lists of lines cannot.
  if (values_[CheckBox::chkCreateFile0] != window::CheckState::Checked &&
      values_[CheckBox::chkCreateFile2] != window::CheckState::Checked && !linesOnStdout_)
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
    // A folder whose name breaks would otherwise name every entry under it,
    // and a big tree would flood stderr; the count below still says them all.
    if (++count > kLineBreaksNamed) continue;
    Report(messages_.Text(Say::LineBreakName, {text::QuoteForTerminal(parts.Joined(scratch))}));
  }
  if (count == 0) return;
  if (count > kLineBreaksNamed) Report(messages_.Text(Say::AndMore, {std::to_string(count - kLineBreaksNamed)}));
  Report(count == 1 ? messages_.Text(Say::LineBreakOne) : messages_.Text(Say::LineBreakMany, {std::to_string(count)}));
}

void CliWindow::ReportReplacedNames(const window::ReplacedNames& names) {
  if (names.count == 0) return;
  const std::string codePage = platform::SystemCodePageName();
  for (const std::string& name : names.first)
    Report(messages_.Text(Say::ReplacedName, {codePage, text::QuoteForTerminal(name)}));
  if (names.count > names.first.size())
    Report(messages_.Text(Say::AndMore, {std::to_string(names.count - names.first.size())}));
  Report(names.count == 1 ? messages_.Text(Say::ReplacedOne, {codePage})
                          : messages_.Text(Say::ReplacedMany, {std::to_string(names.count), codePage}));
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
  if ((quiet_ || !completion_) && message.kind == window::MessageKind::Completed) return;
  const std::string line = ForTerminal(messages_, message, stdoutList_);
  if (!line.empty()) platform::WriteStderr(line);
}

void CliWindow::Report(std::string_view line) {
  ClearProgress();
  platform::WriteStderr("trevik-list: " + std::string(line) + "\n");
}

namespace {

// --help and --version: asked for, so they go to standard output; one that
// cannot take them is a failure like any other write.
int Print(const Messages& m, const std::string& text) {
  std::string reason;
  if (platform::WriteStdout(text, &reason)) return kExitDone;
  platform::WriteStderr("trevik-list: " + m.Text(Say::CannotWriteStdout, {text::QuoteForTerminal(reason)}) + "\n");
  return kExitFailed;
}

output::LineEnd LineEndOf(CliOptions::StdoutEnd end) {
  switch (end) {
  case CliOptions::StdoutEnd::Nul:
    return output::LineEnd::Nul;
  case CliOptions::StdoutEnd::CrLf:
    return output::LineEnd::CrLf;
  case CliOptions::StdoutEnd::Lf:
    break;
  }
  return output::LineEnd::Lf;
}

// TARGET as the run takes it: a full path, as the window always has (so the
// list's full names and the page's links hold wherever the page is opened),
// ending with the separator, which a shell's completion often leaves off.
// None, with the message said, when the current folder is unknown.
std::optional<std::string> TargetFolder(const Messages& m, const std::string& typed) {
  if (typed.empty()) return typed;  // the field check names it
  std::string reason;
  std::string full = platform::FullPathName(typed, &reason);
  if (full.empty()) {
    platform::WriteStderr("trevik-list: " +
                          m.Text(Say::NoCurrentFolder, {text::QuoteForTerminal(typed), text::QuoteForTerminal(reason)}) +
                          "\n");
    return std::nullopt;
  }
  if (!platform::EndsWithSeparator(full)) full += platform::kFolderSeparator;
  return full;
}

int Run(const Messages& m, CliOptions& options) {
  for (std::string* typed : [&] {
         std::vector<std::string*> all{&options.target};
         for (std::string& more : options.moreTargets) all.push_back(&more);
         return all;
       }()) {
    std::optional<std::string> full = TargetFolder(m, *typed);
    if (!full) return kExitFailed;
    *typed = std::move(*full);
  }

  // With the list on standard output, a terminal shows the list: the
  // progress line and the completion message would be mixed into it, or into
  // what a pipe's reader shows.
  const bool terminal = platform::StderrIsTerminal();
  const bool speaks = !options.quiet && terminal && (!options.toStdout || options.progress);
  const Progress progress = speaks ? Progress::Shown : Progress::Hidden;
  CliWindow cli(options, progress, speaks, m);
  window::RunController controller(cli);
  controller.SetFolderLinks(options.noFollow ? listing::FolderLinks::ListOnly : listing::FolderLinks::Follow);
  controller.SetReadThreads(options.jobs);
  output::StdoutList stdoutList(LineEndOf(options.stdoutEnd));
  window::RunExtras extras;
  extras.moreTargets = options.moreTargets;
  extras.morePatterns = options.morePatterns;
  extras.excludes = options.excludes;
  extras.maxDepth = options.maxDepth;
  if (options.toStdout) {
    extras.stream = &stdoutList;
    cli.SetStdoutList(&stdoutList);
  }
  controller.SetExtras(std::move(extras));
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
    cli.ReportReplacedNames(controller.NamesWithReplacement());
  } catch (const std::bad_alloc&) {
    // The lists are written; only what would have been said about them is not.
    platform::WriteStderr("trevik-list: " + m.Text(Say::OutOfMemoryNaming) + "\n");
    return kExitFailed;
  }
  return controller.Engine().UnreadableFolders().empty() ? kExitDone : kExitFailed;
}

} // namespace

int RunTrevikList(const std::vector<std::string>& args) {
  const Messages messages(platform::UserMessageLanguage());
  try {
    ParsedCommandLine parsed = ParseCommandLine(args, messages);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
      return Print(messages, HelpText());
    case ParsedCommandLine::Action::Version:
      return Print(messages, VersionText());
    case ParsedCommandLine::Action::UsageError:
      // One line, as every message: the hint follows what is wrong.
      platform::WriteStderr(text::QuoteForTerminal("trevik-list: " + parsed.error) + messages.Text(Say::SeeHelp) +
                            "\n");
      return kExitUsage;
    case ParsedCommandLine::Action::Run:
      break;
    }
    return Run(messages, parsed.options);
  } catch (const std::bad_alloc&) {
    // A run catches its own; this is memory that ran out before one began
    // (the collator, the arguments). A literal needs no memory to be written.
    platform::WriteStderr(kOutOfMemoryWhileStarting);
    return kExitFailed;
  }
}

} // namespace trevik::cli
