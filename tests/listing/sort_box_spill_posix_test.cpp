// Tests of the sort box's spilled runs on POSIX: no temporary file is ever seen, and a temporary folder that cannot take a run, or give it back, is named.
#include "listing/sort_box.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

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
// environment, limits); gives back what a spill that failed threw (its
// folder and reason, or nothing), why spilling stopped, the runs, the names
// in `watched` while the runs were held, and the sorted strings.
std::vector<std::string> FillInChild(const std::function<void()>& prepare, const std::string& watched,
                                     std::size_t bound, const std::vector<std::string>& items) {
  std::string why;
  const std::optional<std::vector<std::string>> out = test::RunInChild(
      [&] {
        prepare();
        SortBox box({"root"});
        box.SetSpillBytes(bound);
        std::string thrown;
        for (const std::string& item : items) {
          try {
            box.Add(item);
          } catch (const SortFailed& failed) {
            // Once: the box spills no more, and holds the rest.
            thrown += failed.folder + "|" + failed.reason + ";";
          }
        }
        std::vector<std::string> texts = {thrown, box.SpillFailure(), std::to_string(box.SpilledRuns())};
        std::string names;
        for (const std::string& name : test::FolderNames(watched)) names += name + "/";
        texts.push_back(names);
        for (const std::string& item : Sorted(box)) texts.push_back(item);
        return texts;
      },
      &why);
  EXPECT_TRUE(out.has_value()) << why;
  return out.value_or(std::vector<std::string>(4));
}

TEST(SortBoxSpillPosixTest, RunsLeaveNoFileInTheTemporaryFolderAndAFolderThatTakesNoneIsNamedOnce) {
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
    std::string reason;  // a part of the reason a failed spill gives
  };
  const Case cases[] = {
      {"a writable temporary folder", place.Path("tmp"), RLIM_INFINITY, true, ""},
      {"a missing temporary folder", place.Path("gone"), RLIM_INFINITY, false, "No such file"},
      {"a temporary folder that is a file", place.Path("a-file"), RLIM_INFINITY, false, "Not a directory"},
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
    ASSERT_GE(out.size(), 4u);
    if (c.spills) {
      EXPECT_EQ(out[0], "");
      EXPECT_EQ(out[1], "");
      EXPECT_GT(std::stoul(out[2]), 1u);
    } else {
      // Thrown once, naming the folder and the system's reason apart.
      EXPECT_TRUE(out[0].starts_with(c.tmpdir + "|")) << out[0];
      EXPECT_NE(out[0].find(c.reason), std::string::npos) << out[0];
      EXPECT_EQ(out[0].find(';'), out[0].size() - 1) << "thrown more than once: " << out[0];
      EXPECT_NE(out[1].find(c.tmpdir), std::string::npos) << out[1];
      EXPECT_EQ(out[2], "0");
    }
    EXPECT_EQ(out[3], "") << "files seen in the temporary folder while the runs were held";
    EXPECT_TRUE(std::vector<std::string>(out.begin() + 4, out.end()) == once)
        << "what the box holds after a failed spill differs from one sort's";
    EXPECT_TRUE(test::FolderNames(place.Path("tmp")).empty()) << "a temporary file was left behind";
  }
}

// A run whose file lost its bytes (a disk that failed under it) cannot be
// read back: the read says so, naming the folder, and never gives a list in
// another order or with strings missing.
TEST(SortBoxSpillPosixTest, ARunThatCannotBeReadBackFailsTheReadNamingTheFolder) {
  test::TempTree place;
  place.Folder("tmp");
  const std::vector<std::string> items = Paths(3000);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{1000}}) {
    SCOPED_TRACE("a run cut to " + std::to_string(cut) + " bytes");
    std::string why;
    const std::optional<std::vector<std::string>> out = test::RunInChild(
        [&] {
          ::setenv("TMPDIR", place.Path("tmp").c_str(), 1);
          SortBox box({"root"});
          box.SetSpillBytes(4096);
          for (const std::string& item : items) box.Add(item);
          // Every file without a name that the process holds is a run.
          std::size_t cutRuns = 0;
          for (const std::string& fd : test::FolderNames("/proc/self/fd")) {
            char target[4096];
            const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            const std::string text(target, static_cast<std::size_t>(n));
            if (!text.starts_with(place.Path("tmp")) || !text.ends_with("(deleted)")) continue;
            if (::ftruncate(std::stoi(fd), static_cast<off_t>(cut)) != 0) std::abort();
            ++cutRuns;
          }
          std::vector<std::string> texts = {std::to_string(box.SpilledRuns()), std::to_string(cutRuns)};
          try {
            (void)Sorted(box);
            texts.push_back("read whole");
          } catch (const SortFailed& failed) {
            texts.push_back(failed.folder);
            texts.push_back(failed.reason);
          }
          return texts;
        },
        &why);
    ASSERT_TRUE(out.has_value()) << why;
    ASSERT_EQ(out->size(), 4u) << (*out)[2];
    EXPECT_GT(std::stoul((*out)[0]), 1u);
    EXPECT_EQ((*out)[1], (*out)[0]) << "every run's file is held, without a name";
    EXPECT_EQ((*out)[2], place.Path("tmp"));
    EXPECT_NE((*out)[3].find("ended early"), std::string::npos) << (*out)[3];
  }
  EXPECT_TRUE(test::FolderNames(place.Path("tmp")).empty()) << "a temporary file was left behind";
}

} // namespace
} // namespace trevik::listing
