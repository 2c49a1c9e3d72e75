// Tests of the start-up texts of txtTarget and txtSavePath.
#include "window/startup_defaults.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace trevik::window {
namespace {

TEST(StartupDefaults, TargetIsTheCommandLineWithoutOuterBlanksAndOtherwiseUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"   ", ""},
      {"  /data/  ", "/data/"},
      {"/data", "/data"},
      {"\"/my data/\"", "\"/my data/\""},
      {" /a b/  c ", "/a b/  c"},
      {"\t/x/\t", "\t/x/\t"},
      {" /日本語/ ", "/日本語/"},
  };
  for (auto [commandLine, expected] : cases) {
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(TargetFromCommandLine(commandLine), expected);
  }
}

TEST(StartupDefaults, SavePathIsTheProgramFolderFollowedByTheBaseName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/trevik/", "/opt/trevik/Tovmark"},
      {"/opt/trevik", "/opt/trevik/Tovmark"},
      {"/", "/Tovmark"},
      {"", "Tovmark"},
  };
  for (auto [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(SavePathFor(test::Native(folder)), test::Native(expected));
  }
}

} // namespace
} // namespace trevik::window
