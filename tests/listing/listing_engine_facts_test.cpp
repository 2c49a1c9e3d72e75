// Tests that every entry of a walk's list keeps its own facts, read with the walk, in every order and form of the list.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/engine_fixture.h"
#include "platform/file_facts.h"
#include "platform/separator.h"

namespace trevik::listing {
namespace {

namespace fs = std::filesystem;

// The number in a name such as "M_250.txt" or "sub_31": the file's size and
// the minutes past the epoch of the tree at which the entry was modified.
std::uint64_t NumberIn(std::string_view name) {
  const std::size_t from = name.rfind('_') + 1;
  const std::size_t to = name.find('.', from);
  const std::string digits(name.substr(from, to == std::string_view::npos ? to : to - from));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("no number in \"" + std::string(name) + "\"");
  return std::stoull(digits);
}

std::string_view LastPart(std::string_view entry) {
  if (entry.size() > 1 && entry.back() == platform::kFolderSeparator) entry.remove_suffix(1);
  return entry.substr(entry.rfind(platform::kFolderSeparator) + 1);
}

#ifdef _WIN32
constexpr bool kFolderTimesSet = false;
#else
constexpr bool kFolderTimesSet = true;
#endif

class EngineFactsTest : public EngineTest {
protected:
  // Two targets, each with files whose names say their sizes and times, in
  // an order that sorting changes, and sub-folders that a folder list
  // records (each has a plain folder in it).
  void SetUp() override {
    for (const std::string& target : {std::string("one"), std::string("two")}) {
      const std::string offset = target == "one" ? "" : "1";
      for (const std::string& name : {"z_1" + offset + "7.txt", "b_3" + offset + ".txt", "M_25" + offset + ".txt"})
        AddFile(target + "/" + name);
      AddFile(target + "/sub_4" + offset + "/k_40" + offset + ".txt");
      AddFile(target + "/sub_4" + offset + "/A_9" + offset + ".txt");
      AddFolder(target + "/sub_4" + offset + "/deeper_6" + offset);
      AddFile(target + "/sub_4" + offset + "/deeper_6" + offset + "/inner_8" + offset + "/c_2" + offset + ".txt");
    }
    // The folders' times last: filling a folder changes its own. Under Wine
    // std::filesystem cannot set a folder's time (it is refused, "Permission
    // denied"): there the folders keep theirs, which their examination
    // still gives.
    if (kFolderTimesSet) {
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) Touch(*it);
      Touch("one");
      Touch("two");
    }
    targets = {tree.Path("one") + std::string(platform::kFolderSeparatorText), tree.Path("two") + std::string(platform::kFolderSeparatorText)};
  }
  void AddFile(const std::string& relative) {
    tree.File(relative, std::string(NumberIn(relative), 'x'));
    Touch(relative);
    for (std::size_t cut = relative.find('/', 4); cut != std::string::npos; cut = relative.find('/', cut + 1))
      folders.push_back(relative.substr(0, cut));
  }
  void AddFolder(const std::string& relative) {
    tree.Folder(relative);
    folders.push_back(relative);
  }
  void Touch(const std::string& relative) {
    const std::string name(LastPart(relative));
    const auto minutes = std::chrono::minutes(name.find('_') == std::string::npos ? 1 : NumberIn(name));
    fs::last_write_time(fs::u8path(tree.Path(relative)), fs::file_time_type::clock::now() - std::chrono::hours(48) +
                                                                     minutes);
  }

  std::vector<std::string> folders;
  std::vector<std::string> targets;
};

TEST_F(EngineFactsTest, EveryRowKeepsItsOwnFactsSortedRelativeFolderOnlyOnOneThreadOrMany) {
  struct Case {
    unsigned threads;
    bool sorted;
    bool relative;
    bool folderOnly;
  };
  std::vector<Case> cases;
  for (const unsigned threads : {1u, 8u})
    for (const bool sorted : {false, true})
      for (const bool relative : {false, true})
        for (const bool folderOnly : {false, true}) cases.push_back({threads, sorted, relative, folderOnly});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads" + (c.sorted ? ", sorted" : "") +
                 (c.relative ? ", relative" : "") + (c.folderOnly ? ", folders" : ""));
    options.readThreads = c.threads;
    options.sortList = c.sorted;
    options.relativeNames = c.relative;
    options.readsFacts = true;
    options.recurse = Recurse::Yes;
    host.folderOnly = c.folderOnly;
    engine.Walk(targets, Strings{"*"}, options);
    engine.AssembleList(host.Kind());
    const StringList& entries = engine.Entries();
    const FactsList& facts = engine.Facts();
    ASSERT_EQ(facts.size(), entries.size());
    // Each target's six files (plain folders are never listed); a folder
    // list has each of its four folders, whose "." is a plain folder.
    ASSERT_EQ(entries.size(), c.folderOnly ? 8u : 12u);
    const std::vector<std::size_t>& ends = engine.TargetEnds();
    ASSERT_EQ(ends.size(), 2u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string entry = entries[i].ToString();
      SCOPED_TRACE(entry);
      // A folder list holds full paths whatever the names.
      std::string path = c.relative && !c.folderOnly ? targets[i < ends[0] ? 0 : 1] + entry : entry;
      if (path.back() == platform::kFolderSeparator) path.pop_back();
      EXPECT_EQ(facts[i], platform::KeptFacts(platform::ExamineEntry(path)));
      const std::string_view name = LastPart(entry);
      const bool isFile = name.find('.') != std::string_view::npos;
      EXPECT_EQ(facts[i].kind, isFile ? platform::EntryKind::File : platform::EntryKind::Folder);
      if (isFile) EXPECT_EQ(facts[i].Size(), NumberIn(name));
      else EXPECT_FALSE(facts[i].Size());
      ASSERT_TRUE(facts[i].Modified());
      if (name.find('_') != std::string_view::npos && (isFile || kFolderTimesSet)) {
        // The modified times follow the names too, a minute apart at least.
        const std::int64_t expected = facts[i].modified - static_cast<std::int64_t>(NumberIn(name)) * 60;
        for (std::size_t k = 0; k < entries.size(); ++k) {
          const std::string otherEntry = entries[k].ToString();
          const std::string_view other = LastPart(otherEntry);
          if (other.find('_') == std::string_view::npos) continue;
          if (!kFolderTimesSet && other.find('.') == std::string_view::npos) continue;
          EXPECT_NEAR(static_cast<double>(facts[k].modified - static_cast<std::int64_t>(NumberIn(other)) * 60),
                      static_cast<double>(expected), 1.0)
              << other;
        }
      }
    }
    stop = std::stop_source();
    options.stop = stop.get_token();
  }
}

TEST_F(EngineFactsTest, AWalkThatReadsNoFactsKeepsNone) {
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(threads);
    options.readThreads = threads;
    EXPECT_EQ(Run("*").size(), 12u);
    EXPECT_TRUE(engine.Facts().empty());
  }
}

TEST_F(EngineFactsTest, AnEntryThatVanishesBeforeItsExaminationKeepsItsRow) {
  // One thread reads each folder as the walk comes to it and examines each
  // entry as it is listed (on Linux; Windows' read gives the facts with the
  // name): the file goes in the turn that comes between.
  options.readThreads = 1;
  options.readsFacts = true;
  const std::string root = tree.Path("one") + std::string(platform::kFolderSeparatorText);
  // The folder's turn, then the one of the only entry the pattern matches.
  host.At(2, [&] { fs::remove(fs::u8path(root + "b_3.txt")); });
  engine.Walk(std::vector<std::string>{root}, Strings{"b_3.txt"}, options);
  engine.AssembleList(host.Kind());
  ASSERT_EQ(List(), Strings{root + "b_3.txt"});
  ASSERT_EQ(engine.Facts().size(), 1u);
#ifdef _WIN32
  // The find data gave them with the name: the facts as the read found them.
  EXPECT_EQ(engine.Facts()[0].kind, platform::EntryKind::File);
  EXPECT_EQ(engine.Facts()[0].Size(), 3u);
#else
  EXPECT_EQ(engine.Facts()[0], platform::EntryFacts{});
#endif
}

} // namespace
} // namespace trevik::listing
