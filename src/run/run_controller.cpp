// The run controller: the Start command, one whole run, which stops through its token.
#include "run/run_controller.h"

#include <algorithm>
#include <array>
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
#include "run/index_words.h"
#include "run/table_words.h"

namespace trevik::run {

namespace {

// What every writer is given: the list, its texts, and what the table
// needs besides.
struct WriteInputs {
  const listing::StringList& entries;
  const output::LineTexts& texts;
  const output::EntryOrigins& origins;
  const output::TableForm& table;
  const output::IndexForm& index;
};

using Writer = output::WriteEnd (*)(const WriteInputs&, platform::OutputFile&, output::WriteProgress&,
                                    std::stop_token);

output::WriteEnd WritePlain(const WriteInputs& in, platform::OutputFile& file, output::WriteProgress& progress,
                            std::stop_token stop) {
  return output::WriteList(in.entries, in.texts, file, progress, std::move(stop));
}

output::WriteEnd WritePage(const WriteInputs& in, platform::OutputFile& file, output::WriteProgress& progress,
                           std::stop_token stop) {
  return output::WriteHtml(in.entries, in.texts, file, progress, std::move(stop));
}

output::WriteEnd WriteFileTable(const WriteInputs& in, platform::OutputFile& file, output::WriteProgress& progress,
                                std::stop_token stop) {
  return output::WriteTable(in.entries, in.texts, in.origins, in.table, file, progress, std::move(stop));
}

output::WriteEnd WriteIndex(const WriteInputs& in, platform::OutputFile& file, output::WriteProgress& progress,
                            std::stop_token stop) {
  return output::WriteIndexPage(in.entries, in.texts, in.origins, in.index, file, progress, std::move(stop));
}

struct Output {
  ListFile file;
  std::string_view extension;
  Writer writer;
  std::string_view statusText;
  // The table declares its encoding by its byte order mark, the index page
  // by its head; the lists are in the system code page.
  platform::LineBytes bytes = platform::LineBytes::CodePage;
};

// Written in this order whatever order the boxes stand in on the screen:
// the three lists as they always were, the table and the index page after them.
constexpr std::array<Output, 5> kOutputs = {{
    {ListFile::Lst, ".lst", WritePlain, kStatusWritingLst},
    {ListFile::Htm, ".htm", WritePage, kStatusWritingHtm},
    {ListFile::Txt, ".txt", WritePlain, kStatusWritingTxt},
    {ListFile::Csv, ".csv", WriteFileTable, kStatusWritingCsv, platform::LineBytes::Utf8},
    {ListFile::Index, ".index.html", WriteIndex, kStatusWritingIndex, platform::LineBytes::Utf8},
}};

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

RunController::RunController(RunView& view, const platform::CollationLocale& collation)
    : view_(view), engine_(*this, collation) {}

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
      Walk();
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
  // As an output that cannot be written: nothing was opened yet, so every
  // older list stays, and the runs' files, which have no names, are gone
  // with the list.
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

void RunController::Walk() {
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
  view_.SetEndCaption(kCaptionCancel);

  step_ = RunStep::Listing;
  unreadableTold_ = 0;
  engine_.Walk(request_.targets, request_.patterns, options);
  liveStream_ = false;
  // A cancelled run writes no list, and the engine does not sort it: the
  // writer then meets the cancel at once, as it would at its first line.
  // Asked only now: a change the user makes during the walk takes effect.
  if (late_ != nullptr) request_.foldersOnly = late_->FoldersOnly();
  engine_.AssembleList(request_.foldersOnly ? listing::ListKind::Folders : listing::ListKind::Entries);
}

void RunController::FeedStream() {
  const listing::StringList& entries = engine_.Entries();
  if (streamed_ >= entries.size()) return;
  const std::size_t from = streamed_;
  streamed_ = entries.size();
  if (request_.stream->Take(entries, from, streamed_)) return;
  // Nothing more can reach the stream: the walk stops as for a cancel, and
  // the run fails.
  streamFailed_ = true;
  liveStream_ = false;
  runStop_.request_stop();
}

void RunController::CountReplacedNames() {
  listing::EntriesFound found = listing::FindEntries(
      engine_.Entries(), [](std::string_view text) { return platform::SystemCodePageLacksSome(text); },
      kNamedReplaced);
  replacedNames_.count = found.count;
  replacedNames_.first = std::move(found.first);
}

RunController::Ending RunController::WriteOutputs() {
  step_ = RunStep::Writing;
  // The replacement itself is made line by line as each output is written;
  // it processes no events, so the field read once here is the field read
  // for every entry.
  if (late_ != nullptr) request_.replacement = late_->Replacement();
  const std::optional<std::string>& replacement = request_.replacement;
  if (replacement) view_.SetStatus("", kStatusConverting);
  const output::LineTexts texts{addText_, replacement ? std::optional<std::string_view>(*replacement) : std::nullopt};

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

  // A folder list holds full paths, also where the names are relative.
  const output::EntryOrigins origins{request_.targets, engine_.TargetEnds(),
                                     request_.relativeNames && !request_.foldersOnly, &engine_.Facts()};
  output::TableForm table{
      .words = request_.tableLanguage == TableLanguage::English ? kTableWordsEnglish : kTableWordsJapanese,
      .attributes = platform::EntriesHaveAttributes(),
      .folderTotals = request_.foldersOnly,
      .byteOrderMark = !request_.tableInCodePage,
  };
  // In the code page the words go in the names' form, as the lists' texts.
  std::array<std::string, output::kTableColumns> headers;
  std::array<std::string, 4> kinds;
  if (request_.tableInCodePage) {
    for (std::size_t i = 0; i < headers.size(); ++i) table.words.headers[i] = headers[i] = platform::ToNameForm(table.words.headers[i]);
    for (std::size_t i = 0; i < kinds.size(); ++i) table.words.kinds[i] = kinds[i] = platform::ToNameForm(table.words.kinds[i]);
  }
  output::IndexForm index{.words = kIndexWords, .pageFolder = {}};
  const WriteInputs inputs{engine_.Entries(), texts, origins, table, index};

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
    const std::string name = savePath + std::string(output.extension);
    writing_ = name;
    if (output.file == ListFile::Index) index.pageFolder = PageFolder(name);
    writingStatus_ = output.statusText;
    platform::OutputFile file;
    const platform::LineBytes bytes =
        output.file == ListFile::Csv && request_.tableInCodePage ? platform::LineBytes::CodePage : output.bytes;
    if (!file.Open(name, bytes)) {
      // A run cancelled before this output began ends as a cancel, whatever
      // the output would have met: the user asked for nothing to be written.
      if (Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
      return Ending{RunOutcome::OutputFailed, CannotSave(name, file.Error())};
    }
    view_.SetStatus(name, output.statusText);
    const output::WriteEnd end = output.writer(inputs, file, *this, runStop_.get_token());
    if (end == output::WriteEnd::Stopped && Cancelled()) CancelListing();
    // Writing out what the writer left buffered can take long (a large list,
    // a slow disk): a cancel that comes meanwhile still keeps the older list.
    const bool finished = end != output::WriteEnd::Stopped && !Cancelled() && file.Finish();
    if (finished) {
      view_.ProcessEvents();
      NoticeStop();
    }
    if (Cancelled()) {
      // The temporary file goes; an older list of that name stays as it was.
      file.Abandon();
      return Ending{RunOutcome::Cancelled, std::nullopt};
    }
    if (!finished || !file.Commit())
      return Ending{RunOutcome::OutputFailed, CannotSave(name, file.Error())};
  }
  // Only the files in the code page lose characters; the table in UTF-8
  // holds every name.
  if (request_.files.Writes(ListFile::Lst) || request_.files.Writes(ListFile::Htm) ||
      request_.files.Writes(ListFile::Txt) || (request_.files.Writes(ListFile::Csv) && request_.tableInCodePage))
    CountReplacedNames();
  return Ending{RunOutcome::Completed, Message{.kind = MessageKind::Completed,
                                               .text = kMsgCompleted,
                                               .namesWithReplacement = replacedNames_.count}};
}

void RunController::BackToIdle() {
  // The Cancel command and the writers have cleared some of these already;
  // setting them again costs nothing and covers every other way out.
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
  if (liveStream_) FeedStream();
}

void RunController::ProcessEventsWhileWaiting() {
  // Also while the targets are checked, before the walk: nothing to tell.
  if (step_ == RunStep::Listing) TellUnreadable();
  view_.ProcessEventsWhileWaiting();
  NoticeStop();
  if (liveStream_) FeedStream();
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
