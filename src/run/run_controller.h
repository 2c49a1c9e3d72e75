// The run controller: the Start command and the Exit/Cancel command.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "listing/listing_engine.h"
#include "output/list_stream.h"
#include "output/list_writers.h"
#include "platform/collation.h"
#include "run/run_inputs.h"
#include "run/run_view.h"
#include "run/words.h"

namespace trevik::run {

/// Where a run stands. Checking: the fields have passed their form checks and
/// the targets are being opened to see that they can be; nothing has changed
/// yet, and a cancel then ends the run quietly, as one during the walk does.
enum class RunState { Idle, Checking, Running, Cancelling };

/// How a Start command ended.
enum class RunOutcome {
  Ignored,           ///< a run was already going on
  BadField,          ///< a field check failed; nothing was written
  TargetUnopenable,  ///< the target folder could not be opened; nothing changed
  OutputFailed,      ///< an output could not be written; reported, back in Idle
  OutOfMemory,       ///< memory ran out; reported, nothing left behind, back in Idle
  Cancelled,         ///< cancelled; no message
  Completed,         ///< all chosen outputs written; completion message shown
};

/// What trevik-list asks of a run beyond the inputs that the windows have
/// too; the windows leave all of it empty.
struct RunExtras {
  /// Folders listed after the target field's, in turn, into the same lists;
  /// each passes the same checks as the target field.
  std::vector<std::string> moreTargets;
  /// See listing::ListingOptions.
  std::vector<std::string> morePatterns;
  std::vector<std::string> excludes;
  std::optional<std::size_t> maxDepth;
  bool entersDotFolders = false;
  /// Takes the plain list as the run makes it (during the walk when the list
  /// is neither sorted nor folders only, else once it is complete), before
  /// any file is written. A stream that fails ends the run as a file that
  /// cannot be written does. With a stream, no output box checked means no
  /// file. The front end keeps the fields still during the run.
  output::ListStream* stream = nullptr;
};

/// Names whose characters the code page could not all hold, as a run found
/// them: each counted once, whatever the number of lists.
struct ReplacedNames {
  std::size_t count = 0;
  /// The first of them (at most kNamedReplaced), as the list holds them.
  std::vector<std::string> first;
};

/// How many of those names a run keeps to be named.
inline constexpr std::size_t kNamedReplaced = 10;

/// Carries out the two commands that drive a listing run: reads its inputs
/// from a RunInputs, shows what it does through a RunView. Owns the listing
/// engine and the prefix AddText. Below every front end: the windows and the
/// command line drive the same run.
///
/// Start runs in three steps: the field checks, the walk, the outputs. The
/// last field check, that each target can be opened, runs on a short-lived
/// thread of its own while the view is given ProcessEventsWhileWaiting()
/// turns, so that a cancel need not wait for a share's answers; a target
/// that cannot be opened is still reported before anything has changed. Every
/// way out of a run that started passes through one return to Idle (status
/// cleared, caption "終了", default pointer), before the run's message, if
/// any, is shown. Memory that runs out anywhere in a run (std::bad_alloc)
/// ends it like a failed output: the file being written is dropped, so an
/// older one of its name stays as it was, the run's list is freed, and the
/// message says what the run was doing.
class RunController : private listing::EngineHost, private output::WriteProgress {
public:
  /// `collation`: the order of the sorted lists (the user's by default).
  RunController(RunInputs& inputs, RunView& view, const platform::CollationLocale& collation = {});

  /// The Start command: checks the fields, walks the target, and writes the
  /// chosen .lst, .htm and .txt outputs in that order, replacing the
  /// separator when asked. Runs to its end; a Start during a run does
  /// nothing. The base path must not be empty, must not end with the
  /// separator, and its file name must not be "." or ".." (which would make
  /// hidden files such as "..txt"). A base path that no longer passes its
  /// check when an output is about to be written ends the run with the
  /// check's message.
  [[nodiscard]] RunOutcome Start();

  /// The Exit/Cancel command: cancels the running run; otherwise (idle, or
  /// a run already cancelling, when comEnd reads "終了") ends the program.
  void ExitOrCancel();

  /// Ends the program as soon as possible: at once when idle, else the run is
  /// cancelled first and the program ends once the run has unwound and
  /// removed its temporary file (used when the window is closed).
  void RequestEnd();

  /// What later runs do with links to folders (see listing::ListingOptions);
  /// FolderLinks::Follow unless set. The window never changes it.
  void SetFolderLinks(listing::FolderLinks folderLinks) { folderLinks_ = folderLinks; }

  /// Threads that read folders in later runs (see listing::ListingOptions);
  /// 0, the default, takes one per core.
  void SetReadThreads(unsigned threads) { readThreads_ = threads; }

  /// The cancel clean-up that a writer runs when it notices a cancel: clears
  /// the status line, marks the run cancelled, restores the default pointer.
  void CancelListing();

  /// What later runs do beyond the window's fields.
  void SetExtras(RunExtras extras) { extras_ = std::move(extras); }

  RunState State() const { return state_; }
  /// The prefix taken at the last Start that passed the checks.
  const std::string& AddText() const { return addText_; }
  /// The entries of the last completed run that the lists hold with "?" for
  /// a character the code page cannot hold (none on POSIX, where names go
  /// into the lists as the file system's bytes).
  const ReplacedNames& NamesWithReplacement() const { return replacedNames_; }
  /// The engine, for what a front end reports of the run (its list, the
  /// folders it could not read).
  const listing::ListingEngine& Engine() const { return engine_; }

private:
  // listing::EngineHost: the engine's progress on the status line, its turns
  // the view's.
  void Searching(std::string_view folder, std::string_view pattern) override;
  void Sorting() override;
  void ProcessEvents() override;
  void ProcessEventsWhileWaiting() override;
  // output::WriteProgress: a turn for events after each line; a cancel seen
  // there runs the cancel clean-up and stops the writer.
  bool StopAfterLine() override;

  /// What ended a run early, or how it completed.
  struct Ending {
    RunOutcome outcome;
    std::optional<Message> message;
  };

  /// The form checks of the start: a refusal, or nothing when the run may go.
  std::optional<Ending> CheckFields(const std::string& target, const std::string& savePath) const;
  /// Whether the targets can be opened, with turns for events while that
  /// waits: a refusal, or nothing when they all can. Ends early when the
  /// state leaves Checking (a cancel); the caller tells that by the state.
  /// Throws std::bad_alloc when memory runs out in it.
  std::optional<Ending> CheckTargetsOpen(const std::string& target);
  /// The walk, with the options read from the inputs, and the list.
  void Walk(const std::string& target);
  /// The outputs, each chosen one in turn.
  Ending WriteOutputs();
  /// The one way back from a started run.
  void BackToIdle();
  /// Frees what the run holds and says what it was doing when memory ran out.
  Ending OutOfMemory();
  /// Gives the stream the entries the list has grown by; a failure stops the walk.
  void FeedStream();
  /// Finds the entries that the code page cannot hold whole.
  void CountReplacedNames();
  /// Ends the program when that was asked for during the run.
  RunOutcome FinishRun(RunOutcome outcome);

  RunInputs& inputs_;
  RunView& view_;
  listing::ListingEngine engine_;
  std::string addText_;
  RunState state_ = RunState::Idle;
  bool endRequested_ = false;
  listing::FolderLinks folderLinks_ = listing::FolderLinks::Follow;
  unsigned readThreads_ = 0;
  RunExtras extras_;
  bool liveStream_ = false;    // the stream takes the list during the walk
  bool streamFailed_ = false;
  std::size_t streamed_ = 0;   // entries given to the stream so far
  ReplacedNames replacedNames_;
  // Where the run stands, for the message when memory runs out: the walk and
  // the sort are told apart by the engine.
  RunStep step_ = RunStep::None;
  std::string writing_;              // the output being written, once named
  std::string_view writingStatus_;   // its status words
  std::string searching_;            // the folder and the pattern, for the status line
  // Held while a run goes and freed when memory runs out, so that the
  // message and the way back to Idle find room even when the list is small.
  std::unique_ptr<char[]> reserve_;
};

} // namespace trevik::run
