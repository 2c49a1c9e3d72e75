// Tests of the sort box on POSIX: the collation locale from LC_ALL, LC_COLLATE and LANG, and named locales.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/terminal.h"
#include "sorted_items.h"
#include "support/locale_guard.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace trevik::listing {
namespace {

using platform::CodePageEncoder;
using platform::CollationLocale;

// Sets the collation variables for one test and puts the old values back.
class EnvironmentGuard {
public:
  EnvironmentGuard() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      if (value != nullptr) saved_[name] = value;
    }
  }
  ~EnvironmentGuard() {
    for (const char* name : kNames) {
      if (auto it = saved_.find(name); it != saved_.end())
        ::setenv(name, it->second.c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  void Set(const char* lcAll, const char* lcCollate, const char* lang) {
    const char* values[] = {lcAll, lcCollate, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr)
        ::setenv(kNames[i], values[i], 1);
      else
        ::unsetenv(kNames[i]);
    }
  }

private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::map<std::string, std::string> saved_;
};

// The same text in a code page, as a name in that locale's file system is.
std::string InCodePage(const char* codePage, const std::string& utf8) {
  CodePageEncoder encoder(codePage);
  EXPECT_TRUE(encoder.IsOpen()) << encoder.Error();
  std::string out;
  encoder.Append(utf8, out);
  return out;
}

TEST(SortBoxPosixTest, CAndPosixUseTheCaseBlindRootCollation) {
  // en_US_POSIX, ICU's own choice for C, would put every capital first.
  const std::vector<std::string> items = {"b", "B", "a", "A", "_x", "Z", "z"};
  const std::vector<std::string> expected = SortWith({"root"}, items);
  EXPECT_EQ(expected, (std::vector<std::string>{"_x", "a", "A", "b", "B", "Z", "z"}));
  for (const char* name : {"C", "POSIX", "C.UTF-8", "root"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SortWith({name}, items), expected);
  }
  EnvironmentGuard environment;
  for (const auto& [lcAll, lcCollate, lang] : {std::tuple<const char*, const char*, const char*>{"C", nullptr, nullptr},
                                               {nullptr, "POSIX", "sv_SE.UTF-8"},
                                               {nullptr, nullptr, "C.UTF-8"},
                                               {nullptr, nullptr, nullptr},
                                               {"", "", ""}}) {
    SCOPED_TRACE(std::string("LC_ALL=") + (lcAll ? lcAll : "(unset)") + " LC_COLLATE=" +
                 (lcCollate ? lcCollate : "(unset)") + " LANG=" + (lang ? lang : "(unset)"));
    environment.Set(lcAll, lcCollate, lang);
    EXPECT_EQ(SortWith({}, items), expected);
  }
}

// Swedish puts "ä" after "z"; German sorts it with "a".
const std::vector<std::string> kSwedishTest = {"z", "ä", "a"};
const std::vector<std::string> kGermanOrder = {"a", "ä", "z"};
const std::vector<std::string> kSwedishOrder = {"a", "z", "ä"};

TEST(SortBoxPosixTest, NamedLocaleGivesItsOwnOrder) {
  EXPECT_EQ(SortWith({"de_DE"}, kSwedishTest), kGermanOrder);
  EXPECT_EQ(SortWith({"sv_SE"}, kSwedishTest), kSwedishOrder);
  EXPECT_EQ(SortWith({"sv_SE.UTF-8"}, kSwedishTest), kSwedishOrder);
  // Japanese: still case-blind for Latin letters and the whole string kept.
  EXPECT_EQ(SortWith({"ja_JP"}, {"b", "あ", "A", "ア", "a"}).size(), 5u);
  EXPECT_EQ(SortWith({"ja_JP"}, {"b", "A", "a"}), (std::vector<std::string>{"A", "a", "b"}));
}

TEST(SortBoxPosixTest, UserLocaleFollowsThePosixPrecedence) {
  EnvironmentGuard environment;
  const struct Case {
    const char* what;
    const char* lcAll;
    const char* lcCollate;
    const char* lang;
    const std::vector<std::string>& order;
  } cases[] = {
      {"LC_ALL wins over the others", "de_DE.UTF-8", "sv_SE.UTF-8", "sv_SE.UTF-8", kGermanOrder},
      {"LC_COLLATE wins over LANG", nullptr, "sv_SE.UTF-8", "de_DE.UTF-8", kSwedishOrder},
      {"an empty LC_ALL counts as unset", "", "sv_SE.UTF-8", "de_DE.UTF-8", kSwedishOrder},
      {"LANG alone", nullptr, nullptr, "sv_SE.UTF-8", kSwedishOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    environment.Set(c.lcAll, c.lcCollate, c.lang);
    EXPECT_EQ(SortWith({}, kSwedishTest), c.order);
  }
}

// Read as UTF-8, these EUC-JP and Latin-1 names would all be strings of
// replacement characters, equal to each other, and so stay as added.
TEST(SortBoxPosixTest, ReadsTheStringsInTheirCodePageAndGivesBackTheirBytes) {
  const struct Case {
    const char* codePage;
    std::vector<std::string> added;   // UTF-8 here, added in the code page
    std::vector<std::string> sorted;  // UTF-8 here, read back in the code page
  } cases[] = {
      // Full-width letters: case still ignored, so "ａ" and "Ａ" keep their order.
      {"EUC-JP", {"Ｂ", "ａ", "Ａ", "ｃ"}, {"ａ", "Ａ", "Ｂ", "ｃ"}},
      {"EUC-JP", {"い.txt", "B.txt", "あ.txt", "a.txt"}, {"a.txt", "B.txt", "あ.txt", "い.txt"}},
      {"Shift_JIS", {"Ｂ", "ａ", "Ａ", "ｃ"}, {"ａ", "Ａ", "Ｂ", "ｃ"}},
      {"ISO-8859-1", {"Éz", "éa", "eb", "Ea"}, {"Ea", "éa", "eb", "Éz"}},
  };
  test::TempTree tree;
  test::LocaleGuard guard;
  std::string why;
  ASSERT_NE(test::UseLocale(guard, tree, "ja_JP", "EUC-JP", {"ja_JP.EUC-JP"}, &why), "") << why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    std::vector<std::string> added, expected;
    for (const std::string& item : c.added) added.push_back(InCodePage(c.codePage, item));
    for (const std::string& item : c.sorted) expected.push_back(InCodePage(c.codePage, item));
    EXPECT_EQ(SortWith({"root", c.codePage}, added), expected);
    if (std::string(c.codePage) == "EUC-JP") {
      SCOPED_TRACE("the system code page");
      EXPECT_EQ(SortWith({"root"}, added), expected);
    }
  }
  // A byte that does not decode sorts as a replacement character, after the
  // letters (as ICU's control character U+001A it would be ignored, and
  // "a\xff" would be "a"), and comes back as it was.
  EXPECT_EQ(SortWith({"root"}, {"a\xff", "ab", "a"}), (std::vector<std::string>{"a", "ab", "a\xff"}));
  const std::string utf8 = "b日本";
  const std::vector<std::string> kept = SortWith({"root"}, {utf8, "a\x8e", InCodePage("EUC-JP", "あ")});
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_NE(std::find(kept.begin(), kept.end(), utf8), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), "a\x8e"), kept.end());
}

// A sort due while the process was asked to stop (an interrupt counted, not
// taken) stops before it gives a string, and keeps them all; once the
// interrupt is taken, or where the box is told not to stop, it sorts whole.
// Runs spilled while the walk goes on do not stop (the walk takes the stop),
// and their merge stops as one sort does.
TEST(SortBoxPosixTest, ASortDueWhileAnInterruptIsPendingStopsAndKeepsItsStrings) {
  platform::CatchInterrupts();
  while (platform::TakeInterrupt() != platform::Interrupt::None) {
  }
  // Enough strings for the keys to be made on several threads.
  std::vector<std::string> added;
  for (int i = 0; i < 50000; ++i) added.push_back("f" + std::to_string((i * 7919) % 50000));
  // 488,890 bytes of strings with their lengths: one run held; several
  // spilled and a part held; the whole fill spilled by its last Add(), so
  // that the merge has nothing held to sort.
  const std::size_t bounds[] = {SortBoxStore::kDefaultSpillBytes, 100000, 488890};
  for (std::size_t k = 0; k < 2 * std::size(bounds); ++k) {
    const std::size_t bound = bounds[k / 2];
    const bool told = k % 2 == 1;
    SCOPED_TRACE(std::string(told ? "told not to stop" : "stopping") + ", a bound of " + std::to_string(bound));
    SortBox box(CollationLocale{"root"});
    box.SetSpillBytes(bound);
    std::raise(SIGTERM);
    ASSERT_TRUE(platform::InterruptPending());
    for (const std::string& s : added) box.Add(s);
    EXPECT_EQ(box.SpilledRuns() > 0, bound != SortBoxStore::kDefaultSpillBytes);
    if (told) {
      box.StopAtInterrupts(false);
    } else {
      EXPECT_THROW((void)box.Item(0), SortStopped);
      EXPECT_EQ(box.Count(), added.size());
      while (platform::TakeInterrupt() != platform::Interrupt::None) {
      }
    }
    std::vector<std::string> sorted;
    for (std::size_t i = 0; i < box.Count(); ++i) sorted.emplace_back(box.Item(i));
    while (platform::TakeInterrupt() != platform::Interrupt::None) {
    }
    std::vector<std::string> expected = added;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
  }
}

} // namespace
} // namespace trevik::listing
