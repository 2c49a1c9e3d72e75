// What trevik-list says on the terminal: the messages of a run in the user's language, the progress line.
#include "cli/terminal_words.h"

#include "platform/name_form.h"
#include "platform/separator.h"
#include "platform/user_language.h"
#include "run/words.h"
#include "text/terminal_text.h"

#include <utility>

namespace trevik::cli {

namespace {

// What is wrong with a field, in plain words, naming it.
std::string FieldWords(const Messages& m, run::MessageKind kind, run::FieldProblem problem,
                       const std::string& shown) {
  const std::string separator(platform::kFolderSeparatorText);
  // Every kind but BadTarget is named as the base path, so a new kind of field passed here needs
  // its own choice.
  const std::string field = m.Text(kind == run::MessageKind::BadTarget ? Say::TheTarget : Say::TheBasePath);
  switch (problem) {
  case run::FieldProblem::Empty:
    return m.Text(Say::FieldEmpty, {field});
  case run::FieldProblem::NoFinalSeparator:
    return m.Text(Say::FieldNoFinalSeparator, {field, separator, shown});
  case run::FieldProblem::FinalSeparator:
    return m.Text(Say::FieldFinalSeparator, {field, separator, shown});
  case run::FieldProblem::NoFileName:
    return m.Text(Say::FieldNoFileName, {field, shown});
  case run::FieldProblem::Stream:
    return m.Text(Say::FieldStream, {field, shown});
  case run::FieldProblem::DeviceName:
    return m.Text(Say::FieldDeviceName, {field, shown});
  case run::FieldProblem::None:
    break;
  }
  // Reached for None, which carries no particular problem: the general words still name the field
  // and show its value.
  return m.Text(Say::FieldWrong, {field, shown});
}

std::string OutOfMemoryWords(const Messages& m, const run::Message& message, const std::string& shown) {
  switch (message.step) {
  case run::RunStep::Listing:
    return m.Text(Say::OutOfMemoryListing, {shown});
  case run::RunStep::Sorting:
    return m.Text(Say::OutOfMemorySorting);
  case run::RunStep::Writing:
    // An empty subject means that no single output can be named, so the words for all of them are
    // used.
    return shown.empty() ? m.Text(Say::OutOfMemoryWritingAll) : m.Text(Say::OutOfMemoryWriting, {shown});
  case run::RunStep::None:
    break;
  }
  // With no step set, the memory ran out outside listing, sorting and writing, and the words speak
  // of the start.
  return m.Text(Say::OutOfMemoryStarting);
}

} // namespace

// The kind picks the words, and the program's name and the line feed are added once at the end.
// `stdoutList` may be null and is looked at only for a failed stream.
std::string MessageLine(const Messages& m, const run::Message& message, const output::StdoutList* stdoutList) {
  // Quoted before they go into any sentence: a line feed in a folder's name becomes \n in two
  // characters, so the result keeps its one line feed, the last.
  const std::string shown = text::QuoteForTerminal(message.subject);
  const std::string reason = text::QuoteForTerminal(message.reason);
  std::string words;
  switch (message.kind) {
  case run::MessageKind::Completed:
    words = m.Text(Say::Completed);
    break;
  case run::MessageKind::BadTarget:
  case run::MessageKind::BadSavePath:
    words = FieldWords(m, message.kind, message.problem, shown);
    if (m.Language() == platform::MessageLanguage::Japanese)
      words = run::ComposeText("", message.text, run::TextForm::Names) + " " + words;
    break;
  case run::MessageKind::TargetUnopenable:
    words = m.Text(Say::CannotOpen, {shown, reason});
    break;
  case run::MessageKind::CannotSave:
    // Asked before the step, so a failure on standard output is never worded as one of a file. The
    // early return gives an empty string without even the program's name; with a null `stdoutList`
    // the failure is always told.
    if (message.stream) {
      // `| head` closing the pipe is how such a reader says it has enough.
      // A cancel that came while the reader took nothing says nothing either.
      if (stdoutList != nullptr && (stdoutList->ReaderGone() || stdoutList->Interrupted())) return {};
      words = m.Text(Say::CannotWriteStdout, {reason});
    } else if (message.step == run::RunStep::Sorting) {
      // While sorting, the subject is reported as scratch space, not as a list that could not be
      // written.
      words = m.Text(Say::CannotSortScratch, {shown, reason});
    } else {
      words = m.Text(Say::CannotWrite, {shown, reason});
    }
    break;
  case run::MessageKind::OutOfMemory:
    words = OutOfMemoryWords(m, message, shown);
    break;
  }
  return "trevik-list: " + words + "\n";
}

// The result can be a view of the caller's own `words`, so that text must outlive it.
std::string_view StatusWords(const Messages& m, std::string_view words) {
  if (m.Language() == platform::MessageLanguage::Japanese || words.empty()) return words;
  constexpr std::pair<std::string_view, Say> kStatus[] = {
      {run::kSearchingSuffix, Say::StatusSearching},   {run::kSortingStatus, Say::StatusSorting},
      {run::kStatusConverting, Say::StatusConverting}, {run::kStatusWritingLst, Say::StatusWritingLst},
      {run::kStatusWritingHtm, Say::StatusWritingHtm}, {run::kStatusWritingTxt, Say::StatusWritingTxt},
      {run::kStatusWritingCsv, Say::StatusWritingCsv}, {run::kStatusWritingIndex, Say::StatusWritingIndex},
  };
  // The whole text must match: a status with a path or a number added to it finds no pair and
  // passes untranslated.
  for (const auto& [japanese, say] : kStatus)
    if (words == japanese) return m.Words(say);
  return words;
}

std::string SortProgressWords(const Messages& m, unsigned percent) {
  if (m.Language() == platform::MessageLanguage::Japanese) return run::SortingProgressText(percent);
  const std::string_view pattern = m.Words(Say::StatusSortingDone);
  // Each language's pattern must hold "{}", since both cuts below count from it. With "a {} b",
  // `mark` is 2, and 42 percent gives "a 42 b".
  const std::size_t mark = pattern.find("{}");
  return std::string(pattern.substr(0, mark)) + std::to_string(percent) + std::string(pattern.substr(mark + 2));
}

std::string DotFoldersWords(const Messages& m, std::size_t count) {
  if (count == 0) return {};
  // One folder has its own sentence without a number; from two on the count is filled in.
  return count == 1 ? m.Text(Say::DotFolderOne) : m.Text(Say::DotFolderMany, {std::to_string(count)});
}

std::string ProgressText(const std::string& line, int columns) {
  std::string whole = text::QuoteForTerminal(line);
  // The width is taken after quoting, which can lengthen the text: one ESC byte is shown as \033
  // and fills four columns.
  if (text::DisplayWidth(whole) <= columns) return whole;
  // One column is kept for the ellipsis: of 80, the tail gets 79. The tail is made from `line`,
  // not from `whole`, since quoting a quoted text again would double its backslashes.
  return platform::ToNameForm("…") + text::QuotedTailThatFits(line, columns - 1);
}

} // namespace trevik::cli
