// Plain models of the wildcard rules, written straight from their statement, to check the matcher against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevik::test {

/// A character of a name or pattern as the models see it: a code point, or
/// a byte that begins no character, told apart so the two never compare equal.
struct RefChar {
  char32_t value = 0;
  bool stray = false;
  friend bool operator==(const RefChar&, const RefChar&) = default;
};

/// The characters of UTF-8 `text` by the table of well-formed sequences of
/// the Unicode standard (Table 3-7), each byte outside such a sequence one
/// stray character. A second reading, independent of the product's decoder.
inline std::vector<RefChar> ReferenceUtf8Characters(std::string_view text) {
  struct Row {
    std::uint8_t low[4];
    std::uint8_t high[4];
    int length;
  };
  static constexpr Row kRows[] = {
      {{0x00}, {0x7F}, 1},
      {{0xC2, 0x80}, {0xDF, 0xBF}, 2},
      {{0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}, 3},
      {{0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}, 3},
      {{0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}, 3},
      {{0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}, 3},
      {{0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}, 4},
      {{0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}, 4},
      {{0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
  };
  static constexpr std::uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::vector<RefChar> out;
  std::size_t at = 0;
  while (at < text.size()) {
    int length = 0;
    for (const Row& row : kRows) {
      if (text.size() - at < static_cast<std::size_t>(row.length)) continue;
      bool inside = true;
      for (int k = 0; k < row.length; ++k) {
        const auto b = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(k)]);
        inside = inside && b >= row.low[k] && b <= row.high[k];
      }
      if (inside) {
        length = row.length;
        break;
      }
    }
    if (length == 0) {
      out.push_back({static_cast<std::uint8_t>(text[at]), true});
      ++at;
      continue;
    }
    char32_t c = static_cast<std::uint8_t>(text[at]) & kLeadBits[length];
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back({c, false});
    at += static_cast<std::size_t>(length);
  }
  return out;
}

/// Which rules a model follows.
enum class RefRules { Plain, Dos };

/// Whether `name` matches `pattern`, both given as characters and compared
/// after `fold`, by a direct recursion over the rules (remembering what it
/// has decided, so that long inputs stay affordable):
/// - Both: "*.*" matches every name.
/// - Plain: "*" any run, "?" exactly one character.
/// - Dos: "?" takes one character that is not "." and takes nothing at a "."
///   or at the end; a "." followed by "?" or "*" or ending the pattern takes
///   a "." or nothing at the end; a "*" followed by "." takes any run that
///   leaves out the name's last "."; any other "*" takes any run.
inline bool ReferenceMatch(RefRules rules, const std::vector<RefChar>& pattern, const std::vector<RefChar>& name,
                           const std::function<char32_t(char32_t)>& fold) {
  const std::size_t P = pattern.size();
  const std::size_t N = name.size();
  auto is = [](const RefChar& c, char32_t value) { return !c.stray && c.value == value; };
  auto same = [&](const RefChar& a, const RefChar& b) {
    if (a.stray || b.stray) return a == b;
    return fold(a.value) == fold(b.value);
  };
  // "*.*" matches every name, with or without a dot, under both rules.
  if (P == 3 && is(pattern[0], U'*') && is(pattern[1], U'.') && is(pattern[2], U'*')) return true;
  std::size_t lastDot = N;
  for (std::size_t n = 0; n < N; ++n)
    if (is(name[n], U'.')) lastDot = n;
  // 0 unknown, 1 no, 2 yes
  std::vector<std::uint8_t> memo((P + 1) * (N + 1), 0);
  std::function<bool(std::size_t, std::size_t)> match = [&](std::size_t p, std::size_t n) -> bool {
    std::uint8_t& known = memo[p * (N + 1) + n];
    if (known != 0) return known == 2;
    bool result = false;
    const bool atEnd = n == N;
    if (p == P) {
      result = atEnd;
    } else if (is(pattern[p], U'*')) {
      const bool leavesLastDot = rules == RefRules::Dos && p + 1 < P && is(pattern[p + 1], U'.');
      for (std::size_t k = n; k <= N && !result; ++k) {
        result = match(p + 1, k);
        if (leavesLastDot && k == lastDot) break;  // the run may not take it
      }
    } else if (is(pattern[p], U'?')) {
      if (rules == RefRules::Plain)
        result = !atEnd && match(p + 1, n + 1);
      else if (atEnd || is(name[n], U'.'))
        result = match(p + 1, n);
      else
        result = match(p + 1, n + 1);
    } else if (rules == RefRules::Dos && is(pattern[p], U'.') &&
               (p + 1 == P || is(pattern[p + 1], U'?') || is(pattern[p + 1], U'*'))) {
      if (atEnd)
        result = match(p + 1, n);
      else
        result = is(name[n], U'.') && match(p + 1, n + 1);
    } else {
      result = !atEnd && same(pattern[p], name[n]) && match(p + 1, n + 1);
    }
    known = result ? 2 : 1;
    return result;
  };
  return match(0, 0);
}

/// The same rules as ReferenceMatch(), decided by a table instead of a
/// recursion: whether the pattern from element p on matches the name from
/// character n on, one row of the table per element, from the pattern's end
/// back to its start. Each cell takes constant time (a star either takes
/// nothing or one more character and stays), so inputs of thousands of
/// characters are answered at once, and no stack grows with them.
inline bool ReferenceMatchTable(RefRules rules, const std::vector<RefChar>& pattern, const std::vector<RefChar>& name,
                                const std::function<char32_t(char32_t)>& fold) {
  const std::size_t P = pattern.size();
  const std::size_t N = name.size();
  auto is = [](const RefChar& c, char32_t value) { return !c.stray && c.value == value; };
  if (P == 3 && is(pattern[0], U'*') && is(pattern[1], U'.') && is(pattern[2], U'*')) return true;
  // Each character folded once, not once per cell: a stray byte keeps its
  // mark, so that it equals only itself.
  auto folded = [&](const std::vector<RefChar>& text) {
    std::vector<RefChar> out;
    out.reserve(text.size());
    for (const RefChar& c : text) out.push_back(c.stray ? c : RefChar{fold(c.value), false});
    return out;
  };
  const std::vector<RefChar> foldedPattern = folded(pattern);
  const std::vector<RefChar> foldedName = folded(name);
  std::size_t lastDot = N;
  for (std::size_t n = 0; n < N; ++n)
    if (is(name[n], U'.')) lastDot = n;
  // next[n]: the elements after p match name[n..]; here[n]: p on does.
  std::vector<std::uint8_t> next(N + 1, 0), here(N + 1, 0);
  next[N] = 1;  // the empty pattern matches the end of the name only
  for (std::size_t p = P; p-- > 0;) {
    const RefChar& c = pattern[p];
    const bool star = is(c, U'*');
    const bool leavesLastDot = star && rules == RefRules::Dos && p + 1 < P && is(pattern[p + 1], U'.');
    const bool dotOrEnd = rules == RefRules::Dos && is(c, U'.') &&
                          (p + 1 == P || is(pattern[p + 1], U'?') || is(pattern[p + 1], U'*'));
    for (std::size_t n = N + 1; n-- > 0;) {
      const bool atEnd = n == N;
      bool result = false;
      if (star) {
        // Takes nothing, or takes name[n] and goes on as the same star.
        result = next[n] != 0 || (!atEnd && !(leavesLastDot && n == lastDot) && here[n + 1] != 0);
      } else if (is(c, U'?')) {
        if (rules == RefRules::Plain)
          result = !atEnd && next[n + 1] != 0;
        else
          result = atEnd || is(name[n], U'.') ? next[n] != 0 : next[n + 1] != 0;
      } else if (dotOrEnd) {
        result = atEnd ? next[n] != 0 : is(name[n], U'.') && next[n + 1] != 0;
      } else {
        result = !atEnd && foldedPattern[p] == foldedName[n] && next[n + 1] != 0;
      }
      here[n] = result ? 1 : 0;
    }
    std::swap(next, here);
  }
  return next[0] != 0;
}

} // namespace trevik::test
