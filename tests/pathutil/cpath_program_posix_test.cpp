// cPath::GetExecFileFromDataFile on Linux: the default application of a document's type, in a sealed XDG setup.
#include "pathutil/cpath.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_in_child.h"
#include "support/sealed_desktop.h"
#include "support/temp_tree.h"
#include "base/false_warnings.h"

namespace trevik::pathutil {
namespace {

using test::RunInChild;
using test::TempTree;

// An array and not a pointer, so that sizeof gives the length, less 1 for the literal's closing
// zero. Read as a C string it would end after its eighth byte, at the first zero inside.
constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";

// A desktop of its own: one fake editor registered for plain text (and, in
// some tests, for folders), the system's MIME database to tell types apart,
// and nothing else of the machine's applications or settings.
class DocumentProgram : public ::testing::Test {
protected:
  void SetUp() override {
    // Leaves a mark when started, so a test can tell that nothing ran.
    tree_.File("bin/trevik-fake-editor", "#!/bin/sh\ntouch \"$0.ran\"\n");
    tree_.Mode("bin/trevik-fake-editor", 0755);
    tree_.File("docs/report.txt", "plain text\n");
    tree_.File("docs/picture.png", std::string(kPngBytes, sizeof kPngBytes - 1));
  }

  // The table test calls this several times on one desktop, so a later registration has to take
  // the place of the earlier one.
  void RegisterEditor(const std::string& exec, const std::string& types) { desktop_.RegisterEditor(exec, types); }

  // The program for each of `fileNames`, asked in a child that sees only this desktop.
  std::vector<std::string> ProgramsFor(const std::vector<std::string>& fileNames) {
    std::string why;
    const auto programs = RunInChild(
        [&] {
          // Sealing happens inside the child and before the first lookup, so the test's own
          // process keeps its settings and no lookup sees the machine's.
          desktop_.Seal();
          std::vector<std::string> out;
          // One object serves all the names, so an answer left over from the name before would
          // show up as a wrong entry.
          cPath path;
          for (const std::string& name : fileNames) {
            path.FileName(name);
            out.push_back(path.GetExecFileFromDataFile());
          }
          return out;
        },
        &why);
    if (!programs) {
      ADD_FAILURE() << why;
      return {};
    }
    return *programs;
  }

  // Declared before desktop_, which is built from it: members are constructed in the order of
  // declaration and destroyed in reverse, so the tree outlives the desktop that refers to it.
  TempTree tree_;
  test::SealedDesktop desktop_{tree_};
};

TEST_F(DocumentProgram, GivesTheFullPathOfTheDefaultApplicationsProgram) {
  RegisterEditor(tree_.Path("bin/trevik-fake-editor"), "text/plain;");
  EXPECT_EQ(ProgramsFor({tree_.Path("docs/report.txt")}),
            (std::vector<std::string>{tree_.Path("bin/trevik-fake-editor")}));
  // The script touches its own path with ".ran" added, so this file exists only if the editor was
  // started.
  EXPECT_FALSE(test::Exists(tree_.Path("bin/trevik-fake-editor.ran"))) << "looking the program up started it";
}

// The registered command holds no folder, yet the answer must be a full path. The sealed search
// path therefore has to include the tree's bin folder.
TEST_F(DocumentProgram, FindsAProgramNamedBareInTheSearchPath) {
  RegisterEditor("trevik-fake-editor", "text/plain;");
  EXPECT_EQ(ProgramsFor({tree_.Path("docs/report.txt")}),
            (std::vector<std::string>{tree_.Path("bin/trevik-fake-editor")}));
}

// A blank ends the program's name only outside quotes: "bin dir/trevik editor" in quotes followed
// by --new gives the whole path with its blank, while an unquoted path ends at the blank before
// --new-window. A quote that is not closed leaves no word to take, and the answer is empty.
TEST_F(DocumentProgram, TakesTheFirstWordOfTheCommandLineWithItsQuotesTakenOff) {
  tree_.File("bin dir/trevik editor", "#!/bin/sh\n");
  tree_.Mode("bin dir/trevik editor", 0755);
  const std::string blank = tree_.Path("bin dir/trevik editor");
  const std::string plain = tree_.Path("bin/trevik-fake-editor");
  TREVIK_FALSE_RESTRICT_BEGIN
  const struct Case {
    const char* what;
    std::string exec;  // the Exec key, before " %f"
    std::string program;
  } cases[] = {
      {"a folder with a blank, in double quotes", "\"" + blank + "\"", blank},
      {"a folder with a blank, in single quotes", "'" + blank + "'", blank},
      {"in double quotes, with options after it", "\"" + tree_.Path("bin dir/") + "trevik editor\" --new", blank},
      {"options after the program", plain + " --new-window --name=x", plain},
      {"a bare name with options", "trevik-fake-editor --new-window", plain},
      {"an unclosed quote", "\"" + blank, ""},
  };
  TREVIK_FALSE_RESTRICT_END
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterEditor(c.exec, "text/plain;");
    EXPECT_EQ(ProgramsFor({tree_.Path("docs/report.txt")}), (std::vector<std::string>{c.program}));
  }
}

// A program is registered, but only for plain text. The picture exists and has no program for its
// type; the two .txt names would have one by their ending, but the documents are not there, and a
// missing document gives an empty answer.
TEST_F(DocumentProgram, IsEmptyForATypeWithoutProgramAndForAMissingDocument) {
  RegisterEditor(tree_.Path("bin/trevik-fake-editor"), "text/plain;");
  EXPECT_EQ(ProgramsFor({tree_.Path("docs/picture.png"), tree_.Path("docs/missing.txt"), tree_.Path("nowhere/a.txt")}),
            (std::vector<std::string>(3, "")));
}

TEST_F(DocumentProgram, IsEmptyWhenNoApplicationIsRegisteredAtAll) {
  EXPECT_EQ(ProgramsFor({tree_.Path("docs/report.txt")}), (std::vector<std::string>{""}));
}

// Asking for the docs folder in the same run proves that folders do have a program here. The empty
// answer for the empty name is thus a decision about the name and not a lack of a program.
TEST_F(DocumentProgram, AnEmptyFileNameIsNoDocumentEvenWhenFoldersHaveAProgram) {
  // The empty text must not stand for the current folder, whose type has a program here.
  RegisterEditor(tree_.Path("bin/trevik-fake-editor"), "text/plain;inode/directory;");
  EXPECT_EQ(ProgramsFor({"", tree_.Path("docs")}),
            (std::vector<std::string>{"", tree_.Path("bin/trevik-fake-editor")}));
}

// The name holds a single quote, a command separator, $(...) and backticks, so a shell given it
// unquoted or in simple quotes would run part of it. The lookup must still find the plain text
// program, and the checks below look for home/pwned and for the editor's mark.
TEST_F(DocumentProgram, ANameFullOfShellCharactersIsOnlyAName) {
  RegisterEditor(tree_.Path("bin/trevik-fake-editor"), "text/plain;");
  const std::string hostile = "a'; touch \"$HOME/pwned\" #$(touch pwned) `touch pwned` & b.txt";
  tree_.File("docs/" + hostile, "text\n");
  EXPECT_EQ(ProgramsFor({tree_.Path("docs/" + hostile)}),
            (std::vector<std::string>{tree_.Path("bin/trevik-fake-editor")}));
  EXPECT_FALSE(test::Exists(tree_.Path("home/pwned")));
  EXPECT_FALSE(test::Exists(tree_.Path("bin/trevik-fake-editor.ran")));
}

// Both values come back from the child together, because the object whose FileName is in question
// exists only there.
TEST_F(DocumentProgram, DoesNotChangeTheFileName) {
  RegisterEditor(tree_.Path("bin/trevik-fake-editor"), "text/plain;");
  std::string why;
  const std::string document = tree_.Path("docs/report.txt");
  const auto kept = RunInChild(
      [&] {
        desktop_.Seal();
        cPath path;
        path.FileName(document);
        const std::string program = path.GetExecFileFromDataFile();
        return std::vector<std::string>{program, path.FileName()};
      },
      &why);
  ASSERT_TRUE(kept) << why;
  EXPECT_EQ(*kept, (std::vector<std::string>{tree_.Path("bin/trevik-fake-editor"), document}));
}

} // namespace
} // namespace trevik::pathutil
