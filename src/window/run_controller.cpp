// The run controller: the Start command and the Exit/Cancel command.
#include "window/run_controller.h"

#include <array>

#include "platform/folder_reader.h"
#include "platform/output_file.h"
#include "platform/separator.h"

namespace trevik::window {

namespace {

using Writer = output::WriteEnd (*)(const listing::StringList&, const output::LineTexts&, platform::OutputFile&,
                                    output::WriteProgress&);

struct OutputKind {
  CheckBox box;
  std::string_view extension;
  Writer writer;
  std::string_view statusText;
};

// Written in this order whatever order the boxes stand in on the screen.
constexpr std::array<OutputKind, 3> kOutputs = {{
    {CheckBox::chkCreateFile0, ".lst", output::WriteList, "（リストファイル）　を作成中です・・・・。"},
    {CheckBox::chkCreateFile1, ".htm", output::WriteHtml, "（ＨＴＭＬファイル）　を作成中です・・・・。"},
    {CheckBox::chkCreateFile2, ".txt", output::WriteList, "（テキストファイル）　を作成中です・・・・。"},
}};

bool On(WindowOps& window, CheckBox box) { return window.Value(box) == CheckState::Checked; }

// The form checks of the two path fields, shared by the start and by every
// later read of the field.
std::optional<Message> TargetFormRefusal(const std::string& target) {
  if (platform::EndsWithSeparator(target)) return std::nullopt;
  return Message{MessageKind::BadTarget, kMsgBadTarget, target, {}};
}

std::optional<Message> SavePathFormRefusal(const std::string& savePath) {
  if (!savePath.empty() && !platform::EndsWithSeparator(savePath)) return std::nullopt;
  return Message{MessageKind::BadSavePath, kMsgBadSavePath, savePath, {}};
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

RunController::RunController(WindowOps& window) : window_(window), engine_(*this) {}

RunOutcome RunController::Start() {
  if (state_ != RunState::Idle) return RunOutcome::Ignored;

  // Nothing between these reads and the walk gives events a turn, so the
  // target read here is the one read "just before the search".
  const std::string target = window_.Text(TextBox::txtTarget);
  if (const std::optional<Ending> refusal = CheckFields(target, window_.Text(TextBox::txtSavePath))) {
    window_.ShowMessage(*refusal->message);
    return refusal->outcome;
  }

  Ending ending{RunOutcome::Completed, std::nullopt};
  {
    state_ = RunState::Running;
    const OnScopeExit backToIdle([this] { BackToIdle(); });
    Walk(target);
    ending = WriteOutputs();
  }
  if (ending.message) window_.ShowMessage(*ending.message);
  return FinishRun(ending.outcome);
}

std::optional<RunController::Ending> RunController::CheckFields(const std::string& target,
                                                                const std::string& savePath) const {
  if (std::optional<Message> refusal = TargetFormRefusal(target)) return Ending{RunOutcome::BadField, refusal};
  if (std::optional<Message> refusal = SavePathFormRefusal(savePath)) return Ending{RunOutcome::BadField, refusal};
  // A target that cannot be read would otherwise give an empty list and a
  // completion message, as if the folder held nothing.
  if (const platform::FolderReader reader(target); !reader.IsOpen())
    return Ending{RunOutcome::TargetUnopenable,
                  Message{MessageKind::TargetUnopenable, kMsgTargetUnopenable, target, reader.Error()}};
  return std::nullopt;
}

void RunController::Walk(const std::string& target) {
  if (!On(window_, CheckBox::chkCreateFile0) && !On(window_, CheckBox::chkCreateFile1) &&
      !On(window_, CheckBox::chkCreateFile2))
    window_.SetValue(CheckBox::chkCreateFile2, CheckState::Checked);

  window_.SetPointer(Pointer::Busy);
  listing::ListingOptions options;
  options.recurse = On(window_, CheckBox::chkSubFolda) ? listing::Recurse::Yes : listing::Recurse::No;
  options.relativeNames = On(window_, CheckBox::chkFile);
  options.sortList = On(window_, CheckBox::chkSoat);
  addText_ = window_.Text(TextBox::txtAddText);
  replaced_ = 0;
  window_.SetEndCaption(kCaptionCancel);

  engine_.MakeList(target, window_.Text(TextBox::txtType), options);
}

RunController::Ending RunController::WriteOutputs() {
  // The replacement itself is made line by line as each output is written;
  // it processes no events, so the field read once here is the field read
  // for every entry.
  std::optional<std::string> replacement;
  if (On(window_, CheckBox::chkChangeMark)) {
    window_.SetStatus("", kStatusConverting);
    replacement = window_.Text(TextBox::txtChangeMark);
  }
  const output::LineTexts texts{addText_, replacement ? std::optional<std::string_view>(*replacement) : std::nullopt};

  for (const OutputKind& output : kOutputs) {
    if (!On(window_, output.box)) continue;
    const std::string savePath = window_.Text(TextBox::txtSavePath);
    if (std::optional<Message> refusal = SavePathFormRefusal(savePath)) {
      // A cancelled run ends quietly all the same; a live one must not write
      // a file under a name the start would have refused (".txt" in the
      // current folder for an emptied field).
      if (engine_.Cancelled()) return Ending{RunOutcome::Cancelled, std::nullopt};
      return Ending{RunOutcome::BadField, refusal};
    }
    const std::string name = savePath + std::string(output.extension);
    platform::OutputFile file;
    if (!file.Open(name)) return Ending{RunOutcome::OutputFailed, Message{MessageKind::CannotSave, kMsgCannotSave, name, file.Error()}};
    window_.SetStatus(name, output.statusText);
    const output::WriteEnd end = output.writer(engine_.Entries(), texts, file, *this);
    if (engine_.Cancelled()) {
      // The temporary file goes; an older list of that name stays as it was.
      file.Abandon();
      return Ending{RunOutcome::Cancelled, std::nullopt};
    }
    if (end == output::WriteEnd::Stopped || !file.Commit())
      return Ending{RunOutcome::OutputFailed, Message{MessageKind::CannotSave, kMsgCannotSave, name, file.Error()}};
    replaced_ += file.ReplacedCharacters();
  }
  return Ending{RunOutcome::Completed, Message{MessageKind::Completed, kMsgCompleted, {}, {}}};
}

void RunController::BackToIdle() {
  // The Cancel command and the writers have cleared some of these already;
  // setting them again costs nothing and covers every other way out.
  window_.SetStatus("", "");
  window_.SetEndCaption(kCaptionExit);
  window_.SetPointer(Pointer::Default);
  state_ = RunState::Idle;
}

RunOutcome RunController::FinishRun(RunOutcome outcome) {
  if (endRequested_) {
    endRequested_ = false;
    window_.EndProgram();
  }
  return outcome;
}

void RunController::ExitOrCancel() {
  // A cancelling run already reads "終了": a click then is the Exit command.
  if (state_ != RunState::Running) {
    RequestEnd();
    return;
  }
  engine_.Cancel();
  window_.SetEndCaption(kCaptionExit);
  window_.SetStatus("", "");
  state_ = RunState::Cancelling;
}

void RunController::RequestEnd() {
  if (state_ == RunState::Idle) {
    window_.EndProgram();
    return;
  }
  // Ending in the middle of a run: let it unwind first so that its temporary
  // file is removed, then end.
  endRequested_ = true;
  engine_.Cancel();
}

void RunController::SetStatus(std::string_view names, std::string_view words) { window_.SetStatus(names, words); }
void RunController::SetDefaultPointer() { window_.SetPointer(Pointer::Default); }
void RunController::ProcessEvents() { window_.ProcessEvents(); }
bool RunController::FolderOnlyChosen() { return On(window_, CheckBox::chkFoldaList); }
platform::SortBox& RunController::SortBox() { return window_.SortBox(); }

bool RunController::StopAfterLine() {
  window_.ProcessEvents();
  if (!engine_.Cancelled()) return false;
  engine_.CancelListing();
  return true;
}

} // namespace trevik::window
