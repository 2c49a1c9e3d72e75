// The run controller: the Start command, one whole run, which stops through its token.
#include "run/run_controller.h"

#include <algorithm>
#include <array>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "listing/let_go_threads.h"
#include "platform/code_page.h"
#include "platform/file_facts.h"
#include "platform/folder_reader.h"
#include "platform/name_form.h"
#include "platform/output_file.h"
#include "platform/separator.h"
#include "platform/process_info.h"
#include "output/file_table.h"
#include "output/index_page.h"
#include "output/list_sinks.h"
#include "output/pass_lanes.h"
#include "run/index_words.h"
#include "run/table_words.h"

namespace trevik::run {

namespace {

// What a sink of each output is made from: the run's texts, and what the
// table and the index page need besides.
struct SinkInputs {
  const output::LineTexts& texts;
  const output::EntryOrigins& origins;
  const output::TableForm& table;
  const output::IndexForm& index;
};

using MakeSink = std::unique_ptr<output::ListSink> (*)(platform::OutputFile&, const SinkInputs&);

std::unique_ptr<output::ListSink> PlainSink(platform::OutputFile& file, const SinkInputs&) {
  return std::make_unique<output::PlainListSink>(file);
}

std::unique_ptr<output::ListSink> PageSink(platform::OutputFile& file, const SinkInputs& in) {
  return std::make_unique<output::LinkPageSink>(file, in.texts);
}

std::unique_ptr<output::ListSink> TableSink(platform::OutputFile& file, const SinkInputs& in) {
  return std::make_unique<output::FileTableSink>(file, in.origins, in.table);
}

std::unique_ptr<output::ListSink> IndexSink(platform::OutputFile& file, const SinkInputs& in) {
  return std::make_unique<output::IndexPageSink>(file, in.texts, in.origins, in.index);
}

struct Output {
  ListFile file;
  std::string_view extension;
  MakeSink sink;
  std::string_view statusText;
  // The table declares its encoding by its byte order mark, the index page
  // by its head; the lists are in the system code page.
  platform::LineBytes bytes = platform::LineBytes::CodePage;
};

// Opened, shown and committed in this order whatever order the boxes stand
// in on the screen: the three lists as they always were, the table and the
// index page after them.
constexpr std::array<Output, 5> kOutputs = {{
    {ListFile::Lst, ".lst", PlainSink, kStatusWritingLst},
    {ListFile::Htm, ".htm", PageSink, kStatusWritingHtm},
    {ListFile::Txt, ".txt", PlainSink, kStatusWritingTxt},
    {ListFile::Csv, ".csv", TableSink, kStatusWritingCsv, platform::LineBytes::Utf8},
    {ListFile::Index, ".index.html", IndexSink, kStatusWritingIndex, platform::LineBytes::Utf8},
}};

bool HasLineBreak(std::string_view text) {
  // One search per byte value scans at memory speed, where a search for
  // either of two would test each byte against both.
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

bool LacksSomeInCodePage(std::string_view text) { return platform::SystemCodePageLacksSome(text); }

// Enough for the message of a run that ran out of memory and the way back
// to Idle, which a window draws.
constexpr std::size_t kReserveBytes = 64 * 1024;

// The form checks of the two path fields, shared by the start and by every
// later read of the field.
std::optional<Message> TargetFormRefusal(const std::string& target) {
  if (platform::EndsWithSeparator(target)) return std::nullopt;
  return Message{.kind = MessageKind::BadTarget,
                 .text = kMsgBadTarget,
                 .subject = target,
                 .problem = target.empty() ? FieldProblem::Empty : FieldProblem::NoFinalSeparator};
}

FieldProblem SavePathProblem(std::string_view savePath) {
  if (savePath.empty()) return FieldProblem::Empty;
  if (platform::EndsWithSeparator(savePath)) return FieldProblem::FinalSeparator;
  // "." and ".." name folders: an extension after them makes a hidden file
  // ("..txt") that nobody would look for.
  const std::size_t separator = savePath.rfind(platform::kFolderSeparator);
  const std::string_view name = separator == std::string_view::npos ? savePath : savePath.substr(separator + 1);
  if (name == "." || name == "..") return FieldProblem::NoFileName;
  // On Windows "a:b" is the stream b of the file a, and "CON.txt" the
  // console: the lists would go where nobody finds them, or nowhere.
  constexpr base::PathSyntax syntax = platform::NativePathSyntax();
  if (base::StreamColonIn(savePath, syntax) != std::string_view::npos) return FieldProblem::Stream;
  for (std::size_t begin = 0; begin <= savePath.size();) {
    std::size_t end = savePath.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = savePath.size();
    if (base::IsDeviceName(savePath.substr(begin, end - begin), syntax)) return FieldProblem::DeviceName;
    begin = end + 1;
  }
  return FieldProblem::None;
}

Message CannotSave(const std::string& name, const std::string& reason) {
  return Message{.kind = MessageKind::CannotSave, .text = kMsgCannotSave, .subject = name, .reason = reason};
}

std::optional<Message> SavePathFormRefusal(const std::string& savePath) {
  const FieldProblem problem = SavePathProblem(savePath);
  if (problem == FieldProblem::None) return std::nullopt;
  return Message{.kind = MessageKind::BadSavePath, .text = kMsgBadSavePath, .subject = savePath, .problem = problem};
}

// The full path of the folder that a page named `name` goes into, which its
// relative links start from.
std::string PageFolder(const std::string& name) {
  std::string full = platform::FullPathName(name);
  if (full.empty()) full = name;  // swallowed: no current folder; the links are then made from the name as typed
  const std::size_t cut = full.rfind(platform::kFolderSeparator);
  return cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
}

// Runs a function when the scope is left, whichever way.
template <typename F>
class OnScopeExit {
public:
  explicit OnScopeExit(F f) : f_(std::move(f)) {}
  ~OnScopeExit() { f_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
  F f_;
};

} // namespace

// The outputs of one run while it writes them: each chosen file with its
// sink, the pass that feeds them all, and what the sinks read.
struct RunController::Outputs {
  struct Open {
    const Output* output = nullptr;
    std::string name;
    platform::OutputFile file;
    std::unique_ptr<output::ListSink> sink;
  };
  explicit Outputs(const output::LineTexts& lineTexts) : texts(lineTexts) {}

  output::LineTexts texts;
  std::stop_token stop;  // the run's
  output::EntryOrigins origins;
  output::TableForm table;
  output::IndexForm index{.words = kIndexWords, .pageFolder = {}};
  std::array<std::string, output::kTableColumns> headers;
  std::array<std::string, 4> kinds;
  std::vector<std::unique_ptr<Open>> open;  // in the order of kOutputs
  std::optional<output::FoundNames> replaced;
  std::optional<output::FoundNames> lineBreaks;
  // One pass over all the sinks, after the walk; during the walk one per
  // lane, the outputs that share their lines in one.
  std::vector<std::unique_ptr<output::ListPass>> passes;
  // The entries let go of last, kept for the stream, which may know the
  // last head it wrote by its place.
  std::shared_ptr<const listing::GivenEntries> lastBatch;
  std::optional<output::PassLanes> lanes;  // last: its threads feed the passes

  const platform::OutputFile* FailedFile() const {
    for (const std::unique_ptr<output::ListPass>& pass : passes)
      if (const platform::OutputFile* failed = pass->FailedFile()) return failed;
    return nullptr;
  }
};

RunController::RunController(RunView& view, const platform::CollationLocale& collation)
    : view_(view), engine_(*this, collation) {}

RunController::~RunController() = default;

RunOutcome RunController::Start(RunRequest request, LateInputs* late, std::stop_token stop) {
  if (state_ != RunState::Idle) return RunOutcome::Ignored;

  request_ = std::move(request);
  late_ = late;
  frontStop_ = std::move(stop);
  stopNoticed_ = false;
  runStop_ = std::stop_source();
  // Requested on the front end's thread, in a turn: only a stop is passed on.
  const std::stop_callback passOn(frontStop_, [own = runStop_]() mutable { own.request_stop(); });

  step_ = RunStep::None;
  writing_.clear();
  writingStatus_ = {};
  std::optional<Ending> refusal;
  try {
    if (!reserve_) reserve_ = std::make_unique_for_overwrite<char[]>(kReserveBytes);
    // Only the open check below gives events a turn before the walk, and it
    // checks the targets of the request: the ones read "just before the
    // search" are the ones the walk lists.
    refusal = CheckFields();
    if (!refusal) {
      state_ = RunState::Checking;
      refusal = CheckTargetsOpen();
    }
  } catch (const std::bad_alloc&) {
    refusal = OutOfMemory();
  }
  if (state_ == RunState::Cancelling) {
    // Cancelled while the targets were being opened: nothing has changed,
    // and the run ends as a cancelled walk does.
    BackToIdle();
    return RunOutcome::Cancelled;
  }
  state_ = RunState::Idle;
  if (refusal) {
    view_.ShowMessage(*refusal->message);
    return refusal->outcome;
  }

  Ending ending{RunOutcome::Completed, std::nullopt};
  {
    state_ = RunState::Running;
    const OnScopeExit backToIdle([this] { BackToIdle(); });
    // Caught inside the guard: the way back to Idle then runs after the
    // list has been freed, never while the exception unwinds.
    try {
      if (std::optional<Ending> refusal = Walk())
        ending = std::move(*refusal);
      else
        ending = WriteOutputs();
    } catch (const std::bad_alloc&) {
      ending = OutOfMemory();
    } catch (const listing::SortFailed& failed) {
      ending = SortFailure(failed);
    }
  }
  if (ending.message) view_.ShowMessage(*ending.message);
  return ending.outcome;
}

RunController::Ending RunController::OutOfMemory() {
  // What the run holds goes first: the words below need a little memory,
  // and a window that stays open needs more.
  reserve_.reset();
  outputs_.reset();
  engine_.Release();
  Message message{.kind = MessageKind::OutOfMemory, .text = kMsgOutOfMemory, .step = step_};
  if (step_ == RunStep::Listing && engine_.Step() == listing::EngineStep::Sorting) message.step = RunStep::Sorting;
  switch (message.step) {
  case RunStep::Listing:
    message.subject = engine_.CurrentFolder();
    message.doing = kSearchingSuffix;
    break;
  case RunStep::Sorting:
    message.doing = kSortingStatus;
    break;
  case RunStep::Writing:
    message.subject = writing_;
    message.doing = writingStatus_;
    break;
  case RunStep::None:
    break;
  }
  return Ending{RunOutcome::OutOfMemory, std::move(message)};
}

RunController::Ending RunController::SortFailure(const listing::SortFailed& failed) {
  // As an output that cannot be written: what was written goes (the files
  // being filled as the list was read back), so every older list stays, and
  // the runs' files, which have no names, are gone with the list.
  outputs_.reset();
  engine_.Release();
  return Ending{RunOutcome::OutputFailed, Message{.kind = MessageKind::CannotSave,
                                                  .text = kMsgCannotSave,
                                                  .subject = failed.folder,
                                                  .reason = failed.reason,
                                                  .step = RunStep::Sorting}};
}

std::optional<RunController::Ending> RunController::CheckFields() const {
  if (request_.targets.empty()) return Ending{RunOutcome::BadField, TargetFormRefusal("")};
  for (const std::string& target : request_.targets)
    if (std::optional<Message> refusal = TargetFormRefusal(target)) return Ending{RunOutcome::BadField, refusal};
  if (std::optional<Message> refusal = SavePathFormRefusal(request_.basePath))
    return Ending{RunOutcome::BadField, refusal};
  return std::nullopt;
}

std::optional<RunController::Ending> RunController::CheckTargetsOpen() {
  std::vector<std::string> folders = request_.targets;
  // Shared with the thread, which a cancel leaves behind: it may still wait
  // for a share's answer when the run, or the program, has ended.
  struct Check {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool outOfMemory = false;
    std::optional<Ending> refusal;
  };
  auto check = std::make_shared<Check>();
  // A target that cannot be read would otherwise give an empty list and a
  // completion message, as if the folder held nothing.
  const auto openEach = [check, folders = std::move(folders)] {
    std::optional<Ending> refusal;
    bool outOfMemory = false;
    try {
      for (const std::string& folder : folders) {
        if (const platform::FolderReader reader(folder); !reader.IsOpen()) {
          refusal = Ending{RunOutcome::TargetUnopenable,
                           Message{.kind = MessageKind::TargetUnopenable,
                                   .text = kMsgTargetUnopenable,
                                   .subject = folder,
                                   .reason = reader.Error()}};
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    const std::lock_guard lock(check->mutex);
    check->refusal = std::move(refusal);
    check->outOfMemory = outOfMemory;
    check->done = true;
    check->answered.notify_one();
  };
  // Never detached, as the read-ahead's workers: the process joins one that
  // a cancel leaves behind once it has ended, and its end does not wait for
  // one that has not (listing::EndOfProgram()).
  listing::EndingThread thread;
  const auto leave = [&thread] {
    std::vector<listing::EndingThread> left;
    try {
      left.reserve(1);
    } catch (const std::bad_alloc&) {
      thread.thread.detach();  // swallowed: no room to keep it; a joinable thread destroyed ends the program
      return;
    }
    left.push_back(std::move(thread));
    listing::LetGoThreads(std::move(left));
  };
  try {
    thread = listing::StartEndingThread(openEach);
  } catch (const std::system_error&) {
    // swallowed: no thread to be had; the check runs here, and a cancel then
    // waits for it as it would on any other thread.
    openEach();
  }
  // As the walk's waits: a turn about every 10 ms, where a cancel is taken.
  constexpr auto kTurnInterval = std::chrono::milliseconds(10);
  std::unique_lock lock(check->mutex);
  try {
    while (!check->answered.wait_for(lock, kTurnInterval, [&] { return check->done; })) {
      lock.unlock();
      ProcessEventsWhileWaiting();
      lock.lock();
      if (state_ != RunState::Checking) break;
    }
  } catch (...) {
    // A thread still joinable when it goes out of scope ends the program;
    // the turn's failure is the run's, and the check is left to its answer.
    if (thread.thread.joinable()) leave();
    throw;
  }
  const bool done = check->done;
  lock.unlock();
  if (thread.thread.joinable()) {
    if (done) thread.thread.join();
    else leave();  // cancelled: the answer is not waited for
  }
  if (!done) return std::nullopt;
  if (check->outOfMemory) throw std::bad_alloc();
  return std::move(check->refusal);
}

bool RunController::Writes(ListFile file) {
  if (late_ != nullptr) request_.files.Set(file, late_->Writes(file));
  return request_.files.Writes(file);
}

std::optional<RunController::Ending> RunController::Walk() {
  // A stream is an output of its own: files then only when asked for.
  if (request_.stream == nullptr && !Writes(ListFile::Lst) && !Writes(ListFile::Htm) && !Writes(ListFile::Txt) &&
      !Writes(ListFile::Csv) && !Writes(ListFile::Index)) {
    request_.files.Choose(ListFile::Txt);
    if (late_ != nullptr) late_->ChooseToWrite(ListFile::Txt);
  }

  // The facts of the table and the index page come with the walk's own
  // reads; the other outputs need none, and the walk then asks for none. A
  // table or page chosen later examines its entries as it writes them.
  const bool readsFacts = Writes(ListFile::Csv) || Writes(ListFile::Index);
  view_.SetPointer(Pointer::Busy);
  if (late_ != nullptr) late_->BeforeWalk(request_);
  listing::ListingOptions options;
  options.recurse = request_.subfolders ? listing::Recurse::Yes : listing::Recurse::No;
  options.relativeNames = request_.relativeNames;
  options.sortList = request_.sortList;
  options.folderLinks = request_.folderLinks;
  options.readThreads = request_.readThreads;
  options.excludes = request_.excludes;
  options.maxDepth = request_.maxDepth;
  options.entersDotFolders = request_.entersDotFolders;
  options.readsFacts = readsFacts;
  // A folder list's table and page carry each folder's totals, summed from
  // the walk's reads; in the window the list's kind may still change during
  // the walk, so they are summed for any table or page there.
  options.countsFolderTotals = readsFacts && (request_.foldersOnly || late_ != nullptr);
  options.stop = runStop_.get_token();
  if (request_.files.Writes(ListFile::Lst) || request_.files.Writes(ListFile::Htm) ||
      request_.files.Writes(ListFile::Txt) || request_.files.Writes(ListFile::Csv)) {
    // The lists' folder, as the base path names it now: where the sort's
    // runs go when the temporary folder is memory.
    const std::size_t cut = request_.basePath.rfind(platform::kFolderSeparator);
    options.spillBeside = cut == std::string::npos ? std::string(".") : request_.basePath.substr(0, cut + 1);
  }
  addText_ = request_.prefix;
  replacedNames_ = ReplacedNames();
  lineBreaks_ = listing::EntriesFound();
  outputs_.reset();
  fed_ = 0;
  streamFailed_ = false;
  streamed_ = 0;
  liveStream_ = false;
  if (request_.stream != nullptr) {
    const std::optional<std::string>& replacement = request_.replacement;
    request_.stream->Begin(
        output::LineTexts{addText_, replacement ? std::optional<std::string_view>(*replacement) : std::nullopt},
        runStop_.get_token());
    // Only then does the list grow in its final order during the walk.
    liveStream_ = !options.sortList && !request_.foldersOnly;
  }
  outputsLive_ = false;
  outputsFailed_ = false;
  replacementRead_ = false;
  openRefusal_.reset();
  if (late_ == nullptr && !request_.foldersOnly) {
    // Nothing is read late and the list grows in its final order (as the
    // walk goes, or, sorted, as the sort box is read back after it): the
    // outputs are filled as it grows, and the list is let go of as they
    // take it, so that it is never held whole. Only where no temporary file
    // has a name that the walk could list (an output inside the listed
    // folder); otherwise they are opened again once the walk is over.
    if (std::optional<Ending> refusal = OpenOutputs()) return refusal;
    bool live = false;
    if (std::optional<Ending> refusal = FillOutputsAsTheListGrows(live)) return refusal;
    if (!live) outputs_.reset();
  }
  view_.SetEndCaption(kCaptionCancel);

  step_ = RunStep::Listing;
  unreadableTold_ = 0;
  feedsWalk_ = liveStream_ || outputsLive_;
  engine_.Walk(request_.targets, request_.patterns, options);
  feedsWalk_ = false;
  liveStream_ = false;
  // A cancelled run writes no list, and the engine does not sort it: the
  // writer then meets the cancel at once, as it would at its first line.
  // Asked only now: a change the user makes during the walk takes effect.
  if (late_ != nullptr) request_.foldersOnly = late_->FoldersOnly();
  if (late_ != nullptr && request_.sortList) OpenOutputsBeforeTheReadBack();
  engine_.AssembleList(request_.foldersOnly ? listing::ListKind::Folders : listing::ListKind::Entries);
  return std::nullopt;
}

std::optional<RunController::Ending> RunController::FillOutputsAsTheListGrows(bool& live) {
  live = true;
  for (const std::unique_ptr<Outputs::Open>& open : outputs_->open)
    live = live && open->file.TemporaryIsNameless();
  if (!live) return std::nullopt;
  outputsLive_ = true;
  // Side by side, and beside the walk or the sort's reading back, on
  // threads of their own.
  ArrangePasses(true);
  if (!BeginPasses()) return FailedOutput();
  std::vector<output::ListPass*> lanes;
  for (const std::unique_ptr<output::ListPass>& pass : outputs_->passes) lanes.push_back(pass.get());
  outputs_->lanes.emplace(lanes, outputs_->stop);
  if (!outputs_->open.empty()) {
    // What the run writes while the list grows, should memory run out there.
    writing_ = outputs_->open.front()->name;
    writingStatus_ = outputs_->open.front()->output->statusText;
  }
  return std::nullopt;
}

void RunController::OpenOutputsBeforeTheReadBack() {
  // Every field read here would be read after the read-back otherwise, in
  // the same order and with no turn for events between: a change the user
  // makes during the walk takes effect all the same, and the status lines
  // still come after the sort, where they always did. A refusal waits for
  // its moment too, and the list is then read back whole as before.
  request_.replacement = late_->Replacement();
  replacementRead_ = true;
  if ((openRefusal_ = OpenOutputs())) return;
  bool live = false;
  // A cancelled walk is not sorted: its first writer meets the cancel, as
  // it always did.
  if (!Cancelled()) openRefusal_ = FillOutputsAsTheListGrows(live);
  // A file that failed at its first lines takes nothing of the read-back.
  if (openRefusal_) outputsLive_ = false;
  // Named temporary files are filled after the read-back, the walk being
  // over (no walk lists them); they were opened here all the same, so
  // that no field is read twice.
  if (!live) ArrangePasses(false);
}

namespace {
// How many entries a list given out as the walk makes it holds at most
// before it hands them to the outputs' lanes and lets go of them: enough
// that a batch costs nothing to hand over, few enough that the list and the
// batches the lanes hold take a few MiB.
constexpr std::size_t kLetGoEvery = 16384;
} // namespace

void RunController::FeedWalk() {
  const listing::StringList& entries = engine_.Entries();
  const std::size_t to = entries.size();
  if (liveStream_ && streamed_ < to) {
    const std::size_t from = streamed_;
    streamed_ = to;
    if (!request_.stream->Take(entries, from, to)) {
      // Nothing more can reach the stream: the walk stops as for a cancel,
      // and the run fails.
      streamFailed_ = true;
      liveStream_ = false;
      feedsWalk_ = false;
      runStop_.request_stop();
      return;
    }
  }
  if (!outputsLive_) return;
  if (outputs_->lanes->Failed()) {
    LaneFailed();
    return;
  }
  // Everything else that takes the list has it now.
  if (to < kLetGoEvery || (request_.stream != nullptr && !liveStream_)) return;
  // Memory that runs out in there runs out while writing.
  step_ = RunStep::Writing;
  GiveBatch();
  step_ = RunStep::Listing;
}

void RunController::SortedEntriesRead() {
  // A sorted list given out as it is read back from the sort box: the
  // stream and the lanes take it in batches as they take the walk's list.
  if (!outputsLive_) return;
  if (request_.stream != nullptr) {
    const listing::StringList& entries = engine_.Entries();
    if (streamFailed_ || !request_.stream->Take(entries, streamed_, entries.size())) {
      // Nothing more can reach the stream: the sort stops as for a cancel,
      // and the run fails.
      streamFailed_ = true;
      runStop_.request_stop();
      return;
    }
    streamed_ = entries.size();
  }
  if (outputs_->lanes->Failed()) {
    LaneFailed();
    return;
  }
  // Memory that runs out in there runs out while writing.
  step_ = RunStep::Writing;
  GiveBatch();
  step_ = RunStep::Listing;
}

void RunController::GiveBatch() {
  Outputs& o = *outputs_;
  auto batch = std::make_shared<const listing::GivenEntries>(engine_.LetGoOfEntries());
  const std::size_t offset = engine_.EntriesLetGo() - batch->entries.size();
  o.lastBatch = batch;
  streamed_ = 0;
  const std::function<void()> whileWaiting = [this] {
    view_.ProcessEventsWhileWaiting();
    NoticeStop();
  };
  if (!o.lanes->Give(std::move(batch), offset, engine_.TargetEnds(), whileWaiting)) LaneFailed();
}

void RunController::LaneFailed() {
  // A file that failed takes nothing more: the walk stops, and the run
  // fails with that file's reason.
  outputsFailed_ = true;
  feedsWalk_ = false;
  runStop_.request_stop();
}

RunController::Ending RunController::FailedOutput() {
  // The lanes end first: their files are theirs till then.
  outputs_->lanes.reset();
  const platform::OutputFile* failed = outputs_->FailedFile();
  for (const std::unique_ptr<Outputs::Open>& open : outputs_->open) {
    if (&open->file != failed) continue;
    writing_ = open->name;
    return Ending{RunOutcome::OutputFailed, CannotSave(open->name, open->file.Error())};
  }
  return Ending{RunOutcome::OutputFailed, CannotSave(writing_, "")};
}

std::optional<RunController::Ending> RunController::OpenOutputs() {
  const std::optional<std::string>& replacement = request_.replacement;
  outputs_ = std::make_unique<Outputs>(
      output::LineTexts{addText_, replacement ? std::optional<std::string_view>(*replacement) : std::nullopt});
  Outputs& o = *outputs_;
  o.stop = runStop_.get_token();
  // A folder list holds full paths, also where the names are relative. The
  // walk's facts reach the sinks with each entry (output::PassEntry).
  o.origins = output::EntryOrigins{request_.targets, engine_.TargetEnds(),
                                   request_.relativeNames && !request_.foldersOnly, nullptr, &engine_.Totals()};
  o.table = output::TableForm{
      .words = request_.tableLanguage == TableLanguage::English ? kTableWordsEnglish : kTableWordsJapanese,
      .attributes = platform::EntriesHaveAttributes(),
      .folderTotals = request_.foldersOnly,
      .byteOrderMark = !request_.tableInCodePage,
  };
  // In the code page the words go in the names' form, as the lists' texts.
  if (request_.tableInCodePage) {
    for (std::size_t i = 0; i < o.headers.size(); ++i)
      o.table.words.headers[i] = o.headers[i] = platform::ToNameForm(o.table.words.headers[i]);
    for (std::size_t i = 0; i < o.kinds.size(); ++i)
      o.table.words.kinds[i] = o.kinds[i] = platform::ToNameForm(o.table.words.kinds[i]);
  }
  const SinkInputs inputs{o.texts, o.origins, o.table, o.index};

  // Each output's choice and the base path are read just before it is
  // opened, and every chosen one is opened before the first entry is
  // written: all are filled by the one pass.
  for (const Output& output : kOutputs) {
    if (!Writes(output.file)) continue;
    if (late_ != nullptr) request_.basePath = late_->BasePath();
    const std::string& savePath = request_.basePath;
    if (std::optional<Message> refusal = SavePathFormRefusal(savePath)) {
      // A cancelled run ends quietly all the same; a live one must not write
      // a file under a name the start would have refused (".txt" in the
      // current folder for an emptied field).
      if (Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
      return Ending{RunOutcome::BadField, refusal};
    }
    auto open = std::make_unique<Outputs::Open>();
    open->output = &output;
    open->name = savePath + std::string(output.extension);
    writing_ = open->name;
    writingStatus_ = output.statusText;
    // The index page's links without a prefix start from its own folder.
    if (output.file == ListFile::Index) o.index.pageFolder = PageFolder(open->name);
    const platform::LineBytes bytes =
        output.file == ListFile::Csv && request_.tableInCodePage ? platform::LineBytes::CodePage : output.bytes;
    if (!open->file.Open(open->name, bytes)) {
      // A run cancelled before this output began ends as a cancel, whatever
      // the output would have met: the user asked for nothing to be written.
      if (Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
      return Ending{RunOutcome::OutputFailed, CannotSave(open->name, open->file.Error())};
    }
    open->sink = output.sink(open->file, inputs);
    o.open.push_back(std::move(open));
  }
  // Only the files in the code page lose characters; the table in UTF-8
  // holds every name.
  const ListFiles& files = request_.files;
  if (files.Writes(ListFile::Lst) || files.Writes(ListFile::Htm) || files.Writes(ListFile::Txt) ||
      (files.Writes(ListFile::Csv) && request_.tableInCodePage)) {
    o.replaced.emplace(LacksSomeInCodePage, kNamedReplaced);
  }
  // A line break splits an entry in two only in the lists made of lines.
  if (files.Writes(ListFile::Lst) || files.Writes(ListFile::Txt) || request_.stream != nullptr) {
    o.lineBreaks.emplace(HasLineBreak, kNamedLineBreaks);
  }
  return std::nullopt;
}

void RunController::ArrangePasses(bool inLanes) {
  Outputs& o = *outputs_;
  o.passes.clear();
  std::vector<MakeSink> laneOf;  // the kind of sink of each lane
  for (const std::unique_ptr<Outputs::Open>& open : o.open) {
    std::size_t lane = 0;
    if (inLanes)
      while (lane < laneOf.size() && laneOf[lane] != open->output->sink) ++lane;
    if (lane == o.passes.size()) {
      o.passes.push_back(std::make_unique<output::ListPass>(o.texts));
      laneOf.push_back(open->output->sink);
    }
    o.passes[lane]->Add(*open->sink);
  }
  if (o.passes.empty()) o.passes.push_back(std::make_unique<output::ListPass>(o.texts));
  if (o.replaced) o.passes.front()->Watch(*o.replaced);
  if (o.lineBreaks) o.passes.front()->Watch(*o.lineBreaks);
}

bool RunController::BeginPasses() {
  for (const std::unique_ptr<output::ListPass>& pass : outputs_->passes)
    if (!pass->Begin()) return false;
  return true;
}

output::WriteEnd RunController::FeedOutputs(std::size_t from, std::size_t to, output::WriteProgress* progress) {
  Outputs& o = *outputs_;
  for (const std::unique_ptr<output::ListPass>& pass : o.passes)
    if (pass->Feed(engine_.Entries(), &engine_.Facts(), from, to, engine_.EntriesLetGo(), engine_.TargetEnds(),
                   progress, o.stop) == output::WriteEnd::Stopped)
      return output::WriteEnd::Stopped;
  return output::WriteEnd::Complete;
}

RunController::Ending RunController::WriteOutputs() {
  step_ = RunStep::Writing;
  // The replacement itself is made line by line as each output is written;
  // it processes no events, so the field read once here is the field read
  // for every entry.
  if (late_ != nullptr && !replacementRead_) request_.replacement = late_->Replacement();
  const std::optional<std::string>& replacement = request_.replacement;
  if (replacement) view_.SetStatus("", kStatusConverting);
  if (openRefusal_) return std::move(*openRefusal_);
  // A file filled during the walk failed, and stopped it.
  if (outputsFailed_) return FailedOutput();

  if (request_.stream != nullptr) {
    // A run that was cancelled gives out nothing more.
    if (Cancelled() && !streamFailed_) return Ending{RunOutcome::Cancelled, std::nullopt};
    const listing::StringList& entries = engine_.Entries();
    const bool given = !streamFailed_ && request_.stream->Take(entries, streamed_, entries.size()) &&
                       request_.stream->Finish();
    streamed_ = entries.size();
    if (!given)
      return Ending{RunOutcome::OutputFailed, Message{.kind = MessageKind::CannotSave,
                                                      .text = kMsgCannotSave,
                                                      .reason = request_.stream->Error(),
                                                      .stream = true}};
  }

  if (!outputs_) {
    if (std::optional<Ending> refusal = OpenOutputs()) return std::move(*refusal);
    ArrangePasses(false);
  }
  Outputs& o = *outputs_;
  // A window's first writer still shows its status and meets the cancel
  // there, where its outputs were filled as the list was read back.
  if (outputsLive_ && Cancelled() && late_ == nullptr) return Ending{RunOutcome::Cancelled, std::nullopt};
  const Outputs::Open* shown = nullptr;
  if (!o.open.empty()) {
    // The pass shows the first output's status (where the outputs were
    // filled during the walk, the end of their filling); each later one
    // shows its own when it is put in place, so the status lines come as
    // they always did.
    shown = o.open.front().get();
    writing_ = shown->name;
    writingStatus_ = shown->output->statusText;
    view_.SetStatus(shown->name, shown->output->statusText);
  }
  output::WriteEnd end = output::WriteEnd::Complete;
  if (outputsLive_) {
    // Filled during the walk: the run waits for the lanes, with turns as
    // the walk's.
    const bool finished = !outputsFailed_ && o.lanes->Finish([this] {
      view_.ProcessEventsWhileWaiting();
      NoticeStop();
    });
    if (!finished && !Cancelled()) return FailedOutput();
    o.lanes.reset();
    if (Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
    // What the walk found after its last batch stays the engine's list
    // (fewer than a batch), and goes to every pass here.
    end = FeedOutputs(0, engine_.Entries().size(), nullptr);
  } else {
    end = BeginPasses() ? output::WriteEnd::Complete : output::WriteEnd::Stopped;
    if (end == output::WriteEnd::Complete) {
      const std::size_t count = engine_.Entries().size();
      output::WriteProgress* const turns = o.open.empty() ? nullptr : this;
      end = FeedOutputs(fed_, count, turns);
      fed_ = count;
    }
  }
  for (std::size_t k = 0; k < o.passes.size() && end == output::WriteEnd::Complete; ++k)
    end = o.passes[k]->End(this, o.stop);
  if (end == output::WriteEnd::Stopped && Cancelled()) CancelListing();
  // The temporary files go; the older lists of their names stay as they were.
  if (Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
  // Every file is written out before any is put in place, so that a failure
  // in any of them keeps every older list.
  for (const std::unique_ptr<Outputs::Open>& open : o.open) {
    if (open->file.Failed() || (end == output::WriteEnd::Complete && !open->file.Finish())) {
      writing_ = open->name;
      return Ending{RunOutcome::OutputFailed, CannotSave(open->name, open->file.Error())};
    }
  }
  for (const std::unique_ptr<Outputs::Open>& open : o.open) {
    writing_ = open->name;
    writingStatus_ = open->output->statusText;
    if (open.get() != shown) view_.SetStatus(open->name, open->output->statusText);
    // Writing out took long on a large list or a slow disk: a cancel that
    // comes now still keeps the older list of this name and of those after.
    view_.ProcessEvents();
    NoticeStop();
    if (Cancelled()) {
      CancelListing();
      return Ending{RunOutcome::Cancelled, std::nullopt};
    }
    if (!open->file.Commit()) return Ending{RunOutcome::OutputFailed, CannotSave(open->name, open->file.Error())};
  }
  if (o.replaced) {
    listing::EntriesFound found = o.replaced->Take();
    replacedNames_.count = found.count;
    replacedNames_.first = std::move(found.first);
  }
  if (o.lineBreaks) lineBreaks_ = o.lineBreaks->Take();
  return Ending{RunOutcome::Completed, Message{.kind = MessageKind::Completed,
                                               .text = kMsgCompleted,
                                               .namesWithReplacement = replacedNames_.count}};
}

void RunController::BackToIdle() {
  // The Cancel command and the writers have cleared some of these already;
  // setting them again costs nothing and covers every other way out.
  // Outputs not put in place by now go, and the older lists of their names
  // stay as they were.
  outputs_.reset();
  view_.SetStatus("", "");
  view_.SetEndCaption(kCaptionExit);
  view_.SetPointer(Pointer::Default);
  state_ = RunState::Idle;
}

void RunController::NoticeStop() {
  if (stopNoticed_ || !frontStop_.stop_requested()) return;
  stopNoticed_ = true;
  // While the targets are opened comEnd still reads "終了", and the status
  // line says nothing yet; afterwards the run shows at once that it stops.
  if (state_ == RunState::Running) {
    view_.SetEndCaption(kCaptionExit);
    view_.SetStatus("", "");
  }
  state_ = RunState::Cancelling;
}

void RunController::Searching(std::string_view folder, std::string_view pattern) {
  // One text kept from folder to folder: no allocation per folder once it
  // has grown to the deepest path.
  searching_.assign(folder);
  searching_.append(pattern);
  view_.SetStatus(searching_, kSearchingSuffix);
}

void RunController::Sorting() {
  sortPercent_ = 0;
  view_.SetStatus("", kSortingStatus);
}

void RunController::SortProgress(std::uint64_t done, std::uint64_t total) {
  // Told when the share shown changes, and never back: the status line is
  // set a hundred times at most.
  const unsigned percent = total == 0 ? 100u : static_cast<unsigned>(std::min<std::uint64_t>(done, total) * 100 / total);
  if (percent <= sortPercent_) return;
  sortPercent_ = percent;
  view_.SetSortProgress(percent);
}

void RunController::TellUnreadable() {
  // Asked at every entry: the call only when there is news.
  const std::vector<listing::UnreadableFolder>& unreadable = engine_.UnreadableFolders();
  for (; unreadableTold_ < unreadable.size(); ++unreadableTold_)
    view_.FolderUnreadable(unreadable[unreadableTold_].path, unreadable[unreadableTold_].reason);
}

void RunController::ProcessEvents() {
  TellUnreadable();
  view_.ProcessEvents();
  NoticeStop();
  if (feedsWalk_) FeedWalk();
}

void RunController::ProcessEventsWhileWaiting() {
  // Also while the targets are checked, before the walk: nothing to tell.
  if (step_ == RunStep::Listing) TellUnreadable();
  view_.ProcessEventsWhileWaiting();
  NoticeStop();
  if (feedsWalk_) FeedWalk();
}

void RunController::AfterLine() {
  view_.ProcessEvents();
  NoticeStop();
}

void RunController::CancelListing() {
  view_.SetStatus("", "");
  runStop_.request_stop();
  view_.SetPointer(Pointer::Default);
}

} // namespace trevik::run
