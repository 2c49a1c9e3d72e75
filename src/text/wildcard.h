// The wildcard matcher of the directory search, with the plain rules and with the DOS rules of Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/separator.h"

namespace trevik::text {

/// How a pattern is read. Both sets of rules share these points: the whole
/// name must match; a character is one character of the code page that
/// names are read in (see NameCharacters), and a byte that begins none is
/// one character of its own, equal only to the same byte; every other
/// character of the pattern matches itself, compared by the platform's case
/// folding (FoldCase(): `*.JPG` matches `photo.jpg`) and in Unicode's
/// composed form (ComposeCanonically(): a name written decomposed, as macOS
/// writes "パ" as "ハ" and U+309A, matches the pattern typed composed, and the
/// other way round; "?" takes one composed character); `*` and `*.*` match
/// every name, "." and ".." included.
enum class WildcardRules {
  /// `*` matches any run of characters, also none; `?` exactly one.
  Plain,
  /// The rules by which the Windows name search reads a pattern:
  ///  - `?` matches one character other than "."; at a "." of the name or at
  ///    its end it matches nothing (`a?.txt` matches `a.txt`, `?.?` `a`);
  ///  - a "." that is followed by `?` or `*`, or ends the pattern, matches a
  ///    "." or else the end of the name (`a.*` matches `a`);
  ///  - a `*` followed by "." matches any run that does not take in the
  ///    name's last "." (so `*.` matches the names without an extension);
  ///  - any other `*` matches any run of characters, also none.
  /// Only these names are matched, never the short names that Windows makes
  /// up for long ones.
  Dos,
};

/// The rules of the platform's own directory search: Dos on Windows, Plain
/// elsewhere.
constexpr WildcardRules NativeWildcardRules() {
  return platform::NativePathSyntax() == platform::PathSyntax::Windows ? WildcardRules::Dos : WildcardRules::Plain;
}

/// A compiled wildcard pattern.
///
/// The pattern and the names are read in the system code page as it is
/// when the pattern is made (NameCharacters()): in an EUC-JP locale `?` is
/// one EUC-JP character, and case is ignored in EUC-JP text too.
///
/// No input makes matching slow: there is no backtracking. A match takes
/// time proportional to the name's length times the number of 64-character
/// words of the longest run of the pattern between two stars (the whole
/// pattern under the DOS rules), so at most one word per character for any
/// pattern shorter than 64 characters.
class WildcardPattern {
public:
  explicit WildcardPattern(std::string_view pattern, WildcardRules rules = NativeWildcardRules());

  /// True when `name` (bytes in the system code page) matches the whole pattern.
  bool Matches(std::string_view name) const;
  /// True when every name matches, so a caller may skip the test.
  bool MatchesEverything() const { return matchesEverything_; }
  WildcardRules Rules() const { return rules_; }

private:
  // A run of the pattern between two stars, with its Shift-And tables when it
  // floats (neither anchored at the start nor at the end of the name).
  struct Segment {
    std::size_t begin = 0;  // [begin, end) in chars_
    std::size_t end = 0;
    std::size_t words = 0;              // 64-bit words per mask
    std::vector<char32_t> keys;    // distinct characters of the segment, sorted
    std::vector<std::uint64_t> masks;   // words per key, then one block for "?" alone
  };
  // The DOS rules as one automaton over the pattern's elements: state j is
  // "the first j elements are matched". Each mask holds one bit per state.
  struct DosAutomaton {
    std::size_t elements = 0;
    std::size_t words = 0;
    std::vector<char32_t> keys;    // distinct characters of the pattern and ".", sorted
    std::vector<std::uint64_t> masks;   // words per key, then one block for any other character
    std::vector<std::uint64_t> starLoops;     // elements that may take any character and stay
    std::vector<std::uint64_t> dotStarLoops;  // elements that may take any but the last "." and stay
    std::vector<std::uint64_t> skipAlways;    // elements that may match nothing anywhere
    std::vector<std::uint64_t> skipAtDot;     // ... in front of a "." of the name
    std::vector<std::uint64_t> skipAtEnd;     // ... at the end of the name
  };

  void CompilePlain(const std::vector<char32_t>& pattern);
  void CompileDos(const std::vector<char32_t>& pattern);
  std::size_t Fold(std::string_view text, char32_t* out) const;
  bool MatchFolded(const char32_t* name, std::size_t length) const;
  bool MatchDos(const char32_t* name, std::size_t length) const;
  static bool FindSegment(const Segment& segment, const char32_t* name, std::size_t& from, std::size_t to);
  bool SameAt(const Segment& segment, const char32_t* name) const;

  WildcardRules rules_;
  platform::NameCharacters reader_;
  bool matchesEverything_ = false;
  bool hasStar_ = false;               // the pattern holds at least one star
  std::vector<char32_t> chars_;   // pattern characters after folding; '?' kept as a marker
  std::vector<Segment> segments_;      // split at the stars: first, floating ones, last
  DosAutomaton dos_;
};

} // namespace trevik::text
