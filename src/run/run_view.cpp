// The text of a run's message box.
#include "run/run_view.h"

#include "platform/name_form.h"
#include "run/words.h"

namespace trevik::run {

namespace {

std::string Names(std::string_view names, TextForm form) {
  if (form == TextForm::Names || names.empty() || platform::NameFormIsUtf8()) return std::string(names);
  return platform::NameFormForDisplay(names);
}

std::string Words(std::string_view words, TextForm form) {
  if (form == TextForm::Display || words.empty() || platform::NameFormIsUtf8()) return std::string(words);
  return platform::ToNameForm(words);
}

// A line of its own at the end of `text`. Appended piece by piece: GCC 12
// at -O3 takes "\n" + text for an overlap.
void AppendLine(std::string& text, const std::string& line) {
  text += '\n';
  text += line;
}

} // namespace

std::string ComposeText(std::string_view names, std::string_view words, TextForm form) {
  return Names(names, form) + Words(words, form);
}

std::string ReplacedNamesText(std::size_t names) {
  return std::to_string(names) + " 個の名前を、コードページにない文字を「?」に置き換えて書き出しました。";
}

std::string SortingProgressText(unsigned percent) {
  return std::string(kSortingStatus) + "（" + std::to_string(percent) + std::string(kSortingPercentDone) + "）";
}

std::string BoxText(const Message& message, TextForm form) {
  std::string text = Words(message.text, form);
  // The status line is cleared by then; the box says what it said.
  if (message.kind == MessageKind::Completed) {
    if (message.namesWithReplacement != 0)
      AppendLine(text, Words(ReplacedNamesText(message.namesWithReplacement), form));
    return text;
  }
  if (message.kind == MessageKind::OutOfMemory) {
    if (!message.subject.empty() || !message.doing.empty())
      AppendLine(text, ComposeText(message.subject, message.doing, form));
    return text;
  }
  if (message.kind == MessageKind::BadSavePath) {
    // The field is in sight, but not why a name that looks right is wrong.
    if (message.problem == FieldProblem::Stream) AppendLine(text, Words(kMsgSavePathStream, form));
    if (message.problem == FieldProblem::DeviceName) AppendLine(text, Words(kMsgSavePathDevice, form));
    return text;
  }
  // Only a file that could not be saved is named in the box: the other
  // messages speak of the fields, which are in sight.
  if (message.kind != MessageKind::CannotSave) return text;
  if (message.step == RunStep::Sorting) AppendLine(text, Words(kMsgSortScratch, form));
  if (!message.subject.empty()) AppendLine(text, Names(message.subject, form));
  if (!message.reason.empty()) AppendLine(text, Names(message.reason, form));
  return text;
}

} // namespace trevik::run
