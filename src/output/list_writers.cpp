// The list file writers: the plain list and the HTML link page, written line by line into an open output file.
#include "output/list_writers.h"

#include "listing/listing_engine.h"
#include "output/html_escape.h"
#include "platform/output_file.h"

namespace trevik::output {

namespace {

constexpr std::string_view kHtmlHeader = "<HTML><BODY>";
constexpr std::string_view kHtmlFooter = "</BODY></HTML>";
constexpr std::string_view kLinkOpen = "<A href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a><BR>";

enum class Next { Continue, Stop };

// The turn that follows every written line. A line the file failed to take
// ends the writer at once: the run controller reports the failure and nothing
// more should reach a file that is already lost.
Next AfterLine(listing::ListingEngine& engine, const platform::OutputFile& out) {
  if (out.Failed()) return Next::Stop;
  engine.Host().ProcessEvents();
  if (engine.CancelFlag) {
    engine.CancelListing();
    return Next::Stop;
  }
  return Next::Continue;
}

} // namespace

void WriteList(listing::ListingEngine& engine, std::string_view addText, platform::OutputFile& out) {
  // Taken once: a change during the writing is not seen.
  const std::int64_t last = engine.EntryLast;
  for (std::int64_t index = 0; index <= last; ++index) {
    out.Write(addText);
    out.Write(engine.EntryList[static_cast<std::size_t>(index)]);
    out.EndLine();
    if (AfterLine(engine, out) == Next::Stop) return;
  }
}

void WriteHtml(listing::ListingEngine& engine, std::string_view addText, platform::OutputFile& out) {
  out.WriteLine(kHtmlHeader);
  if (out.Failed()) return;

  // The prefix is the same on every line: escaped once. Percent-encoded text
  // holds nothing that HTML would read, so the target needs no second pass.
  const std::string escapedPrefix = EscapeHtmlText(addText);
  std::string line;  // reused, so a line costs no allocation once it is big enough
  const std::int64_t last = engine.EntryLast;
  for (std::int64_t index = 0; index <= last; ++index) {
    const std::string_view entry = engine.EntryList[static_cast<std::size_t>(index)];
    line.assign(kLinkOpen);
    line.append(escapedPrefix);
    AppendPercentEncoded(entry, line);
    line.append(kLinkMiddle);
    line.append(escapedPrefix);
    AppendEscapedHtmlText(entry, line);
    line.append(kLinkClose);
    out.WriteLine(line);
    if (AfterLine(engine, out) == Next::Stop) return;
  }
  out.WriteLine(kHtmlFooter);
}

} // namespace trevik::output
