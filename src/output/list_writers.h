// The list file writers: the plain list (.lst, .txt) and the HTML link page (.htm).
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "listing/string_list.h"

namespace trevik::platform {
class OutputFile;
}

namespace trevik::output {

/// What a writer asks between two lines.
class WriteProgress {
public:
  virtual ~WriteProgress() = default;
  /// Called after every written line: gives pending events a turn, in which
  /// the run's stop may be requested.
  virtual void AfterLine() = 0;
};

/// The texts that every line of a list is made of besides its entry.
struct LineTexts {
  /// Put in front of every entry; may be empty.
  std::string_view prefix;
  /// When set, every folder separator of every entry is written as this text.
  std::optional<std::string_view> separatorReplacement;
};

/// The entry as a list shows it: its separators replaced when the texts ask
/// for it. The replacement is made entry by entry, so that no replaced copy
/// of the whole list is ever held; a head shared by consecutive entries is
/// replaced once for all of them. The parts given stay valid until the next
/// call.
class EntryText {
public:
  explicit EntryText(const LineTexts& texts) : replacement_(texts.separatorReplacement) {}
  listing::StringParts operator()(const listing::StringParts& entry) {
    // Inline: most lists replace nothing, and a call per line costs more.
    return replacement_ ? Replaced(entry) : entry;
  }

private:
  listing::StringParts Replaced(const listing::StringParts& entry);
  std::optional<std::string_view> replacement_;
  std::string_view head_;  // the list's own head last seen: its place identifies it
  std::string replacedHead_;
  std::string tail_;
};

/// What ends each line of a list given out as a stream.
enum class LineEnd {
  Lf,    ///< LF, as the tools of a pipe read lines
  Nul,   ///< NUL, for names that may hold any other byte (xargs -0)
  CrLf,  ///< CR LF, as in the files
};

/// The lines of the plain list, made one entry at a time into a text: the
/// prefix, the entry with its separators replaced, the line end. Owns copies
/// of the texts.
class PlainLines {
public:
  PlainLines(const LineTexts& texts, LineEnd end);
  PlainLines(const PlainLines&) = delete;
  PlainLines& operator=(const PlainLines&) = delete;
  /// Appends the line of `entry` to `out`.
  void Append(const listing::StringParts& entry, std::string& out);

private:
  std::string prefix_;
  std::optional<std::string> replacement_;
  std::string_view end_;
  EntryText text_;
};

/// How a writer ended.
enum class WriteEnd {
  Complete,  ///< every line was written
  Stopped,   ///< stopped after a line: cancelled, or the file refused it
};

/// Writes one line per entry of `entries`, in order: the prefix followed by
/// the entry (with its separators replaced when asked). After each line it
/// gives `progress` its turn and stops there when `stop` has been requested;
/// it also stops after a line that the file failed to take, since nothing
/// more should reach a file already lost.
/// Neither opens, closes nor deletes a file.
[[nodiscard]] WriteEnd WriteList(const listing::StringList& entries, const LineTexts& texts,
                                 platform::OutputFile& out, WriteProgress& progress, std::stop_token stop);

/// Writes the HTML link page: the header line, one link line per entry, and
/// the footer line, which a stop leaves out. A link's text is the prefix and
/// the entry with its separators replaced, entity-escaped; its target is the
/// prefix and the replacement as typed (entity-escaped only) with the bytes
/// of the names between them percent-encoded (see html_escape.h). Progress
/// and failures as for WriteList().
[[nodiscard]] WriteEnd WriteHtml(const listing::StringList& entries, const LineTexts& texts,
                                 platform::OutputFile& out, WriteProgress& progress, std::stop_token stop);

} // namespace trevik::output
