// The list on standard output, given out as it is made.
#include "output/stdout_list.h"

#include <chrono>
#include <utility>

namespace trevik::output {

namespace {

// Big enough that a fast walk costs few system calls, small enough that a
// pipe's reader sees lines soon.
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

void StdoutList::Begin(const LineTexts& texts) {
  lines_ = std::make_unique<PlainLines>(texts, end_);
  replacedCount_ = 0;
  firstReplaced_.clear();
  held_.clear();
  held_.reserve(kBlockBytes);
}

bool StdoutList::Take(const listing::StringList& entries, std::size_t from, std::size_t to) {
  if (Failed()) return false;
  if (from >= to) return true;
  if (held_.empty()) firstHeld_ = platform::CoarseClock::now();
  for (std::size_t index = from; index < to; ++index) {
    if (encoder_) {
      // Line by line, so that a name the code page cannot hold is known.
      line_.clear();
      lines_->Append(entries[index], line_);
      const std::size_t before = encoder_->ReplacedCount();
      encoder_->Append(line_, held_);
      if (encoder_->ReplacedCount() != before) {
        if (firstReplaced_.size() < kNamedMost) firstReplaced_.emplace_back(entries[index].Joined(joined_));
        ++replacedCount_;
      }
    } else {
      lines_->Append(entries[index], held_);
    }
    if (held_.size() >= kBlockBytes && !WriteHeld()) return false;
  }
  if (!held_.empty() && platform::CoarseClock::now() - firstHeld_ >= kLongestHold) return WriteHeld();
  return true;
}

bool StdoutList::Finish() { return !Failed() && WriteHeld(); }

bool StdoutList::WriteHeld() {
  if (held_.empty()) return true;
  result_ = encoder_ ? platform::WriteStdoutRaw(held_, &error_) : platform::WriteStdoutBytes(held_, &error_);
  held_.clear();
  firstHeld_ = platform::CoarseClock::now();
  return !Failed();
}

} // namespace trevik::output
