// Tests of the folder reader that hold on every platform.
#include "platform/folder_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "read_all.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

using test::TempTree;

TEST(FolderReaderTest, ReadsLargeFoldersCompletely) {
  TempTree tree;
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) tree.File("f" + std::to_string(i));
  const auto entries = ReadAll(tree.Root());
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kFiles) + 2);
  for (int i = 0; i < kFiles; i += 499) EXPECT_EQ(entries.count("f" + std::to_string(i)), 1u) << i;
}

} // namespace
} // namespace trevik::platform
