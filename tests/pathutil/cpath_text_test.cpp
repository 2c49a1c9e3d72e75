// cPath's text operations: taking a path apart, quoting, joining and recasing, in both path syntaxes.
#include "pathutil/cpath.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/separator.h"

namespace trevik::pathutil {
namespace {

// Whether the platform's case mapping is Unicode's full one (POSIX, ICU) or
// the one-to-one mapping of the Windows system.
constexpr bool kFullCaseMapping = platform::NativePathSyntax() == PathSyntax::Posix;

// A std::string, so that adding a raw literal to it joins texts; two bare literals cannot be
// added.
const std::string kQuote = "\"";

struct PartsCase {
  std::string fileName;
  std::string name;
  std::string ext;
  std::string folder;
};

// Each case gets a new object, and all getters are asked on that one object. The last check makes
// sure that none of them wrote its result back into FileName.
void ExpectParts(PathSyntax syntax, const std::vector<PartsCase>& cases) {
  for (const PartsCase& c : cases) {
    SCOPED_TRACE("FileName [" + c.fileName + "]");
    cPath path(syntax);
    path.FileName(c.fileName);
    EXPECT_EQ(path.GetFileName(), c.name);
    EXPECT_EQ(path.GetExt(), c.ext);
    EXPECT_EQ(path.GetPath(), c.folder);
    EXPECT_EQ(path.FileName(), c.fileName) << "taking the path apart changed it";
  }
}

// Without a backslash the first colon splits, and the folder is the text before it with ":\"
// added: "a:b:c" gives "a:\" and "b:c". The extension is searched in the name alone, so the dot in
// data.old does not give README one. A final dot gives an empty extension, and a leading dot
// counts like any other, so .profile has the extension "profile".
TEST(CPathParts, WindowsSyntaxSplitsAtBackslashOrElseAtTheFirstColon) {
  ExpectParts(PathSyntax::Windows, {
                                       {R"(C:\data\report.txt)", "report.txt", "txt", R"(C:\data\)"},
                                       {R"(C:\data\archive.tar.gz)", "archive.tar.gz", "gz", R"(C:\data\)"},
                                       {R"(C:\data.old\README)", "README", "", R"(C:\data.old\)"},
                                       {R"(C:\data\)", "", "", R"(C:\data\)"},
                                       {"C:report.txt", "report.txt", "txt", R"(C:\)"},
                                       {"a:b:c", "b:c", "", R"(a:\)"},
                                       {"report.txt", "report.txt", "txt", ""},
                                       {"file.", "file.", "", ""},
                                       {".profile", ".profile", "profile", ""},
                                       {"", "", "", ""},
                                   });
}

// Once there is a backslash, colons no longer matter: C:\a:b\c:d.txt is cut at its last backslash
// and both parts keep their colons. A lone ":" has nothing before it and still gives the folder
// ":\".
TEST(CPathParts, WindowsSyntaxPrefersTheLastBackslashOverAnyColon) {
  ExpectParts(PathSyntax::Windows, {
                                       {R"(C:\a:b\c:d.txt)", "c:d.txt", "txt", R"(C:\a:b\)"},
                                       {R"(\\server\share\x.y)", "x.y", "y", R"(\\server\share\)"},
                                       {R"(\)", "", "", R"(\)"},
                                       {":", "", "", R"(:\)"},
                                       // "/" is no separator in this syntax.
                                       {"C:/data/report.txt", "/data/report.txt", "txt", R"(C:\)"},
                                       {"data/report.txt", "data/report.txt", "txt", ""},
                                   });
}

// With no "/" in the text the folder is empty and the whole text is the name, even when it looks
// like a Windows path. Nothing is added to a folder in this syntax, since it already ends in the
// "/" where it was cut.
TEST(CPathParts, PosixSyntaxSplitsAtSlashOnlyAndColonIsAnOrdinaryCharacter) {
  ExpectParts(PathSyntax::Posix, {
                                     {"/data/report.txt", "report.txt", "txt", "/data/"},
                                     {"/data/archive.tar.gz", "archive.tar.gz", "gz", "/data/"},
                                     {"/data.old/README", "README", "", "/data.old/"},
                                     {"/data/", "", "", "/data/"},
                                     {"/", "", "", "/"},
                                     {"C:report.txt", "C:report.txt", "txt", ""},
                                     {"a:b:c", "a:b:c", "", ""},
                                     {"report.txt", "report.txt", "txt", ""},
                                     {"file.", "file.", "", ""},
                                     {".profile", ".profile", "profile", ""},
                                     {"", "", "", ""},
                                     {R"(C:\data\report.txt)", R"(C:\data\report.txt)", "txt", ""},
                                     {"docs/a:b/c.d", "c.d", "d", "docs/a:b/"},
                                 });
}

// The second row holds bytes that are not valid UTF-8. They must come back unchanged, so the split
// may neither decode the text nor replace what it cannot read.
TEST(CPathParts, MultibyteAndNonUtf8NamesAreTakenApartWithoutLosingABit) {
  ExpectParts(PathSyntax::Posix, {
                                     {"/データ/報告書.テキスト", "報告書.テキスト", "テキスト", "/データ/"},
                                     {"/d\xff/n\xfe.e\x80", "n\xfe.e\x80", "e\x80", "/d\xff/"},
                                 });
  // "表" is 0x95 0x5C in Shift_JIS, but this text is UTF-8, where no byte of a
  // multibyte character is ever a "\".
  ExpectParts(PathSyntax::Windows, {{R"(C:\表\ソ.txt)", "ソ.txt", "txt", R"(C:\表\)"}});
}

struct NameOnlyCase {
  std::string fileName;
  std::string nameOnly;
};

// The folder comes off first and the name is then cut at its last dot, so archive.tar.gz keeps
// "archive.tar" and the dot in data.d does no harm. The row "a:b.c:d" shows how the syntax
// matters: Windows takes "b.c:d" as the name and leaves "b", while Posix takes the whole text and
// leaves "a:b".
TEST(CPathNameOnly, DropsTheLastDotAndWhatFollows) {
  const std::vector<NameOnlyCase> windows = {
      {R"(C:\data\report.txt)", "report"}, {R"(C:\data\archive.tar.gz)", "archive.tar"},
      {R"(C:\data\file.)", "file"},        {".profile", ""},
      {R"(C:\data\README)", "README"},     {R"(C:\data\)", ""},
      {"", ""},                            {R"(C:\data.d\x)", "x"},
      {"a:b.c:d", "b"},
  };
  for (const NameOnlyCase& c : windows) {
    SCOPED_TRACE("Windows [" + c.fileName + "]");
    cPath path(PathSyntax::Windows);
    path.FileName(c.fileName);
    EXPECT_EQ(path.GetFileNameOnly(), c.nameOnly);
  }
  const std::vector<NameOnlyCase> posix = {
      {"/data/report.txt", "report"}, {"/data/archive.tar.gz", "archive.tar"}, {"/data/file.", "file"},
      {".profile", ""},               {"/data/README", "README"},              {"/data/", ""},
      {"", ""},                       {"/data.d/x", "x"},                      {"a:b.c:d", "a:b"},
  };
  for (const NameOnlyCase& c : posix) {
    SCOPED_TRACE("Posix [" + c.fileName + "]");
    cPath path(PathSyntax::Posix);
    path.FileName(c.fileName);
    EXPECT_EQ(path.GetFileNameOnly(), c.nameOnly);
  }
}

// The file name, the mode asked for and the text that AddDblQuot must return.
struct QuoteCase {
  std::string fileName;
  DoubleQuote mode;
  std::string quoted;
};

// A mark is added only at an end that does not have one, so a name already quoted on one side gets
// just the other mark. That also explains the empty name in Always mode: the mark put in front is
// at the same time the last character, and no second one follows. In WhereNeeded mode a name
// without a comma or blank comes back untouched, even with a stray mark on it.
TEST(CPathQuote, QuotesOnlyForCommaOrBlankUnlessAlwaysAsked) {
  const std::vector<QuoteCase> cases = {
      {R"(C:\My Files\a.txt)", DoubleQuote::WhereNeeded, kQuote + R"(C:\My Files\a.txt)" + kQuote},
      {R"(C:\data\a,b.txt)", DoubleQuote::WhereNeeded, kQuote + R"(C:\data\a,b.txt)" + kQuote},
      {R"(C:\data\a.txt)", DoubleQuote::WhereNeeded, R"(C:\data\a.txt)"},
      {R"(C:\data\a.txt)", DoubleQuote::Always, kQuote + R"(C:\data\a.txt)" + kQuote},
      {kQuote + R"(C:\My Files\a.txt)", DoubleQuote::WhereNeeded, kQuote + R"(C:\My Files\a.txt)" + kQuote},
      {R"(C:\My Files\a.txt)" + kQuote, DoubleQuote::WhereNeeded, kQuote + R"(C:\My Files\a.txt)" + kQuote},
      {kQuote + R"(C:\My Files\a.txt)" + kQuote, DoubleQuote::WhereNeeded, kQuote + R"(C:\My Files\a.txt)" + kQuote},
      {"", DoubleQuote::WhereNeeded, ""},
      {"", DoubleQuote::Always, kQuote},
      // Marks alone never make a name need quoting.
      {kQuote + "a.txt", DoubleQuote::WhereNeeded, kQuote + "a.txt"},
      {"a.txt" + kQuote, DoubleQuote::WhereNeeded, "a.txt" + kQuote},
      {kQuote, DoubleQuote::Always, kQuote},
      // Only U+0020 is a blank here: a tab and a full-width blank are not.
      {"a\tb.txt", DoubleQuote::WhereNeeded, "a\tb.txt"},
      {"a\u3000b.txt", DoubleQuote::WhereNeeded, "a\u3000b.txt"},
      {"/my files/a.txt", DoubleQuote::WhereNeeded, kQuote + "/my files/a.txt" + kQuote},
  };
  for (const QuoteCase& c : cases) {
    // The mode is printed as 1 for Always and 0 for WhereNeeded, which tells apart the rows that
    // share a file name.
    SCOPED_TRACE("FileName [" + c.fileName + "] Always=" + std::to_string(c.mode == DoubleQuote::Always));
    cPath path(PathSyntax::Windows);
    path.FileName(c.fileName);
    EXPECT_EQ(path.AddDblQuot(c.mode), c.quoted);
    EXPECT_EQ(path.FileName(), c.fileName) << "quoting changed FileName";
  }
}

// The first name would come back quoted if the default were Always, and the second would come back
// bare if the default never quoted.
TEST(CPathQuote, AnAbsentArgumentQuotesOnlyWhereNeeded) {
  cPath path(PathSyntax::Windows);
  path.FileName(R"(C:\data\a.txt)");
  EXPECT_EQ(path.AddDblQuot(), R"(C:\data\a.txt)");
  path.FileName(R"(C:\My Files\a.txt)");
  EXPECT_EQ(path.AddDblQuot(), kQuote + R"(C:\My Files\a.txt)" + kQuote);
}

// An absent name and an empty one are separate cases: nullopt calls GetFullPathName with the
// folder alone, while "" is passed on as a second argument. Both give the folder with its
// separator.
struct JoinCase {
  std::string folder;
  std::optional<std::string> name;
  std::string full;
};

// One const object serves all the rows, as the result depends on the arguments and the syntax and
// not on a stored file name.
void ExpectJoins(PathSyntax syntax, const std::vector<JoinCase>& cases) {
  const cPath path(syntax);
  for (const JoinCase& c : cases) {
    SCOPED_TRACE("PathName [" + c.folder + "] FileName [" + c.name.value_or("(absent)") + "]");
    EXPECT_EQ(c.name ? path.GetFullPathName(c.folder, *c.name) : path.GetFullPathName(c.folder), c.full);
  }
}

// Only the end of the folder is looked at. The name is added unchanged, so \report.txt after
// C:\data gives two backslashes, and "." or ".." parts are not resolved. An empty folder does not
// end in a separator and so gets one, which gives "\". Since "/" is no separator in this syntax,
// C:/data/ still gets a backslash.
TEST(CPathFullPathName, AddsOneSeparatorAndAppendsTheNameAsItIs) {
  ExpectJoins(PathSyntax::Windows, {
                                       {R"(C:\data)", "report.txt", R"(C:\data\report.txt)"},
                                       {R"(C:\data\)", "report.txt", R"(C:\data\report.txt)"},
                                       {R"(C:\data)", std::nullopt, R"(C:\data\)"},
                                       {R"(C:\)", std::nullopt, R"(C:\)"},
                                       {"", std::nullopt, R"(\)"},
                                       {"", "report.txt", R"(\report.txt)"},
                                       {R"(C:\data)", R"(\report.txt)", R"(C:\data\\report.txt)"},
                                       {R"(C:\data)", "", R"(C:\data\)"},
                                       {R"(..\x)", R"(.\y)", R"(..\x\.\y)"},
                                       {"C:/data/", "a", "C:/data/\\a"},
                                   });
  ExpectJoins(PathSyntax::Posix, {
                                     {"/data", "report.txt", "/data/report.txt"},
                                     {"/data/", "report.txt", "/data/report.txt"},
                                     {"/data", std::nullopt, "/data/"},
                                     {"/", std::nullopt, "/"},
                                     {"", std::nullopt, "/"},
                                     {"", "report.txt", "/report.txt"},
                                     {"/data", "/report.txt", "/data//report.txt"},
                                     {"/data", "", "/data/"},
                                     {R"(C:\data\)", "a", R"(C:\data\/a)"},
                                 });
}

// Joining works on its arguments alone, so a caller can use an object that already holds a name
// without losing it.
TEST(CPathFullPathName, DoesNotTouchTheFileNameProperty) {
  cPath path(PathSyntax::Posix);
  path.FileName("/kept/as.is");
  EXPECT_EQ(path.GetFullPathName("/other", "name"), "/other/name");
  EXPECT_EQ(path.FileName(), "/kept/as.is");
}

struct CleanCase {
  std::string fileName;
  std::string clean;
};

// Besides the recased name, each row checks that FileName still holds the original capitals.
void ExpectClean(PathSyntax syntax, const std::vector<CleanCase>& cases) {
  for (const CleanCase& c : cases) {
    SCOPED_TRACE("FileName [" + c.fileName + "]");
    cPath path(syntax);
    path.FileName(c.fileName);
    EXPECT_EQ(path.GetCleanFileName(), c.clean);
    EXPECT_EQ(path.FileName(), c.fileName);
  }
}

// The name is cut at its last dot, and the two parts are recased separately and joined again with
// a dot. ARCHIVE.TAR.GZ is thus "ARCHIVE.TAR" and "GZ", which become "Archive.tar" and "Gz"; the
// inner dot starts no new word. A part with any small letter stays as it is, as in MyFile.DOC. The
// dot is written even when a part is empty, so README gives "Readme." and an empty name gives ".".
TEST(CPathCleanFileName, RecasesAllCapitalPartsAndAlwaysHoldsTheDot) {
  ExpectClean(PathSyntax::Windows, {
                                       {R"(C:\DATA\REPORT.TXT)", "Report.Txt"},
                                       {R"(C:\data\Report.TXT)", "Report.Txt"},
                                       {R"(C:\data\report.txt)", "report.txt"},
                                       {R"(C:\data\MyFile.DOC)", "MyFile.Doc"},
                                       {R"(C:\DATA\ARCHIVE.TAR.GZ)", "Archive.tar.Gz"},
                                       {R"(C:\data\README)", "Readme."},
                                       {".PROFILE", ".Profile"},
                                       {R"(C:\data\)", "."},
                                       {"", "."},
                                       {"FILE.", "File."},
                                   });
  // In "A:B.C" the colon belongs to the name, so "A:B" is one word and its B becomes small. The
  // Windows syntax would take "A:" off as the folder.
  ExpectClean(PathSyntax::Posix, {
                                     {"/DATA/REPORT.TXT", "Report.Txt"},
                                     {"/data/README", "Readme."},
                                     {"/data/", "."},
                                     {"A:B.C", "A:b.C"},
                                 });
}

// CapitalizeWord is private; a FileName without "." puts the word in front of
// a bare "." in GetCleanFileName().
TEST(CPathCleanFileName, RecasesAWordOnlyWhenItIsAllCapitals) {
  // The first character keeps its capital and the rest become small, counted by position and not
  // by letter: "_AB" gives "_ab", since the underscore holds the first place, and an invalid byte
  // or a kana in front has the same effect. Characters without case do not stop a word from being
  // all capitals, as README2 shows. The digraph in ǄEMAL takes its title-case form ǅ, which
  // differs from its capital.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"REPORT", "Report"},
      {"TXT", "Txt"},
      {"README2", "Readme2"},
      {"A_B", "A_b"},
      {"Report", "Report"},
      {"txt", "txt"},
      {"MyFile", "MyFile"},
      {"2024", "2024"},
      {"", ""},
      {"A", "A"},
      {"_AB", "_ab"},
      // Full case mapping (POSIX): "ß" has no single upper-case letter, so a
      // word with it is not all capitals, while "SS" lower-cases to "ss". The
      // Windows mapping is one to one and leaves "ß" as its own capital.
      {"STRASSE", "Strasse"},
      {"STRAßE", kFullCaseMapping ? "STRAßE" : "Straße"},
      {"ＲＥＰＯＲＴ", "Ｒｅｐｏｒｔ"},
      {"ÉTÉ", "Été"},
      // Only the full mapping knows the final sigma.
      {"ΟΔΟΣ", kFullCaseMapping ? "Οδος" : "Οδοσ"},
      {"レポート", "レポート"},
      {"データABC", "データabc"},
      {"ǄEMAL", "ǅemal"},
      // Bytes that are not UTF-8 stay as they are; the letters around them are
      // still recased.
      {"REPORT\xff", "Report\xff"},
      {"\xffREPORT", "\xffreport"},
  };
  for (const auto& [word, recased] : words) {
    SCOPED_TRACE("word [" + word + "]");
    cPath path(PathSyntax::Posix);
    // The folder in front is cut off again by GetCleanFileName(). The words must hold neither "/"
    // nor ".", because either would split them and the word would no longer be recased as a whole.
    path.FileName("/any/" + word);
    EXPECT_EQ(path.GetCleanFileName(), recased + ".");
  }
}

TEST(CPathFileName, StoresAnyTextAsItComes) {
  cPath path(PathSyntax::Windows);
  EXPECT_EQ(path.FileName(), "");
  // The length is given because the text has a zero byte in it, at which the constructor for plain
  // C strings would stop. All 10 bytes must come back, among them one that is not valid UTF-8.
  const std::string odd = std::string(" \t\\\\..\0x\xff ", 10);
  path.FileName(odd);
  EXPECT_EQ(path.FileName(), odd);
  std::string source = "C:\\a.txt";
  path.FileName(source);
  // Changing the source afterwards would show through if FileName had kept only a view of the
  // caller's text.
  source[0] = 'D';
  EXPECT_EQ(path.FileName(), "C:\\a.txt") << "FileName must hold a copy";
}

// The numbers are those of the Windows shell and are expected on each platform, so an identifier
// means the same folder wherever it is passed to GetSpecialFolder.
TEST(CPathFolderConstants, AreTheShellIdentifiers) {
  const cPath path;
  EXPECT_EQ(path.Programs(), 2);
  EXPECT_EQ(path.Favorites(), 6);
  EXPECT_EQ(path.Startup(), 7);
  EXPECT_EQ(path.Recent(), 8);
  EXPECT_EQ(path.SendTo(), 9);
  EXPECT_EQ(path.StartMenu(), 11);
  EXPECT_EQ(path.Desktop(), 0);
  EXPECT_EQ(path.Fonts(), 20);
}

TEST(CPathSyntax, DefaultsToThePlatformsOwn) {
  // Compares the default only with what NativePathSyntax() says. The platform branches below pin
  // that function to a fixed value, without which both could be wrong together.
  EXPECT_EQ(cPath().Syntax(), NativePathSyntax());
  EXPECT_EQ(cPath(PathSyntax::Windows).Syntax(), PathSyntax::Windows);
#if defined(_WIN32)
  EXPECT_EQ(NativePathSyntax(), PathSyntax::Windows);
#else
  EXPECT_EQ(NativePathSyntax(), PathSyntax::Posix);
#endif
}

} // namespace
} // namespace trevik::pathutil
