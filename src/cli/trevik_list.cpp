// trevik-list as a whole: the arguments parsed, the run driven, the exit status chosen.
#include "cli/trevik_list.h"

#include <new>

#include "cli/cli_front.h"
#include "cli/cli_options.h"
#include "cli/terminal_words.h"
#include "platform/code_page.h"
#include "platform/separator.h"
#include "platform/terminal.h"
#include "text/terminal_text.h"
#include "run/run_controller.h"

namespace trevik::cli {

namespace {

// --help and --version: asked for, so they go to standard output; one that
// cannot take them is a failure like any other write.
int Print(const std::string& text) {
  std::string reason;
  if (platform::WriteStdout(text, &reason)) return kExitDone;
  platform::WriteStderr("trevik-list: cannot write to standard output: " + text::QuoteForTerminal(reason) + "\n");
  return kExitFailed;
}

// The exit status of a run that ended as `outcome`.
int ExitStatusOf(run::RunOutcome outcome, const CliFront& front) {
  switch (outcome) {
  case run::RunOutcome::Ignored:
  case run::RunOutcome::BadField:
    return kExitUsage;
  case run::RunOutcome::TargetUnopenable:
  case run::RunOutcome::OutputFailed:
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

int Run(CliOptions& options) {
  // TARGET names a folder whether or not it ends with the separator, which a
  // shell's completion often leaves off. Given one, a name that is missing or
  // no folder is then "cannot open" with the system's reason.
  if (!options.target.empty() && !platform::EndsWithSeparator(options.target))
    options.target += platform::kFolderSeparator;

  const Progress progress =
      !options.quiet && platform::StderrIsTerminal() ? Progress::Shown : Progress::Hidden;
  CliFront front(options, progress);
  run::RunController controller(front, front);
  controller.SetFolderLinks(options.noFollow ? listing::FolderLinks::ListOnly : listing::FolderLinks::Follow);
  controller.SetReadThreads(options.jobs);
  front.Attach(controller);
  platform::CatchInterrupts();

  const run::RunOutcome outcome = controller.Start();
  if (outcome != run::RunOutcome::Completed) return ExitStatusOf(outcome, front);
  try {
    front.ReportUnreadableFolders();
    front.ReportLineBreaks(controller.Engine().Entries());
    if (const std::size_t replaced = controller.ReplacedCharacters(); replaced != 0)
      front.Report(ReplacedWords(replaced, platform::SystemCodePageName()));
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
