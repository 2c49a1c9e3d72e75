// The fixture of trevik-list's end-to-end tests: a target folder with a sub-folder, and a folder for the lists.
#pragma once

#include <gtest/gtest.h>

#include "support/temp_tree.h"

namespace trevik::test {

struct TrevikListFixture : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/sub/b.txt", "b");
    tree.Folder("out");
  }
  TempTree tree;
};

} // namespace trevik::test
