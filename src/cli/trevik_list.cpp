// trevik-list as a whole: the arguments parsed, the run driven, the exit status chosen.
#include "cli/trevik_list.h"

#include <cstdlib>
#include <new>
#include <optional>

#include "cli/cli_front.h"
#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "output/stdout_list.h"
#include "platform/process_end.h"
#include "platform/process_info.h"
#include "platform/separator.h"
#include "platform/terminal.h"
#include "platform/user_language.h"
#include "run/run_controller.h"
#include "text/terminal_text.h"

namespace trevik::cli {

namespace {

// --help and --version: asked for, so they go to standard output; one that
// cannot take them is a failure like any other write.
int Print(const Messages& m, const std::string& text) {
  std::string reason;
  if (platform::WriteStdout(text, &reason)) return kExitDone;
  platform::WriteStderr("trevik-list: " + m.Text(Say::CannotWriteStdout, {text::QuoteForTerminal(reason)}) + "\n");
  return kExitFailed;
}

// The exit status of a run that ended as `outcome`.
int ExitStatusOf(run::RunOutcome outcome, const CliFront& front, const output::StdoutList& stdoutList) {
  switch (outcome) {
  case run::RunOutcome::Ignored:
  case run::RunOutcome::BadField:
    return kExitUsage;
  case run::RunOutcome::OutputFailed:
    if (stdoutList.Interrupted()) {
      // The interrupt ended the list on a reader that took nothing: a cancel.
      const platform::Interrupt taken = platform::TakeInterrupt();
      const platform::Interrupt by = front.CancelledBy() != platform::Interrupt::None ? front.CancelledBy() : taken;
      return platform::ExitStatusFor(by != platform::Interrupt::None ? by : platform::Interrupt::Key);
    }
    return kExitFailed;
  case run::RunOutcome::TargetUnopenable:
  case run::RunOutcome::OutOfMemory:
    return kExitFailed;
  case run::RunOutcome::Cancelled:
    // Only an interrupt cancels here; the key's status stands in should none be known.
    return platform::ExitStatusFor(front.CancelledBy() != platform::Interrupt::None ? front.CancelledBy()
                                                                                    : platform::Interrupt::Key);
  case run::RunOutcome::Completed:
    break;
  }
  return kExitDone;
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

int Run(const Messages& m, CliOptions& options, WhenInterrupted interrupted) {
  // A standard output that was closed holds the null device since start-up,
  // right for the progress and the messages, but a list asked for there
  // would vanish as if given: that is refused before the walk, and the files
  // asked for beside it are written all the same.
  bool stdoutRefused = false;
  if (options.toStdout) {
    if (const std::string why = platform::StdoutUnusable(); !why.empty()) {
      platform::WriteStderr("trevik-list: " + m.Text(Say::StdoutUnusable, {text::QuoteForTerminal(why)}) + "\n");
      if (!options.lst && !options.htm && !options.txt) return kExitFailed;
      stdoutRefused = true;
    }
  }
  for (std::string& typed : options.targets) {
    std::optional<std::string> full = TargetFolder(m, typed);
    if (!full) return kExitFailed;
    typed = std::move(*full);
  }

  // With the list on standard output, a terminal shows the list: the
  // progress line and the completion message would be mixed into it, or into
  // what a pipe's reader shows.
  const bool terminal = platform::StderrIsTerminal();
  const bool speaks = !options.quiet && terminal && (!options.toStdout || options.progress);
  const Progress progress = speaks ? Progress::Shown : Progress::Hidden;
  CliFront cli(options, progress, speaks, m);
  run::RunController controller(cli);
  cli.Watch(controller.Engine());
  // A pipe's reader, cmd or PowerShell, reads the console's code page.
  output::StdoutList stdoutList(LineEndOf(options.stdoutEnd),
                                options.toStdout ? platform::StdoutListCodePage(options.utf8) : std::string());
  const bool streams = options.toStdout && !stdoutRefused;
  if (streams) cli.SetStdoutList(&stdoutList);
  platform::CatchInterrupts();

  const run::RunOutcome outcome = controller.Start(cli.Request(streams ? &stdoutList : nullptr), nullptr, cli.Stop());
  if (outcome != run::RunOutcome::Completed) {
    const int status = ExitStatusOf(outcome, cli, stdoutList);
    // An interrupted run has let go of its outputs by now: no temporary file
    // stays, the older lists are as they were, and every message is out (on
    // raw descriptors, nothing is buffered). What it still holds is the
    // system's to take back whole at the exit: freed here piece by piece,
    // it would keep the user waiting the longer the more the run collected.
    if (interrupted == WhenInterrupted::EndProcess &&
        (outcome == run::RunOutcome::Cancelled || stdoutList.Interrupted()))
      platform::EndProcessNow(status);
    return status;
  }
  try {
    // `trevik-list DIR | wc -l` would count nothing and say nothing.
    if (!options.quiet && !options.toStdout && !platform::StdoutIsTerminal())
      cli.ReportWhereTheListWent(controller.Request().files);
    cli.ReportUnreadableFolders(controller.Engine().UnreadableFolders());
    cli.ReportLineBreaks(controller.NamesWithLineBreaks(), controller.Request().files);
    cli.ReportReplacedNames(controller.NamesWithReplacement());
  } catch (const std::bad_alloc&) {
    // The lists are written; only what would have been said about them is not.
    platform::WriteStderr("trevik-list: " + m.Text(Say::OutOfMemoryNaming) + "\n");
    return kExitFailed;
  }
  return controller.Engine().UnreadableFolders().empty() && !stdoutRefused ? kExitDone : kExitFailed;
}

} // namespace

int RunTrevikList(const std::vector<std::string>& args, WhenInterrupted interrupted) {
  const Messages messages(platform::UserMessageLanguage());
  try {
    ParsedCommandLine parsed = ParseCommandLine(args, messages);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
      return Print(messages, HelpText(messages));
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
    return Run(messages, parsed.options, interrupted);
  } catch (const std::bad_alloc&) {
    // A run catches its own; this is memory that ran out before one began
    // (the collator, the arguments). A literal needs no memory to be written.
    platform::WriteStderr(kOutOfMemoryWhileStarting);
    return kExitFailed;
  }
}

} // namespace trevik::cli
