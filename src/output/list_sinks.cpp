// The outputs of a run as sinks fed entry by entry: the plain list, the link page, and the pass that feeds them all.
#include "output/list_sinks.h"

#include "output/html_escape.h"
#include "platform/output_file.h"

namespace trevik::output {

namespace {

constexpr std::string_view kHtmlHeader = "<HTML><BODY>";
constexpr std::string_view kHtmlFooter = "</BODY></HTML>";
constexpr std::string_view kLinkOpen = "<A href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a><BR>";

} // namespace

void PlainListSink::Add(PassEntry& entry) {
  const listing::StringParts& shown = entry.Shown();
  out_.WriteLine(entry.Texts().prefix, shown.head, shown.tail);
}

// The two encodings of a head for the page, made once per head of the list
// (`listed`, known by its place): the link target from the listed head, its
// separators written as `separatorText` when one is given, and the link text
// from the head as it is shown.
struct LinkPageSink::Heads {
  void For(std::string_view listed, std::string_view shown, const std::string* separatorText) {
    if (known && listing::SameStoredText(listed, this->listed)) return;
    known = true;
    this->listed = listed;
    target.clear();
    if (separatorText != nullptr)
      AppendPercentEncodedWithSeparators(listed, *separatorText, target);
    else
      AppendPercentEncoded(listed, target);
    text.clear();
    AppendEscapedHtmlText(shown, text);
  }

  bool known = false;
  std::string_view listed;
  std::string target;
  std::string text;
};

LinkPageSink::LinkPageSink(platform::OutputFile& out, const LineTexts& texts)
    : out_(out), replaces_(texts.separatorReplacement.has_value()), heads_(std::make_unique<Heads>()) {
  // The prefix and the replacement are the same on every line: escaped once.
  // Percent-encoded text holds nothing that HTML would read, so the target
  // needs no second pass.
  AppendEscapedHtmlText(texts.prefix, escapedPrefix_);
  if (replaces_) AppendEscapedHtmlText(*texts.separatorReplacement, escapedReplacement_);
}

LinkPageSink::~LinkPageSink() = default;

void LinkPageSink::Begin() { out_.WriteLine(kHtmlHeader); }

void LinkPageSink::Add(PassEntry& entry) {
  // Both encodings go byte by byte: a head and a tail encoded apart give
  // the encoding of the whole. The target is built from the entry's own
  // pieces: encoding the replaced entry would encode the replacement too
  // ("\" as %5C), and the very links the replacement exists to make would
  // not work.
  const listing::StringParts& listed = entry.Listed();
  const listing::StringParts& shown = entry.Shown();
  heads_->For(listed.head, shown.head, replaces_ ? &escapedReplacement_ : nullptr);
  line_.assign(kLinkOpen);
  line_.append(escapedPrefix_);
  line_.append(heads_->target);
  const EntryPart part = listed.head.empty() ? EntryPart::Start : EntryPart::Rest;
  if (replaces_)
    AppendPercentEncodedWithSeparators(listed.tail, escapedReplacement_, line_, part);
  else
    AppendPercentEncoded(listed.tail, line_, part);
  line_.append(kLinkMiddle);
  line_.append(escapedPrefix_);
  line_.append(heads_->text);
  AppendEscapedHtmlText(shown.tail, line_);
  line_.append(kLinkClose);
  out_.WriteLine(line_);
}

void LinkPageSink::End(EndTurns&) { out_.WriteLine(kHtmlFooter); }

bool ListPass::AnyFailed() const { return FailedFile() != nullptr; }

const platform::OutputFile* ListPass::FailedFile() const {
  for (const platform::OutputFile* file : files_)
    if (file->Failed()) return file;
  return nullptr;
}

bool ListPass::Begin() {
  for (ListSink* sink : sinks_) sink->Begin();
  return !AnyFailed();
}

WriteEnd ListPass::Feed(const listing::StringList& entries, const listing::FactsList* facts, std::size_t from,
                        std::size_t to, std::size_t offset, std::span<const std::size_t> targetEnds,
                        WriteProgress* progress, const std::stop_token& stop) {
  // Facts that are not one per entry were not read with these entries.
  if (facts != nullptr && facts->size() < to) facts = nullptr;
  for (std::size_t index = from; index < to; ++index) {
    const listing::StringParts listed = entries[index];
    while (target_ < targetEnds.size() && offset + index >= targetEnds[target_]) ++target_;
    entry_.Set(offset + index, target_, listed, facts != nullptr ? &(*facts)[index] : nullptr);
    for (FoundNames* watcher : watchers_) watcher->Look(listed);
    for (ListSink* sink : sinks_) sink->Add(entry_);
    if (AnyFailed()) return WriteEnd::Stopped;
    if (progress == nullptr) continue;
    progress->AfterLine();
    if (stop.stop_requested()) return WriteEnd::Stopped;
  }
  return WriteEnd::Complete;
}

namespace {

// The pass's turns, given to a sink as it ends.
class PassTurns : public EndTurns {
public:
  PassTurns(const ListPass& pass, WriteProgress* progress, const std::stop_token& stop)
      : pass_(pass), progress_(progress), stop_(stop) {}
  bool Turn() override {
    if (pass_.FailedFile() != nullptr) return stopped_ = true;
    if (progress_ != nullptr) progress_->AfterLine();
    return stopped_ = stop_.stop_requested();
  }
  bool Stopped() const { return stopped_; }

private:
  const ListPass& pass_;
  WriteProgress* progress_;
  const std::stop_token& stop_;
  bool stopped_ = false;
};

} // namespace

WriteEnd ListPass::End(WriteProgress* progress, const std::stop_token& stop) {
  PassTurns turns(*this, progress, stop);
  for (ListSink* sink : sinks_) {
    sink->End(turns);
    if (turns.Stopped()) return WriteEnd::Stopped;
  }
  return AnyFailed() ? WriteEnd::Stopped : WriteEnd::Complete;
}

WriteEnd WriteThrough(ListSink& sink, const listing::StringList& entries, const listing::FactsList* facts,
                      const LineTexts& texts, std::span<const std::size_t> targetEnds, WriteProgress& progress,
                      const std::stop_token& stop) {
  ListPass pass(texts);
  pass.Add(sink);
  if (!pass.Begin()) return WriteEnd::Stopped;
  // Taken once: a change during the writing is not seen.
  const std::size_t count = entries.size();
  if (pass.Feed(entries, facts, 0, count, 0, targetEnds, &progress, stop) == WriteEnd::Stopped)
    return WriteEnd::Stopped;
  return pass.End(&progress, stop);
}

} // namespace trevik::output
