// `cmake --install` into a fresh prefix: what lands where, and that desktops, shells and man accept it.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/temp_tree.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

// The id names the metadata file and must also stand inside it as its id element, so the tests
// build both from this one value.
const std::string kAppStreamId = TREVIK_APPSTREAM_ID;

// Extraction stops at the first text that is not a number, so the sizes must be separated by
// blanks: "16 32" gives two sizes, "16;32" only the first.
std::vector<int> IconSizes() {
  std::vector<int> sizes;
  std::istringstream in(TREVIK_ICON_SIZES);
  for (int size; in >> size;) sizes.push_back(size);
  return sizes;
}

// A size of 48 gives share/icons/hicolor/48x48/apps/trevik.png, relative to the prefix like the
// argument of Installed().
std::string IconPath(int size) {
  return "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/trevik.png";
}

// GoogleTest builds a new fixture for each test, so every test installs into a tree of its own and
// cannot see what another one left there.
struct InstallTest : ::testing::Test {
  void SetUp() override {
    // --install copies what is already built and builds nothing itself, so the build folder has to
    // be complete before these tests run. A failed assertion here keeps the test body from
    // running.
    const test::CommandResult r =
        test::RunCommand({TREVIK_CMAKE_COMMAND, "--install", TREVIK_BUILD_DIR, "--prefix", prefix.Path("usr")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  std::string Installed(const std::string& relative) const { return prefix.Path("usr/" + relative); }

  test::TempTree prefix;
};

TEST_F(InstallTest, PutsEachFileWhereItsUsersLookAndNothingElse) {
  std::set<std::string> expected = {
      "bin/trevik",
      "bin/trevik-list",
      "share/applications/trevik.desktop",
      "share/metainfo/" + kAppStreamId + ".metainfo.xml",
      "share/man/man1/trevik.1.gz",
      "share/man/man1/trevik-list.1.gz",
      "share/bash-completion/completions/trevik-list",
      "share/doc/trevik/copyright",
      "share/doc/trevik/changelog.gz",
  };
  // The icons come from the same list of sizes the other tests use, so a new size in the build is
  // expected here without an edit.
  for (int size : IconSizes()) expected.insert(IconPath(size));
  std::set<std::string> installed;
  const fs::path root = Installed("");
  // Directories are passed over; files are compared by their path below usr, such as bin/trevik.
  // Comparing whole sets reports a missing file as well as an unexpected one.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), root).string());
  EXPECT_EQ(installed, expected);
}

TEST_F(InstallTest, ProgramsAreExecutableAndTheListerRunsFromThere) {
  for (const char* program : {"bin/trevik", "bin/trevik-list"}) {
    SCOPED_TRACE(program);
    const auto perms = fs::status(Installed(program)).permissions();
    // The bit for others is the one that counts for a user who neither owns the file nor is in its
    // group.
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none);
  }
  const test::CommandResult version = test::RunCommand({Installed("bin/trevik-list"), "--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  // Both streams are joined, so a stray message on stderr fails the test even when the version
  // itself is right.
  EXPECT_EQ(version.out + version.err, "trevik-list " TREVIK_PROJECT_VERSION "\n");

  test::TempTree tree;
  tree.File("in/a.txt");
  const test::CommandResult run =
      test::RunCommand({Installed("bin/trevik-list"), "-q", "-r", "-b", tree.Path("list"), tree.Path("in/")});
  EXPECT_EQ(run.status, 0) << run.err;
  // The list was asked for as "list" and is read from list.txt. Searching for the end of a line
  // leaves open what precedes the name, but does require the CR LF.
  EXPECT_NE(test::ReadFileBytes(tree.Path("list.txt")).find("a.txt\r\n"), std::string::npos);
}

TEST_F(InstallTest, DesktopEntryPassesItsValidator) {
  const test::CommandResult r = test::RunCommand({"desktop-file-validate", Installed("share/applications/trevik.desktop")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // A validator can print a warning and still exit with 0, so its silence is checked as well.
  EXPECT_EQ(r.out + r.err, "");
}

TEST_F(InstallTest, DesktopEntryStartsTheInstalledWindowOnAFolderWithItsIcon) {
  const std::string entry = test::ReadFileBytes(Installed("share/applications/trevik.desktop"));
  // Whole lines are kept, so the lookups below are exact: "Exec=trevik %f" does not match a line
  // with anything added.
  std::set<std::string> lines;
  std::istringstream in(entry);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  for (const char* line : {"Type=Application", "Exec=trevik %f", "Icon=trevik", "MimeType=inode/directory;",
                           "Terminal=false"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(lines.count(line), 1u);
  }
  bool japaneseName = false;
  // "Name[ja]=" is nine bytes long, so a longer line is one whose name is not empty.
  for (const std::string& line : lines)
    if (line.rfind("Name[ja]=", 0) == 0 && line.size() > 9) japaneseName = true;
  EXPECT_TRUE(japaneseName);
  // The entry names the program and the icon without a path; these two checks tie those bare names
  // to installed files.
  EXPECT_TRUE(test::Exists(Installed("bin/trevik")));
  EXPECT_TRUE(test::Exists(Installed(IconPath(48))));
}

TEST_F(InstallTest, AppStreamMetadataPassesItsValidatorAndNamesTheDesktopEntry) {
  const std::string metainfo = Installed("share/metainfo/" + kAppStreamId + ".metainfo.xml");
  // --no-net keeps the result independent of whether the addresses in the metadata can be reached.
  const test::CommandResult r = test::RunCommand({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string text = test::ReadFileBytes(metainfo);
  EXPECT_NE(text.find("<id>" + kAppStreamId + "</id>"), std::string::npos);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">trevik.desktop</launchable>"), std::string::npos);
}

// A release that forgot its notes shows the wrong version in a software
// centre and in the package's changelog.
TEST_F(InstallTest, ReleaseNotesStartWithTheProjectsVersion) {
  const std::string metainfo = test::ReadFileBytes(Installed("share/metainfo/" + kAppStreamId + ".metainfo.xml"));
  std::smatch release;
  // The search stops at the first release element, so the newest release has to be listed first.
  // The match refers into metainfo, which must therefore stay a named string while it is used.
  ASSERT_TRUE(std::regex_search(metainfo, release, std::regex(R"re(<release\s+version="([^"]*)")re")));
  EXPECT_EQ(release[1], TREVIK_PROJECT_VERSION);

  const test::CommandResult changelog = test::RunCommand({"gzip", "-dc", Installed("share/doc/trevik/changelog.gz")});
  ASSERT_EQ(changelog.status, 0) << changelog.err;
  // The closing parenthesis is part of the prefix, so with version 1.2 an entry for 1.2.1 does not
  // pass.
  EXPECT_EQ(changelog.out.rfind("trevik (" TREVIK_PROJECT_VERSION ") ", 0), 0u) << changelog.out.substr(0, 80);
}

TEST_F(InstallTest, ManualPagesAreTheBuiltOnesCompressed) {
  for (const char* name : {"trevik-list.1", "trevik.1"}) {
    SCOPED_TRACE(name);
    // The unpacked text is compared because the compressed bytes also depend on gzip's header and
    // level.
    const test::CommandResult r = test::RunCommand({"gzip", "-dc", Installed(std::string("share/man/man1/") + name + ".gz")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, test::ReadFileBytes(std::string(TREVIK_MAN_DIR "/") + name));
  }
}

// What the build wrote from the option table is what is installed.
TEST_F(InstallTest, BashCompletionIsTheBuiltOne) {
  const std::string installed = test::ReadFileBytes(Installed("share/bash-completion/completions/trevik-list"));
  // Without this check, two empty files would count as equal below.
  EXPECT_FALSE(installed.empty());
  EXPECT_EQ(installed, test::ReadFileBytes(TREVIK_COMPLETION_DIR "/trevik-list"));
  EXPECT_EQ(installed.find('@'), std::string::npos) << "a mark of the template is left";
}

// bash-completion finds a command's completion by its name in the
// completions folder of each data folder; nothing needs to be sourced by hand.
TEST_F(InstallTest, BashCompletionLoadsTheInstalledCompletionOnDemand) {
  ASSERT_TRUE(test::Exists(TREVIK_BASH_COMPLETION_SCRIPT)) << "install the Debian package bash-completion";
  // Prints the file that defines the function now completing trevik-list.
  constexpr const char* kLoad = R"(
source "$1" || exit 3
complete -p trevik-list >/dev/null 2>&1 && { echo "already completed before loading" >&2; exit 4; }
__load_completion trevik-list || { echo "no completion found" >&2; exit 5; }
registered=$(complete -p trevik-list) || exit 6
function=${registered#*-F }
function=${function%% *}
shopt -s extdebug
declare -F "$function" | cut -d' ' -f3-
)";
  // The data folders are replaced by the installed one, and the user's folder points to a name
  // nothing creates here, so a completion of the developer's own is not picked up. The word after
  // the script becomes $0, which makes the bash-completion path $1.
  const test::CommandResult r =
      test::RunCommand({"env", "XDG_DATA_DIRS=" + Installed("share"), "BASH_COMPLETION_USER_DIR=" + prefix.Path("none"),
                        "bash", "--norc", "--noprofile", "-c", kLoad, "bash", TREVIK_BASH_COMPLETION_SCRIPT});
  EXPECT_EQ(r.status, 0) << r.err;
  // With extdebug, declare -F prints the function's name, line and file; the fields from the third
  // on are the path, blanks included. Only this exact path shows that the copy just installed was
  // loaded.
  EXPECT_EQ(r.out, Installed("share/bash-completion/completions/trevik-list") + "\n");
}

TEST_F(InstallTest, IconsAreTheWindowsDrawingAtEverySize) {
  QImage drawing;
  ASSERT_TRUE(drawing.load(TREVIK_SOURCE_DIR "/packaging/icons/trevik.xpm", "XPM"));
  drawing = drawing.convertToFormat(QImage::Format_ARGB32);
  for (int size : IconSizes()) {
    SCOPED_TRACE(size);
    QImage icon;
    ASSERT_TRUE(icon.load(QString::fromStdString(Installed(IconPath(size))), "PNG"));
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    // With a drawing 32 pixels wide, size 64 gives factor 2, and icon pixel (5, 3) must equal
    // drawing pixel (2, 1). The factor comes from the width alone, so the drawing has to be
    // square.
    if (size % drawing.width() == 0) {
      // Whole multiples: every pixel of the drawing becomes a sharp square.
      const int factor = size / drawing.width();
      // Differences are counted so that a wrong icon gives one failure with a number, not one for
      // each pixel.
      int differing = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (icon.pixel(x, y) != drawing.pixel(x / factor, y / factor)) ++differing;
      EXPECT_EQ(differing, 0);
    } else {
      // Other sizes: transparent where the drawing's corners are, solid at its middle.
      EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
      EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0);
      EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
  }
}

} // namespace
} // namespace trevik
