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
  struct Segment;  // a run of the pattern between two stars
  bool matchesEverything_ = false;
  bool anchoredStart_ = true;   // the pattern does not begin with a star
  bool anchoredEnd_ = true;     // the pattern does not end with a star
  std::vector<std::uint32_t> folded_;  // pattern characters after folding; '?' kept as a marker
  std::vector<std::pair<std::size_t, std::size_t>> segments_;  // [begin, end) in folded_
};

} // namespace trevik::platform
