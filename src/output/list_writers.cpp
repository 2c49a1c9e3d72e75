// The list file writers: the plain list and the HTML link page, each alone through its sink, and the lines of the plain list.
#include "output/list_writers.h"

#include <string>

#include "listing/string_list.h"
#include "output/list_sinks.h"
#include "output/separator_replacement.h"

namespace trevik::output {

namespace {

std::string_view LineEndText(LineEnd end) {
  using namespace std::string_view_literals;
  switch (end) {
  case LineEnd::Nul:
    // The sv suffix takes its length from the literal, so the NUL counts as one character; a view
    // made from a plain char pointer would be empty.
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
  // Three consecutive entries with the same stored head replace it once, and their tails three
  // times.
  if (!listing::SameStoredText(entry.head, head_)) {
    head_ = entry.head;
    replacedHead_.clear();
    AppendReplacingSeparators(entry.head, *replacement_, replacedHead_);
  }
  tail_.clear();
  AppendReplacingSeparators(entry.tail, *replacement_, tail_);
  return {replacedHead_, tail_};
}

// text_ keeps only views, so it is built from the members prefix_ and replacement_, declared
// before it, and the caller's texts may go away afterwards.
PlainLines::PlainLines(const LineTexts& texts, LineEnd end)
    : prefix_(texts.prefix),
      replacement_(texts.separatorReplacement ? std::optional<std::string>(*texts.separatorReplacement) : std::nullopt),
      end_(LineEndText(end)),
      text_(LineTexts{prefix_, replacement_ ? std::optional<std::string_view>(*replacement_) : std::nullopt}) {}

// Adds to what `out` already holds, so several lines can be gathered in one text.
void PlainLines::Append(const listing::StringParts& entry, std::string& out) {
  const listing::StringParts shown = text_(entry);
  out.append(prefix_);
  out.append(shown.head);
  out.append(shown.tail);
  out.append(end_);
}

WriteEnd WriteList(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress, std::stop_token stop) {
  PlainListSink sink(out);
  return WriteThrough(sink, entries, nullptr, texts, {}, progress, stop);
}

WriteEnd WriteHtml(const listing::StringList& entries, const LineTexts& texts, platform::OutputFile& out,
                   WriteProgress& progress, std::stop_token stop) {
  LinkPageSink sink(out, texts);
  // The sink escapes these texts for the link targets; the pass uses the same ones to replace
  // separators in the link text.
  return WriteThrough(sink, entries, nullptr, texts, {}, progress, stop);
}

} // namespace trevik::output
