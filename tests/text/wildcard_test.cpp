// Tests of the wildcard matcher: both rule sets' tables, folding, anchoring, and a reference check.
#include "text/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/case_mapping.h"
#include "platform/code_page.h"
#include "base/false_warnings.h"
#include "platform/separator.h"
#include "support/composed_names.h"
#include "support/locale_guard.h"
#include "support/reference_wildcard.h"
#include "support/under_wine.h"

namespace trevik::text {
namespace {

using namespace trevik::platform;

// Whether the matcher folds by Unicode's simple case folding (POSIX) or as
// the file system compares names (Windows).
constexpr bool kUnicodeFolding = NativePathSyntax() == PathSyntax::Posix;

struct Case {
  const char* pattern;
  std::string name;
  bool matches;
};

void CheckTable(WildcardRules rules, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern \"" + std::string(c.pattern) + "\" name \"" + c.name + "\"");
    EXPECT_EQ(WildcardPattern(c.pattern, rules).Matches(c.name), c.matches);
  }
}

void CheckTable(const std::vector<Case>& cases) { CheckTable(WildcardRules::Plain, cases); }

TEST(WildcardTest, ThePlatformsOwnSearchChoosesTheRules) {
  const WildcardRules expected =
      NativePathSyntax() == PathSyntax::Windows ? WildcardRules::Dos : WildcardRules::Plain;
  EXPECT_EQ(NativeWildcardRules(), expected);
  EXPECT_EQ(WildcardPattern("*.txt").Rules(), expected);
}

TEST(WildcardTest, StarAndStarDotStarMatchEveryName) {
  for (const WildcardRules rules : {WildcardRules::Plain, WildcardRules::Dos}) {
    for (const char* pattern : {"*", "*.*", "**"}) {
      SCOPED_TRACE(std::string(pattern) + (rules == WildcardRules::Dos ? " (DOS)" : " (plain)"));
      const WildcardPattern p(pattern, rules);
      EXPECT_TRUE(p.MatchesEverything());
      for (const std::string name : {"", ".", "..", "noext", "a.b", ".hidden", "日本語", "\xff\xfe"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(p.Matches(name));
      }
    }
    for (const char* pattern : {"*.", "*.txt", "?*", "", "*.*.*"}) {
      SCOPED_TRACE(pattern);
      EXPECT_FALSE(WildcardPattern(pattern, rules).MatchesEverything());
    }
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
      {"?", "e\xcc\x81", true},    // é written decomposed is é
      {"?", "q\xcc\x83", false},   // q̃ has no composed form: two code points
      {"??", "q\xcc\x83", true},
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
      // Unicode folding joins ẞ and ß; the file system's comparison of names
      // on Windows does not.
      {"straße", "STRAẞE", kUnicodeFolding},
      {"STRAẞE", "straße", kUnicodeFolding},
      {"strasse", "straße", false},           // only full folding would make ß "ss"
      {"k", "\xe2\x84\xaa", true},  // the KELVIN SIGN is K by canonical equivalence too
      {"é", "É", true},
      {"é", "e", false},                      // accents are not case
      {"日本", "日本", true},
      {"i", "İ", false},                      // dotted capital I has no simple folding to i
  });
}

// A name written decomposed, as macOS writes names to a share, matches the
// pattern typed composed, and the other way round; "?" takes one character
// as the reader sees it, in either form.
TEST(WildcardTest, ComposedAndDecomposedFormsMatchEachOther) {
  for (const WildcardRules rules : {WildcardRules::Plain, WildcardRules::Dos}) {
    for (const test::TwoForms& text : test::TextsInTwoForms()) {
      SCOPED_TRACE(text.what + std::string(rules == WildcardRules::Dos ? ", DOS rules" : ""));
      for (const std::string& pattern : {text.composed, text.decomposed}) {
        for (const std::string& name : {text.composed, text.decomposed}) {
          EXPECT_TRUE(WildcardPattern(pattern, rules).Matches(name));
          EXPECT_TRUE(WildcardPattern(pattern + "*.txt", rules).Matches(name + "-1.txt"));
          EXPECT_TRUE(WildcardPattern("x*" + pattern + "*", rules).Matches("x-" + name + "-"));
          // Under the DOS rules "?" at the end may take nothing.
          if (rules == WildcardRules::Plain) {
            EXPECT_FALSE(WildcardPattern(pattern + "?", rules).Matches(name));
          }
        }
      }
    }
    // "?" is one composed character, however it is written.
    EXPECT_TRUE(WildcardPattern("?.txt", rules).Matches("\xE3\x83\x8F\xE3\x82\x9A.txt"));
    EXPECT_TRUE(WildcardPattern("caf?", rules).Matches("cafe\xCC\x81"));
    // Case and form at once: É typed composed, é written decomposed.
    EXPECT_TRUE(WildcardPattern("\xC3\x89T\xC3\x89", rules).Matches("e\xCC\x81te\xCC\x81"));
    // Another accent is another character.
    EXPECT_FALSE(WildcardPattern("caf\xC3\xA9", rules).Matches("cafe\xCC\x80"));
    EXPECT_FALSE(WildcardPattern("\xE3\x83\x91", rules).Matches("\xE3\x83\x8F\xE3\x82\x99"));  // パ is not バ
  }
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

TEST(WildcardDosTest, QuestionMarkTakesNothingAtADotOrTheEnd) {
  CheckTable(WildcardRules::Dos, {
      {"a?.txt", "a.txt", true},
      {"a?.txt", "ab.txt", true},
      {"a?.txt", "abc.txt", false},
      {"a?.txt", "A.TXT", true},
      {"?.?", "a", true},
      {"?.?", "a.b", true},
      {"?.?", ".b", true},
      {"?.?", "ab", false},
      {"?.?", "a.bc", false},
      {"a??", "a", true},
      {"a??", "abc", true},
      {"a??", "abcd", false},
      {"???", "a.b", false},  // the run stops at the dot; ".b" is left over
      {"a?b", "axb", true},
      {"a?b", "a.b", false},  // "?" never takes a dot
      {"a?b", "ab", false},   // in the middle of a name it must take one
      {"????????.???", "readme.txt", true},
      {"????????.???", "a", true},
      {"????????.???", "abcdefgh.abc", true},
      {"????????.???", "abcdefghi.txt", false},
      {"????????.???", "readme.text", false},
      {"?.txt", "日.txt", true},
      {"??.txt", "日.txt", true},
      {"?.txt", "日本.txt", false},
      {"?", "\xff", true},
      {"?", "\xff\xfe", false},
  });
}

TEST(WildcardDosTest, DotBeforeAWildcardOrAtTheEndMayMatchTheEnd) {
  CheckTable(WildcardRules::Dos, {
      {"a.*", "a", true},
      {"a.*", "a.b", true},
      {"a.*", "a.b.c", true},
      {"a.*", "ab", false},
      {"A.*", "a.txt", true},
      {"a.?", "a", true},
      {"a.?", "a.b", true},
      {"a.?", "a.bc", false},
      {"a.", "a", true},
      {"a.", "a.", true},
      {"a.", "a.b", false},
      {"a.", "ab", false},
      {".", ".", true},
      {".", "a", false},
      // A dot before anything else is an ordinary character.
      {"a.b", "a.b", true},
      {"a.b", "ab", false},
      {"a.b", "a", false},
  });
}

TEST(WildcardDosTest, StarBeforeADotLeavesTheLastDotAlone) {
  CheckTable(WildcardRules::Dos, {
      {"*.", "noext", true},
      {"*.", "dot.", true},
      {"*.", "a.b.", true},
      {"*.", "a.b", false},
      {"*.", ".hidden", false},
      {"*.", ".", true},
      {"*.", "..", true},
      {"*.txt", "a.txt", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "a.txt.txt", true},
      {"*.txt", ".txt", true},
      {"*.TXT", "a.txt", true},
      {"*.txt", "a.txtx", false},  // only the long name is matched
      {"*.txt", "txt", false},
      {"*.txt", "a.txt.bak", false},
      {"*.b.c", "x.y.b.c", true},
      {"*.b.c", "x.b.c.d", false},
      {"**.txt", "a.b.txt", true},
      // A star before anything else takes dots like any character.
      {"a*b", "ab", true},
      {"a*b", "a.b", true},
      {"a*b", "a.x.b", true},
      {"a*b", "a.b.c", false},
      {"*a", "b.a", true},
      {"*?", "a", true},
      {"*.?", "a", true},
      {"*.?", "a.b", true},
      {"*.?", "a.bc", false},
  });
}

TEST(WildcardDosTest, PatternsThatWouldMakeBacktrackingExplodeAreAnsweredRightly) {
  const std::string longRun(5000, 'a');
  std::string dots;
  for (int i = 0; i < 2000; ++i) dots += "a.";
  CheckTable(WildcardRules::Dos, {
      {"*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},
      {"*a*a*a*a*a*a*a*a*a*a*b", longRun + "b", true},
      {"*.*.*.*.*.*.*.*.*.*.x", dots, false},
      {"*.*.*.*.*.*.*.*.*.*.a", dots + "a", true},
      {"*?*?*?*?*?*?*?*?*?*?*?*?*x", std::string(3000, 'y'), false},
      {"*.?.?.?.?.?.?.?.?.?.?.?.?.x", dots, false},
  });
}

TEST(WildcardDosTest, PatternsLongerThanOneMachineWordStillMatch) {
  std::string pattern;
  std::string name;
  for (int i = 0; i < 30; ++i) {
    pattern += "a?.*";  // four elements each: 120 in all
    name += "ab.";
  }
  std::string nearMiss = name;
  nearMiss[nearMiss.size() - 3] = 'c';  // the last "a"
  CheckTable(WildcardRules::Dos, {
      {pattern.c_str(), name, true},
      {pattern.c_str(), name + "tail", true},
      {pattern.c_str(), nearMiss, false},
      {pattern.c_str(), name.substr(0, name.size() - 3), false},
  });
}

// Tokens: whole characters, each as the text the matcher sees and as the
// character the reference sees.
struct Token {
  std::string text;
  test::RefChar character;
};

std::string Join(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& t : tokens) text += t.text;
  return text;
}

std::vector<test::RefChar> Characters(const std::vector<Token>& tokens) {
  std::vector<test::RefChar> out;
  for (const Token& t : tokens) out.push_back(t.character);
  return out;
}

TEST(WildcardTest, AgreesWithAReferenceMatcherOnRandomPatterns) {
  // A multibyte character, a stray byte, a letter with case and the dot are
  // among the characters, so that each rule has its say.
  const std::vector<Token> alphabet = {
      {"a", {U'a'}}, {"b", {U'b'}}, {"B", {U'B'}}, {".", {U'.'}}, {"日", {U'日'}}, {"\xff", {0xFF, true}},
  };
  const Token star{"*", {U'*'}};
  const Token any{"?", {U'?'}};
  auto fold = [](char32_t c) { return FoldCase(c); };
  for (const auto& [rules, refRules, label] :
       {std::tuple{WildcardRules::Plain, test::RefRules::Plain, "plain"},
        std::tuple{WildcardRules::Dos, test::RefRules::Dos, "DOS"}}) {
    SCOPED_TRACE(label);
    std::mt19937 random(20240601);
    int matched = 0;
    for (int round = 0; round < 4000; ++round) {
      auto pick = [&] { return alphabet[random() % 2 == 0 ? random() % 2 : random() % alphabet.size()]; };
      const std::size_t nameLength = random() % (round % 10 == 0 ? 300 : 24);
      std::vector<Token> name;
      for (std::size_t i = 0; i < nameLength; ++i) name.push_back(pick());
      const std::size_t patternLength = random() % (round % 10 == 0 ? 150 : 12);
      std::vector<Token> pattern;
      for (std::size_t i = 0; i < patternLength; ++i) {
        const unsigned kind = random() % 10;
        pattern.push_back(kind < 2 ? star : kind < 4 ? any : pick());
      }
      // Half the rounds take the pattern from the name, so that matches happen.
      if (round % 2 == 1 && !name.empty()) {
        pattern.clear();
        for (const Token& token : name) {
          const unsigned kind = random() % 12;
          if (kind == 0)
            pattern.push_back(star);
          else if (kind == 1)
            pattern.push_back(any);
          else if (kind != 2)
            pattern.push_back(token);
        }
      }
      const std::string patternText = Join(pattern);
      const std::string nameText = Join(name);
      const bool expected = test::ReferenceMatch(refRules, Characters(pattern), Characters(name), fold);
      // The fuzz target's model for long inputs reads the rules the same way.
      ASSERT_EQ(test::ReferenceMatchTable(refRules, Characters(pattern), Characters(name), fold), expected)
          << "pattern \"" << patternText << "\" name \"" << nameText << "\"";
      matched += expected ? 1 : 0;
      ASSERT_EQ(WildcardPattern(patternText, rules).Matches(nameText), expected)
          << "pattern \"" << patternText << "\" name \"" << nameText << "\"";
    }
    // The rounds must have exercised both answers.
    EXPECT_GT(matched, 200);
    EXPECT_LT(matched, 3800);
  }
}

// EUC-JP bytes of a few characters.
const std::string kNichi = "\xC6\xFC";             // 日
const std::string kNihongo = "\xC6\xFC\xCB\xDC\xB8\xEC";  // 日本語
const std::string kFullA = "\xA3\xC1";             // Ａ
const std::string kFullSmallA = "\xA3\xE1";        // ａ
const std::string kHalfWidthA = "\x8E\xB1";        // ｱ, two bytes
const std::string kJisX0212 = "\x8F\xB0\xA1";     // 丂, three bytes
const std::string kUtf8Nichi = "\xE6\x97\xA5";    // 日 in UTF-8: no EUC-JP character

struct CodePageCase {
  WildcardRules rules;
  std::string pattern;
  std::string name;
  bool matches;
};

const std::vector<CodePageCase>& EucJpCases() {
  static const std::vector<CodePageCase> cases = {
      {WildcardRules::Plain, "?.txt", kNichi + ".txt", true},
      {WildcardRules::Plain, "??.txt", kNichi + ".txt", false},
      {WildcardRules::Plain, "???", kNihongo, true},
      {WildcardRules::Plain, "??", kNihongo, false},
      {WildcardRules::Plain, "?", kHalfWidthA, true},
      {WildcardRules::Plain, "?", kJisX0212, true},
      {WildcardRules::Plain, kNichi + "*", kNihongo, true},
      {WildcardRules::Plain, "*" + kNichi, kNihongo, false},
      // Case is ignored in EUC-JP text too.
      {WildcardRules::Plain, kFullA + "*", kFullSmallA + "bc", true},
      {WildcardRules::Plain, "*" + kFullSmallA, "x" + kFullA, true},
      // Bytes that begin no EUC-JP character count one each.
      {WildcardRules::Plain, "?", "\xFF", true},
      {WildcardRules::Plain, "?", "\xC6" "a", false},
      {WildcardRules::Plain, "??", "\xC6" "a", true},
      {WildcardRules::Plain, "\xC6", kNichi, false},
      {WildcardRules::Plain, "?", kUtf8Nichi, false},
      {WildcardRules::Plain, "???", kUtf8Nichi, true},
      {WildcardRules::Dos, "?.?", kNichi, true},
      {WildcardRules::Dos, "*.", kNihongo, true},
      {WildcardRules::Dos, kNichi + "?.txt", kNichi + ".txt", true},
      {WildcardRules::Dos, "?.txt", kNihongo + ".txt", false},
  };
  return cases;
}

TEST(WildcardCodePageTest, AnEucJpLocaleReadsPatternAndNamesAsEucJpCharacters) {
  if (NativePathSyntax() == PathSyntax::Windows) GTEST_SKIP() << "on Windows names are UTF-8 in every locale";
  const std::vector<CodePageCase>& cases = EucJpCases();
  const test::LocaleRun run = test::RunUnderLocale("ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, [&] {
    std::string out = SystemCodePageName() + ":";
    for (const CodePageCase& c : cases) out += WildcardPattern(c.pattern, c.rules).Matches(c.name) ? '1' : '0';
    return out;
  });
  if (run.localeMissing) GTEST_SKIP() << run.why;
  ASSERT_TRUE(run.result.has_value()) << run.why;
  const std::string& answers = *run.result;
  const std::string head = "EUC-JP:";
  ASSERT_EQ(answers.substr(0, head.size()), head) << "the child's code page";
  ASSERT_EQ(answers.size(), head.size() + cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": pattern \"" + cases[i].pattern + "\" name \"" + cases[i].name +
                 "\"");
    EXPECT_EQ(answers[head.size() + i] == '1', cases[i].matches);
  }
}

TEST(WildcardCodePageTest, TheSameBytesInAUtf8LocaleAreReadAsUtf8) {
  // The tests run in the C locale, which counts as UTF-8.
  CheckTable({
      {"?.txt", kNichi + ".txt", false},  // two stray bytes
      {"??.txt", kNichi + ".txt", true},
      {"?", kUtf8Nichi, true},
      {"???", kUtf8Nichi, false},
  });
}

} // namespace
} // namespace trevik::text
