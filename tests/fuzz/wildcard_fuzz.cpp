// Fuzzing the wildcard matcher: both rule sets against plain models of them, and its time against the input's size.
//
// Input: one byte whose lowest bit chooses the rules (0 plain, 1 DOS) and
// whose next bit the code page (0 UTF-8, 1 EUC-JP where the system has an
// EUC-JP locale), then the pattern, a NUL byte, and the name.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/case_mapping.h"
#include "platform/code_page.h"
#include "text/wildcard.h"
#include "support/reference_wildcard.h"

namespace {

using trevik::fuzz::Shown;
using trevik::text::WildcardPattern;
using trevik::text::WildcardRules;
using Clock = std::chrono::steady_clock;

// The models recurse and take quadratic time and more: they are asked only
// about inputs they answer at once.
constexpr std::size_t kModelPatternChars = 64;
constexpr std::size_t kModelNameChars = 256;

// The time a match may take: a fixed part for the clock and the allocations,
// and a part per unit of work, one unit being one character of the input per
// 64-character word of the pattern. Both are some fifty times what the
// matcher needs under the sanitizers, and a backtracking matcher exceeds them
// by orders of magnitude on inputs of a few dozen characters.
constexpr auto kFixedTime = std::chrono::microseconds(2000);
constexpr auto kTimePerUnit = std::chrono::nanoseconds(200);
// A budget broken once may be the machine's fault; broken this many times in
// a row it is the matcher's.
constexpr int kTimings = 5;

// The name of an EUC-JP locale of this system; empty when there is none.
std::string eucJpLocale;

// The system code page for one input; the C locale (UTF-8) again after it.
class CodePageForInput {
public:
  explicit CodePageForInput(bool eucJp) : taken_(eucJp && !eucJpLocale.empty()) {
    if (taken_) std::setlocale(LC_ALL, eucJpLocale.c_str());
  }
  ~CodePageForInput() {
    if (taken_) std::setlocale(LC_ALL, "C");
  }
  CodePageForInput(const CodePageForInput&) = delete;
  CodePageForInput& operator=(const CodePageForInput&) = delete;
  bool EucJp() const { return taken_; }

private:
  bool taken_;
};

// The characters the models see. In EUC-JP they come from the platform's
// reader, which the code page target checks; the models check the matching.
std::vector<trevik::test::RefChar> ModelCharacters(std::string_view text, bool eucJp) {
  if (!eucJp) return trevik::test::ReferenceUtf8Characters(text);
  std::u32string split(text.size(), U'\0');
  split.resize(trevik::platform::NameCharacters("EUC-JP").Split(text, split.data()));
  std::vector<trevik::test::RefChar> out;
  for (const char32_t c : split) {
    const bool stray = trevik::base::IsStrayByte(c);
    out.push_back({stray ? c - trevik::base::StrayByte(0) : c, stray});
  }
  return out;
}

// The time to compile the pattern and match the name once; `answer` must be
// what the match gives, which also keeps the work from being left out.
Clock::duration TimeToMatch(std::string_view pattern, WildcardRules rules, std::string_view name, bool answer) {
  const Clock::time_point start = Clock::now();
  const bool again = WildcardPattern(pattern, rules).Matches(name);
  const Clock::duration took = Clock::now() - start;
  TREVIK_FUZZ_CHECK(again == answer, {"pattern", Shown(pattern)}, {"name", Shown(name)});
  return took;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"ja_JP.EUC-JP", "ja_JP.eucJP", "ja_JP.eucjp"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && trevik::platform::SystemCodePageName() == "EUC-JP") {
      eucJpLocale = name;
      break;
    }
  }
  std::setlocale(LC_ALL, "C");
  if (eucJpLocale.empty())
    std::fprintf(stderr, "wildcard_fuzz: no EUC-JP locale (scripts/setup.sh makes one); every input is read as UTF-8\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const WildcardRules rules = (data[0] & 1) != 0 ? WildcardRules::Dos : WildcardRules::Plain;
  const auto parts = trevik::fuzz::SplitAtNul(trevik::fuzz::AsText(data + 1, size - 1));
  const std::string_view pattern = parts[0];
  const std::string_view name = parts.size() > 1 ? parts[1] : std::string_view();
  const CodePageForInput codePage((data[0] & 2) != 0);
  const char* rulesName = codePage.EucJp() ? (rules == WildcardRules::Dos ? "DOS, EUC-JP" : "plain, EUC-JP")
                                           : (rules == WildcardRules::Dos ? "DOS" : "plain");

  const WildcardPattern compiled(pattern, rules);
  const bool answer = compiled.Matches(name);
  TREVIK_FUZZ_CHECK(!compiled.MatchesEverything() || answer, {"pattern", Shown(pattern)}, {"name", Shown(name)});

  const auto patternChars = ModelCharacters(pattern, codePage.EucJp());
  const auto nameChars = ModelCharacters(name, codePage.EucJp());
  if (patternChars.size() <= kModelPatternChars && nameChars.size() <= kModelNameChars) {
    const bool expected = trevik::test::ReferenceMatch(
        rules == WildcardRules::Dos ? trevik::test::RefRules::Dos : trevik::test::RefRules::Plain, patternChars,
        nameChars, [](char32_t c) { return trevik::platform::FoldCase(c); });
    TREVIK_FUZZ_CHECK(answer == expected, {"rules", rulesName}, {"pattern", Shown(pattern)}, {"name", Shown(name)},
                      {"matcher", answer ? "match" : "no match"}, {"model", expected ? "match" : "no match"});
  }

  // A name without wildcards is a pattern that matches itself, at any length.
  if (name.find_first_of("*?") == std::string_view::npos)
    TREVIK_FUZZ_CHECK(WildcardPattern(name, rules).Matches(name), {"rules", rulesName}, {"name", Shown(name)});

  const std::size_t words = (patternChars.size() + 1 + 63) / 64;
  const std::size_t units = (patternChars.size() + nameChars.size() + 1) * words;
  const Clock::duration budget = kFixedTime + units * kTimePerUnit;
  Clock::duration fastest = TimeToMatch(pattern, rules, name, answer);
  for (int timing = 1; timing < kTimings && fastest > budget; ++timing)
    fastest = std::min(fastest, TimeToMatch(pattern, rules, name, answer));
  TREVIK_FUZZ_CHECK(fastest <= budget, {"rules", rulesName}, {"pattern", Shown(pattern)}, {"name", Shown(name)},
                    {"fastest of five, in microseconds",
                     std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(fastest).count())},
                    {"budget, in microseconds",
                     std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(budget).count())});
  return 0;
}
