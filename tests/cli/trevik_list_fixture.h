// The fixture of trevik-list's end-to-end tests: a target folder with a sub-folder, and a folder for the lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_tree.h"

namespace trevik::test {

/// Runs the trevik-list of the build with `args`, both outputs captured.
inline ProgramResult RunTrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), TrevikListProgram(TREVIK_LIST_BINARY));
  return RunProgram(args);
}

struct TrevikListFixture : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/sub/b.txt", "b");
    tree.Folder("out");
  }
  TempTree tree;
};

} // namespace trevik::test
