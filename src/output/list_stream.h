// A list given out as the run makes it, such as trevik-list's standard output.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string>

#include "output/list_writers.h"

namespace trevik::output {

/// Where a run gives out its plain list while it makes it: the lines of the
/// .txt form (prefix, entry with its separators replaced) with a line end of
/// the stream's own. The run calls Begin(), then Take() as the list grows,
/// then Finish(); a stream that fails takes nothing more and fails the run.
class ListStream {
public:
  virtual ~ListStream() = default;
  /// The run's prefix and replacement, of which the stream keeps copies,
  /// and its stop: once that is requested the stream gives out nothing more
  /// (what it holds is dropped, and Take() takes nothing, without failing).
  virtual void Begin(const LineTexts& texts, std::stop_token stop) = 0;
  /// Takes the entries [from, to) of `entries`. False once the stream has
  /// failed (see Error()); nothing more is taken then.
  [[nodiscard]] virtual bool Take(const listing::StringList& entries, std::size_t from, std::size_t to) = 0;
  /// Gives out whatever is held. False when the stream has failed.
  [[nodiscard]] virtual bool Finish() = 0;
  /// The system's words for the failure; empty while none.
  virtual const std::string& Error() const = 0;
};

} // namespace trevik::output
