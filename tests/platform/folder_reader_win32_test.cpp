// Tests of the folder reader on Windows: names as UTF-8 of the wide names, the system's attribute words, identities.
#include "platform/folder_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "read_all.h"
#include "support/temp_tree.h"
#include "support/windows_text.h"
#include "support/under_wine.h"

namespace trevik::platform {
namespace {

using test::TempTree;
using test::Wide;

TEST(FolderReaderWin32, ReadsLargeFoldersCompletely) {
  TempTree tree;
  constexpr int kFiles = 1200;
  for (int i = 0; i < kFiles; ++i) tree.File("f" + std::to_string(i));
  const auto entries = ReadAll(tree.Root());
  // The entries "." and ".." are counted too, so 1200 files give 1202.
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kFiles) + 2);
}

TEST(FolderReaderWin32, GivesEveryNameOnceAsTheUtf8OfItsWideName) {
  // The character "𠮷" lies outside the 16-bit range: it takes two units in the wide name and four
  // bytes in UTF-8. Converting unit by unit would garble it, while the Japanese and Greek names
  // would still pass.
  ExpectEveryNameOnce({"plain.txt", "with blank.txt", "日本語のファイル.txt", "Ελληνικά.txt", "𠮷野家.txt", ".leading-dot",
                       "sub"});
}

TEST(FolderReaderWin32, AttributeWordsAreTheSystemsOwn) {
  TempTree tree;
  const struct Case {
    const char* name;
    bool folder;
    DWORD set;
  } cases[] = {
      {"file.txt", false, FILE_ATTRIBUTE_NORMAL},
      {"readonly.txt", false, FILE_ATTRIBUTE_READONLY},
      {"hidden.txt", false, FILE_ATTRIBUTE_HIDDEN},
      {"system.txt", false, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
      {"folder", true, 0},
      {"hidden-folder", true, FILE_ATTRIBUTE_HIDDEN},
  };
  for (const Case& c : cases) {
    if (c.folder)
      tree.Folder(c.name);
    else
      tree.File(c.name);
    // Zero leaves the entry with the attributes the system gave it when it was made.
    if (c.set != 0) {
      ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path(c.name)).c_str(), c.set)) << c.name;
    }
  }
  const auto entries = ReadAll(tree.Root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(entries.count(c.name), 1u);
    const std::uint32_t word = entries.at(c.name);
    // The system is asked again about the same path, so bits it adds by itself appear on both
    // sides and need no list here.
    EXPECT_EQ(word, GetFileAttributesW(Wide(tree.Path(c.name)).c_str())) << "as the system reports it";
    EXPECT_EQ((word & kAttrDirectory) != 0, c.folder);
    // FILE_ATTRIBUTE_NORMAL says that no other attribute is set. It is not a bit that stays beside
    // others, so looking for it in the word would prove nothing.
    if (c.set != FILE_ATTRIBUTE_NORMAL) {
      // Only the requested bits are compared, because the word may hold more: "hidden-folder" asks
      // for 2 and has the folder bit 16 as well, and 18 & 2 is 2.
      EXPECT_EQ(word & c.set, c.set);
    }
  }
  EXPECT_EQ(entries.at("folder"), std::uint32_t{kAttrDirectory}) << "a plain folder is exactly 16";
  EXPECT_NE(entries.at(".") & kAttrDirectory, 0u);
  EXPECT_NE(entries.at("..") & kAttrDirectory, 0u);
}

TEST(FolderReaderWin32, MayBeFolderIsExact) {
  TempTree tree;
  tree.File("file");
  tree.Folder("folder");
  FolderReader reader(tree.Root());
  ASSERT_TRUE(reader.IsOpen());
  int seen = 0;
  while (reader.Next()) {
    ++seen;
    SCOPED_TRACE(std::string(reader.Name()));
    // Equality fails in both directions, for a folder denied and for a file taken for a folder.
    // The two calls are arguments of one macro, so either may run first, and the result has to
    // hold in both orders.
    EXPECT_EQ(reader.MayBeFolder(), (reader.Attributes() & kAttrDirectory) != 0);
  }
  // The file and the folder plus "." and ".." make four.
  EXPECT_EQ(seen, 4);
}

TEST(FolderReaderWin32, IdentitiesTellFoldersApartAndNameTheSameFolderAlike) {
  TempTree tree;
  tree.Folder("top/sub");
  tree.File("top/file");
  FolderReader top(tree.Path("top/"));
  FolderReader topWithout(tree.Path("top"));
  FolderReader sub(tree.Path("top/sub"));
  FolderReader root(tree.Root());
  // All four readers must be open before their identities are compared, as each one serves as a
  // reference below.
  ASSERT_TRUE(top.IsOpen() && topWithout.IsOpen() && sub.IsOpen() && root.IsOpen());
  EXPECT_EQ(top.Id(), topWithout.Id());
  EXPECT_FALSE(top.Id() == sub.Id());
  std::map<std::string, std::optional<FolderId>> ids;
  while (top.Next()) ids[std::string(top.Name())] = top.EntryFolderId();
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.at("sub"), sub.Id());
  // The entry "." is compared with the reader opened without the final separator, so the listing
  // and both spellings of the path have to agree.
  EXPECT_EQ(ids.at("."), topWithout.Id());
  EXPECT_EQ(ids.at(".."), root.Id());
  EXPECT_EQ(ids.at("file"), std::nullopt);
  // Only the folder bit is checked, since the system may set others on a new folder.
  EXPECT_EQ(top.OwnAttributes() & kAttrDirectory, std::uint32_t{kAttrDirectory});
}

TEST(FolderReaderWin32, FailsToOpenWhatIsNoReadableFolderAndSaysWhy) {
  TempTree tree;
  tree.File("file.txt", "x");
  // The list covers missing folders, a file with and without a separator, an empty path, a NUL
  // inside a name and a byte that is not valid UTF-8 and so has no wide name. The reason's wording
  // is the system's, so the test asks only that there is one.
  for (const std::string& path : {tree.Path("missing/"), tree.Path("missing/deeper/"), tree.Path("file.txt"),
                                  tree.Path("file.txt/"), std::string(), tree.Path(std::string("a\0b", 3)),
                                  tree.Path("bad\xff")}) {
    SCOPED_TRACE(path);
    FolderReader reader(path);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_NE(reader.Error(), "");
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Name(), "");
  }
}

TEST(FolderReaderWin32, LinkToAFolderCarriesTheReparseBitAndTheTargetsIdentity) {
  TempTree tree;
  tree.Folder("target");
  // Windows keeps links to folders and links to files apart, so the directory flag is needed. The
  // second flag lets an ordinary account make the link when developer mode is on.
  const BOOL made = CreateSymbolicLinkW(Wide(tree.Path("link")).c_str(), Wide(tree.Path("target")).c_str(),
                                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  if (test::UnderWine()) GTEST_SKIP() << "Wine's CreateSymbolicLinkW reports success and creates nothing";
  if (!made) GTEST_SKIP() << "this account may not make symbolic links (no developer mode): " << GetLastError();
  FolderReader target(tree.Path("target"));
  FolderReader reader(tree.Root());
  ASSERT_TRUE(reader.IsOpen());
  bool found = false;
  while (reader.Next()) {
    if (reader.Name() != "link") continue;
    found = true;
    // The mask leaves out whatever other bits the system sets on the link.
    EXPECT_EQ(reader.Attributes() & (kAttrDirectory | kAttrSymbolicLink), std::uint32_t{kAttrDirectory | kAttrSymbolicLink});
    // The attributes describe the link, but the identity must be the target's, or a walk could not
    // recognise a folder it has already entered through a link.
    EXPECT_EQ(reader.EntryFolderId(), target.Id());
  }
  EXPECT_TRUE(found);
}

// The loop rule needs one identity per folder, by whatever drive letter it is
// reached: a letter made for a folder (as subst makes one) is the same volume.
TEST(FolderReaderWin32, SameFolderThroughTwoDriveLettersHasOneIdentity) {
  if (test::UnderWine()) GTEST_SKIP() << "Wine makes the volume serial from the drive letter, not from the volume";
  TempTree tree;
  tree.Folder("shared");
  const DWORD used = GetLogicalDrives();
  wchar_t letter = 0;
  // The search goes down from Z to M and stops at the first free letter. If Z is taken (bit 25 is
  // set) and Y is not (bit 24 is clear), it settles on Y.
  for (wchar_t c = L'Z'; c >= L'M' && letter == 0; --c)
    if ((used & (1u << (c - L'A'))) == 0) letter = c;
  if (letter == 0) GTEST_SKIP() << "no free drive letter";
  const std::wstring drive = std::wstring(1, letter) + L":";
  ASSERT_TRUE(DefineDosDeviceW(0, drive.c_str(), Wide(tree.Path("shared")).c_str())) << GetLastError();
  FolderReader direct(tree.Path("shared/"));
  // The backslash matters: "Z:" alone means the current folder on that drive, while "Z:\" means
  // its root, which is the shared folder.
  FolderReader lettered(std::string(1, static_cast<char>(letter)) + ":\\");
  const bool bothOpen = direct.IsOpen() && lettered.IsOpen();
  // Identities are compared only when both readers opened.
  const bool same = bothOpen && direct.Id() == lettered.Id();
  // The letter is removed before any assertion on the results, because a failed ASSERT leaves the
  // function at once and the letter would stay defined. The exact-match flag limits the removal to
  // the definition with this target.
  DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), Wide(tree.Path("shared")).c_str());
  ASSERT_TRUE(bothOpen) << direct.Error() << " / " << lettered.Error();
  EXPECT_TRUE(same);
}

} // namespace
} // namespace trevik::platform
