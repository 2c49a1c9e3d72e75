// The wildcard matcher of the directory search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::platform {

/// A compiled wildcard pattern.
///
/// Syntax:
///  - `*` matches any run of characters, also none;
///  - `?` matches exactly one character; a UTF-8 sequence is one character, and
///    a byte that is not part of a valid sequence counts as one character too;
///  - every other character matches itself, compared by Unicode simple case
///    folding (so `*.JPG` matches `photo.jpg`);
///  - the whole name must match;
///  - `*` and `*.*` match every name, "." and ".." included.
///
/// Matching takes time linear in the length of the name and the pattern,
/// whatever the pattern: there is no backtracking.
class WildcardPattern {
public:
  explicit WildcardPattern(std::string_view pattern);

  /// True when `name` (bytes, normally UTF-8) matches the whole pattern.
  bool Matches(std::string_view name) const;
  /// True when every name matches, so a caller may skip the test.
  bool MatchesEverything() const { return matchesEverything_; }

private:
  // A run of the pattern between two stars, with its Shift-And tables when it
  // floats (neither anchored at the start nor at the end of the name).
  struct Segment {
    std::size_t begin = 0;  // [begin, end) in chars_
    std::size_t end = 0;
    std::size_t words = 0;              // 64-bit words per mask
    std::vector<std::uint32_t> keys;    // distinct characters of the segment, sorted
    std::vector<std::uint64_t> masks;   // words per key, then one block for "?" alone
  };
  bool MatchFolded(const std::uint32_t* name, std::size_t length) const;
  static bool FindSegment(const Segment& segment, const std::uint32_t* name, std::size_t& from, std::size_t to);
  bool SameAt(const Segment& segment, const std::uint32_t* name) const;

  bool matchesEverything_ = false;
  bool hasStar_ = false;               // the pattern holds at least one star
  std::vector<std::uint32_t> chars_;   // pattern characters after folding; '?' kept as a marker
  std::vector<Segment> segments_;      // split at the stars: first, floating ones, last
};

} // namespace trevik::platform
