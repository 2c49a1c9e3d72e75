// The manual page's options and the bash completion's, as the build writes them from an option table.
#include "cli/option_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevik::cli {
namespace {

// The fields are filled by position, so a change to their order in OptionInfo has to be followed
// here. The help has a default because only the manual's entries for options without a body show
// it.
OptionInfo Flag(char shortName, std::string longName, std::string help = "a flag") {
  return {shortName, std::move(longName), false, ValueKind::None, "", std::move(help)};
}
// The kind and the name of the value are set together with the mark that a value is taken, the
// same rule that the real table is held to.
OptionInfo Valued(char shortName, std::string longName, ValueKind kind, std::string valueName) {
  return {shortName, std::move(longName), true, kind, std::move(valueName), "a value"};
}

TEST(ManualHead, NamesTheShortFormTheLongFormAndTheValueInRoff) {
  EXPECT_EQ(ManualHead(Valued('b', "base", ValueKind::Path, "PATH")), "\\fB\\-b\\fR, \\fB\\-\\-base\\fR \\fIPATH\\fR");
  // The number 0 as short name means there is none, so the head begins with the long form. The
  // character '0' in the next check is a real short option, -0.
  EXPECT_EQ(ManualHead(Valued(0, "max-depth", ValueKind::Number, "N")), "\\fB\\-\\-max\\-depth\\fR \\fIN\\fR");
  EXPECT_EQ(ManualHead(Flag('0', "null")), "\\fB\\-0\\fR, \\fB\\-\\-null\\fR");
  EXPECT_EQ(ManualHead(Flag(0, "csv-ansi")), "\\fB\\-\\-csv\\-ansi\\fR");
}

// Each option of the table gets an entry in the table's order; one without
// a body of its own gets its help lines, read by roff as the text they are.
TEST(ManualPage, WritesAnEntryPerOptionInTheTablesOrderWithItsBodyOrItsHelp) {
  const std::vector<OptionInfo> options = {
      Valued('b', "base", ValueKind::Path, "PATH"),
      Flag(0, "new-one", "list a-b with C:\\x\n.hidden first"),
      Flag('s', "sort"),
  };
  // The blocks stand in the opposite order to the table, and there is none for --new-one. The
  // comment before the first block and the empty line between the blocks must not reach the page.
  const std::string bodies = ".\\\" A comment before the first block.\n"
                             ".\\\" --sort\n"
                             "Sort the list.\n"
                             "\n"
                             ".\\\" --base\n"
                             "The base path.\n"
                             ".I PATH\n"
                             "is a folder.\n";
  const WrittenPage page = ManualPage(".TH X 1\n.SH OPTIONS\n.\\\" @options\n.SH SEE ALSO\n", bodies, options);
  ASSERT_EQ(page.error, "");
  // The bodies are roff already, so the line ".I PATH" is copied as it is. The help is plain text
  // and gets escaped: the hyphen in "a-b" becomes \-, the backslash in C:\x becomes \e, and the
  // line that begins with a dot gets \& in front, since roff would otherwise take it for a
  // request.
  EXPECT_EQ(page.text, ".TH X 1\n.SH OPTIONS\n"
                       ".TP\n\\fB\\-b\\fR, \\fB\\-\\-base\\fR \\fIPATH\\fR\nThe base path.\n.I PATH\nis a folder.\n"
                       ".TP\n\\fB\\-\\-new\\-one\\fR\nlist a\\-b with C:\\ex\n\\&.hidden first\n"
                       ".TP\n\\fB\\-s\\fR, \\fB\\-\\-sort\\fR\nSort the list.\n"
                       ".SH SEE ALSO\n");
}

TEST(ManualPage, RefusesWhatWouldMakeAWrongPageNamingIt) {
  const std::vector<OptionInfo> options = {Flag('s', "sort")};
  const struct Case {
    const char* what;
    std::string page;
    std::string bodies;
    std::string error;
  } cases[] = {
      {"no mark", ".SH OPTIONS\n", "", "the manual page has no .\\\" @options"},
      {"two marks", ".\\\" @options\n.\\\" @options\n", "", "the manual page has .\\\" @options more than once"},
      {"a mark inside a line", "x .\\\" @options\n", "", "the manual page's .\\\" @options is not a line of its own"},
      {"a block of no option", ".\\\" @options\n", ".\\\" --gone\nOld.\n",
       "the manual's entries have one for --gone, which is no option of the table"},
      {"two blocks of one option", ".\\\" @options\n", ".\\\" --sort\nA.\n.\\\" --sort\nB.\n",
       "the manual's entries have two for --sort"},
  };
  // Each row has one mistake. The first three leave the bodies empty, which is allowed because the
  // help stands in for them; the last two have a good page and a bad block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WrittenPage page = ManualPage(c.page, c.bodies, options);
    EXPECT_EQ(page.error, c.error);
  }
}

// The arms of the case on the word before the cursor: one per kind of value
// that some option takes, by the long forms and by the short letters at the
// end of a group of the short flags; then the lists of the options.
TEST(CompletionScript, WritesAnArmPerKindOfValueAndTheListsOfTheOptions) {
  // The table is mixed on purpose: --pattern and --exclude share a kind but are not neighbours,
  // --jobs takes a value without having a short form, and --lst is a flag without one.
  const std::vector<OptionInfo> options = {
      Valued('b', "base", ValueKind::Path, "PATH"), Valued('p', "pattern", ValueKind::Text, "PATTERN"),
      Flag('s', "subfolders"),                      Valued(0, "jobs", ValueKind::Number, "N"),
      Valued('x', "exclude", ValueKind::Text, "PATTERN"), Flag(0, "lst"),
      Flag('q', "quiet"),
  };
  const std::string script = "    case $prev in\n"
                             "        @VALUE_CASES@\n"
                             "    esac\n"
                             "    long=\"@LONG_OPTIONS@\"\n"
                             "    short=\"@SHORT_OPTIONS@\"\n";
  const WrittenPage written = CompletionScript(script, options);
  ASSERT_EQ(written.error, "");
  // The pattern -*([sq])b stands for any number of the short flags followed by b, so it matches
  // -b, -sb and -sqb. Two letters of one kind are put in brackets, as [px], while a single one
  // stands bare. --jobs has only its long form to match, and --lst appears in the long list but
  // not in the short one.
  EXPECT_EQ(written.text, "    case $prev in\n"
                          "        --base | -*([sq])b)\n"
                          "            # A path: files and folders.\n"
                          "            _filedir\n"
                          "            return\n"
                          "            ;;\n"
                          "        --pattern | --exclude | -*([sq])[px])\n"
                          "            # Free text: nothing to offer.\n"
                          "            return\n"
                          "            ;;\n"
                          "        --jobs)\n"
                          "            # A number: nothing to offer.\n"
                          "            return\n"
                          "            ;;\n"
                          "    esac\n"
                          "    long=\"--base --pattern --subfolders --jobs --exclude --lst --quiet\"\n"
                          "    short=\"-b -p -s -x -q\"\n");
}

TEST(CompletionScript, RefusesATemplateWithoutEachMarkOnce) {
  const std::vector<OptionInfo> options = {Flag('s', "sort")};
  // Each template is complete but for one mark, so the error must name exactly that mark.
  EXPECT_EQ(CompletionScript("@LONG_OPTIONS@ @SHORT_OPTIONS@", options).error, "the completion has no @VALUE_CASES@");
  EXPECT_EQ(CompletionScript("@VALUE_CASES@ @LONG_OPTIONS@", options).error, "the completion has no @SHORT_OPTIONS@");
  EXPECT_EQ(CompletionScript("@VALUE_CASES@ @LONG_OPTIONS@ @LONG_OPTIONS@ @SHORT_OPTIONS@", options).error,
            "the completion has @LONG_OPTIONS@ more than once");
}

// What an entry falls back on: every option of the table has help lines.
TEST(OptionTable, EveryOptionHasItsLinesOfHelp) {
  // This reads the program's own table, unlike the tests above with their small ones. Empty help
  // would leave a manual entry that has no body with a head and nothing under it.
  for (const OptionInfo& o : Options()) {
    SCOPED_TRACE(o.longName);
    EXPECT_FALSE(o.help.empty());
    EXPECT_EQ(o.help.find('@'), std::string::npos) << "a default's mark left in " << o.help;
  }
}

} // namespace
} // namespace trevik::cli
