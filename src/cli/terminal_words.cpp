// What trevik-list says on the terminal: the messages of a run in plain words, the progress line, its reports.
#include "cli/terminal_words.h"

#include "platform/name_form.h"
#include "platform/separator.h"
#include "platform/terminal.h"
#include "text/terminal_text.h"

namespace trevik::cli {

namespace {

// What is wrong with a field, in plain words, naming it.
std::string FieldWords(run::MessageKind kind, run::FieldProblem problem, const std::string& shown) {
  const std::string separator(platform::kFolderSeparatorText);
  const bool target = kind == run::MessageKind::BadTarget;
  const std::string field = target ? "the folder to list" : "the base path";
  switch (problem) {
  case run::FieldProblem::Empty:
    return field + " is empty";
  case run::FieldProblem::NoFinalSeparator:
    return field + " must end with " + separator + ": " + shown;
  case run::FieldProblem::FinalSeparator:
    return field + " must not end with " + separator + ", it needs a file name: " + shown;
  case run::FieldProblem::NoFileName:
    return field + " must end with a file name, not . or ..: " + shown;
  case run::FieldProblem::None:
    break;
  }
  return field + " is not right: " + shown;
}

std::string OutOfMemoryWords(const run::Message& message, const std::string& shown) {
  switch (message.step) {
  case run::RunStep::Listing:
    return "out of memory while listing " + shown;
  case run::RunStep::Sorting:
    return "out of memory while sorting the list";
  case run::RunStep::Writing:
    return shown.empty() ? std::string("out of memory while writing the lists") : "out of memory while writing " + shown;
  case run::RunStep::None:
    break;
  }
  return "out of memory while starting the run";
}

} // namespace

std::string MessageLine(const run::Message& message) {
  const std::string shown = text::QuoteForTerminal(message.subject);
  const std::string reason = text::QuoteForTerminal(message.reason);
  std::string words;
  switch (message.kind) {
  case run::MessageKind::Completed:
    break;
  case run::MessageKind::BadTarget:
  case run::MessageKind::BadSavePath:
    words = FieldWords(message.kind, message.problem, shown);
    break;
  case run::MessageKind::TargetUnopenable:
    words = "cannot open " + shown + ": " + reason;
    break;
  case run::MessageKind::CannotSave:
    words = "cannot write " + shown + ": " + reason;
    break;
  case run::MessageKind::OutOfMemory:
    // The words that scripts and users look for come first.
    return "trevik-list: " + OutOfMemoryWords(message, shown) + "\n";
  }
  std::string line = "trevik-list: " + run::ComposeText("", message.text, run::TextForm::Names);
  if (!words.empty()) line += " " + words;
  return line + "\n";
}

std::string ProgressText(const std::string& line, int columns) {
  std::string whole = text::QuoteForTerminal(line);
  if (text::DisplayWidth(whole) <= columns) return whole;
  return platform::ToNameForm("…") + text::QuotedTailThatFits(line, columns - 1);
}

std::string UnreadableWords(std::string_view folder, std::string_view reason) {
  return "cannot read " + text::QuoteForTerminal(folder) + ": " + text::QuoteForTerminal(reason);
}

std::string LineBreakWords(std::string_view entry) {
  return "a line break in this name splits its line in the lists: " + text::QuoteForTerminal(entry);
}

std::string LineBreakCountWords(std::size_t count) {
  return count == 1 ? std::string("1 name holds a line break and reads as several lines of the lists")
                    : std::to_string(count) + " names hold a line break and read as several lines of the lists";
}

std::string ReplacedWords(std::size_t replaced, std::string_view codePage) {
  return std::to_string(replaced) + " character(s) that the code page " + std::string(codePage) +
         " cannot hold were written as \"?\"";
}

} // namespace trevik::cli
