// Tests of the sort box on POSIX: the collation locale from LC_ALL, LC_COLLATE and LANG, and named locales.
#include "platform/sort_box.h"

#include <gtest/gtest.h>

#include "sorted_items.h"

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace trevik::platform {
namespace {

// Sets the collation variables for one test and puts the old values back.
class EnvironmentGuard {
public:
  // A variable that is not set gets no entry in saved_, and the destructor reads a missing entry
  // as "unset it again" instead of leaving an empty value behind.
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
  // Null removes a variable and "" sets it to the empty string; the tests need both. All three are
  // written on each call, so nothing carries over from the row before.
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
  // Set pairs its arguments with these names by index, so the order here must stay that of its
  // parameters.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::map<std::string, std::string> saved_;
};

TEST(SortBoxPosixTest, CAndPosixUseTheCaseBlindRootCollation) {
  // en_US_POSIX, ICU's own choice for C, would put every capital first.
  const std::vector<std::string> items = {"b", "B", "a", "A", "_x", "Z", "z"};
  const std::vector<std::string> expected = SortWith({"root"}, items);
  // Letters that differ only in case stay as added: "a" came before "A" and "b" before "B"
  // reversed would fail, while "Z" precedes "z" because it was added first.
  EXPECT_EQ(expected, (std::vector<std::string>{"_x", "a", "A", "b", "B", "Z", "z"}));
  for (const char* name : {"C", "POSIX", "C.UTF-8", "root"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SortWith({name}, items), expected);
  }
  EnvironmentGuard environment;
  // The first row names the tuple type because the loop cannot deduce one from bare braces. The
  // last two rows differ: all three variables unset, then all three set but empty.
  for (const auto& [lcAll, lcCollate, lang] : {std::tuple<const char*, const char*, const char*>{"C", nullptr, nullptr},
                                               {nullptr, "POSIX", "sv_SE.UTF-8"},
                                               {nullptr, nullptr, "C.UTF-8"},
                                               {nullptr, nullptr, nullptr},
                                               {"", "", ""}}) {
    SCOPED_TRACE(std::string("LC_ALL=") + (lcAll ? lcAll : "(unset)") + " LC_COLLATE=" +
                 (lcCollate ? lcCollate : "(unset)") + " LANG=" + (lang ? lang : "(unset)"));
    environment.Set(lcAll, lcCollate, lang);
    // With no locale named, the order has to come from the environment just set.
    EXPECT_EQ(SortWith({}, items), expected);
  }
}

// Swedish puts "ä" after "z"; German sorts it with "a".
const std::vector<std::string> kSwedishTest = {"z", "ä", "a"};
const std::vector<std::string> kGermanOrder = {"a", "ä", "z"};
const std::vector<std::string> kSwedishOrder = {"a", "z", "ä"};

TEST(SortBoxPosixTest, NamedLocaleGivesItsOwnOrder) {
  // The input "z", "ä", "a" is neither expected order, so strings handed back unsorted fail for
  // both languages.
  EXPECT_EQ(SortWith({"de_DE"}, kSwedishTest), kGermanOrder);
  EXPECT_EQ(SortWith({"sv_SE"}, kSwedishTest), kSwedishOrder);
  // The encoding suffix must not change the collation: the result is the same as for plain sv_SE.
  EXPECT_EQ(SortWith({"sv_SE.UTF-8"}, kSwedishTest), kSwedishOrder);
  // Japanese: still case-blind for Latin letters and the whole string kept.
  EXPECT_EQ(SortWith({"ja_JP"}, {"b", "あ", "A", "ア", "a"}).size(), 5u);
  // "A" leads "a" only because it was added first; both sort before "b".
  EXPECT_EQ(SortWith({"ja_JP"}, {"b", "A", "a"}), (std::vector<std::string>{"A", "a", "b"}));
}

TEST(SortBoxPosixTest, UserLocaleFollowsThePosixPrecedence) {
  EnvironmentGuard environment;
  // In the first three rows a lower-ranking variable names the other language, so reading the
  // wrong one gives the wrong order. In the first row, LANG or LC_COLLATE would put "ä" last,
  // while LC_ALL puts it after "a".
  const struct Case {
    const char* what;
    const char* lcAll;
    const char* lcCollate;
    const char* lang;
    // A reference is enough here, as the two order vectors have static storage and outlive the
    // table.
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

} // namespace
} // namespace trevik::platform
