// The text of a run's message box.
#include "window/window_ops.h"

#include "platform/name_form.h"

namespace trevik::window {

namespace {

std::string Names(std::string_view names, TextForm form) {
  if (form == TextForm::Names || names.empty() || platform::NameFormIsUtf8()) return std::string(names);
  return platform::NameFormForDisplay(names);
}

std::string Words(std::string_view words, TextForm form) {
  if (form == TextForm::Display || words.empty() || platform::NameFormIsUtf8()) return std::string(words);
  return platform::ToNameForm(words);
}

} // namespace

std::string ComposeText(std::string_view names, std::string_view words, TextForm form) {
  return Names(names, form) + Words(words, form);
}

std::string BoxText(const Message& message, TextForm form) {
  std::string text = Words(message.text, form);
  // Only a file that could not be saved is named in the box: the other
  // messages speak of the fields, which are in sight.
  if (message.kind != MessageKind::CannotSave) return text;
  // Appended piece by piece: GCC 12 at -O3 takes "\n" + text for an
  // overlapping copy.
  for (const std::string* part : {&message.subject, &message.reason}) {
    if (part->empty()) continue;
    text.push_back('\n');
    text.append(Names(*part, form));
  }
  return text;
}

} // namespace trevik::window
