// Tests of the wildcard matcher: the syntax table, folding, anchoring, and a reference check.
#include "platform/wildcard.h"

#include "platform/path_syntax.h"
#include "support/under_wine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/false_warnings.h"

namespace trevik::platform {
namespace {

// Whether the matcher folds by Unicode's simple case folding (POSIX) or as
// the file system compares names (Windows).
constexpr bool kUnicodeFolding = NativePathSyntax() == PathSyntax::Posix;

struct Case {
  const char* pattern;
  std::string name;
  bool matches;
};

void CheckTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern \"" + std::string(c.pattern) + "\" name \"" + c.name + "\"");
    EXPECT_EQ(WildcardPattern(c.pattern).Matches(c.name), c.matches);
  }
}

TEST(WildcardTest, StarAndStarDotStarMatchEveryName) {
  for (const char* pattern : {"*", "*.*", "**"}) {
    SCOPED_TRACE(pattern);
    const WildcardPattern p(pattern);
    EXPECT_TRUE(p.MatchesEverything());
    for (const std::string name : {"", ".", "..", "noext", "a.b", ".hidden", "日本語", "\xff\xfe"}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(p.Matches(name));
    }
  }
  for (const char* pattern : {"*.", "*.txt", "?*", "", "*.*.*"}) {
    SCOPED_TRACE(pattern);
    EXPECT_FALSE(WildcardPattern(pattern).MatchesEverything());
  }
}

TEST(WildcardTest, WholeNameMustMatch) {
  CheckTable({
      {"*.txt", "a.txt", true},
      {"*.txt", ".txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "txt", false},
      {"a*", "abc", true},
      {"a*", "ba", false},
      {"*a", "ba", true},
      {"*a", "ab", false},
      {"a*b", "ab", true},
      {"a*b", "a", false},
      {"a*b", "aXYZb", true},
      {"a*b", "aXYZbc", false},
      {"ab*ba", "aba", false},
      {"ab*ba", "abba", true},
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"abc", "xabc", false},
      {"*ab*cd*", "xxabyycdzz", true},
      {"*ab*cd*", "xxcdyyab", false},
      {"*ab*cd*", "abcd", true},
      {"*ab*ab*", "abab", true},
      {"*ab*ab*", "aba", false},
      {"x*ab*ab*y", "xababy", true},
      {"x*ab*ab*y", "xabay", false},
      {"*.*", "noext", true},
      {"*.", "noext", false},
      {"*.", "dot.", true},
  });
}

TEST(WildcardTest, QuestionMarkTakesExactlyOneCharacter) {
  CheckTable({
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?", "日", true},
      {"??", "日", false},
      {"?.txt", "日.txt", true},
      {"??.txt", "日本.txt", true},
      {"?", "😀", true},
      {"?", "e\xcc\x81", false},  // two code points
      // Stray bytes count one character each.
      {"?", "\xff", true},
      {"??", "\xe3\x81", true},  // a sequence cut short: two stray bytes
      {"?", "\xe3\x81", false},
      {"?", "\xc0\xaf", false},  // an overlong "/" is two stray bytes, not one character
      {"??", "\xed\xa0\x80", false},  // an encoded surrogate is three stray bytes
      {"???", "\xed\xa0\x80", true},
      {"*a?c*", "zzabxabc", true},
      {"*a?c*", "aXbc", false},
      {"*a??d", "a日本d", true},
      {"*?", "", false},
      {"*?*", "x", true},
  });
}

TEST(WildcardTest, StrayBytesCompareAsBytes) {
  CheckTable({
      {"\xff", "\xff", true},
      {"\xff", "\xfe", false},
      {"\xff", "\xc3\xbf", false},  // U+00FF is another character than the byte FF
      {"a\xff*", "A\xff" "bc", true},
      {"*\xe3\x81", "x\xe3\x81", true},
      {"*\xe3\x81", "x\xe3\x81\x82", false},  // the full character あ is not the two stray bytes
  });
}

TEST(WildcardTest, CaseIsIgnoredBySimpleFolding) {
  CheckTable({
      {"*.txt", "A.TXT", true},
      {"*.JPG", "photo.jpg", true},
      {"ＡＢＣ.txt", "ａｂｃ.TXT", true},      // full-width letters
      {"*ｂ*", "AＢC", true},
      // Unicode folding joins ẞ and ß, and the KELVIN SIGN and k; the file
      // system's comparison of names on Windows does neither.
      {"straße", "STRAẞE", kUnicodeFolding},
      {"STRAẞE", "straße", kUnicodeFolding},
      {"strasse", "straße", false},           // only full folding would make ß "ss"
      {"k", "\xe2\x84\xaa", kUnicodeFolding},
      {"é", "É", true},
      {"é", "e", false},                      // accents are not case
      {"日本", "日本", true},
      {"i", "İ", false},                      // dotted capital I has no simple folding to i
  });
}

TEST(WildcardTest, FinalSigmaMatchesSigma) {
  if (test::UnderWine()) GTEST_SKIP() << "Wine's upper case leaves the final sigma as it is; Windows makes it Σ";
  CheckTable({
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
      {"*Σ", "λόγος", true},
  });
}

TEST(WildcardTest, EmptyPatternMatchesOnlyTheEmptyName) {
  CheckTable({
      {"", "", true},
      {"", "a", false},
      {"", ".", false},
      {"a", "", false},
      {"*", "", true},
  });
}

TEST(WildcardTest, PatternsThatWouldMakeBacktrackingExplodeAreAnsweredRightly) {
  const std::string longRun(5000, 'a');
  CheckTable({
      {"*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},
      {"*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a') + "b", true},
      {"*a*a*a*a*a*a*a*a*a*a*b", longRun, false},
      {"*a*a*a*a*a*a*a*a*a*a*b*", longRun + "b" + longRun, true},
      {"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", std::string(20, 'a'), false},
      {"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", std::string(21, 'a'), true},
      {"*?*?*?*?*?*?*?*?*?*?*?*?*x", std::string(3000, 'y'), false},
      {"*aaaaaaaaaaaaaaab*", longRun, false},
      {"*aaaaaaaaaaaaaaab*", longRun + "b", true},
  });
}

TEST(WildcardTest, SegmentsLongerThanOneMachineWordStillMatch) {
  std::string segment;
  for (int i = 0; i < 40; ++i) segment += "ab?";  // 120 characters between the stars
  const std::string pattern = "x*" + segment + "*y";
  std::string hit;
  for (int i = 0; i < 40; ++i) hit += "abZ";
  std::string nearMiss = hit;
  nearMiss[nearMiss.size() - 2] = 'c';  // the last "b" of the run
  TREVIK_FALSE_RESTRICT_BEGIN
  CheckTable({
      {pattern.c_str(), "x" + std::string("ab") + hit + "y", true},
      {pattern.c_str(), "x" + hit + "y", true},
      {pattern.c_str(), "x" + nearMiss + "y", false},
      {pattern.c_str(), "x" + nearMiss + hit + "q" + "y", true},
      {pattern.c_str(), "x" + hit, false},
  });
  TREVIK_FALSE_RESTRICT_END
}

// The reference: the textbook dynamic program over characters, obviously right
// and quadratic. Tokens are whole characters so that "?" is easy to state.
bool ReferenceMatch(const std::vector<std::string>& pattern, const std::vector<std::string>& name) {
  std::vector<std::vector<bool>> ok(pattern.size() + 1, std::vector<bool>(name.size() + 1, false));
  ok[0][0] = true;
  for (std::size_t p = 1; p <= pattern.size(); ++p) {
    for (std::size_t n = 0; n <= name.size(); ++n) {
      const std::string& token = pattern[p - 1];
      if (token == "*")
        ok[p][n] = ok[p - 1][n] || (n > 0 && ok[p][n - 1]);
      else if (n > 0)
        ok[p][n] = ok[p - 1][n - 1] && (token == "?" || token == name[n - 1]);
    }
  }
  return ok[pattern.size()][name.size()];
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string text;
  for (const std::string& t : tokens) text += t;
  return text;
}

TEST(WildcardTest, AgreesWithAReferenceMatcherOnRandomPatterns) {
  // Characters without case, so that folding plays no part in the comparison;
  // a multibyte character and a stray byte are among them.
  const std::vector<std::string> alphabet = {"a", "b", "日", "\xff"};
  std::mt19937 random(20240601);
  int matched = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::size_t nameLength = random() % (round % 10 == 0 ? 300 : 24);
    std::vector<std::string> name;
    for (std::size_t i = 0; i < nameLength; ++i) name.push_back(alphabet[random() % 2 == 0 ? 0 : random() % 4]);
    const std::size_t patternLength = random() % (round % 10 == 0 ? 150 : 12);
    std::vector<std::string> pattern;
    for (std::size_t i = 0; i < patternLength; ++i) {
      const unsigned pick = random() % 10;
      pattern.push_back(pick < 2 ? "*" : pick < 4 ? "?" : alphabet[random() % 2 == 0 ? 0 : random() % 4]);
    }
    // Half the rounds take the pattern from the name, so that matches happen.
    if (round % 2 == 1 && !name.empty()) {
      pattern.clear();
      for (const std::string& token : name) {
        const unsigned pick = random() % 12;
        if (pick == 0)
          pattern.push_back("*");
        else if (pick == 1)
          pattern.push_back("?");
        else if (pick != 2)
          pattern.push_back(token);
      }
    }
    const std::string patternText = Join(pattern);
    const std::string nameText = Join(name);
    const bool expected = ReferenceMatch(pattern, name);
    matched += expected ? 1 : 0;
    ASSERT_EQ(WildcardPattern(patternText).Matches(nameText), expected)
        << "pattern \"" << patternText << "\" name \"" << nameText << "\"";
  }
  // The rounds must have exercised both answers.
  EXPECT_GT(matched, 200);
  EXPECT_LT(matched, 3800);
}

} // namespace
} // namespace trevik::platform
