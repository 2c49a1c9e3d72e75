// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace trevik::cli {
namespace {

using Action = ParsedCommandLine::Action;

TEST(CliOptions, DefaultsAreTheWindowsOwn) {
  const ParsedCommandLine p = ParseCommandLine({"/data/"});
  ASSERT_EQ(p.action, Action::Run);
  EXPECT_EQ(p.options.target, "/data/");
  EXPECT_EQ(p.options.base, "./Tovmark");
  EXPECT_EQ(p.options.pattern, "*.*");
  EXPECT_FALSE(p.options.subfolders || p.options.relative || p.options.foldersOnly || p.options.sort);
  EXPECT_FALSE(p.options.lst || p.options.htm || p.options.txt || p.options.quiet);
  EXPECT_FALSE(p.options.replacement.has_value());
  EXPECT_EQ(p.options.prefix, "");
}

TEST(CliOptions, EveryOptionInEveryForm) {
  const ParsedCommandLine p = ParseCommandLine({"-srdS", "-b", "out/list", "--pattern=*.jpg", "-R\\", "--prefix",
                                                "docs/", "--lst", "--htm", "--txt", "-q", "/data/"});
  ASSERT_EQ(p.action, Action::Run) << p.error;
  const CliOptions& o = p.options;
  EXPECT_TRUE(o.subfolders && o.relative && o.foldersOnly && o.sort && o.lst && o.htm && o.txt && o.quiet);
  EXPECT_EQ(o.base, "out/list");
  EXPECT_EQ(o.pattern, "*.jpg");
  EXPECT_EQ(o.replacement, "\\");
  EXPECT_EQ(o.prefix, "docs/");
  EXPECT_EQ(o.target, "/data/");
}

TEST(CliOptions, EmptyValuesAndDashedTargetsAreKept) {
  const ParsedCommandLine p = ParseCommandLine({"--replace=", "-P", "", "--", "-odd name/"});
  ASSERT_EQ(p.action, Action::Run) << p.error;
  EXPECT_EQ(p.options.replacement, "");
  EXPECT_EQ(p.options.prefix, "");
  EXPECT_EQ(p.options.target, "-odd name/");
}

TEST(CliOptions, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-x", "/data/"},
      {"--bogus", "/data/"},
      {"/a/", "/b/"},
      {"/data/", "-b"},
      {"--sort=yes", "/data/"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ParsedCommandLine p = ParseCommandLine(args);
    EXPECT_EQ(p.action, Action::UsageError);
    EXPECT_FALSE(p.error.empty());
  }
}

TEST(CliOptions, JobsTakesAWholeNumberOfThreads) {
  EXPECT_EQ(ParseCommandLine({"/data/"}).options.jobs, 0u) << "one per core unless asked";
  struct Case {
    std::vector<std::string> args;
    unsigned jobs;
  };
  for (const Case& c : {Case{{"--jobs", "1", "/data/"}, 1}, Case{{"--jobs=8", "/data/"}, 8},
                        Case{{"/data/", "--jobs", "1024"}, 1024}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine p = ParseCommandLine(c.args);
    ASSERT_EQ(p.action, Action::Run) << p.error;
    EXPECT_EQ(p.options.jobs, c.jobs);
    EXPECT_EQ(p.options.target, "/data/");
  }
}

TEST(CliOptions, JobsRefusesWhatIsNoCountOfThreadsAndSaysWhy) {
  for (const std::string bad : {"0", "-1", "+2", "1025", "99999999999", "two", "4x", " 4", ""}) {
    SCOPED_TRACE("--jobs=" + bad);
    const ParsedCommandLine p = ParseCommandLine({"--jobs=" + bad, "/data/"});
    EXPECT_EQ(p.action, Action::UsageError);
    EXPECT_NE(p.error.find("--jobs"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("'" + bad + "'"), std::string::npos) << p.error;
  }
  const ParsedCommandLine missing = ParseCommandLine({"/data/", "--jobs"});
  EXPECT_EQ(missing.action, Action::UsageError);
  EXPECT_NE(missing.error.find("--jobs"), std::string::npos) << missing.error;
}

TEST(CliOptions, HelpAndVersionStopParsing) {
  EXPECT_EQ(ParseCommandLine({"-h"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--help", "--bogus"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::Version);
  EXPECT_NE(HelpText().find("--folders-only"), std::string::npos);
  EXPECT_NE(HelpText().find("--jobs N"), std::string::npos);
  EXPECT_EQ(VersionText().rfind("trevik-list ", 0), 0u);
}

} // namespace
} // namespace trevik::cli
