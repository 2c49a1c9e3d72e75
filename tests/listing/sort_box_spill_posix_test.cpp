// Tests of the sort box's spilled runs on POSIX: no temporary file is ever seen, and a temporary folder that cannot take a run loses nothing.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sorted_items.h"
#include "support/run_in_child.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

std::vector<std::string> Paths(std::size_t count) {
  std::vector<std::string> items;
  for (std::size_t k = 0; k < count; ++k)
    items.push_back("/data/" + std::string(k % 3 == 0 ? "Report" : k % 3 == 1 ? "report" : "資料") + "/" +
                    std::to_string((k * 7919) % count));
  return items;
}

// The box filled in a child, with `prepare` run first there (the
// environment, limits); gives back why spilling stopped, the runs, the
// sorted strings and the names in `watched` while the runs were held.
std::vector<std::string> FillInChild(const std::function<void()>& prepare, const std::string& watched,
                                     std::size_t bound, const std::vector<std::string>& items) {
  std::string why;
  const std::optional<std::vector<std::string>> out = test::RunInChild(
      [&] {
        prepare();
        SortBox box({"root"});
        box.SetSpillBytes(bound);
        for (const std::string& item : items) box.Add(item);
        std::vector<std::string> texts = {box.SpillFailure(), std::to_string(box.SpilledRuns())};
        std::string names;
        for (const std::string& name : test::FolderNames(watched)) names += name + "/";
        texts.push_back(names);
        for (const std::string& item : Sorted(box)) texts.push_back(item);
        return texts;
      },
      &why);
  EXPECT_TRUE(out.has_value()) << why;
  return out.value_or(std::vector<std::string>(3));
}

TEST(SortBoxSpillPosixTest, RunsLeaveNoFileInTheTemporaryFolderAndFaultsLoseNothing) {
  const std::vector<std::string> items = Paths(3000);
  std::vector<std::string> once = SortWith({"root"}, items);
  test::TempTree place;
  place.Folder("tmp");
  place.File("a-file");
  struct Case {
    const char* name;
    std::string tmpdir;
    rlim_t fileLimit;  // RLIM_INFINITY: none
    bool spills;
    std::string failure;  // a part of SpillFailure()
  };
  const Case cases[] = {
      {"a writable temporary folder", place.Path("tmp"), RLIM_INFINITY, true, ""},
      {"a missing temporary folder", place.Path("gone"), RLIM_INFINITY, false, "gone"},
      {"a temporary folder that is a file", place.Path("a-file"), RLIM_INFINITY, false, "a-file"},
      // The disk full for the run: the file may not grow past a few bytes.
      {"a run larger than a file may grow", place.Path("tmp"), 512, false, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> out = FillInChild(
        [&] {
          ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
          std::signal(SIGXFSZ, SIG_IGN);
          if (c.fileLimit != RLIM_INFINITY) {
            const rlimit limit{c.fileLimit, c.fileLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
          }
        },
        place.Path("tmp"), 4096, items);
    ASSERT_GE(out.size(), 3u);
    if (c.spills) {
      EXPECT_EQ(out[0], "");
      EXPECT_GT(std::stoul(out[1]), 1u);
    } else {
      EXPECT_NE(out[0].find(c.failure), std::string::npos) << out[0];
      EXPECT_EQ(out[1], "0");
    }
    EXPECT_EQ(out[2], "") << "files seen in the temporary folder while the runs were held";
    EXPECT_TRUE(std::vector<std::string>(out.begin() + 3, out.end()) == once) << "the list differs from one sort's";
    EXPECT_TRUE(test::FolderNames(place.Path("tmp")).empty()) << "a temporary file was left behind";
  }
}

} // namespace
} // namespace trevik::listing
