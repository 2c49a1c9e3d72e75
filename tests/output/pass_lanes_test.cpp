// Tests of the passes side by side: batches on threads give the bytes of one pass, and a stop ends them.
#include "output/pass_lanes.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/output_file.h"
#include "platform/separator.h"
#include "support/temp_tree.h"
#include "writers_fixture.h"

namespace trevik::output {
namespace {

// A folder's entries split over batches, each a list of its own, so that a
// head seen last in one batch comes again, at another place, in the next.
std::vector<std::shared_ptr<const listing::GivenEntries>> Batches(std::size_t batches, std::size_t perBatch) {
  std::vector<std::shared_ptr<const listing::GivenEntries>> all;
  const std::string folder = std::string("data") + platform::kFolderSeparator + "a&b" + platform::kFolderSeparator;
  for (std::size_t b = 0; b < batches; ++b) {
    auto given = std::make_shared<listing::GivenEntries>();
    for (std::size_t i = 0; i < perBatch; ++i)
      given->entries.push_back(i < perBatch / 2 ? folder : folder + std::to_string(b) + platform::kFolderSeparator,
                      "name " + std::to_string(b * perBatch + i) + ".txt");
    all.push_back(std::move(given));
  }
  return all;
}

TEST_F(WritersTest, LanesGiveTheBytesOfOnePassOverEveryBatch) {
  const auto batches = Batches(7, 1000);
  for (const auto& batch : batches)
    for (std::size_t i = 0; i < batch->entries.size(); ++i) list.push_back(batch->entries[i].head, batch->entries[i].tail);
  const LineTexts texts{"p/", "::"};
  const std::string plain = Write(WriteList, "p/", WriteEnd::Complete, "::");
  const std::string page = Write(WriteHtml, "p/", WriteEnd::Complete, "::");

  platform::OutputFile plainFile, pageFile;
  ASSERT_TRUE(plainFile.Open(tree.Path("plain")));
  ASSERT_TRUE(pageFile.Open(tree.Path("page")));
  PlainListSink plainSink(plainFile);
  LinkPageSink pageSink(pageFile, texts);
  ListPass plainPass(texts), pagePass(texts);
  plainPass.Add(plainSink);
  pagePass.Add(pageSink);
  ASSERT_TRUE(plainPass.Begin());
  ASSERT_TRUE(pagePass.Begin());
  {
    ListPass* passes[] = {&plainPass, &pagePass};
    PassLanes lanes(passes, {});
    std::size_t offset = 0;
    long waits = 0;
    for (const auto& batch : batches) {
      ASSERT_TRUE(lanes.Give(batch, offset, {}, [&] { ++waits; }));
      offset += batch->entries.size();
    }
    ASSERT_TRUE(lanes.Finish([&] { ++waits; }));
    EXPECT_FALSE(lanes.Failed());
  }
  ScriptedProgress none;
  ASSERT_EQ(plainPass.End(&none, {}), WriteEnd::Complete);
  ASSERT_EQ(pagePass.End(&none, {}), WriteEnd::Complete);
  ASSERT_TRUE(plainFile.Commit());
  ASSERT_TRUE(pageFile.Commit());
  EXPECT_EQ(test::ReadFileBytes(tree.Path("plain")), plain);
  EXPECT_EQ(test::ReadFileBytes(tree.Path("page")), page);
}

// A sink that holds its lane at its first entry until the test lets it go.
class HeldSink : public ListSink {
public:
  void Add(PassEntry&) override {
    std::unique_lock lock(mutex_);
    if (added_++ == 0 && std::this_thread::get_id() != caller_) changed_.wait(lock, [this] { return released_; });
  }
  const platform::OutputFile* File() const override { return nullptr; }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  long Added() {
    const std::lock_guard lock(mutex_);
    return added_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::thread::id caller_ = std::this_thread::get_id();
  bool released_ = false;
  long added_ = 0;
};

// A caller whose lanes hold kQueued batches waits for them, with turns; a
// stop requested in a turn ends the wait, and the lanes take nothing more
// than the batch they are in.
TEST_F(WritersTest, AStopInAWaitForTheLanesEndsItAndTheLanesTakeNothingMore) {
  constexpr std::size_t kPerBatch = 100;
  const auto batches = Batches(PassLanes::kQueued + 2, kPerBatch);
  HeldSink sink;
  const LineTexts texts{};
  ListPass pass(texts);
  pass.Add(sink);
  std::stop_source stop;
  ListPass* passes[] = {&pass};
  PassLanes lanes(passes, stop.get_token());
  long turns = 0;
  std::size_t offset = 0;
  for (const auto& batch : batches) {
    // The lane stands at the first batch's first entry: the batch after
    // the queue's last waits, and its wait asks for the stop, as a click on
    // 中止 does in a turn.
    ASSERT_TRUE(lanes.Give(batch, offset, {}, [&] {
      ++turns;
      stop.request_stop();
    }));
    if (offset == 0 && sink.Added() == static_cast<long>(kPerBatch)) GTEST_SKIP() << "no thread for the lane here";
    offset += batch->entries.size();
  }
  EXPECT_EQ(turns, 1);
  sink.Release();
  EXPECT_TRUE(lanes.Finish([] {}));
  EXPECT_EQ(sink.Added(), static_cast<long>(kPerBatch));
}

} // namespace
} // namespace trevik::output
