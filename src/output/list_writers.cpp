// The list file writers: the plain list and the HTML link page, written line by line into an open output file.
#include "output/list_writers.h"

#include <string>

#include "listing/separator_replacement.h"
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

// The entry as the list shows it. The replacement is made line by line, as
// each output is written, so that no replaced copy of the whole list is ever
// held: with a long replacement text that copy can be many times the list.
class EntryText {
public:
  explicit EntryText(const LineTexts& texts) : replacement_(texts.separatorReplacement) {}
  std::string_view operator()(std::string_view entry) {
    if (!replacement_) return entry;
    scratch_.clear();
    listing::AppendReplacingSeparators(entry, *replacement_, scratch_);
    return scratch_;
  }

private:
  std::optional<std::string_view> replacement_;
  std::string scratch_;
};

bool StopAfter(const platform::OutputFile& out, WriteProgress& progress) {
  return out.Failed() || progress.StopAfterLine();
}

} // namespace

WriteEnd WriteList(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress) {
  EntryText text(texts);
  // Taken once: a change during the writing is not seen.
  const std::size_t count = entries.size();
  for (std::size_t index = 0; index < count; ++index) {
    out.Write(texts.prefix);
    out.Write(text(entries[index]));
    out.EndLine();
    if (StopAfter(out, progress)) return WriteEnd::Stopped;
  }
  return WriteEnd::Complete;
}

WriteEnd WriteHtml(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress) {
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
  const std::size_t count = entries.size();
  for (std::size_t index = 0; index < count; ++index) {
    line.assign(kLinkOpen);
    line.append(escapedPrefix);
    // The target is built from the entry's own pieces: encoding the replaced
    // entry would encode the replacement too ("\" as %5C), and the very links
    // the replacement exists to make would not work.
    if (texts.separatorReplacement)
      AppendPercentEncodedWithSeparators(entries[index], escapedReplacement, line);
    else
      AppendPercentEncoded(entries[index], line);
    line.append(kLinkMiddle);
    line.append(escapedPrefix);
    AppendEscapedHtmlText(text(entries[index]), line);
    line.append(kLinkClose);
    out.WriteLine(line);
    if (StopAfter(out, progress)) return WriteEnd::Stopped;
  }
  out.WriteLine(kHtmlFooter);
  return out.Failed() ? WriteEnd::Stopped : WriteEnd::Complete;
}

} // namespace trevik::output
