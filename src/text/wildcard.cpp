// The wildcard matcher: star-split segments with Shift-And for the plain rules, one bit-parallel automaton for DOS.
#include "text/wildcard.h"

#include "platform/canonical_form.h"
#include "platform/case_mapping.h"

#include <algorithm>
#include <array>

namespace trevik::text {

namespace {

// Above every code point and every stray byte, so that it equals no character.
constexpr char32_t kAnyChar = 0xFFFFFFFFu;

// Names on the file systems we meet are at most 255 bytes, so a buffer on the
// stack takes every usual name without an allocation per match.
constexpr std::size_t kStackChars = 256;

char32_t FoldOne(char32_t c) { return base::IsStrayByte(c) ? c : platform::FoldCase(c); }

bool IsAllStars(const std::vector<char32_t>& pattern) {
  return !pattern.empty() && std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c == U'*'; });
}

std::size_t KeyIndex(const std::vector<char32_t>& keys, char32_t c) {
  const auto it = std::lower_bound(keys.begin(), keys.end(), c);
  return it != keys.end() && *it == c ? static_cast<std::size_t>(it - keys.begin()) : keys.size();
}

// Multi-word bit sets, least significant word first.
using Bits = std::vector<std::uint64_t>;

void SetBit(Bits& bits, std::size_t bit) { bits[bit / 64] |= std::uint64_t{1} << (bit % 64); }

// The states reachable from `state` by elements that may match nothing:
// adding a set bit to a run of such elements carries it past the run's end,
// and the XOR turns every element it carried over into a reached state.
void SkipEmpty(std::uint64_t* state, const std::uint64_t* skip, std::size_t words) {
  std::uint64_t carry = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t low = skip[w] + (state[w] & skip[w]);
    const std::uint64_t sum = low + carry;
    carry = (low < skip[w] || sum < low) ? 1 : 0;
    state[w] |= sum ^ skip[w];
  }
}

} // namespace

WildcardPattern::WildcardPattern(std::string_view pattern, WildcardRules rules) : rules_(rules) {
  std::vector<char32_t> characters(pattern.size());
  characters.resize(reader_.Split(pattern, characters.data()));
  // Folded, then composed, as every name is (Fold()); folding again when the
  // rules are compiled changes nothing.
  for (char32_t& c : characters) c = FoldOne(c);
  characters.resize(platform::ComposeCanonically(characters.data(), characters.size()));
  if (IsAllStars(characters) || characters == std::vector<char32_t>{U'*', U'.', U'*'}) {
    matchesEverything_ = true;
    return;
  }
  if (rules_ == WildcardRules::Dos)
    CompileDos(characters);
  else
    CompilePlain(characters);
}

void WildcardPattern::CompilePlain(const std::vector<char32_t>& pattern) {
  Segment current;
  for (const char32_t c : pattern) {
    if (c == U'*') {
      hasStar_ = true;
      current.end = chars_.size();
      segments_.push_back(current);
      current = Segment{};
      current.begin = chars_.size();
      continue;
    }
    chars_.push_back(c == U'?' ? kAnyChar : FoldOne(c));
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
        segment.masks[KeyIndex(segment.keys, chars_[p]) * segment.words + bit / 64] |= value;
      }
    }
    kept.push_back(std::move(segment));
  }
  kept.push_back(segments_.back());
  segments_ = std::move(kept);
}

void WildcardPattern::CompileDos(const std::vector<char32_t>& pattern) {
  enum class Kind { Literal, AnyOne, DotOrEnd, Star, DotStar };
  struct Element {
    Kind kind;
    char32_t c;
  };
  // The pattern is read as the Windows name search reads it: which meaning a
  // "?", "." or "*" has depends on what follows it.
  std::vector<Element> elements;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    const char32_t next = i + 1 < pattern.size() ? pattern[i + 1] : kAnyChar;
    if (c == U'?')
      elements.push_back({Kind::AnyOne, 0});
    else if (c == U'*')
      elements.push_back({next == U'.' ? Kind::DotStar : Kind::Star, 0});
    else if (c == U'.' && (next == kAnyChar || next == U'?' || next == U'*'))
      elements.push_back({Kind::DotOrEnd, 0});
    else
      elements.push_back({Kind::Literal, FoldOne(c)});
  }

  DosAutomaton& a = dos_;
  a.elements = elements.size();
  a.words = (a.elements + 1 + 63) / 64;
  a.keys.push_back(U'.');
  for (const Element& e : elements)
    if (e.kind == Kind::Literal) a.keys.push_back(e.c);
  std::sort(a.keys.begin(), a.keys.end());
  a.keys.erase(std::unique(a.keys.begin(), a.keys.end()), a.keys.end());
  const std::size_t dotKey = KeyIndex(a.keys, U'.');
  a.masks.assign((a.keys.size() + 1) * a.words, 0);
  for (Bits* bits : {&a.starLoops, &a.dotStarLoops, &a.skipAlways, &a.skipAtDot, &a.skipAtEnd})
    bits->assign(a.words, 0);
  auto takes = [&](std::size_t key, std::size_t bit) { a.masks[key * a.words + bit / 64] |= std::uint64_t{1} << (bit % 64); };
  for (std::size_t j = 0; j < elements.size(); ++j) {
    switch (elements[j].kind) {
    case Kind::Literal:
      takes(KeyIndex(a.keys, elements[j].c), j);
      break;
    case Kind::AnyOne:
      for (std::size_t key = 0; key <= a.keys.size(); ++key)
        if (key != dotKey) takes(key, j);
      SetBit(a.skipAtDot, j);
      SetBit(a.skipAtEnd, j);
      break;
    case Kind::DotOrEnd:
      takes(dotKey, j);
      SetBit(a.skipAtEnd, j);
      break;
    case Kind::Star:
    case Kind::DotStar:
      SetBit(elements[j].kind == Kind::Star ? a.starLoops : a.dotStarLoops, j);
      SetBit(a.skipAlways, j);
      SetBit(a.skipAtDot, j);
      SetBit(a.skipAtEnd, j);
      break;
    }
  }
}

std::size_t WildcardPattern::Fold(std::string_view text, char32_t* out) const {
  std::size_t count = reader_.Split(text, out);
  // Most characters of most names are ASCII: their folding is looked up, the
  // platform's own taken once, so it stays the platform's for every character.
  static const std::array<char32_t, 128> kAsciiFolded = [] {
    std::array<char32_t, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = platform::FoldCase(c);
    return table;
  }();
  bool beyondAscii = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (out[i] < 128) {
      out[i] = kAsciiFolded[out[i]];
    } else {
      out[i] = FoldOne(out[i]);
      beyondAscii = true;
    }
  }
  // Composed, as the pattern is: a name written decomposed (as macOS writes
  // names to a share) matches a pattern typed composed, and the other way
  // round. An ASCII name, the common one, is never looked at again. The
  // names themselves are never changed.
  if (beyondAscii && platform::MayCompose(out, count)) count = platform::ComposeCanonically(out, count);
  return count;
}

bool WildcardPattern::Matches(std::string_view name) const {
  if (matchesEverything_) return true;
  // A name has at most as many characters as bytes.
  std::array<char32_t, kStackChars> onStack;
  std::vector<char32_t> onHeap;
  char32_t* folded = onStack.data();
  if (name.size() > kStackChars) {
    onHeap.resize(name.size());
    folded = onHeap.data();
  }
  const std::size_t length = Fold(name, folded);
  return rules_ == WildcardRules::Dos ? MatchDos(folded, length) : MatchFolded(folded, length);
}

bool WildcardPattern::MatchDos(const char32_t* name, std::size_t length) const {
  const DosAutomaton& a = dos_;
  std::size_t lastDot = length;
  for (std::size_t i = length; i-- > 0;)
    if (name[i] == U'.') {
      lastDot = i;
      break;
    }
  const std::size_t words = a.words;
  std::array<std::uint64_t, 4> stateOnStack{};
  Bits stateOnHeap;
  std::uint64_t* state = stateOnStack.data();
  if (words > stateOnStack.size()) {
    stateOnHeap.assign(words, 0);
    state = stateOnHeap.data();
  }
  state[0] = 1;
  for (std::size_t i = 0;; ++i) {
    const Bits& skip = i == length ? a.skipAtEnd : name[i] == U'.' ? a.skipAtDot : a.skipAlways;
    SkipEmpty(state, skip.data(), words);
    if (i == length) break;
    const std::uint64_t* takes = a.masks.data() + KeyIndex(a.keys, name[i]) * words;
    const bool mayTakeDot = i != lastDot;
    std::uint64_t carry = 0;
    std::uint64_t alive = 0;
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t loops = a.starLoops[w] | (mayTakeDot ? a.dotStarLoops[w] : 0);
      const std::uint64_t moved = state[w] & takes[w];
      state[w] = (moved << 1) | carry | (state[w] & loops);
      carry = moved >> 63;
      alive |= state[w];
    }
    if (alive == 0) return false;
  }
  return (state[a.elements / 64] >> (a.elements % 64)) & 1;
}

bool WildcardPattern::SameAt(const Segment& segment, const char32_t* name) const {
  for (std::size_t p = segment.begin; p < segment.end; ++p, ++name)
    if (chars_[p] != kAnyChar && chars_[p] != *name) return false;
  return true;
}

bool WildcardPattern::MatchFolded(const char32_t* name, std::size_t length) const {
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

bool WildcardPattern::FindSegment(const Segment& segment, const char32_t* name, std::size_t& from,
                                  std::size_t to) {
  const std::size_t m = segment.end - segment.begin;
  if (to < from || to - from < m) return false;
  // A character that is no key of the segment finds the block for "?" alone.
  auto maskOf = [&](char32_t c) { return segment.masks.data() + KeyIndex(segment.keys, c) * segment.words; };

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

} // namespace trevik::text
