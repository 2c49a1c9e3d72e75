// The list file writers: the plain list and the HTML link page, written line by line into an open output file.
#include "output/list_writers.h"

#include <string>

#include "output/separator_replacement.h"
#include "listing/string_list.h"
#include "output/html_escape.h"
#include "platform/output_file.h"

namespace trevik::output {

namespace {

constexpr std::string_view kHtmlHeader = "<HTML><BODY>";
constexpr std::string_view kHtmlFooter = "</BODY></HTML>";
constexpr std::string_view kLinkOpen = "<A href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a><BR>";

// The two encodings of a head for the page, made once per head of the list
// (`listed`, known by its place): the link target from the listed head, its
// separators written as `separatorText` when one is given, and the link text
// from the head as it is shown.
class EncodedHead {
public:
  void For(std::string_view listed, std::string_view shown, const std::string* separatorText) {
    if (known_ && listing::SameStoredText(listed, listed_)) return;
    known_ = true;
    listed_ = listed;
    target_.clear();
    if (separatorText != nullptr)
      AppendPercentEncodedWithSeparators(listed, *separatorText, target_);
    else
      AppendPercentEncoded(listed, target_);
    text_.clear();
    AppendEscapedHtmlText(shown, text_);
  }
  const std::string& Target() const { return target_; }
  const std::string& Text() const { return text_; }

private:
  bool known_ = false;
  std::string_view listed_;
  std::string target_;
  std::string text_;
};

bool StopAfter(const platform::OutputFile& out, WriteProgress& progress, const std::stop_token& stop) {
  if (out.Failed()) return true;
  progress.AfterLine();
  return stop.stop_requested();
}

std::string_view LineEndText(LineEnd end) {
  using namespace std::string_view_literals;
  switch (end) {
  case LineEnd::Nul:
    return "\0"sv;
  case LineEnd::CrLf:
    return "\r\n"sv;
  case LineEnd::Lf:
    break;
  }
  return "\n"sv;
}

} // namespace

listing::StringParts EntryText::Replaced(const listing::StringParts& entry) {
  if (!listing::SameStoredText(entry.head, head_)) {
    head_ = entry.head;
    replacedHead_.clear();
    AppendReplacingSeparators(entry.head, *replacement_, replacedHead_);
  }
  tail_.clear();
  AppendReplacingSeparators(entry.tail, *replacement_, tail_);
  return {replacedHead_, tail_};
}

PlainLines::PlainLines(const LineTexts& texts, LineEnd end)
    : prefix_(texts.prefix),
      replacement_(texts.separatorReplacement ? std::optional<std::string>(*texts.separatorReplacement) : std::nullopt),
      end_(LineEndText(end)),
      text_(LineTexts{prefix_, replacement_ ? std::optional<std::string_view>(*replacement_) : std::nullopt}) {}

void PlainLines::Append(const listing::StringParts& entry, std::string& out) {
  const listing::StringParts shown = text_(entry);
  out.append(prefix_);
  out.append(shown.head);
  out.append(shown.tail);
  out.append(end_);
}

WriteEnd WriteList(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress, std::stop_token stop) {
  EntryText text(texts);
  // Taken once: a change during the writing is not seen.
  const std::size_t count = entries.size();
  for (std::size_t index = 0; index < count; ++index) {
    const listing::StringParts entry = text(entries[index]);
    out.WriteLine(texts.prefix, entry.head, entry.tail);
    if (StopAfter(out, progress, stop)) return WriteEnd::Stopped;
  }
  return WriteEnd::Complete;
}

WriteEnd WriteHtml(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress, std::stop_token stop) {
  out.WriteLine(kHtmlHeader);
  if (out.Failed()) return WriteEnd::Stopped;

  EntryText text(texts);
  // The prefix and the replacement are the same on every line: escaped once.
  // Percent-encoded text holds nothing that HTML would read, so the target
  // needs no second pass.
  std::string escapedPrefix;
  AppendEscapedHtmlText(texts.prefix, escapedPrefix);
  std::string escapedReplacement;
  if (texts.separatorReplacement) AppendEscapedHtmlText(*texts.separatorReplacement, escapedReplacement);
  std::string line;  // reused, so a line costs no allocation once it is big enough
  EncodedHead head;
  const std::size_t count = entries.size();
  for (std::size_t index = 0; index < count; ++index) {
    // Both encodings go byte by byte: a head and a tail encoded apart give
    // the encoding of the whole. The target is built from the entry's own
    // pieces: encoding the replaced entry would encode the replacement too
    // ("\" as %5C), and the very links the replacement exists to make would
    // not work.
    const listing::StringParts listed = entries[index];
    const listing::StringParts entry = text(listed);
    head.For(listed.head, entry.head, texts.separatorReplacement ? &escapedReplacement : nullptr);
    line.assign(kLinkOpen);
    line.append(escapedPrefix);
    line.append(head.Target());
    if (texts.separatorReplacement)
      AppendPercentEncodedWithSeparators(listed.tail, escapedReplacement, line,
                                         listed.head.empty() ? EntryPart::Start : EntryPart::Rest);
    else
      AppendPercentEncoded(listed.tail, line, listed.head.empty() ? EntryPart::Start : EntryPart::Rest);
    line.append(kLinkMiddle);
    line.append(escapedPrefix);
    line.append(head.Text());
    AppendEscapedHtmlText(entry.tail, line);
    line.append(kLinkClose);
    out.WriteLine(line);
    if (StopAfter(out, progress, stop)) return WriteEnd::Stopped;
  }
  out.WriteLine(kHtmlFooter);
  return out.Failed() ? WriteEnd::Stopped : WriteEnd::Complete;
}

} // namespace trevik::output
