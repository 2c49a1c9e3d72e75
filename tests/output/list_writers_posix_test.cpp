// Tests of the list writers where POSIX alone can make a write fail part way: a file size limit.
#include "output/list_writers.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "listing/listing_engine.h"
#include "listing/recording_host.h"
#include "platform/output_file.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::output {
namespace {

// A file size limit makes a buffered write fail in the middle of the list;
// from that line on the writer gives no further turn.
TEST(WritersPosixTest, WriterStopsAtAWriteFailureInTheMiddleOfTheList) {
  test::TempTree tree;
  tree.OpenToEveryone();
  const std::string path = tree.Path("limited");
  constexpr int kEntries = 5000;
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    std::string why;
    const std::optional<std::string> result = test::RunUnprivileged(
        [&]() -> std::string {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{0, 0};
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
          test::RecordingHost childHost;
          listing::ListingEngine childEngine(childHost);
          for (int i = 0; i < kEntries; ++i) childEngine.EntryList.push_back(std::string(60, 'x') + std::to_string(i));
          childEngine.EntryLast = kEntries - 1;
          platform::OutputFile file;
          if (!file.Open(path)) return "open failed: " + file.Error();
          int turnsAfterFailure = 0;
          childHost.onEveryEvent = [&] { turnsAfterFailure += file.Failed() ? 1 : 0; };
          (html ? WriteHtml : WriteList)(childEngine, "", file);
          return std::to_string(childHost.eventCalls) + " " + std::to_string(turnsAfterFailure) + " " +
                 (file.Failed() ? "failed" : "not failed");
        },
        &why);
    ASSERT_TRUE(result.has_value()) << why;
    long turns = -1, after = -1;
    char state[32] = {};
    ASSERT_EQ(std::sscanf(result->c_str(), "%ld %ld %31s", &turns, &after, state), 3) << *result;
    EXPECT_STREQ(state, "failed");
    EXPECT_EQ(after, 0);
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, kEntries);
  }
}

} // namespace
} // namespace trevik::output
