// The scratch file's folder on POSIX: $TMPDIR as given, else /tmp unless it is memory, then beside the lists.
#include "platform/spill_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// TMPDIR for one test: set to `value`, or unset for none.
class TmpdirAs {
public:
  explicit TmpdirAs(const std::optional<std::string>& value) {
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    if (value) ::setenv("TMPDIR", value->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  ~TmpdirAs() {
    if (was_) ::setenv("TMPDIR", was_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TmpdirAs(const TmpdirAs&) = delete;
  TmpdirAs& operator=(const TmpdirAs&) = delete;

private:
  std::optional<std::string> was_;
};

TEST(SpillFolderTest, TmpdirIsTakenAsGivenAndTmpOnlyWhereItIsNotMemory) {
  test::TempTree tree;
  tree.Folder("lists");
  const std::string beside = tree.Path("lists");
  // Memory on every Linux system: what the choice must not take unasked.
  ASSERT_TRUE(SpillFile::InMemory("/dev/shm"));
  EXPECT_FALSE(SpillFile::InMemory(tree.Path("gone")));
  {
    SCOPED_TRACE("TMPDIR given, even in memory");
    const TmpdirAs given(std::string("/dev/shm/"));
    EXPECT_EQ(SpillFile::FolderFor(beside), "/dev/shm");
  }
  {
    SCOPED_TRACE("TMPDIR empty or unset");
    for (const std::optional<std::string>& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
      const TmpdirAs none(value);
      EXPECT_EQ(SpillFile::FolderFor(beside), SpillFile::InMemory("/tmp") ? beside : "/tmp");
      EXPECT_EQ(SpillFile::FolderFor(""), "/tmp") << "with no list to be beside";
    }
  }
}

// A file made in a folder is empty, gives back what was written wherever it
// is read, and leaves the folder as it was.
TEST(SpillFolderTest, AFileMadeInAFolderLeavesNothingThereAndReadsBackWhatWasWritten) {
  test::TempTree tree;
  tree.Folder("scratch");
  {
    SystemResult<SpillFile> file = SpillFile::Create(tree.Path("scratch"));
    ASSERT_TRUE(file) << file.Error();
    EXPECT_TRUE(test::FolderNames(tree.Path("scratch")).empty());
    ASSERT_TRUE(file->Write("abcdef", 6));
    char bytes[8] = {};
    const SystemResult<std::size_t> read = file->ReadAt(2, bytes, sizeof bytes);
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(std::string(bytes, *read), "cdef");
  }
  const SystemResult<SpillFile> missing = SpillFile::Create(tree.Path("gone"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Error().find(tree.Path("gone")), std::string::npos) << "the reason alone, not the folder";
}

} // namespace
} // namespace trevik::platform
