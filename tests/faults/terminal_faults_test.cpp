// Faults of the terminal: names with escape sequences, line breaks and bytes of no character, in messages and in the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_front.h"
#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "support/terminal_run.h"
#include "run/run_controller.h"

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
    {"marks, overrides and a line separator that reorder or break it", "exe.\u202Etxt\u2066\u2028\u200F",
     "exe.\\u{202E}txt\\u{2066}\\u{2028}\\u{200F}"},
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

// One folder whose name holds a CR over a big tree: every entry under it is
// such a name, and stderr names only the first of them.
TEST(TerminalFaults, AFolderWithACrOverABigTreeNamesAFewAndCountsTheRest) {
  constexpr int kFiles = 5000;
  TempTree tree;
  tree.Folder("in/cr\rfolder");
  MakeFiles(tree.Path("in/cr\rfolder/"), "f", kFiles);
  tree.Folder("out");
  // Sorted, digits after one prefix fall in the order of their bytes.
  std::vector<std::string> lines;
  for (int k = 0; k < kFiles; ++k) lines.push_back("cr\rfolder/f" + std::to_string(k) + "\r\n");
  std::sort(lines.begin(), lines.end());
  std::string list;
  for (const std::string& line : lines) list += line;
  FaultCase row("a folder with a CR over 5,000 files", "in/cr\\rfolder/ with 5,000 files; trevik-list -s -r -S -q",
                tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", list}}, [&] {
    return RunTool({"-s", "-r", "-S", "-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  });
  const std::string more = "trevik-list: ... and " + std::to_string(kFiles - cli::kLineBreaksNamed) + " more\n";
  const std::string count =
      "trevik-list: " + std::to_string(kFiles) + " names hold a line break and read as several lines of the lists\n";
  JudgeHolding(row, scene, 0, {more + count});
  EXPECT_EQ(std::count(scene.run.err.begin(), scene.run.err.end(), '\n'), static_cast<long>(cli::kLineBreaksNamed) + 2);
  EXPECT_TRUE(scene.run.err.ends_with(more + count));
}

} // namespace
} // namespace trevik::faults
