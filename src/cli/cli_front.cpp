// trevik-list's side of a run: its inputs from the arguments, the progress line and the messages on stderr.
#include "cli/cli_front.h"

#include <chrono>
#include <utility>

#include "cli/terminal_words.h"
#include "base/false_warnings.h"
#include "platform/code_page.h"
#include "text/terminal_text.h"

namespace trevik::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

CliFront::CliFront(const CliOptions& options, Progress progress, bool completion, const Messages& messages)
    : options_(options),
      completion_(completion),
      linesOnStdout_(options.toStdout && options.stdoutEnd != CliOptions::StdoutEnd::Nul),
      messages_(messages),
      progress_(progress),
      redraw_(kRedrawInterval, run::FirstPump::AtOnce) {}

run::RunRequest CliFront::Request(output::StdoutList* stdoutList) const {
  run::RunRequest request;
  request.targets = options_.targets;
  request.basePath = options_.base;
  request.patterns = options_.patterns;
  request.excludes = options_.excludes;
  request.subfolders = options_.subfolders;
  // The engine counts the levels of sub-folders it enters: find's 1 is its 0.
  if (options_.maxDepth) request.maxDepth = *options_.maxDepth - 1;
  request.entersDotFolders = options_.hidden;
  request.relativeNames = options_.relative;
  request.sortList = options_.sort;
  request.foldersOnly = options_.foldersOnly;
  request.prefix = options_.prefix;
  request.replacement = options_.replacement;
  request.files.Set(run::ListFile::Lst, options_.lst);
  request.files.Set(run::ListFile::Htm, options_.htm);
  request.files.Set(run::ListFile::Txt, options_.txt);
  request.files.Set(run::ListFile::Csv, options_.csv);
  request.files.Set(run::ListFile::Index, options_.index);
  request.tableInCodePage = options_.csvAnsi;
  // Scripts ask for fixed words; a person reads the messages' language.
  request.tableLanguage = !options_.csvEnglish && messages_.Language() == platform::MessageLanguage::Japanese
                              ? run::TableLanguage::Japanese
                              : run::TableLanguage::English;
  request.folderLinks = options_.noFollow ? listing::FolderLinks::ListOnly : listing::FolderLinks::Follow;
  request.readThreads = options_.jobs;
  request.stream = stdoutList;
  return request;
}

void CliFront::SetStatus(std::string_view names, std::string_view words) {
  status_.Set(names, StatusWords(messages_, words));
  if (names.empty() && words.empty()) ClearProgress();
}

void CliFront::SetSortProgress(unsigned percent) { status_.Set("", SortProgressWords(messages_, percent)); }

void CliFront::ProcessEvents() {
  if (const platform::Interrupt interrupt = platform::TakeInterrupt(); interrupt != platform::Interrupt::None) {
    if (interrupt_ == platform::Interrupt::None) interrupt_ = interrupt;
    stop_.request_stop();
  }
  if (progress_ == Progress::Shown && redraw_.Due()) {
    // The terminal shares the locale: names go as they are, the words in its
    // code page.
    if (const std::optional<std::string> line = status_.Take(run::TextForm::Names)) {
      redraw_.Pumped();
      DrawProgress(*line);
    }
  }
}

void CliFront::FolderUnreadable(std::string_view path, std::string_view reason) {
  Report(messages_.Text(Say::CannotRead, {text::QuoteForTerminal(path), text::QuoteForTerminal(reason)}));
  ++reportedUnreadable_;
}

void CliFront::ReportUnreadableFolders(const std::vector<listing::UnreadableFolder>& unreadable) {
  for (; reportedUnreadable_ < unreadable.size(); ++reportedUnreadable_) {
    const auto& folder = unreadable[reportedUnreadable_];
    Report(messages_.Text(Say::CannotRead, {text::QuoteForTerminal(folder.path), text::QuoteForTerminal(folder.reason)}));
  }
}

void CliFront::ReportWhereTheListWent(const run::ListFiles& files) {
  std::string written;
  for (const auto& [file, extension] : {std::pair{run::ListFile::Lst, ".lst"}, std::pair{run::ListFile::Htm, ".htm"},
                                        std::pair{run::ListFile::Txt, ".txt"}}) {
    if (!files.Writes(file)) continue;
    if (!written.empty()) written += ", ";
    written += text::QuoteForTerminal(options_.base + extension);
  }
  if (!written.empty()) Report(messages_.Text(Say::ListWentTo, {written}));
}

void CliFront::ReportLineBreaks(const listing::EntriesFound& found, const run::ListFiles& files) {
  // The page frames such a name (&#10; in the text, %0A in the target), and
  // so does a list on standard output whose entries end with NUL; only the
  // plain lists of lines cannot.
  if (!files.Writes(run::ListFile::Lst) && !files.Writes(run::ListFile::Txt) && !linesOnStdout_) return;
  // A folder whose name breaks would otherwise name every entry under it,
  // and a big tree would flood stderr; the count still says them all.
  for (const std::string& name : found.first)
    Report(messages_.Text(Say::LineBreakName, {text::QuoteForTerminal(name)}));
  const std::size_t count = found.count;
  if (count == 0) return;
  if (count > kLineBreaksNamed) Report(messages_.Text(Say::AndMore, {std::to_string(count - kLineBreaksNamed)}));
  Report(count == 1 ? messages_.Text(Say::LineBreakOne) : messages_.Text(Say::LineBreakMany, {std::to_string(count)}));
}

void CliFront::ReportReplacedNames(const run::ReplacedNames& names) {
  // The lists are written in the system code page (the table in UTF-8,
  // which holds every name); the list on standard output, where it is
  // converted, in its own, and says its own.
  const bool filesWritten = options_.lst || options_.htm || options_.txt || (options_.csv && options_.csvAnsi) ||
                            (!options_.toStdout && !options_.csv && !options_.index);
  if (filesWritten) ReportReplaced(platform::SystemCodePageName(), names.count, names.first);
  if (stdoutList_ != nullptr && !stdoutList_->CodePage().empty() &&
      !(filesWritten && stdoutList_->CodePage() == platform::SystemCodePageName()))
    ReportReplaced(stdoutList_->CodePage(), stdoutList_->ReplacedCount(), stdoutList_->FirstReplaced());
}

void CliFront::ReportReplaced(const std::string& codePage, std::size_t count, const std::vector<std::string>& first) {
  if (count == 0) return;
  for (const std::string& name : first)
    Report(messages_.Text(Say::ReplacedName, {codePage, text::QuoteForTerminal(name)}));
  if (count > first.size()) Report(messages_.Text(Say::AndMore, {std::to_string(count - first.size())}));
  Report(count == 1 ? messages_.Text(Say::ReplacedOne, {codePage})
                    : messages_.Text(Say::ReplacedMany, {std::to_string(count), codePage}));
}

void CliFront::DrawProgress(const std::string& line) {
  if (line.empty()) {
    ClearProgress();
    return;
  }
  const int columns = platform::TerminalColumns() - 1;
  TREVIK_FALSE_RESTRICT_BEGIN
  platform::WriteStderr("\r" + ProgressText(line, columns > 1 ? columns : 1) + "\x1b[K");
  TREVIK_FALSE_RESTRICT_END
  lineShown_ = true;
}

void CliFront::ClearProgress() {
  if (!lineShown_) return;
  platform::WriteStderr("\r\x1b[K");
  lineShown_ = false;
}

void CliFront::ShowMessage(const run::Message& message) {
  ClearProgress();
  if ((options_.quiet || !completion_) && message.kind == run::MessageKind::Completed) return;
  std::string line = MessageLine(messages_, message, stdoutList_);
  if (message.kind == run::MessageKind::Completed && engine_ != nullptr && !line.empty()) {
    line.pop_back();  // the line feed, to go on the line
    line += DotFoldersWords(messages_, engine_->DotFoldersNotEntered()) + "\n";
  }
  if (!line.empty()) platform::WriteStderr(line);
}

void CliFront::Report(std::string_view line) {
  ClearProgress();
  platform::WriteStderr("trevik-list: " + std::string(line) + "\n");
}

} // namespace trevik::cli
