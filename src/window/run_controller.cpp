// The run controller: the Start command and the Exit/Cancel command.
#include "window/run_controller.h"

#include <array>

#include "listing/string_list.h"
#include "output/list_writers.h"
#include "platform/folder_reader.h"
#include "platform/output_file.h"
#include "platform/separator.h"

namespace trevik::window {

namespace {

enum class Writer { List, Html };

struct OutputKind {
  CheckBox box;
  std::string_view extension;
  Writer writer;
  std::string_view statusText;
};

// Written in this order whatever order the boxes stand in on the screen.
constexpr std::array<OutputKind, 3> kOutputs = {{
    {CheckBox::chkCreateFile0, ".lst", Writer::List, "（リストファイル）　を作成中です・・・・。"},
    {CheckBox::chkCreateFile1, ".htm", Writer::Html, "（ＨＴＭＬファイル）　を作成中です・・・・。"},
    {CheckBox::chkCreateFile2, ".txt", Writer::List, "（テキストファイル）　を作成中です・・・・。"},
}};

// Every separator of every entry replaced by `replacement`. The list is
// rebuilt rather than edited in place because the replacement may be longer.
void ReplaceSeparators(listing::StringList& entries, std::string_view replacement) {
  listing::StringList replaced;
  std::string scratch;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    scratch.clear();
    std::size_t from = 0;
    for (std::size_t at = entry.find(platform::kFolderSeparator); at != std::string_view::npos;
         at = entry.find(platform::kFolderSeparator, from)) {
      scratch.append(entry.substr(from, at - from));
      scratch.append(replacement);
      from = at + 1;
    }
    scratch.append(entry.substr(from));
    replaced.push_back(scratch);
  }
  entries = std::move(replaced);
}

} // namespace

RunController::RunController(WindowOps& window) : window_(window), engine_(*this) {}

RunOutcome RunController::Start() {
  if (state_ != RunState::Idle) return RunOutcome::Ignored;

  const std::string target = window_.Text(TextBox::txtTarget);
  if (!platform::EndsWithSeparator(target)) {
    window_.ShowMessage(kMsgBadTarget);
    return RunOutcome::BadField;
  }
  const std::string savePath = window_.Text(TextBox::txtSavePath);
  if (savePath.empty() || platform::EndsWithSeparator(savePath)) {
    window_.ShowMessage(kMsgBadSavePath);
    return RunOutcome::BadField;
  }
  // A target that cannot be read would otherwise give an empty list and a
  // completion message, as if the folder held nothing.
  if (!platform::FolderReader(target).IsOpen()) {
    window_.ShowMessage(kMsgTargetUnopenable);
    return RunOutcome::TargetUnopenable;
  }

  if (window_.Value(CheckBox::chkCreateFile0) == kUnchecked && window_.Value(CheckBox::chkCreateFile1) == kUnchecked &&
      window_.Value(CheckBox::chkCreateFile2) == kUnchecked)
    window_.SetValue(CheckBox::chkCreateFile2, kChecked);

  window_.SetPointer(Pointer::Busy);
  const listing::Recurse recurse =
      window_.Value(CheckBox::chkSubFolda) == kChecked ? listing::Recurse::Yes : listing::Recurse::No;
  engine_.RelativeNames = window_.Value(CheckBox::chkFile) == kChecked;
  engine_.SortList = window_.Value(CheckBox::chkSoat) == kChecked;
  addText_ = window_.Text(TextBox::txtAddText);
  replaced_ = 0;
  window_.SetEndCaption(kCaptionCancel);
  state_ = RunState::Running;

  engine_.MakeList(window_.Text(TextBox::txtTarget), window_.Text(TextBox::txtType), recurse);

  if (window_.Value(CheckBox::chkChangeMark) == kChecked) {
    window_.SetStatus(kStatusConverting);
    // No events are processed during the replacement, so the field cannot
    // change while it runs: reading it once is reading it for every entry.
    ReplaceSeparators(engine_.EntryList, window_.Text(TextBox::txtChangeMark));
  }

  for (const OutputKind& output : kOutputs) {
    if (window_.Value(output.box) != kChecked) continue;
    const std::string name = window_.Text(TextBox::txtSavePath) + std::string(output.extension);
    platform::OutputFile file;
    bool written = file.Open(name);
    if (written) {
      window_.SetStatus(name + std::string(output.statusText));
      if (output.writer == Writer::List)
        output::WriteList(engine_, addText_, file);
      else
        output::WriteHtml(engine_, addText_, file);
      if (engine_.CancelFlag) {
        // The temporary file goes; an older list of that name stays as it was.
        file.Abandon();
        // The Cancel command and the writer have cleared these already, except
        // when the list was empty and no writer looked at the flag.
        window_.SetStatus("");
        window_.SetEndCaption(kCaptionExit);
        window_.SetPointer(Pointer::Default);
        return FinishRun(RunOutcome::Cancelled);
      }
      written = !file.Failed() && file.Commit();
      if (written) replaced_ += file.ReplacedCharacters();
    }
    if (!written) {
      window_.SetStatus("");
      window_.SetEndCaption(kCaptionExit);
      window_.SetPointer(Pointer::Default);
      state_ = RunState::Idle;
      window_.ShowMessage(std::string(kMsgCannotSave) + "\n" + name + "\n" + file.Error());
      return FinishRun(RunOutcome::OutputFailed);
    }
  }

  window_.SetStatus("");
  window_.SetEndCaption(kCaptionExit);
  window_.SetPointer(Pointer::Default);
  state_ = RunState::Idle;
  window_.ShowMessage(kMsgCompleted);
  return FinishRun(RunOutcome::Completed);
}

RunOutcome RunController::FinishRun(RunOutcome outcome) {
  state_ = RunState::Idle;
  if (endRequested_) {
    endRequested_ = false;
    window_.EndProgram();
  }
  return outcome;
}

void RunController::ExitOrCancel() {
  if (window_.EndCaption() == kCaptionExit) {
    RequestEnd();
    return;
  }
  engine_.CancelFlag = true;
  window_.SetEndCaption(kCaptionExit);
  window_.SetStatus("");
  if (state_ == RunState::Running) state_ = RunState::Cancelling;
}

void RunController::RequestEnd() {
  if (state_ == RunState::Idle) {
    window_.EndProgram();
    return;
  }
  // Ending in the middle of a run: let it unwind first so that its temporary
  // file is removed, then end.
  endRequested_ = true;
  engine_.CancelFlag = true;
}

void RunController::SetStatus(std::string_view text) { window_.SetStatus(text); }
void RunController::SetDefaultPointer() { window_.SetPointer(Pointer::Default); }
void RunController::ProcessEvents() { window_.ProcessEvents(); }
int RunController::FolderOnlyValue() { return window_.Value(CheckBox::chkFoldaList); }
platform::SortBox& RunController::SortBox() { return window_.SortBox(); }

} // namespace trevik::window
