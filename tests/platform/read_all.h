// Reading a whole folder for the folder reader's tests, on every platform.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/folder_reader.h"
#include "support/temp_tree.h"

namespace trevik::platform {

/// Every entry of a folder with its attribute word; a name seen twice, a
/// folder that does not open and a read that fails part way all fail the test.
inline std::map<std::string, std::uint32_t> ReadAll(const std::string& folder) {
  std::map<std::string, std::uint32_t> entries;
  FolderReader reader(folder);
  EXPECT_TRUE(reader.IsOpen()) << folder << ": " << reader.Error();
  while (reader.Next()) {
    const bool fresh = entries.emplace(std::string(reader.Name()), reader.Attributes()).second;
    EXPECT_TRUE(fresh) << "entry seen twice: " << reader.Name();
  }
  EXPECT_EQ(reader.Error(), "");
  return entries;
}

/// Makes each of `names` in a fresh folder, "sub" as a folder and the others
/// as files, and expects a read of it to give every one of them once, with
/// "." and "..", and nothing else.
inline void ExpectEveryNameOnce(const std::vector<std::string>& names) {
  test::TempTree tree;
  for (const std::string& name : names) {
    if (name == "sub")
      tree.Folder(name);
    else
      tree.File(name, "x");
  }
  const auto entries = ReadAll(tree.Root());
  ASSERT_EQ(entries.size(), names.size() + 2);
  for (const std::string& name : names) EXPECT_EQ(entries.count(name), 1u) << name;
  EXPECT_EQ(entries.count("."), 1u);
  EXPECT_EQ(entries.count(".."), 1u);
}

} // namespace trevik::platform
