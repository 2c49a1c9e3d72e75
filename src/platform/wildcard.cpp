// The wildcard matcher: star-split segments, anchored ends, Shift-And for the floating middle.
#include "platform/wildcard.h"

#include "platform/case_mapping.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>


namespace trevik::platform {

namespace {

// Above every code point, so that neither can equal a real character.
constexpr std::uint32_t kAnyChar = 0xFFFFFFFFu;
constexpr std::uint32_t kRawByteBase = 0x110000u;

// Names on the file systems we meet are at most 255 bytes, so a buffer on the
// stack takes every usual name without an allocation per match.
constexpr std::size_t kStackChars = 256;

std::uint32_t Fold(std::uint32_t c) { return static_cast<std::uint32_t>(FoldCase(static_cast<char32_t>(c))); }

// Decodes and folds one character at `i`. A byte that does not start a valid
// sequence is one character on its own, distinct from every code point.
std::uint32_t NextFolded(const std::uint8_t* s, std::size_t& i, std::size_t n) {
  const std::uint8_t lead = s[i];
  const char32_t c = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(s), n), i);
  if (c == kInvalidUtf8) return kRawByteBase + lead;
  return Fold(static_cast<std::uint32_t>(c));
}

// Folds `text` into `out`, which holds at least text.size() slots; returns
// the number of characters.
std::size_t FoldAll(std::string_view text, std::uint32_t* out) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) out[count++] = NextFolded(s, i, text.size());
  return count;
}

} // namespace

WildcardPattern::WildcardPattern(std::string_view pattern) {
  if (pattern == "*.*" || (!pattern.empty() && pattern.find_first_not_of('*') == std::string_view::npos)) {
    matchesEverything_ = true;
    return;
  }
  const auto* s = reinterpret_cast<const std::uint8_t*>(pattern.data());
  Segment current;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '*') {
      ++i;
      hasStar_ = true;
      current.end = chars_.size();
      segments_.push_back(current);
      current = Segment{};
      current.begin = chars_.size();
      continue;
    }
    if (pattern[i] == '?') {
      ++i;
      chars_.push_back(kAnyChar);
      continue;
    }
    chars_.push_back(NextFolded(s, i, pattern.size()));
  }
  current.end = chars_.size();
  segments_.push_back(current);

  if (!hasStar_) return;
  // Only the floating segments are searched for; the first and the last are
  // compared in place. Empty ones between two stars say nothing.
  std::vector<Segment> kept{segments_.front()};
  for (std::size_t k = 1; k + 1 < segments_.size(); ++k) {
    Segment segment = segments_[k];
    const std::size_t m = segment.end - segment.begin;
    if (m == 0) continue;
    segment.words = (m + 63) / 64;
    for (std::size_t p = segment.begin; p < segment.end; ++p)
      if (chars_[p] != kAnyChar) segment.keys.push_back(chars_[p]);
    std::sort(segment.keys.begin(), segment.keys.end());
    segment.keys.erase(std::unique(segment.keys.begin(), segment.keys.end()), segment.keys.end());
    segment.masks.assign((segment.keys.size() + 1) * segment.words, 0);
    for (std::size_t p = segment.begin; p < segment.end; ++p) {
      const std::size_t bit = p - segment.begin;
      const std::uint64_t value = std::uint64_t{1} << (bit % 64);
      if (chars_[p] == kAnyChar) {
        for (std::size_t key = 0; key <= segment.keys.size(); ++key)
          segment.masks[key * segment.words + bit / 64] |= value;
      } else {
        const auto key = static_cast<std::size_t>(
            std::lower_bound(segment.keys.begin(), segment.keys.end(), chars_[p]) - segment.keys.begin());
        segment.masks[key * segment.words + bit / 64] |= value;
      }
    }
    kept.push_back(std::move(segment));
  }
  kept.push_back(segments_.back());
  segments_ = std::move(kept);
}

bool WildcardPattern::Matches(std::string_view name) const {
  if (matchesEverything_) return true;
  // A name has at most as many characters as bytes.
  if (name.size() <= kStackChars) {
    std::array<std::uint32_t, kStackChars> folded;
    return MatchFolded(folded.data(), FoldAll(name, folded.data()));
  }
  std::vector<std::uint32_t> folded(name.size());
  return MatchFolded(folded.data(), FoldAll(name, folded.data()));
}

bool WildcardPattern::SameAt(const Segment& segment, const std::uint32_t* name) const {
  for (std::size_t p = segment.begin; p < segment.end; ++p, ++name)
    if (chars_[p] != kAnyChar && chars_[p] != *name) return false;
  return true;
}

bool WildcardPattern::MatchFolded(const std::uint32_t* name, std::size_t length) const {
  const Segment& first = segments_.front();
  const std::size_t firstLength = first.end - first.begin;
  if (!hasStar_) return length == firstLength && SameAt(first, name);

  const Segment& last = segments_.back();
  const std::size_t lastLength = last.end - last.begin;
  if (length < firstLength + lastLength) return false;
  if (!SameAt(first, name) || !SameAt(last, name + (length - lastLength))) return false;

  // Taking each floating segment at its leftmost place leaves the most room
  // for the ones after it, so one forward scan decides.
  std::size_t from = firstLength;
  const std::size_t to = length - lastLength;
  for (std::size_t k = 1; k + 1 < segments_.size(); ++k)
    if (!FindSegment(segments_[k], name, from, to)) return false;
  return true;
}

bool WildcardPattern::FindSegment(const Segment& segment, const std::uint32_t* name, std::size_t& from,
                                  std::size_t to) {
  const std::size_t m = segment.end - segment.begin;
  if (to < from || to - from < m) return false;
  const std::size_t anyBlock = segment.keys.size();
  auto maskOf = [&](std::uint32_t c) {
    const auto it = std::lower_bound(segment.keys.begin(), segment.keys.end(), c);
    const std::size_t key =
        (it != segment.keys.end() && *it == c) ? static_cast<std::size_t>(it - segment.keys.begin()) : anyBlock;
    return segment.masks.data() + key * segment.words;
  };

  if (segment.words == 1) {
    const std::uint64_t found = std::uint64_t{1} << (m - 1);
    std::uint64_t state = 0;
    for (std::size_t j = from; j < to; ++j) {
      state = ((state << 1) | 1) & *maskOf(name[j]);
      if (state & found) {
        from = j + 1;
        return true;
      }
    }
    return false;
  }

  // A segment longer than one word carries its state across several words;
  // the cost per character grows with the segment, never with the name.
  std::vector<std::uint64_t> state(segment.words, 0);
  const std::size_t topWord = (m - 1) / 64;
  const std::uint64_t found = std::uint64_t{1} << ((m - 1) % 64);
  for (std::size_t j = from; j < to; ++j) {
    const std::uint64_t* mask = maskOf(name[j]);
    std::uint64_t carry = 1;
    for (std::size_t w = 0; w < segment.words; ++w) {
      const std::uint64_t next = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next;
    }
    if (state[topWord] & found) {
      from = j + 1;
      return true;
    }
  }
  return false;
}

} // namespace trevik::platform
