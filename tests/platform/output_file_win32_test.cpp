// Tests of the line output file on Windows: the code page, the hidden temporary file, kept attributes, held files, killed runs' files.
#include "platform/output_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/temp_tree.h"
#include "support/windows_text.h"

namespace trevik::platform {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;
using test::Wide;

// Checks, through the Windows API and raw bytes, what the line writer leaves on disk while it
// works, after Commit and after a failure. Open starts a hidden temporary file beside the final
// name, the writes fill it, and Commit puts it at that name with the attributes of the file that
// was there at Open. Some tests hold a handle or swap a file between those calls, so the order of
// their steps matters. This mask picks the attributes that are compared; others, such as the
// archive bit, are ignored.
constexpr DWORD kWatched = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// For a missing file the call returns INVALID_FILE_ATTRIBUTES, all bits set, so a comparison with
// 0 under the mask fails instead of passing by accident.
DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

TEST(OutputFileWin32, AbandonLeavesTheOlderFileAndNothingElse) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "abandoned");
    TempTree tree;
    tree.File("list.lst", "older\r\n");
    {
      OutputFile file;
      ASSERT_TRUE(file.Open(tree.Path("list.lst")));
      file.WriteLine(std::string(100000, 'x'));
      if (!destroy) {
        file.Abandon();
        EXPECT_FALSE(file.Commit());
      }
    }
    EXPECT_EQ(ReadFileBytes(tree.Path("list.lst")), "older\r\n");
    EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.lst"});
  }
}

TEST(OutputFileWin32, WritesTheLinesInTheAnsiCodePageWithCrLfAndCountsWhatItCannotHold) {
  TempTree tree;
  const std::string path = tree.Path("out.txt");
  OutputFile file;
  ASSERT_TRUE(file.Open(path)) << file.Error();
  file.WriteLine("C:\\data\\日本語.txt");
  file.WriteLine("Zoë");
  file.Write("no line end");
  ASSERT_TRUE(file.Commit()) << file.Error();
  const UINT acp = GetACP();
  // Code page 932 holds the three kanji, two bytes each, but not ë, so one character becomes a
  // question mark and the count is 1.
  if (acp == 932) {
    EXPECT_EQ(ReadFileBytes(path), "C:\\data\\\x93\xFA\x96\x7B\x8C\xEA.txt\r\nZo?\r\nno line end");
    EXPECT_EQ(file.ReplacedCharacters(), 1u);
  } else if (acp == 1252) {
    // Code page 1252 is the reverse: ë is the single byte 0xEB and the three kanji are replaced,
    // so the count is 3, one for each character and not for each UTF-8 byte.
    EXPECT_EQ(ReadFileBytes(path), "C:\\data\\???.txt\r\nZo\xEB\r\nno line end");
    EXPECT_EQ(file.ReplacedCharacters(), 3u);
  } else {
    EXPECT_EQ(ReadFileBytes(path), ToSystemCodePage("C:\\data\\日本語.txt\r\nZoë\r\nno line end"));
  }
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFileWin32, FinalNameAppearsOnlyAtCommitAndTheTemporaryFileIsHidden) {
  TempTree tree;
  tree.File("out.txt", "older list\r\n");
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("out.txt")));
  file.WriteLine(std::string(200000, 'n'));  // more than a buffer, so some bytes are on disk
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), "older list\r\n");
  const std::vector<std::string> during = FolderNames(tree.Root());
  ASSERT_EQ(during.size(), 2u);
  // The prefix "~out.txt." is 9 characters long; the rest is taken from the name itself, so just
  // the prefix is tested. Index 1 relies on sorted names, where ~ comes after the letters.
  EXPECT_EQ(during[1], "~out.txt." + during[1].substr(9)) << "the temporary file lives beside the final name";
  EXPECT_NE(AttributesOf(tree.Path(during[1])) & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(AttributesOf(tree.Path("out.txt")) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(OutputFileWin32, NewFileIsVisibleAndWritable) {
  TempTree tree;
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("new.htm")));
  file.WriteLine("x");
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(AttributesOf(tree.Path("new.htm")) & kWatched, 0u);
}

TEST(OutputFileWin32, ReplacedFileKeepsItsAttributes) {
  for (const DWORD older : {DWORD{0}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_READONLY},
                            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
    SCOPED_TRACE(older);
    TempTree tree;
    tree.File("list.txt", "old");
    // FILE_ATTRIBUTE_NORMAL stands for no other attribute and lies outside the mask, so the case 0
    // reads back as 0.
    ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path("list.txt")).c_str(), older != 0 ? older : FILE_ATTRIBUTE_NORMAL));
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("list.txt")));
    file.WriteLine("new");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
    EXPECT_EQ(AttributesOf(tree.Path("list.txt")) & kWatched, older);
    EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
  }
}

TEST(OutputFileWin32, FileHeldOpenAgainstReplacingIsKeptAndNoStrayFileIsLeft) {
  TempTree tree;
  tree.File("list.txt", "older");
  // Another program reads the list and lets no one delete or rename it meanwhile.
  const HANDLE held = CreateFileW(Wide(tree.Path("list.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt")));
  file.WriteLine("new");
  // The result is kept aside so that the handle stays open through Commit, yet is closed before
  // the checks read the file and list the folder.
  const bool committed = file.Commit();
  CloseHandle(held);
  EXPECT_FALSE(committed);
  EXPECT_TRUE(file.Failed());
  EXPECT_NE(file.Error(), "");
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
}

TEST(OutputFileWin32, WhatCannotBeCreatedFailsAtOpenWithTheSystemsReason) {
  TempTree tree;
  tree.File("file");
  tree.Folder("folder");
  // These must fail already at Open, not at Commit. The long name has 304 characters, above the
  // 255 that Windows file systems allow for one name.
  const struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing folder", tree.Path("missing/out.txt")},
      {"a file on the way", tree.Path("file/out.txt")},
      {"a name too long", tree.Path(std::string(300, 'n') + ".txt")},
      {"a name no file can have", tree.Path("a<b>.txt")},
      {"a folder path without a name", tree.Path("folder/")},
      {"empty path", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputFile file;
    EXPECT_FALSE(file.Open(c.path));
    EXPECT_TRUE(file.Failed());
    EXPECT_NE(file.Error(), "");
    // Copied before the later calls, so that an ignored write or a failing Commit that altered the
    // text would show.
    const std::string reason = file.Error();
    file.WriteLine("ignored");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), reason) << "the first reason stays";
  }
  EXPECT_EQ(FolderNames(tree.Root()), (std::vector<std::string>{"file", "folder"}));
  EXPECT_EQ(FolderNames(tree.Path("folder")), std::vector<std::string>{});
}

TEST(OutputFileWin32, ReplacingAFolderFailsAndLeavesIt) {
  TempTree tree;
  tree.File("list.txt/inside", "keep");
  OutputFile file;
  // Open is expected to succeed although a folder has the name; the failure comes at Commit, when
  // the folder would have to give way to a file.
  ASSERT_TRUE(file.Open(tree.Path("list.txt")));
  file.WriteLine("new");
  EXPECT_FALSE(file.Commit());
  EXPECT_NE(file.Error(), "");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt/inside")), "keep");
}

// Sets the time `path` was last written to `minutes` ago.
void WrittenMinutesAgo(const std::string& path, int minutes) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER when{};
  when.LowPart = now.dwLowDateTime;
  when.HighPart = now.dwHighDateTime;
  // File times count units of 100 nanoseconds, so 5 minutes are 5 * 60 * 10,000,000 =
  // 3,000,000,000 units. That exceeds a 32-bit int, hence the cast before multiplying.
  when.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10'000'000;
  const FILETIME then{when.LowPart, when.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
  CloseHandle(file);
}

// A killed run leaves its hidden temporary file; the next run writing that
// name removes it, and leaves every file that a live run may still hold or
// that is not plainly one of them.
TEST(OutputFileWin32, TheNextRunRemovesAKilledRunsTemporaryFileAndNoOther) {
  TempTree tree;
  tree.File("list.txt", "older\r\n");
  // Removal needs all the conditions at once: hidden, old enough, the right name and form, and not
  // held open. The rows after the first miss one each.
  const struct Planted {
    std::string name;
    bool hidden;
    int minutesAgo;
    bool stays;
  } planted[] = {
      {"~list.txt.0123abcd.tmp", true, 5, false},  // a killed run's
      {"~list.txt.89abcdef.tmp", true, 5, true},   // held open below, as a live run holds its own
      {"~list.txt.00ff00ff.tmp", true, 0, true},   // written a moment ago
      {"~list.txt.11111111.tmp", false, 5, true},  // not hidden: not one of ours
      {"~list.txt.xyz.tmp", true, 5, true},        // not of that form
      {"~other.txt.0123abcd.tmp", true, 5, true},  // another name's
  };
  std::vector<std::string> staying = {"list.txt"};
  for (const Planted& p : planted) {
    tree.File(p.name, "partial");
    // The time is set after the contents are written, since writing would renew it; changing the
    // attributes afterwards leaves the last write time as it is.
    WrittenMinutesAgo(tree.Path(p.name), p.minutesAgo);
    if (p.hidden) {
      ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path(p.name)).c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    if (p.stays) staying.push_back(p.name);
  }
  std::sort(staying.begin(), staying.end());
  // Share mode 0 keeps others from opening the file, even to delete it, so this row must survive
  // although its name, age and attribute fit. The handle stays open until after Commit.
  const HANDLE live = CreateFileW(Wide(tree.Path("~list.txt.89abcdef.tmp")).c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt"))) << file.Error();
  file.WriteLine("new");
  ASSERT_TRUE(file.Commit()) << file.Error();
  CloseHandle(live);
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
  EXPECT_EQ(FolderNames(tree.Root()), staying);
}

// Only the file that was there when the run began is the older list: one
// put at its name during the run gives the new list none of its attributes.
TEST(OutputFileWin32, AFilePutAtTheNameDuringTheRunGivesTheListNoneOfItsAttributes) {
  TempTree tree;
  tree.File("list.txt", "older");
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt")));
  file.WriteLine("new");
  tree.File("planted.txt", "planted");
  ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path("planted.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // The move carries the planted file's attributes along, so at Commit the name is hidden and
  // system; the list, opened over a plain file, must still come out with neither.
  ASSERT_TRUE(MoveFileExW(Wide(tree.Path("planted.txt")).c_str(), Wide(tree.Path("list.txt")).c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
  EXPECT_EQ(AttributesOf(tree.Path("list.txt")) & kWatched, 0u);
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
}

} // namespace
} // namespace trevik::platform
