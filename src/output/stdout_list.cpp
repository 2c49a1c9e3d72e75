// The list on standard output, given out as it is made.
#include "output/stdout_list.h"

#include <chrono>

namespace trevik::output {

namespace {

// Big enough that a fast walk costs few system calls, small enough that a
// pipe's reader sees lines soon.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr auto kLongestHold = std::chrono::milliseconds(100);

} // namespace

void StdoutList::Begin(const LineTexts& texts, std::stop_token stop) {
  stop_ = std::move(stop);
  lines_ = std::make_unique<PlainLines>(texts, end_);
  held_.clear();
  held_.reserve(kBlockBytes);
}

bool StdoutList::Take(const listing::StringList& entries, std::size_t from, std::size_t to) {
  if (Failed()) return false;
  // A stopped run's list is not the list: its reader gets no more of it.
  if (stop_.stop_requested()) held_.clear();
  if (from >= to || stop_.stop_requested()) return true;
  if (held_.empty()) firstHeld_ = platform::CoarseClock::now();
  for (std::size_t index = from; index < to; ++index) {
    lines_->Append(entries[index], held_);
    if (held_.size() >= kBlockBytes && !WriteHeld()) return false;
  }
  if (!held_.empty() && platform::CoarseClock::now() - firstHeld_ >= kLongestHold) return WriteHeld();
  return true;
}

bool StdoutList::Finish() {
  if (stop_.stop_requested()) held_.clear();
  return !Failed() && WriteHeld();
}

bool StdoutList::WriteHeld() {
  if (held_.empty()) return true;
  result_ = platform::WriteStdoutBytes(held_, &error_);
  held_.clear();
  firstHeld_ = platform::CoarseClock::now();
  return !Failed();
}

} // namespace trevik::output
