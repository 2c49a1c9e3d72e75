// Tests of a walk on a share whose every request waits: the host's turns while the walk waits for a held folder, and a cancel in one.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "listing/parallel_walk.h"
#include "listing/recording_host.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

// A host that requests the walk's stop in its `cancelAt`-th turn while waiting with
// the stand-in's hold on, so that the walk is waiting for an answer that
// only the test can give.
class WaitingHost : public test::RecordingHost {
public:
  void ProcessEventsWhileWaiting() override {
    if (hold == nullptr || !hold->Held()) return;
    if (++heldTurns == cancelAt) {
      cancelled = true;
      stop.request_stop();
    }
  }
  std::stop_source stop;
  test::ShareHold* hold = nullptr;
  long cancelAt = 0;
  long heldTurns = 0;
  bool cancelled = false;
};

// With workers, the walk's own thread sends the share no request (each would
// hold it for the round trip) but waits for them, giving its host turns. A
// cancel in one ends the walk without the answer it waited for: the
// stand-in holds the opening of a folder until the walk has returned, and
// that folder is neither read nor named.
TEST(ShareWalkTest, ACancelWhileTheWalkWaitsForASlowShareEndsTheWalkWithoutItsAnswer) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 3, .folders = 60, .links = false, .readOnly = false});
  std::string held;
  for (const auto& entry : std::filesystem::directory_iterator(source.Root()))
    if (entry.is_directory() && !entry.is_symlink() && (held.empty() || "/" + entry.path().filename().string() < held))
      held = "/" + entry.path().filename().string();
  ASSERT_FALSE(held.empty());
  for (const long cancelAt : {1L, 40L}) {
    SCOPED_TRACE("cancelled in held turn " + std::to_string(cancelAt));
    test::TempTree place;
    place.Folder("share");
    test::ShareHold hold(held);
    const test::MountedShare share(source.Root(), place.Path("share"), 1'000, &hold);
    if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
    WaitingHost host;
    ListingEngine engine(host, test::kRootSort);
    host.hold = &hold;
    host.cancelAt = cancelAt;
    ListingOptions options;
    options.recurse = Recurse::Yes;
    options.stop = host.stop.get_token();
    engine.Walk(place.Path("share") + "/", "*.*", options);
    // Returned with the folder's opening still held: the walk did not wait
    // for it. Let go now, so that the worker that asked can end.
    hold.Release();
    ASSERT_TRUE(host.cancelled) << "the walk gave " << host.heldTurns << " turns while held";
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_EQ(host.heldTurns, cancelAt);
    EXPECT_TRUE(engine.UnreadableFolders().empty()) << engine.UnreadableFolders().front().path;
    for (const std::string& entry : engine.Entries().ToVector())
      EXPECT_EQ(entry.find(place.Path("share") + held + "/"), std::string::npos) << entry << " of the folder never answered";
  }
}

// On a share each sub-folder entry's examination is a round trip, so the
// workers plan each sub-folder as soon as its entry is read, while its
// parent's read goes on, and open it relative to a second hold of the
// parent: none of that may change what the walk lists, or when.
TEST(ShareWalkTest, WalkOnASlowShareListsWhatOneThreadLists) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 5, .folders = 80, .maxChildren = 6, .links = true});
  test::TempTree place;
  place.Folder("share");
  const test::MountedShare share(source.Root(), place.Path("share"), 1'000);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  parallel_walk::WalkSetup run;
  run.options.recurse = Recurse::Yes;
  const std::string root = place.Path("share") + "/";
  const parallel_walk::Seen one = parallel_walk::Walk(root, run, 1);
  ASSERT_GT(one.entries.size(), 80u);
  for (const unsigned threads : {4u, 32u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    parallel_walk::ExpectSame(one, parallel_walk::Walk(root, run, threads));
  }
}

// The requests of each kind that the stand-in served while it was mounted,
// as it writes them once unmounted: waits for the whole file (the unmount is
// lazy, so the server ends after the test's own unmount returned).
std::map<std::string, long> ServedRequests(const std::string& countsFile) {
  std::map<std::string, long> served;
  for (int look = 0; look < 6000; ++look) {
    std::ifstream in(countsFile);
    served.clear();
    std::string kind;
    long count = 0;
    while (in >> kind >> count) served[kind] = count;
    if (served.count("statfs") != 0) return served;  // its last line
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the stand-in wrote no counts into " << countsFile;
  return served;
}

// Nothing cached, a listed file's facts cost the lookup of its name; with
// the attributes kept, as a share's listing brings them, they cost nothing.
TEST(ShareWalkTest, ReadingFactsCostsOneLookupPerListedFileUnlessTheListingsAttributesAreKept) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  std::size_t files = 0;
  for (const std::string folder : {"", "a/", "a/b/", "c/"}) {
    if (!folder.empty()) source.Folder(folder.substr(0, folder.size() - 1));
    for (int k = 0; k < 7; ++k, ++files) source.File(folder + "f" + std::to_string(k) + ".txt", "x");
  }
  struct Mode {
    const char* keep;
    long lookupsPerFile;
  };
  for (const Mode mode : {Mode{"0", 1}, Mode{"30", 0}}) {
    SCOPED_TRACE(std::string("kept ") + mode.keep + " s");
    test::TempTree place;
    std::map<std::string, long> served[2];
    for (const bool facts : {false, true}) {
      SCOPED_TRACE(facts ? "with facts" : "without facts");
      const std::string at = place.Path(facts ? "with" : "without");
      place.Folder(facts ? "with" : "without");
      const std::string counts = place.Path(facts ? "with.counts" : "without.counts");
      {
        const test::MountedShare share({"--delay-us", "0", "--keep", mode.keep, "--counts", counts, source.Root()},
                                       at);
        if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
        test::RecordingHost host;
        ListingEngine engine(host, test::kRootSort);
        ListingOptions options;
        options.recurse = Recurse::Yes;
        options.readThreads = 4;
        options.readsFacts = facts;
        engine.Walk(at + "/", "*", options);
        engine.AssembleList(ListKind::Entries);
        ASSERT_EQ(engine.Entries().size(), files);
        ASSERT_EQ(engine.Facts().size(), facts ? files : 0u);
        for (std::size_t i = 0; i < engine.Facts().size(); ++i) EXPECT_EQ(engine.Facts()[i].Size(), 1u);
      }
      served[facts] = ServedRequests(counts);
    }
    // A lookup is served as a getattr; the attributes are taken as the
    // lookup or the listing left them. Nothing else changes.
    EXPECT_EQ(served[1]["getattr"] - served[0]["getattr"], mode.lookupsPerFile * static_cast<long>(files));
    for (const char* kind : {"opendir", "readdir", "readlink", "open", "read"}) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(served[1][kind], served[0][kind]);
    }
  }
}

// On a share, the totals come from the examinations that the listed files'
// facts cost anyway: where the walk enters every folder, not one request
// more; a folder it leaves out is read once, for its total alone.
TEST(EngineTotalsTest, OnAShareTheTotalsCostNoRequestBeyondTheWalksOwn) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  for (const std::string folder : {"", "a/", "a/b/", "c/", ".left-out/"}) {
    if (!folder.empty()) source.Folder(folder.substr(0, folder.size() - 1));
    for (int k = 0; k < 5; ++k) source.File(folder + "f" + std::to_string(k) + ".txt", std::string(k + 1, 'x'));
  }
  test::TempTree place;
  for (const bool entersDot : {true, false}) {
    SCOPED_TRACE(entersDot ? "every folder entered" : "a hidden folder left out");
    std::map<std::string, long> served[2];
    for (const bool totals : {false, true}) {
      SCOPED_TRACE(totals ? "with totals" : "facts alone");
      const std::string name = std::string(totals ? "with" : "without") + (entersDot ? "-all" : "-some");
      place.Folder(name);
      const std::string counts = place.Path(name + ".counts");
      {
        const test::MountedShare share({"--delay-us", "0", "--keep", "0", "--counts", counts, source.Root()},
                                       place.Path(name));
        if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
        test::RecordingHost host;
        ListingEngine engine(host, test::kRootSort);
        ListingOptions options;
        options.recurse = Recurse::Yes;
        options.readThreads = 4;
        options.readsFacts = true;
        options.entersDotFolders = entersDot;
        options.countsFolderTotals = totals;
        const std::string top = place.Path(name) + "/";
        engine.Walk(top, "*", options);
        engine.AssembleList(ListKind::Folders);
        // The stand-in serves read-only folders, whose "." records each.
        ASSERT_GE(engine.Entries().size(), 2u);
        if (totals) {
          for (const std::string& folder : engine.Entries().ToVector())
            EXPECT_EQ(engine.Totals().count(folder), 1u) << folder;
          EXPECT_EQ(engine.Totals().at(top), (FolderTotal{25, 75}));
          EXPECT_EQ(engine.Totals().at(top + "a/"), (FolderTotal{10, 30}));
        }
      }
      served[totals] = ServedRequests(counts);
    }
    if (entersDot) {
      for (const auto& [kind, count] : served[1]) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(count, served[0][kind]);
      }
    } else {
      // Opened once, a lookup per file in it and those of its opening by
      // its path; nothing else is read again.
      EXPECT_EQ(served[1]["opendir"] - served[0]["opendir"], 1);
      EXPECT_GE(served[1]["getattr"] - served[0]["getattr"], 5);
      EXPECT_LE(served[1]["getattr"] - served[0]["getattr"], 5 + 2);
      for (const char* kind : {"readlink", "open", "read"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(served[1][kind], served[0][kind]);
      }
    }
  }
}

// A sub-folder that the walk leaves out is read for its total on the walk's
// own thread: a stop ends that read too, at the next request. The
// stand-in holds the opening of a folder in it until the test has
// requested the stop; the folders below that one are never opened.
TEST(EngineTotalsTest, AStopEndsTheReadOfAFolderLeftOutAtItsNextRequest) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  source.File("a/f.txt", "x");
  for (const char* folder : {".left-out/held/below-1", ".left-out/held/below-2"})
    source.File(std::string(folder) + "/f.txt", "x");
  test::TempTree place;
  std::map<std::string, long> served;
  {
    place.Folder("share");
    const std::string counts = place.Path("share.counts");
    test::ShareHold hold("/.left-out/held");
    std::vector<std::string> arguments = {"--delay-us", "0", "--keep", "0", "--counts", counts};
    for (const std::string& argument : hold.Arguments()) arguments.push_back(argument);
    arguments.push_back(source.Root());
    const test::MountedShare share(arguments, place.Path("share"));
    if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
    std::stop_source stop;
    std::thread stopper([&] {
      // swallowed: a hold that never comes leaves the stop unrequested,
      // which the expectations below name.
      if (hold.WaitUntilHeld()) stop.request_stop();
      hold.Release();
    });
    test::RecordingHost host;
    ListingEngine engine(host, test::kRootSort);
    ListingOptions options;
    options.recurse = Recurse::Yes;
    options.readThreads = 4;
    options.readsFacts = true;
    options.countsFolderTotals = true;
    options.stop = stop.get_token();
    engine.Walk(place.Path("share") + "/", "*", options);
    stopper.join();
    engine.AssembleList(ListKind::Folders);
    EXPECT_TRUE(engine.Cancelled());
    // The share's walk was stopped: it has no total (a/ was walked whole
    // before, and keeps its own).
    EXPECT_EQ(engine.Totals().count(place.Path("share") + "/"), 0u);
  }
  served = ServedRequests(place.Path("share.counts"));
  // The share, a, the left-out folder and the held one; neither folder below.
  EXPECT_EQ(served["opendir"], 4);
}

} // namespace
} // namespace trevik::listing
