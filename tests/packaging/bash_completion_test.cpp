// The bash completion of trevik-list as the build writes it, run in a real bash with bash-completion, against the option table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "support/command.h"
#include "support/temp_tree.h"

namespace trevik::cli {
namespace {

using Names = std::set<std::string>;

// Loads bash-completion and our script, then calls the function that
// `complete` names for trevik-list with the words of one command line, as
// bash itself would on Tab, and prints what it offers, one per line.
constexpr const char* kDriver = R"(
source "$1" || exit 3
source "$2" || exit 4
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
shift 3
registered=$(complete -p trevik-list 2>/dev/null) || { echo "nothing completes trevik-list" >&2; exit 5; }
function=${registered#*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMPREPLY=()
"$function" trevik-list "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
)";

// The words bash hands a completion for `line`, the cursor at its end: blanks
// separate words, "=" is a word of its own, and a line that ends with a blank
// completes a new, empty word.
std::vector<std::string> CompletionWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (char c : line) {
    if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '=') {
      if (inWord) words.push_back(word);
      words.push_back("=");
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord || line.empty() || line.back() == ' ') words.push_back(word);
  return words;
}

struct BashCompletionTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(test::Exists(TREVIK_BASH_COMPLETION_SCRIPT))
        << "bash-completion is missing (" << TREVIK_BASH_COMPLETION_SCRIPT << "): install the Debian package bash-completion";
    tree.Folder("dir a");
    tree.Folder("dir2");
    tree.Folder("-odd");
    tree.File("f1");
  }

  // What Tab offers at the end of `line`, which starts with "trevik-list".
  Names Complete(const std::string& line) {
    std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", kDriver, "bash",
                                     TREVIK_BASH_COMPLETION_SCRIPT, kScript, line};
    for (const std::string& w : CompletionWords(line)) argv.push_back(w);
    const test::CommandResult r = test::RunCommand(argv, tree.Root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Names offered;
    std::size_t start = 0;
    while (start < r.out.size()) {
      const std::size_t end = r.out.find('\n', start);
      offered.insert(r.out.substr(start, end - start));
      start = end == std::string::npos ? r.out.size() : end + 1;
    }
    return offered;
  }

  // The completion the build wrote from its template and the option table.
  static constexpr const char* kScript = TREVIK_COMPLETION_DIR "/trevik-list";
  const Names folders = {"-odd", "dir a", "dir2"};
  const Names entries = {"-odd", "dir a", "dir2", "f1"};
  test::TempTree tree;
};

// What the table says an option's value is.
bool TakesAPath(const OptionInfo& o) { return o.value == ValueKind::Path; }
bool TakesStdout(const OptionInfo& o) { return o.value == ValueKind::Stdout; }

Names LongOptions(const std::string& prefix = "--") {
  Names names;
  for (const OptionInfo& o : Options())
    if (("--" + o.longName).rfind(prefix, 0) == 0) names.insert("--" + o.longName);
  return names;
}

TEST_F(BashCompletionTest, TwoDashesOfferEveryLongOptionOfTheTable) {
  EXPECT_EQ(Complete("trevik-list --"), LongOptions());
}

TEST_F(BashCompletionTest, OneDashOffersEveryOptionOfTheTable) {
  Names all = LongOptions();
  for (const OptionInfo& o : Options())
    if (o.shortName != 0) all.insert(std::string("-") + o.shortName);
  EXPECT_EQ(Complete("trevik-list -"), all);
}

TEST_F(BashCompletionTest, ABeginningOffersTheLongOptionsItBegins) {
  for (const OptionInfo& o : Options()) {
    const std::string prefix = "--" + o.longName.substr(0, 2);
    SCOPED_TRACE(prefix);
    EXPECT_EQ(Complete("trevik-list " + prefix), LongOptions(prefix));
  }
}

TEST_F(BashCompletionTest, AfterEachOptionComesItsValueOrTheFolderToList) {
  for (const OptionInfo& o : Options()) {
    const Names expected = !o.takesValue ? folders : TakesAPath(o) ? entries : TakesStdout(o) ? Names{"-"} : Names{};
    std::vector<std::string> forms = {"--" + o.longName};
    if (o.shortName != 0) forms.push_back(std::string("-") + o.shortName);
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      EXPECT_EQ(Complete("trevik-list " + form + " "), expected);
    }
    if (o.takesValue) {
      SCOPED_TRACE("--" + o.longName + "=");
      EXPECT_EQ(Complete("trevik-list --" + o.longName + "="), expected);
    }
  }
}

TEST_F(BashCompletionTest, AValueOptionAtTheEndOfAGroupOfFlagsTakesTheNextWord) {
  const auto options = Options();
  const auto base = std::find_if(options.begin(), options.end(), [](const OptionInfo& o) { return TakesAPath(o); });
  ASSERT_NE(base, options.end());
  ASSERT_NE(base->shortName, 0);
  for (const OptionInfo& o : options) {
    if (o.shortName == 0 || o.longName == base->longName) continue;
    const std::string group = std::string("-") + o.shortName + base->shortName;
    SCOPED_TRACE(group);
    // After a flag the letter is the base option; after a value option it is
    // that option's value, and the folder to list comes next.
    EXPECT_EQ(Complete("trevik-list " + group + " "), o.takesValue ? folders : entries);
  }
}

TEST_F(BashCompletionTest, FolderNamesAreCompletedByTheirBeginning) {
  EXPECT_EQ(Complete("trevik-list d"), (Names{"dir a", "dir2"}));
  EXPECT_EQ(Complete("trevik-list -s --base d"), (Names{"dir a", "dir2"}));
  EXPECT_EQ(Complete("trevik-list --base f"), (Names{"f1"}));
  EXPECT_EQ(Complete("trevik-list f"), Names{});
}

TEST_F(BashCompletionTest, AfterTwoDashesADashBeginsAFolderName) {
  EXPECT_EQ(Complete("trevik-list -s -- -"), (Names{"-odd"}));
  EXPECT_EQ(Complete("trevik-list -- "), folders);
}

TEST_F(BashCompletionTest, AFlagGivenAValueIsOfferedNothing) {
  for (const OptionInfo& o : Options()) {
    if (o.takesValue) continue;
    SCOPED_TRACE(o.longName);
    EXPECT_EQ(Complete("trevik-list --" + o.longName + "="), Names{});
  }
}

TEST(BashCompletionWords, SplitAsBashSplitsThem) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"trevik-list ", {"trevik-list", ""}},
      {"trevik-list --b", {"trevik-list", "--b"}},
      {"trevik-list --base=", {"trevik-list", "--base", "="}},
      {"trevik-list --base=d", {"trevik-list", "--base", "=", "d"}},
      {"trevik-list  -s  x", {"trevik-list", "-s", "x"}},
  };
  for (const auto& [line, words] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(CompletionWords(line), words);
  }
}

} // namespace
} // namespace trevik::cli
