// Reading a whole folder for the folder reader's tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/folder_reader.h"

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

} // namespace trevik::platform
