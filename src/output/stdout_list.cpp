// The list on standard output, given out as it is made.
#include "output/stdout_list.h"

#include <chrono>
#include <utility>

namespace trevik::output {

namespace {

// Where no write is all or nothing: big enough that a fast walk costs few
// system calls, small enough that a reader sees lines soon.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr auto kLongestHold = std::chrono::milliseconds(100);

} // namespace

StdoutList::StdoutList(LineEnd end, std::string codePage) : end_(end), codePage_(std::move(codePage)) {
  if (!codePage_.empty()) {
    encoder_ = std::make_unique<platform::CodePageEncoder>(codePage_);
    // swallowed: a code page without a converter; the lines go out as they
    // are (UTF-8), which loses no name.
    if (!encoder_->IsOpen()) {
      encoder_.reset();
      codePage_.clear();
    }
  }
}

StdoutList::~StdoutList() = default;

void StdoutList::Begin(const LineTexts& texts, std::stop_token stop) {
  stop_ = std::move(stop);
  lines_ = std::make_unique<PlainLines>(texts, end_);
  replacedCount_ = 0;
  firstReplaced_.clear();
  held_.clear();
  // A pipe's reader gets writes that it receives whole or not at all, each
  // of whole entries, so that whatever ends the run (SIGKILL included) it
  // never reads part of an entry; elsewhere every block ends with an entry
  // too, and a block begun is finished.
  allOrNothing_ = platform::StdoutAllOrNothingBytes();
  blockBytes_ = allOrNothing_ > 0 ? allOrNothing_ : kBlockBytes;
  held_.reserve(blockBytes_);
}

bool StdoutList::Take(const listing::StringList& entries, std::size_t from, std::size_t to) {
  if (Failed()) return false;
  // A stopped run's list is not the list: its reader gets no more of it.
  if (stop_.stop_requested()) held_.clear();
  if (from >= to || stop_.stop_requested()) return true;
  if (held_.empty()) firstHeld_ = platform::CoarseClock::now();
  for (std::size_t index = from; index < to; ++index) {
    const std::size_t before = held_.size();
    if (encoder_) {
      // Line by line, so that a name the code page cannot hold is known.
      line_.clear();
      lines_->Append(entries[index], line_);
      const std::size_t replacedBefore = encoder_->ReplacedCount();
      encoder_->Append(line_, held_);
      if (encoder_->ReplacedCount() != replacedBefore) {
        if (firstReplaced_.size() < kNamedMost) firstReplaced_.emplace_back(entries[index].Joined(joined_));
        ++replacedCount_;
      }
    } else {
      lines_->Append(entries[index], held_);
    }
    if (held_.size() < blockBytes_) continue;
    if (allOrNothing_ > 0 && held_.size() > blockBytes_ && before > 0) {
      // The entry does not fit in one all-or-nothing write beside those
      // held: they go first, and it waits for the next ones, or goes alone
      // when it is longer than such a write.
      if (!WriteBlock(std::string_view(held_).substr(0, before))) return false;
      held_.erase(0, before);
      firstHeld_ = platform::CoarseClock::now();
    }
    if (held_.size() >= blockBytes_ && !WriteHeld()) return false;
  }
  if (!held_.empty() && platform::CoarseClock::now() - firstHeld_ >= kLongestHold) return WriteHeld();
  return true;
}

bool StdoutList::Finish() {
  if (stop_.stop_requested()) held_.clear();
  return !Failed() && WriteHeld();
}

bool StdoutList::WriteBlock(std::string_view block) {
  result_ = encoder_ ? platform::WriteStdoutRaw(block, &error_) : platform::WriteStdoutBytes(block, &error_);
  return !Failed();
}

bool StdoutList::WriteHeld() {
  if (held_.empty()) return true;
  const bool written = WriteBlock(held_);
  held_.clear();
  firstHeld_ = platform::CoarseClock::now();
  return written;
}

} // namespace trevik::output
