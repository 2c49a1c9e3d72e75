// The manual pages: the options of trevik-list's page against the option table, and clean roff.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "support/cli/option_lines.h"
#include "support/command.h"
#include "support/temp_tree.h"

namespace trevik::cli {
namespace {

const std::string kManDir = TREVIK_MAN_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "\-" is how roff writes a hyphen that must stay one.
std::string Unescape(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff.compare(i, 2, "\\-") == 0) ++i;
    text += roff[i];
  }
  return text;
}

using test::DescribeOption;
using test::TableOptions;

// The options that the heads of the OPTIONS section name: the line after each
// .TP, such as "\fB\-b\fR, \fB\-\-base\fR \fIPATH\fR". A short form pairs with
// the long form that follows it in the same head.
std::set<std::string> ManualOptions(const std::string& page) {
  static const std::regex option(R"(\\fB(\\-\\-(?:[A-Za-z0-9]|\\-)+|\\-[A-Za-z0-9])\\fR(?: \\fI([A-Z]+)\\fR)?)");
  std::set<std::string> options;
  bool inOptions = false;
  bool head = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      inOptions = line == ".SH OPTIONS";
      continue;
    }
    if (!inOptions) continue;
    if (line == ".TP") {
      head = true;
      continue;
    }
    if (!head) continue;
    head = false;
    char pendingShort = 0;
    std::string pendingValue;
    for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m) {
      const std::string name = Unescape((*m)[1]);
      const std::string value = (*m)[2];
      if (name.rfind("--", 0) == 0) {
        options.insert(DescribeOption(pendingShort, name.substr(2), value.empty() ? pendingValue : value));
        pendingShort = 0;
        pendingValue.clear();
      } else {
        pendingShort = name[1];
        pendingValue = value;
      }
    }
    // A short form without a long one is no option of the table.
    if (pendingShort != 0) options.insert(DescribeOption(pendingShort, "", pendingValue));
  }
  return options;
}

// Every option that the page mentions anywhere, in the text or an example:
// "\-\-name" gives the long name, "\-xyz" each letter as a short name.
void MentionedOptions(const std::string& page, std::set<std::string>& longNames, std::set<char>& shortNames) {
  static const std::regex mention(R"((?:^|[ (]|\\fB)\\-(\\-)?([A-Za-z0-9](?:[A-Za-z0-9]|\\-[A-Za-z0-9])*))");
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".\\\"", 0) == 0) continue;  // a comment
    for (std::sregex_iterator m(line.begin(), line.end(), mention), end; m != end; ++m) {
      const std::string name = Unescape((*m)[2]);
      if ((*m)[1].matched) {
        longNames.insert(name);
      } else {
        for (char c : name) shortNames.insert(c);
      }
    }
  }
}

std::string Page(const std::string& name) {
  const std::string text = test::ReadFileBytes(kManDir + "/" + name);
  EXPECT_FALSE(text.empty()) << "no manual page " << kManDir << "/" << name;
  return text;
}

TEST(ManualPages, TrevikListsPageHasAnEntryForEveryOptionOfTheTableAndNoOther) {
  EXPECT_EQ(ManualOptions(Page("trevik-list.1")), TableOptions());
}

TEST(ManualPages, TrevikListsPageMentionsNoOptionThatIsNotInTheTable) {
  std::set<std::string> longNames;
  std::set<char> shortNames;
  MentionedOptions(Page("trevik-list.1"), longNames, shortNames);
  std::set<std::string> knownLong;
  std::set<char> knownShort;
  for (const OptionInfo& o : Options()) {
    knownLong.insert(o.longName);
    if (o.shortName != 0) knownShort.insert(o.shortName);
  }
  for (const std::string& name : longNames) EXPECT_EQ(knownLong.count(name), 1u) << "--" << name;
  for (char c : shortNames) EXPECT_EQ(knownShort.count(c), 1u) << "-" << c;
  // The check above sees the options at all: the entries name them too.
  EXPECT_EQ(longNames.size(), knownLong.size());
}

TEST(ManualPages, CarryTheProjectsVersionAndSection) {
  for (const char* name : {"trevik-list", "trevik"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = Lines(Page(std::string(name) + ".1"));
    std::string title;
    for (const std::string& line : lines)
      if (line.rfind(".TH ", 0) == 0) title = line;
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(title.rfind(".TH " + upper + " 1 ", 0), 0u) << title;
    EXPECT_NE(title.find("\"Trevik " TREVIK_PROJECT_VERSION "\""), std::string::npos) << title;
  }
}

// groff is what man runs; any warning it gives shows as a broken page.
TEST(ManualPages, FormatWithoutAWarning) {
  for (const char* name : {"trevik-list.1", "trevik.1"}) {
    SCOPED_TRACE(name);
    const test::CommandResult r =
        test::RunCommand({"groff", "-k", "-man", "-ww", "-z", "-Tutf8", kManDir + "/" + name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

TEST(ManualPages, OptionsOfAnEntryAreReadWithTheirValues) {
  const std::string page = ".SH OPTIONS\n"
                           ".TP\n"
                           "\\fB\\-b\\fR, \\fB\\-\\-base\\fR \\fIPATH\\fR\n"
                           "text \\fB\\-\\-not\\-a\\-head\\fR\n"
                           ".TP\n"
                           "\\fB\\-\\-folders\\-only\\fR\n"
                           ".TP\n"
                           "\\fB\\-x\\fR\n"
                           ".SH EXIT STATUS\n"
                           ".TP\n"
                           "\\fB\\-\\-outside\\fR\n";
  EXPECT_EQ(ManualOptions(page), (std::set<std::string>{"-b, --base PATH", "--folders-only", "-x, --"}));
}

TEST(ManualPages, MentionsAreReadInTextAndExamples) {
  std::set<std::string> longNames;
  std::set<char> shortNames;
  MentionedOptions(".\\\" \\-\\-comment\n"
                   "see \\fB\\-\\-base=\\fR\\fIPATH\\fR (\\fB\\-b\\fR\\fIPATH\\fR) or \\fB\\-srS\\fR.\n"
                   "trevik\\-list \\-q \\-\\-folders\\-only dir/; Ctrl\\-C; sub\\-folders; \\fB\\-\\-\\fR\n",
                   longNames, shortNames);
  EXPECT_EQ(longNames, (std::set<std::string>{"base", "folders-only"}));
  EXPECT_EQ(shortNames, (std::set<char>{'b', 's', 'r', 'S', 'q'}));
}

} // namespace
} // namespace trevik::cli
