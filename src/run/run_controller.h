// The run controller: the Start command, one whole run, which stops through its token.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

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

/// Names whose characters the code page could not all hold, as a run found
/// them: each counted once, whatever the number of lists.
struct ReplacedNames {
  std::size_t count = 0;
  /// The first of them (at most kNamedReplaced), as the list holds them.
  std::vector<std::string> first;
};

/// How many of those names a run keeps to be named.
inline constexpr std::size_t kNamedReplaced = 10;
/// How many of the names that hold a line break a run keeps to be named.
inline constexpr std::size_t kNamedLineBreaks = 100;

/// Carries out the Start command that drives a listing run: takes the run
/// as one RunRequest, reads the few inputs that a window's user may still
/// change from its LateInputs at their moments, shows what it does through a
/// RunView. Owns the listing
/// engine and the prefix AddText. Below every front end: the windows and the
/// command line drive the same run.
///
/// Start runs in three steps: the field checks, the walk, the outputs. The
/// last field check, that each target can be opened, runs on a short-lived
/// thread of its own while the view is given ProcessEventsWhileWaiting()
/// turns, so that a cancel need not wait for a share's answers; a target
/// that cannot be opened is still reported before anything has changed. A
/// run stops through the token its front end hands Start(): the front end
/// requests the stop (run/run_stop.h) in one of the run's turns for events,
/// and the run, the engine, the read-ahead, the writers and the stream each
/// notice it at their next test; nothing calls back into the run. Every
/// way out of a run that started passes through one return to Idle (status
/// cleared, caption "終了", default pointer), before the run's message, if
/// any, is shown. Memory that runs out anywhere in a run (std::bad_alloc)
/// ends it like a failed output: the file being written is dropped, so an
/// older one of its name stays as it was, the run's list is freed, and the
/// message says what the run was doing. A sorted list too large to be held
/// whole whose runs the temporary folder cannot take or give back
/// (listing::SortFailed) ends it in the same way, as an output that could
/// not be written, naming that folder.
class RunController : private listing::EngineHost, private output::WriteProgress {
public:
  /// `collation`: the order of the sorted lists (the user's by default).
  RunController(RunView& view, const platform::CollationLocale& collation = {});
  ~RunController() override;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  /// The Start command: checks the request's targets and base path, walks
  /// the targets in turn, and writes the chosen outputs, replacing the
  /// separator when asked: every one is filled in one pass over the list
  /// (during the walk, where nothing is read late and the list is neither
  /// sorted nor of the folders), then each is put in place in the order
  /// .lst, .htm, .txt, .csv, .index.html, its status line shown as it comes
  /// (the first one's from the start of a pass after the walk). Nothing is put in place before every output is written whole,
  /// so that a failure in any of them keeps every older file; a cancel
  /// keeps the outputs already put in place, and the older files of the
  /// rest. Runs to its end; a Start during a run does nothing. The base path must not be empty, must not end with the
  /// separator, and its file name must not be "." or ".." (which would make
  /// hidden files such as "..txt"). A base path that no longer passes its
  /// check when an output is about to be written ends the run with the
  /// check's message.
  ///
  /// `late`: where the fields that the user may change during the run are
  /// read again, each at its moment (run/run_inputs.h); none, and the
  /// request is the run's as it was given.
  ///
  /// `stop`: the run's stop. Once it is requested (in a turn for events) the
  /// run notices it after that turn: while it writes or walks, comEnd reads
  /// "終了" again and the status line is cleared, as the Cancel command
  /// does; the walk, the reads ahead, a writer and the stream stop; a sorted
  /// list is not sorted; the output being written is dropped, so an older
  /// file of its name stays; the run ends Cancelled, without a message.
  [[nodiscard]] RunOutcome Start(RunRequest request, LateInputs* late = nullptr, std::stop_token stop = {});

  /// The cancel clean-up that runs when a writer stops on the run's stop:
  /// clears the status line, stops the run, restores the default pointer.
  void CancelListing();
  /// Whether the current (or last) run was stopped: by its front end, by
  /// CancelListing(), or by a stream that failed.
  bool Cancelled() const { return runStop_.stop_requested(); }

  RunState State() const { return state_; }
  /// The current (or last) run as it went: the request with what was read
  /// late, and the outputs it chose.
  const RunRequest& Request() const { return request_; }
  /// The prefix taken at the last Start that passed the checks.
  const std::string& AddText() const { return addText_; }
  /// The entries of the last completed run that the lists hold with "?" for
  /// a character the code page cannot hold (none on POSIX, where names go
  /// into the lists as the file system's bytes).
  const ReplacedNames& NamesWithReplacement() const { return replacedNames_; }
  /// The entries of the last completed run that hold a line feed or a
  /// carriage return (the first kNamedLineBreaks of them whole), found where
  /// it wrote a list of lines (.lst, .txt or a stream): such an entry reads
  /// as two lines there.
  const listing::EntriesFound& NamesWithLineBreaks() const { return lineBreaks_; }
  /// The engine, for what a front end reports of the run (its list, the
  /// folders it could not read).
  const listing::ListingEngine& Engine() const { return engine_; }

private:
  // listing::EngineHost: the engine's progress on the status line, its turns
  // the view's.
  void Searching(std::string_view folder, std::string_view pattern) override;
  void Sorting() override;
  void SortProgress(std::uint64_t done, std::uint64_t total) override;
  void ProcessEvents() override;
  void ProcessEventsWhileWaiting() override;
  void SortedEntriesRead() override;
  // output::WriteProgress: a turn for events after each line.
  void AfterLine() override;
  /// After every turn of the view: the front end's stop, once it is
  /// requested, shows as the Cancel command showed it.
  void NoticeStop();
  /// Before every turn of the walk: the folders it could not read since the
  /// last, to the view.
  void TellUnreadable();

  /// What ended a run early, or how it completed.
  struct Ending {
    RunOutcome outcome;
    std::optional<Message> message;
  };

  /// The form checks of the start: a refusal, or nothing when the run may go.
  std::optional<Ending> CheckFields() const;
  /// Whether the targets can be opened, with turns for events while that
  /// waits: a refusal, or nothing when they all can. Ends early when the
  /// state leaves Checking (a cancel); the caller tells that by the state.
  /// Throws std::bad_alloc when memory runs out in it.
  std::optional<Ending> CheckTargetsOpen();
  /// The walk, with the options read late, and the list; a refusal when
  /// the outputs filled during the walk could not be opened.
  std::optional<Ending> Walk();
  /// Whether `file` is written, read late where the run has late inputs.
  bool Writes(ListFile file);
  /// Opens every chosen output, each with the base path read just before,
  /// and makes the pass that fills them: a refusal, or nothing when all are
  /// open.
  std::optional<Ending> OpenOutputs();
  /// Puts the open outputs' sinks in one pass, or, `inLanes`, in a pass
  /// per lane, those that share their lines in one; the finders go with the
  /// first.
  void ArrangePasses(bool inLanes);
  /// Every pass's lines before the entries; false when a file failed.
  bool BeginPasses();
  /// With the outputs open: where every temporary file is nameless, fills
  /// them from here on as the list grows in its final order, in a pass per
  /// lane on threads of their own (true); else closes nothing and leaves
  /// them to be filled after the list is whole (false). A refusal when a
  /// file failed at its first lines.
  std::optional<Ending> FillOutputsAsTheListGrows(bool& live);
  /// A window's sorted list (of the entries or the folders), after the walk: its late inputs
  /// (the replacement, then each output's choice and base path) are read
  /// now, before the list is read back from the sort box, so that the
  /// outputs are filled as it is, as trevik-list's are.
  void OpenOutputsBeforeTheReadBack();

  /// Feeds the entries [from, to) of the list that the engine holds to the
  /// outputs' passes, each in turn.
  output::WriteEnd FeedOutputs(std::size_t from, std::size_t to, output::WriteProgress* progress);
  /// Fills the outputs in one pass and puts each in place, in turn.
  Ending WriteOutputs();
  /// The one way back from a started run.
  void BackToIdle();
  /// Frees what the run holds and says what it was doing when memory ran out.
  Ending OutOfMemory();
  /// In a turn of the walk: gives the stream the entries the list has
  /// grown by, and the outputs filled during the walk, once enough have
  /// come, a batch of them; a failure stops the walk.
  void FeedWalk();
  /// Hands the entries that the engine holds to the outputs' lanes, and lets
  /// go of them; a file that failed stops the walk.
  void GiveBatch();
  /// A lane's file failed: the walk stops, the run fails.
  void LaneFailed();
  /// The run's end for the output whose file failed first.
  Ending FailedOutput();
  /// Frees what the run holds and names the temporary folder that could not
  /// take the sorted list's runs, or give them back.
  Ending SortFailure(const listing::SortFailed& failed);

  RunView& view_;
  RunRequest request_;
  LateInputs* late_ = nullptr;
  listing::ListingEngine engine_;
  std::string addText_;
  RunState state_ = RunState::Idle;
  std::stop_token frontStop_;     // the front end's stop of the running run
  bool stopNoticed_ = false;
  // The run's own stop, which the front end's requests too: the engine, the
  // writers and the stream test it, and a stream that fails requests it.
  std::stop_source runStop_;
  bool liveStream_ = false;    // the stream takes the list during the walk
  bool outputsLive_ = false;   // the outputs too, and the list is let go of as they take it
  bool outputsFailed_ = false; // one of those failed, and stopped the walk
  bool replacementRead_ = false;  // read late once already in this run
  // The refusal met by outputs opened before the sorted list's reading
  // back, told where it would have been met after it.
  std::optional<Ending> openRefusal_;
  bool feedsWalk_ = false;     // the walk's turns feed the stream or the outputs
  bool streamFailed_ = false;
  std::size_t streamed_ = 0;   // entries given to the stream so far
  std::size_t unreadableTold_ = 0;  // of the walk's unreadable folders
  ReplacedNames replacedNames_;
  listing::EntriesFound lineBreaks_;
  // The outputs being written, from their opening to the end of the run.
  struct Outputs;
  std::unique_ptr<Outputs> outputs_;
  std::size_t fed_ = 0;  // entries of the engine's list given to the outputs so far
  // Where the run stands, for the message when memory runs out: the walk and
  // the sort are told apart by the engine.
  RunStep step_ = RunStep::None;
  std::string writing_;              // the output being written, once named
  std::string_view writingStatus_;   // its status words
  std::string searching_;            // the folder and the pattern, for the status line
  unsigned sortPercent_ = 0;         // of the sort going on, as the status line shows it
  // Held while a run goes and freed when memory runs out, so that the
  // message and the way back to Idle find room even when the list is small.
  std::unique_ptr<char[]> reserve_;
};

} // namespace trevik::run
