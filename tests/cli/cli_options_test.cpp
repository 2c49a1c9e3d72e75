// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/name_form.h"
#include "platform/separator.h"
#include "support/cli/option_lines.h"

namespace trevik::cli {
namespace {

using Action = ParsedCommandLine::Action;

// The arguments come without the program's name, so the single string is already the target.
// Whatever else the options hold here is a default.
TEST(CliOptions, DefaultsAreTheWindowsOwn) {
  const ParsedCommandLine p = ParseCommandLine({"/data/"});
  ASSERT_EQ(p.action, Action::Run);
  EXPECT_EQ(p.options.targets, std::vector<std::string>{"/data/"});
  // The default base is put together from the platform's own separator, so one expectation covers
  // both ./Tovmark and .\Tovmark.
  EXPECT_EQ(p.options.base, "." + std::string(platform::kFolderSeparatorText) + "Tovmark");
  EXPECT_EQ(p.options.patterns, std::vector<std::string>{"*.*"});
  EXPECT_FALSE(p.options.subfolders || p.options.relative || p.options.foldersOnly || p.options.sort);
  EXPECT_FALSE(p.options.lst || p.options.htm || p.options.txt || p.options.quiet || p.options.noFollow);
  // Not given differs from given as empty text: the replacement is an optional, and "--replace="
  // fills it with "".
  EXPECT_FALSE(p.options.replacement.has_value());
  EXPECT_EQ(p.options.prefix, "");
}

TEST(CliOptions, EveryOptionInEveryForm) {
  // This one line mixes the ways to write an option: four flags in one group (-srdS), a value as
  // the next argument (-b), after an equals sign (--pattern=) and joined to its letter (-R\).
  const ParsedCommandLine p = ParseCommandLine({"-srdS", "-b", "out/list", "--pattern=*.jpg", "-R\\", "--prefix",
                                                "docs/", "--lst", "--htm", "--txt", "-q", "--no-follow", "/data/"});
  ASSERT_EQ(p.action, Action::Run) << p.error;
  const CliOptions& o = p.options;
  // Nine flags are joined here: four come from the group -srdS, the other five from arguments of
  // their own. A failure does not tell which was lost.
  EXPECT_TRUE(o.subfolders && o.relative && o.foldersOnly && o.sort && o.lst && o.htm && o.txt && o.quiet &&
              o.noFollow);
  EXPECT_EQ(o.base, "out/list");
  EXPECT_EQ(o.patterns, std::vector<std::string>{"*.jpg"});
  EXPECT_EQ(o.replacement, "\\");
  EXPECT_EQ(o.prefix, "docs/");
  EXPECT_EQ(o.targets, std::vector<std::string>{"/data/"});
}

TEST(CliOptions, EmptyValuesAndDashedTargetsAreKept) {
  // An empty argument after -P still counts as its value and is not skipped. The "--" ends the
  // options, so the dash that begins "-odd name/" belongs to a name.
  const ParsedCommandLine p = ParseCommandLine({"--replace=", "-P", "", "--", "-odd name/"});
  ASSERT_EQ(p.action, Action::Run) << p.error;
  // An optional that holds nothing is not equal to "", so this also proves that the replacement
  // was set.
  EXPECT_EQ(p.options.replacement, "");
  EXPECT_EQ(p.options.prefix, "");
  EXPECT_EQ(p.options.targets, std::vector<std::string>{"-odd name/"});
}

TEST(CliOptions, UsageErrors) {
  // Each row must fail by itself. The third pattern row shows that a good "*.txt" does not excuse
  // an empty pattern after it. The rows with -o, -0 and --crlf show that -o takes no file name,
  // that the two line ends exclude each other, and that neither is accepted without the list on
  // standard output.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-x"},
      {"-K", "/data/"},
      {"--bogus", "/data/"},
      {"/data/", "-b"},
      {"--sort=yes", "/data/"},
      {"--no-follow=yes", "/data/"},
      // It would match nothing and write empty lists over good ones.
      {"-p", "", "/data/"},
      {"--pattern=", "/data/"},
      {"-p", "*.txt", "-p", "", "/data/"},
      {"-x", "", "/data/"},
      {"--max-depth", "-1", "/data/"},
      {"--max-depth=two", "/data/"},
      {"--max-depth=", "/data/"},
      // Counted as find counts, 1 being the target's own entries: 0 lists nothing.
      {"--max-depth=0", "/data/"},
      // An exclude matches a name, never a path.
      {"-x", "src/gen", "/data/"},
      {"--exclude=node_modules/", "/data/"},
      {"-o", "list.txt", "/data/"},
      {"-0", "--crlf", "-o", "-", "/data/"},
      {"-0", "/data/"},
      {"--crlf", "--txt", "/data/"},
  };
  // Only the outcome and the presence of some message are checked here. The tests further down
  // look at what particular messages say.
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_EQ(p.action, Action::UsageError);
    EXPECT_FALSE(p.error.empty());
  }
}

TEST(CliOptions, PatternsExcludesAndTargetsGatherInTheirOrder) {
  // Options and targets alternate on purpose: a target does not end the options, and each of the
  // three lists keeps the order in which its own values were given, whichever form gave them.
  const ParsedCommandLine p =
      ParseCommandLine({"-p", "*.jpg", "/a/", "-x.git", "--pattern=*.png", "b", "--exclude", "node_modules", "-p*.gif"});
  ASSERT_EQ(p.action, Action::Run) << p.error;
  EXPECT_EQ(p.options.patterns, (std::vector<std::string>{"*.jpg", "*.png", "*.gif"}));
  EXPECT_EQ(p.options.excludes, (std::vector<std::string>{".git", "node_modules"}));
  EXPECT_EQ(p.options.targets, (std::vector<std::string>{"/a/", "b"}));
  // Patterns and excludes alone do not turn on the walk into subfolders, while --max-depth does,
  // as a later test shows.
  EXPECT_FALSE(p.options.subfolders);
  EXPECT_FALSE(p.options.maxDepth.has_value());
}

TEST(CliOptions, ADepthOfNothingAndAnExcludeWithASeparatorSayWhyInTheUsersLanguage) {
  const Messages english(platform::MessageLanguage::English);
  const Messages japanese(platform::MessageLanguage::Japanese);
  const std::string separator(platform::kFolderSeparatorText);
  struct Case {
    std::vector<std::string> args;
    const Messages* messages;
    std::string says;
  };
  // Each of the two mistakes is made once per language. The separator is the platform's own,
  // because that is the character which turns a name into a path there. Only a fragment of each
  // message is sought, so the rest of its wording may change.
  const Case cases[] = {
      {{"--max-depth=0", "/data/"}, &english, "counts as find does"},
      {{"--max-depth=0", "/data/"}, &japanese, platform::ToNameForm("find と同じく数えます")},
      {{"-x", "a" + separator + "b", "/data/"}, &english, "matches names"},
      {{"-x", "a" + separator + "b", "/data/"}, &japanese, platform::ToNameForm("名前に一致します")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine p = ParseCommandLine(c.args, *c.messages);
    ASSERT_EQ(p.action, Action::UsageError);
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
  }
  // The message must also repeat the refused exclude as it was typed. No messages are passed here,
  // so the parser uses its default ones.
  EXPECT_NE(ParseCommandLine({"-x", "a" + separator + "b", "/data/"}).error.find("a" + separator + "b"),
            std::string::npos);
}

TEST(CliOptions, HiddenEntersTheDotFolders) {
  // The last form puts the letter at the end of a group, so -sH must set hidden just as -H does
  // alone.
  for (const char* arg : {"-H", "--hidden", "-sH"}) {
    SCOPED_TRACE(arg);
    const ParsedCommandLine p = ParseCommandLine({arg, "/data/"});
    ASSERT_EQ(p.action, Action::Run) << p.error;
    EXPECT_TRUE(p.options.hidden);
  }
  // Going into subfolders does not by itself include the hidden ones.
  EXPECT_FALSE(ParseCommandLine({"-s", "/data/"}).options.hidden);
}

TEST(CliOptions, MaxDepthListsSubFoldersThatDeep) {
  // Only the first pair spells out its type. The element type of the list is deduced from it, and
  // the second pair of braces is converted to that type.
  for (const auto& [arg, depth] : {std::pair<const char*, std::size_t>{"--max-depth=1", 1}, {"--max-depth=3", 3}}) {
    SCOPED_TRACE(arg);
    const ParsedCommandLine p = ParseCommandLine({arg, "/data/"});
    ASSERT_EQ(p.action, Action::Run) << p.error;
    // No -s is given: a depth implies the subfolders, even a depth of 1, which reaches no further
    // than the target's own entries.
    EXPECT_TRUE(p.options.subfolders);
    EXPECT_EQ(p.options.maxDepth, depth);
  }
}

TEST(CliOptions, StandardOutputAndItsLineEnds) {
  using End = CliOptions::StdoutEnd;
  struct Case {
    std::vector<std::string> args;
    End end;
  };
  // Line feed is the end when none is asked for. In "-0o" a flag and an option with a value share
  // one group, and the value "-" is then the next argument.
  for (const Case& c : {Case{{"-o", "-"}, End::Lf}, Case{{"-o-"}, End::Lf}, Case{{"--stdout", "-0"}, End::Nul},
                        Case{{"--output=-", "--null"}, End::Nul}, Case{{"-0o", "-"}, End::Nul},
                        Case{{"--stdout", "--crlf"}, End::CrLf}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The row is const, so the target is added to a copy. Without a target every row would be a
    // usage error.
    std::vector<std::string> args = c.args;
    args.push_back("/data/");
    const ParsedCommandLine p = ParseCommandLine(args);
    ASSERT_EQ(p.action, Action::Run) << p.error;
    EXPECT_TRUE(p.options.toStdout);
    EXPECT_EQ(p.options.stdoutEnd, c.end);
    // Writing to standard output must not switch on any of the list files as well.
    EXPECT_FALSE(p.options.lst || p.options.htm || p.options.txt);
  }
  EXPECT_FALSE(ParseCommandLine({"/data/"}).options.toStdout);
}

TEST(CliOptions, UsageErrorsAreSaidInTheUsersLanguage) {
  // The same arguments are parsed in both languages. The sentence around the option changes, while
  // the option itself is quoted as typed. Without messages the parser answers in English.
  const Messages japanese(platform::MessageLanguage::Japanese);
  const ParsedCommandLine en = ParseCommandLine({"--bogus", "/data/"});
  const ParsedCommandLine ja = ParseCommandLine({"--bogus", "/data/"}, japanese);
  EXPECT_EQ(en.error, "unknown option '--bogus'");
  EXPECT_EQ(ja.error, "不明なオプションです: '--bogus'");
}

TEST(CliOptions, JobsTakesAWholeNumberOfThreads) {
  // Zero means that no number was asked for. It cannot be confused with a request, since the next
  // test has "--jobs=0" refused.
  EXPECT_EQ(ParseCommandLine({"/data/"}).options.jobs, 0u) << "one per core unless asked";
  struct Case {
    std::vector<std::string> args;
    unsigned jobs;
  };
  // 1024 is the largest count accepted; 1025 is among the refused values of the next test.
  for (const Case& c : {Case{{"--jobs", "1", "/data/"}, 1}, Case{{"--jobs=8", "/data/"}, 8},
                        Case{{"/data/", "--jobs", "1024"}, 1024}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine p = ParseCommandLine(c.args);
    ASSERT_EQ(p.action, Action::Run) << p.error;
    EXPECT_EQ(p.options.jobs, c.jobs);
    // The number must be used up as the value of --jobs and not be left over as a second target,
    // whether the folder comes before or after it.
    EXPECT_EQ(p.options.targets, std::vector<std::string>{"/data/"});
  }
}

TEST(CliOptions, JobsRefusesWhatIsNoCountOfThreadsAndSaysWhy) {
  // The values cover both sides of the range (0 and 1025), signs, a number too large for 32 bits,
  // words, and digits with something before or after them. "4x" must not be read as 4, nor " 4"
  // with its space dropped.
  for (const std::string bad : {"0", "-1", "+2", "1025", "99999999999", "two", "4x", " 4", ""}) {
    SCOPED_TRACE("--jobs=" + bad);
    const ParsedCommandLine p = ParseCommandLine({"--jobs=" + bad, "/data/"});
    EXPECT_EQ(p.action, Action::UsageError);
    EXPECT_NE(p.error.find("--jobs"), std::string::npos) << p.error;
    // The value is quoted as given, so the empty one has to appear as a pair of quotes with
    // nothing between them.
    EXPECT_NE(p.error.find("'" + bad + "'"), std::string::npos) << p.error;
  }
  // Here --jobs is the last argument and has no value at all, which is a different case from the
  // empty value above.
  const ParsedCommandLine missing = ParseCommandLine({"/data/", "--jobs"});
  EXPECT_EQ(missing.action, Action::UsageError);
  EXPECT_NE(missing.error.find("--jobs"), std::string::npos) << missing.error;
}

TEST(CliOptions, HelpAndVersionStopParsing) {
  EXPECT_EQ(ParseCommandLine({"-h"}).action, Action::Help);
  // The unknown option stands after --help and is never reached. In the other order it would be
  // met first.
  EXPECT_EQ(ParseCommandLine({"--help", "--bogus"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::Version);
  EXPECT_NE(HelpText().find("--folders-only"), std::string::npos);
  EXPECT_NE(HelpText().find("--jobs N"), std::string::npos);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with the program's name.
  EXPECT_EQ(VersionText().rfind("trevik-list ", 0), 0u);
}

// No Windows name holds a quotation mark: one left in a target or the base
// is the command line's quoting gone astray, and the error says so. On POSIX
// it is a character of a name like any other.
TEST(CliOptions, AQuotationMarkInAWindowsPathIsAUsageErrorThatSaysHowToQuote) {
  // The mark stands in the first target, in the base, and in a second target after a good one, so
  // checking only the first path would not be enough.
  const std::vector<std::vector<std::string>> cases = {
      {"C:\\My\"", "-s"}, {"-b", "C:\\out\"list", "C:\\in\\"}, {"C:\\in\\", "D:\\a\"b\\"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const ParsedCommandLine p = ParseCommandLine(args);
    // The parser is not told a syntax here and follows the platform it was built for, so each
    // build tests one of the two outcomes.
    if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
      ASSERT_EQ(p.action, Action::UsageError);
      EXPECT_NE(p.error.find("quotation mark"), std::string::npos) << p.error;
      EXPECT_NE(p.error.find("\"C:\\My Folder\\\""), std::string::npos) << p.error;
    } else {
      EXPECT_EQ(p.action, Action::Run) << p.error;
    }
  }
  // The prefix and the replacement are text put into the list and not paths to open, so a
  // quotation mark is accepted in them on Windows too.
  const ParsedCommandLine prefix = ParseCommandLine({"-P", "say \"", "-R", "\"", "C:\\in\\"});
  EXPECT_EQ(prefix.action, Action::Run) << prefix.error;
}

// "/?" is how Windows programs are asked for help; on POSIX it is a folder
// like any other, and after "--" it is an operand everywhere.
TEST(CliOptions, SlashQuestionMarkIsHelpOnWindowsOnly) {
  // The bad option after "/?" tells the two readings apart: as help, "/?" stops the parser before
  // --bogus; as a folder, it lets the parser go on and refuse it.
  const ParsedCommandLine asked = ParseCommandLine({"-s", "/?", "--bogus"});
  const ParsedCommandLine ended = ParseCommandLine({"--", "/?"});
  EXPECT_EQ(ended.action, Action::Run);
  EXPECT_EQ(ended.options.targets, std::vector<std::string>{"/?"});
  if (platform::kFolderSeparator == '\\') {
    EXPECT_EQ(asked.action, Action::Help);
  } else {
    EXPECT_EQ(asked.action, Action::UsageError);  // --bogus
    EXPECT_EQ(ParseCommandLine({"/?"}).options.targets, std::vector<std::string>{"/?"});
  }
}

using test::DescribeOption;
using test::TableOptions;

// The options of the help text's option column: on each line that begins
// with an option, the run of "-x", "--name" and their upper-case value names,
// separated by ", ", up to the description. "-x, --name" is one option.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  std::size_t lineStart = 0;
  while (lineStart < help.size()) {
    std::size_t lineEnd = help.find('\n', lineStart);
    // The last line may lack a line break; it then ends with the text.
    if (lineEnd == std::string::npos) lineEnd = help.size();
    const std::string line = help.substr(lineStart, lineEnd - lineStart);
    // The start moves on before the test below can skip the line. Moved after that test, a line of
    // prose would be read again without end.
    lineStart = lineEnd + 1;
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || line[i] != '-') continue;
    // A short form waits for the long form that follows it on the line; one
    // left alone shows as an option without a long name, which no entry of
    // the table is.
    char pendingShort = 0;
    // A value may be written after the short form only. It is kept here until the long form
    // arrives. "-b, --base PATH" takes two rounds: the first keeps 'b' with no value, the second
    // finds "base" and PATH and records all three together.
    std::string pendingValue;
    for (;;) {
      std::string name;
      // The long form has to be tested first, since it begins with a dash just as the short one
      // does.
      const bool isLong = line.compare(i, 2, "--") == 0;
      if (isLong) {
        std::size_t end = i + 2;
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-')) ++end;
        name = line.substr(i + 2, end - i - 2);
        i = end;
      } else if (line[i] == '-' && i + 1 < line.size()) {
        name = line.substr(i + 1, 1);
        i += 2;
      } else {
        break;
      }
      std::string value;
      // A value name is a single space followed by capitals. The description is not taken for one
      // when two spaces part it from the option, because the character after the first space is
      // then no capital.
      if (i + 1 < line.size() && line[i] == ' ' && std::isupper(static_cast<unsigned char>(line[i + 1]))) {
        while (i + 1 < line.size() && std::isupper(static_cast<unsigned char>(line[i + 1]))) value += line[++i];
        // The loop stops on the last capital; one more step puts the reader on what follows the
        // value, where the comma is looked for.
        ++i;
      }
      if (isLong) {
        // The value after the long form wins; the one kept from the short form only fills in when
        // there is none.
        options.insert(DescribeOption(pendingShort, name, value.empty() ? pendingValue : value));
        pendingShort = 0;
        pendingValue.clear();
      } else {
        pendingShort = name[0];
        pendingValue = value;
      }
      // Only a comma and a space lead to another form of the option. Anything else, the end of the
      // line included, closes the run.
      if (line.compare(i, 2, ", ") != 0) break;
      i += 2;
    }
    if (pendingShort != 0) options.insert(DescribeOption(pendingShort, "", pendingValue));
  }
  return options;
}

TEST(CliOptions, HelpListsEveryOptionOfTheTableAndNoOther) {
  for (const base::PathSyntax syntax : {base::PathSyntax::Posix, base::PathSyntax::Windows}) {
    SCOPED_TRACE(syntax == base::PathSyntax::Windows ? "Windows" : "POSIX");
    // Comparing whole sets catches both an option that the help forgets and one that the table
    // lacks. The syntax is an argument, so both texts are tested on every platform.
    EXPECT_EQ(HelpOptions(HelpText(syntax)), TableOptions());
  }
}

// cmd keeps single quotes as part of a word: "-p '*.jpg'" would look for
// names in quotes and list nothing. Its help quotes with double quotes, a
// folder with its final backslash, and writes Windows paths.
TEST(CliOptions, WindowsHelpShowsCmdsQuotingAndWindowsPaths) {
  const std::string windows = HelpText(base::PathSyntax::Windows);
  for (const char* shown : {"-p *.jpg", "\"C:\\My Folder\\\"", "(default .\\Tovmark)", "separator \\ by TEXT",
                            "Ctrl-Break"}) {
    SCOPED_TRACE(shown);
    EXPECT_NE(windows.find(shown), std::string::npos) << windows;
  }
  const std::size_t examples = windows.find("Examples:");
  ASSERT_NE(examples, std::string::npos);
  // The block ends at the next empty line. If there is none, the length becomes very large and
  // substr stops at the end of the text.
  const std::string examplesBlock = windows.substr(examples, windows.find("\n\n", examples) - examples);
  // Single quotes are refused in the examples alone, so an apostrophe in the prose of the help
  // does no harm.
  EXPECT_EQ(examplesBlock.find('\''), std::string::npos) << examplesBlock;
  for (const char* posixOnly : {"~/", "/var/log", "xargs -0 du", "SIGHUP", "./Tovmark"}) {
    SCOPED_TRACE(posixOnly);
    EXPECT_EQ(windows.find(posixOnly), std::string::npos);
  }
  const std::string posix = HelpText(base::PathSyntax::Posix);
  EXPECT_NE(posix.find("-p '*.jpg'"), std::string::npos);
  EXPECT_NE(posix.find("(default ./Tovmark)"), std::string::npos);
  EXPECT_NE(posix.find("separator / by TEXT"), std::string::npos);
}

// What the parser makes of an option given with a value ("--name=1", "-xVALUE")
// and without one: the table says which of the two it accepts. "1" is a value
// that every option taking one accepts (--jobs a count), but for --output,
// whose one value is "-".
TEST(CliOptions, TheParserTakesAValueExactlyForTheOptionsOfTheTableThatSaySo) {
  for (const OptionInfo& o : Options()) {
    SCOPED_TRACE(o.longName);
    const std::string value = o.longName == "output" ? "-" : "1";
    // The line ends are for the list on standard output alone.
    const std::string context = o.longName == "null" || o.longName == "crlf" ? "--stdout" : "--sort";
    // The context must itself be valid, so that an error can only come from the option under test:
    // --null and --crlf need --stdout beside them, and the others get the flag --sort.
    const ParsedCommandLine withValue = ParseCommandLine({context, "--" + o.longName + "=" + value, "/data/"});
    const ParsedCommandLine alone = ParseCommandLine({context, "--" + o.longName, "/data/"});
    if (o.takesValue) {
      EXPECT_NE(withValue.action, Action::UsageError) << withValue.error;
      // The folder is taken as the value, so none is left to list.
      EXPECT_EQ(alone.action, Action::UsageError);
    } else {
      EXPECT_EQ(withValue.action, Action::UsageError);
      // The test is for no usage error and not for Run, because --help and --version are in the
      // table too and end in actions of their own.
      EXPECT_NE(alone.action, Action::UsageError) << alone.error;
    }
    if (o.shortName != 0) {
      const ParsedCommandLine shortAlone = ParseCommandLine({context, std::string("-") + o.shortName, "/data/"});
      // A short option that takes a value swallows the folder in the same way and leaves no
      // target. A flag leaves the folder alone, so the two sides must agree.
      EXPECT_EQ(shortAlone.action == Action::UsageError, o.takesValue) << shortAlone.error;
    }
  }
}

TEST(CliOptions, NoShortOptionIsKnownOutsideTheTable) {
  std::string known;
  for (const OptionInfo& o : Options())
    if (o.shortName != 0) known += o.shortName;
  // Every ASCII letter and digit that the table does not use is tried. The folder is a valid
  // target, so the error can only come from the letter.
  for (int c = 0; c < 128; ++c) {
    if (!std::isalnum(c) || known.find(static_cast<char>(c)) != std::string::npos) continue;
    const std::string option = std::string("-") + static_cast<char>(c);
    SCOPED_TRACE(option);
    EXPECT_EQ(ParseCommandLine({option, "/data/"}).action, Action::UsageError);
  }
}

// The value's kind and its name in --help come with a value, and only then.
TEST(CliOptions, TheTableNamesAndKindsEveryValueAndOnlyValues) {
  for (const OptionInfo& o : Options()) {
    SCOPED_TRACE(o.longName);
    // Comparing the two truth values checks both directions: a value without a kind fails, and so
    // does a kind without a value.
    EXPECT_EQ(o.value != ValueKind::None, o.takesValue);
    EXPECT_EQ(!o.valueName.empty(), o.takesValue);
  }
}

TEST(CliOptions, TheTableNamesEachOptionOnce) {
  std::set<std::string> longNames;
  std::set<char> shortNames;
  for (const OptionInfo& o : Options()) {
    SCOPED_TRACE(o.longName);
    EXPECT_FALSE(o.longName.empty());
    EXPECT_TRUE(longNames.insert(o.longName).second);
    // Zero means no short form. Any number of options may have it, so it must not count as a
    // repeated letter.
    if (o.shortName != 0) {
      EXPECT_TRUE(shortNames.insert(o.shortName).second);
    }
  }
}

} // namespace
} // namespace trevik::cli
