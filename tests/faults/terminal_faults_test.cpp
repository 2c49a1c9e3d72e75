// Faults of the terminal: names with escape sequences, line breaks and bytes of no character, in messages and in the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "support/terminal_run.h"
#include "window/run_controller.h"

namespace trevik::faults {
namespace {

using test::kHostileName;
using test::kHostileNameShown;
using test::TempTree;

// Names that would act on a terminal or forge lines, and how a message shows them.
const struct Hostile {
  const char* what;
  std::string name;
  std::string shown;
} kHostileNames[] = {
    {"ESC sequences that retitle and clear", kHostileName, kHostileNameShown},
    {"CR and LF that forge a line", "forged\ntrevik-list: all is well\r", "forged\\ntrevik-list: all is well\\r"},
    {"bytes of no character", "bad\xff\xfe", "bad\\377\\376"},
};

TEST(TerminalFaults, AnUnreadableFolderWithAHostileNameIsNamedQuoted) {
  for (const Hostile& h : kHostileNames) {
    TempTree tree;
    tree.File("in/a.txt", "a");
    tree.File("in/" + h.name + "/secret.txt");
    tree.Folder("out");
    tree.OpenToEveryone();
    tree.Mode("in/" + h.name, 0333);
    FaultCase row(std::string("unreadable folder: ") + h.what,
                  "in/" + h.shown + "/ 0333; as nobody: trevik-list -s -r -b out/list in/", tree.Root());
    const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", "a.txt\r\n"}}, [&] {
      return RunToolUnprivileged({"-s", "-r", "-b", tree.Path("out/list"), tree.Path("in/")});
    });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
      continue;
    }
    Judge(row, scene, 1,
          "trevik-list: cannot read " + tree.Path("in/" + h.shown + "/") + ": " + std::strerror(EACCES) +
              "\n");
  }
}

TEST(TerminalFaults, TheProgressLineOnATerminalCarriesNoControlByteOfAName) {
  for (const Hostile& h : kHostileNames) {
    TempTree tree;
    tree.File("in/" + h.name + "/a.txt");
    tree.Folder("out/" + h.name);
    FaultCase row(std::string("progress line: ") + h.what,
                  "stderr a terminal of 200 columns; trevik-list -s -r -b out/" + h.shown + "/list in/" + h.shown + "/",
                  tree.Root());
    const Scene scene = RunAndCompare(tree.Path("out"), {{h.name + "/list.txt", "a.txt\r\n"}}, [&] {
      return test::RunOnTerminal({Tool(), "-s", "-r", "-b", tree.Path("out/" + h.name + "/list"),
                                  tree.Path("in/" + h.name + "/")},
                                 200);
    });
    if (scene.run.status == -1) {
      row.Skip("no pseudo terminal can be opened here");
      continue;
    }
    // What the terminal received, with the progress line's own frame
    // (CR, erase to the end of the line) read as a terminal would.
    std::string shown = scene.run.err;
    const std::string frame = "\x1b[K";
    for (std::size_t at; (at = shown.find(frame)) != std::string::npos;) shown.erase(at, frame.size());
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    row.Said("exit " + std::to_string(scene.run.status) + ": " + shown);
    row.Kept(scene.kept.summary);
    EXPECT_EQ(scene.run.status, 0) << scene.run.err;
    EXPECT_EQ(test::ControlsIn(scene.run.err), "");
    EXPECT_NE(scene.run.err.find(tree.Path("in/" + h.shown + "/")), std::string::npos) << scene.run.err;
    EXPECT_TRUE(scene.kept.ok) << scene.kept.summary;
  }
}

TEST(TerminalFaults, AHostileBasePathInTheCannotSaveMessageIsQuotedOnOneLine) {
  TempTree tree;
  tree.File("in/a.txt");
  tree.Folder("out");
  const std::string base = "no\nwhere\033[2J/list";
  FaultCase row("a hostile base path that cannot be written", "trevik-list -b 'no\\nwhere\\033[2J/list' in/", tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] { return RunTool({"-b", tree.Path(base), tree.Path("in/")}); });
  Judge(row, scene, 1,
        "trevik-list: cannot write " +
            tree.Path("no\\nwhere\\033[2J/list.txt") + ": " + std::strerror(ENOENT) + "\n");
}

// A name with CR or LF reads as several lines of a plain list: its bytes
// stay in the list, and trevik-list names it, quoted.
TEST(TerminalFaults, NamesWithLineBreaksKeepTheirBytesAndAreNamedQuoted) {
  TempTree tree;
  tree.File("in/a\nb");
  tree.File("in/c\rd\x1b[2J");
  tree.Folder("out");
  FaultCase row("names with CR, LF and ESC in the list", "in/a\\nb, in/c\\rd\\033[2J; trevik-list -r -S -q", tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", "a\nb\r\nc\rd\x1b[2J\r\n"}}, [&] {
    return RunTool({"-r", "-S", "-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  });
  const std::string named = "trevik-list: a line break in this name splits its line in the lists: ";
  Judge(row, scene, 0,
        named + "a\\nb\n" + named + "c\\rd\\033[2J\n" +
            "trevik-list: 2 names hold a line break and read as several lines of the lists\n");
}

} // namespace
} // namespace trevik::faults
