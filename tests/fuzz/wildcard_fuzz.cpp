// Fuzzing the wildcard matcher: both rule sets against plain models of them, and its time against the input's size.
//
// Input: one byte whose lowest bit chooses the rules (0 plain, 1 DOS) and
// whose next bit the code page (0 UTF-8, 1 EUC-JP where the system has an
// EUC-JP locale), then the pattern, a NUL byte, and the name.
//
// With the byte's third bit set the input is a recipe for a long segment
// instead, as random inputs seldom hold a run between two stars of more
// than 64 characters that a name nearly matches, and only such a run makes
// the matcher carry its state from one 64-bit word to the next: a seed
// pattern, a NUL, a filler, a NUL, and edits. Each run of the seed between
// stars is repeated to a length that the byte's high four bits choose, at and
// around each word's end (63, 64, 65, 127, 128, 129, ...); the name is the
// pattern with each star made the filler and each "?" a character of it, and
// then changed by the edits (three bytes each: a position, two bytes, and
// the character written there). Its bytes are ASCII, each byte of the seed
// and filler taken to a printable one.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/canonical_form.h"
#include "platform/case_mapping.h"
#include "platform/code_page.h"
#include "text/wildcard.h"
#include "support/reference_wildcard.h"

namespace {

using trevik::fuzz::Shown;
using trevik::text::WildcardPattern;
using trevik::text::WildcardRules;
using Clock = std::chrono::steady_clock;

// The recursive model takes quadratic time and more: it is asked only about
// inputs it answers at once. The table model answers longer ones (in time
// proportional to the pattern's length times the name's) and is checked
// against the recursive one wherever both are asked.
constexpr std::size_t kModelPatternChars = 64;
constexpr std::size_t kModelNameChars = 256;
constexpr std::size_t kTablePatternChars = 2048;
constexpr std::size_t kTableNameChars = 4096;

// A recipe's run lengths: each word's end and a character either side, up to
// four words.
constexpr std::size_t kRunLengths[16] = {63, 64, 65, 100, 127, 128, 129, 150, 191, 192, 193, 200, 255, 256, 257, 70};
// At most this many runs are stretched, and a filler holds at most this many
// bytes, so that a recipe stays a few thousand characters at most.
constexpr std::size_t kMostRuns = 4;
constexpr std::size_t kMostFiller = 32;

// A printable ASCII byte for any byte, "*" and "?" only for themselves.
char Printable(char c) {
  if (c == '*' || c == '?') return c;
  char out = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95);
  if (out == '*' || out == '?') out = static_cast<char>(out + 1);
  return out;
}

// A pattern with long runs between its stars and a name that nearly matches
// it, from a recipe (see the top of the file).
struct Built {
  std::string pattern;
  std::string name;
};
Built BuildLongSegments(std::size_t runLength, const std::vector<std::string_view>& parts) {
  const std::string_view seed = parts[0];
  std::string filler;
  if (parts.size() > 1)
    for (const char c : parts[1].substr(0, kMostFiller))
      if (c != '*' && c != '?') filler += Printable(c);
  if (filler.empty()) filler = "f";
  Built built;
  std::size_t runs = 0;
  for (std::size_t from = 0; from <= seed.size() && runs < kMostRuns;) {
    std::size_t star = seed.find('*', from);
    if (star == std::string_view::npos) star = seed.size();
    std::string run;
    for (const char c : seed.substr(from, star - from)) run += Printable(c);
    if (!run.empty()) {
      ++runs;
      std::string stretched;
      while (stretched.size() < runLength) stretched += run;
      built.pattern += stretched.substr(0, runLength);
    }
    if (star == seed.size()) break;
    built.pattern += '*';
    from = star + 1;
  }
  std::size_t next = 0;
  for (const char c : built.pattern) {
    if (c == '*')
      built.name += filler;
    else if (c == '?')
      built.name += filler[next++ % filler.size()];
    else
      built.name += c;
  }
  if (parts.size() > 2 && !built.name.empty()) {
    const std::string_view edits = parts[2];
    for (std::size_t k = 0; k + 3 <= edits.size(); k += 3) {
      const std::size_t at = (static_cast<unsigned char>(edits[k]) << 8 | static_cast<unsigned char>(edits[k + 1])) %
                             built.name.size();
      built.name[at] = Printable(edits[k + 2]);
    }
  }
  return built;
}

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

// The characters the models see, composed as the matcher compares them. In
// EUC-JP they come from the platform's reader, which the code page target
// checks, and the composition is the platform's, which its own tests check;
// the models check the matching.
std::vector<trevik::test::RefChar> ModelCharacters(std::string_view text, bool eucJp) {
  std::u32string split;
  if (eucJp) {
    split.assign(text.size(), U'\0');
    split.resize(trevik::platform::NameCharacters("EUC-JP").Split(text, split.data()));
  } else {
    for (const trevik::test::RefChar& c : trevik::test::ReferenceUtf8Characters(text))
      split.push_back(c.stray ? trevik::base::StrayByte(static_cast<unsigned char>(c.value)) : c.value);
  }
  split.resize(trevik::platform::ComposeCanonically(split.data(), split.size()));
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
  const bool recipe = (data[0] & 4) != 0;
  const Built built = recipe ? BuildLongSegments(kRunLengths[data[0] >> 4], parts) : Built{};
  const std::string_view pattern = recipe ? std::string_view(built.pattern) : parts[0];
  const std::string_view name = recipe ? std::string_view(built.name) : parts.size() > 1 ? parts[1] : std::string_view();
  const CodePageForInput codePage((data[0] & 2) != 0);
  const char* rulesName = codePage.EucJp() ? (rules == WildcardRules::Dos ? "DOS, EUC-JP" : "plain, EUC-JP")
                                           : (rules == WildcardRules::Dos ? "DOS" : "plain");

  const WildcardPattern compiled(pattern, rules);
  const bool answer = compiled.Matches(name);
  TREVIK_FUZZ_CHECK(!compiled.MatchesEverything() || answer, {"pattern", Shown(pattern)}, {"name", Shown(name)});

  const auto patternChars = ModelCharacters(pattern, codePage.EucJp());
  const auto nameChars = ModelCharacters(name, codePage.EucJp());
  const auto refRules = rules == WildcardRules::Dos ? trevik::test::RefRules::Dos : trevik::test::RefRules::Plain;
  const auto fold = [](char32_t c) { return trevik::platform::FoldCase(c); };
  if (patternChars.size() <= kTablePatternChars && nameChars.size() <= kTableNameChars) {
    const bool expected = trevik::test::ReferenceMatchTable(refRules, patternChars, nameChars, fold);
    TREVIK_FUZZ_CHECK(answer == expected, {"rules", rulesName}, {"pattern", Shown(pattern)}, {"name", Shown(name)},
                      {"matcher", answer ? "match" : "no match"}, {"model", expected ? "match" : "no match"});
    if (patternChars.size() <= kModelPatternChars && nameChars.size() <= kModelNameChars) {
      const bool recursive = trevik::test::ReferenceMatch(refRules, patternChars, nameChars, fold);
      TREVIK_FUZZ_CHECK(recursive == expected, {"rules", rulesName}, {"pattern", Shown(pattern)}, {"name", Shown(name)},
                        {"table model", expected ? "match" : "no match"},
                        {"recursive model", recursive ? "match" : "no match"});
    }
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
