// Tests of the table of the files: cells a spreadsheet opens as text, one row per entry with its facts, stops.
#include "output/file_table.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_facts.h"
#include "platform/output_file.h"
#include "support/temp_tree.h"
#include "writers_fixture.h"

namespace trevik::output {
namespace {

using ::testing::ElementsAre;

const TableWords kWords{
    {"path", "name", "folder", "kind", "size", "modified", "created", "attributes", "files", "bytes"},
    {"file", "folder", "link", "other"},
};

// The cells of one row, read back as RFC 4180 says (a quoted cell may hold
// commas, quotes doubled and line ends).
std::vector<std::string> Cells(std::string_view row) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
        cells.back().push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back().push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back().push_back(c);
    }
  }
  return cells;
}

// The rows of a table: CR LF ends a row only outside quotes.
std::vector<std::string> Rows(const std::string& bytes) {
  std::vector<std::string> rows;
  std::string row;
  bool quoted = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '"') quoted = !quoted;
    if (!quoted && bytes.compare(i, 2, "\r\n") == 0) {
      rows.push_back(row);
      row.clear();
      ++i;
      continue;
    }
    row.push_back(bytes[i]);
  }
  if (!row.empty()) rows.push_back(row + "<no line end>");
  return rows;
}

TEST(TableCell, OpensAsTheTextItIs) {
  struct Case {
    std::string text;
    std::string cell;
  };
  for (const Case& c : std::vector<Case>{
           {"plain.txt", "\"plain.txt\""},
           {"", "\"\""},
           {"a,b", "\"a,b\""},
           {"say \"hi\"", "\"say \"\"hi\"\"\""},
           {"two\nlines", "\"two\nlines\""},
           {"cr\rhere", "\"cr\rhere\""},
           {"0123", "\"0123\""},
           {"=1+1", "\"'=1+1\""},
           {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
           {"+1", "\"'+1\""},
           {"-2", "\"'-2\""},
           {"@SUM(A1)", "\"'@SUM(A1)\""},
           {"\tTAB", "\"'\tTAB\""},
           {"\rCR", "\"'\rCR\""},
           {"a=1", "\"a=1\""},
           {"'quoted", "\"'quoted\""},
           {"日本語.txt", "\"日本語.txt\""},
       }) {
    SCOPED_TRACE(c.text);
    std::string out;
    AppendTableCell(c.text, out);
    EXPECT_EQ(out, c.cell);
  }
}

class FileTableTest : public WritersTest {
protected:
  std::vector<std::string> WriteRows(const std::vector<std::string>& targets, const std::vector<std::size_t>& ends,
                                     bool relative, LineTexts texts = {},
                                     WriteEnd expectedEnd = WriteEnd::Complete,
                                     const listing::FactsList* walkFacts = nullptr) {
    platform::OutputFile file;
    const std::string path = tree.Path("out.csv");
    EXPECT_TRUE(file.Open(path, platform::LineBytes::Utf8)) << file.Error();
    const EntryOrigins origins{targets, ends, relative, walkFacts};
    const TableForm form{.words = kWords, .attributes = false};
    EXPECT_EQ(WriteTable(list, texts, origins, form, file, progress, progress.stop.get_token()), expectedEnd);
    EXPECT_TRUE(file.Commit()) << file.Error();
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    return Rows(bytes.substr(3));
  }
  // The cells but the two times, which the tests of the times look at.
  static std::vector<std::string> Facts(const std::string& row) {
    std::vector<std::string> cells = Cells(row);
    if (cells.size() == 7) cells.resize(5);
    return cells;
  }
};

TEST_F(FileTableTest, EachEntryHasItsRowWithItsFacts) {
  tree.File("docs/a.txt", "hello");
  tree.File("docs/sub/=1+1", "");
  tree.Folder("docs/sub/inner");
  SetList({tree.Path("docs/a.txt"), tree.Path("docs/sub/=1+1"), tree.Path("docs/sub/inner/")});
  const std::string docs = tree.Path("docs/");
  const std::string sub = tree.Path("docs/sub/");
  const std::vector<std::string> rows = WriteRows({docs}, {3}, false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_THAT(Cells(rows[0]), ElementsAre("path", "name", "folder", "kind", "size", "modified", "created"));
  EXPECT_THAT(Facts(rows[1]), ElementsAre(tree.Path("docs/a.txt"), "a.txt", docs, "file", "5"));
  EXPECT_THAT(Facts(rows[2]), ElementsAre(tree.Path("docs/sub/=1+1"), "'=1+1", sub, "file", "0"));
  // A folder has no size; its name is its last part.
  EXPECT_THAT(Facts(rows[3]), ElementsAre(tree.Path("docs/sub/inner/"), "inner", sub, "folder", ""));
  // A modified time the system always keeps, in the form a spreadsheet reads.
  const std::string modified = Cells(rows[1])[5];
  const std::string_view form = "dddd-dd-dd dd:dd:dd";
  ASSERT_EQ(modified.size(), form.size()) << modified;
  for (std::size_t i = 0; i < form.size(); ++i) {
    SCOPED_TRACE(modified);
    if (form[i] == 'd') EXPECT_TRUE(modified[i] >= '0' && modified[i] <= '9');
    else EXPECT_EQ(modified[i], form[i]);
  }
  EXPECT_EQ(progress.turns, 3);
}

// The path is the plain list's line (prefix, separators replaced); the
// folder has the separators replaced too, without the prefix; relative
// entries are found below the target whose part of the list they are in.
TEST_F(FileTableTest, PathIsTheListsLineAndRelativeEntriesAreFoundBelowTheirTarget) {
  tree.File("one/a.txt", "1");
  tree.File("two/sub/a.txt", "22");
  SetList({"a.txt", test::Native("sub/a.txt")});
  const std::vector<std::string> rows =
      WriteRows({tree.Path("one/"), tree.Path("two/")}, {1, 2}, true, LineTexts{"docs:", std::string_view("|")});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(Facts(rows[1]), ElementsAre("docs:a.txt", "a.txt", "", "file", "1"));
  EXPECT_THAT(Facts(rows[2]), ElementsAre("docs:sub|a.txt", "a.txt", "sub|", "file", "2"));
}

// An entry that went away between the walk and the table keeps its row,
// with the facts it no longer has left empty; the table goes on.
TEST_F(FileTableTest, VanishedEntryKeepsItsRowWithEmptyFacts) {
  tree.File("d/here.txt", "abc");
  SetList({tree.Path("d/gone.txt"), tree.Path("d/here.txt")});
  const std::vector<std::string> rows = WriteRows({tree.Path("d/")}, {2}, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(Cells(rows[1]), ElementsAre(tree.Path("d/gone.txt"), "gone.txt", tree.Path("d/"), "", "", "", ""));
  EXPECT_THAT(Facts(rows[2]), ElementsAre(tree.Path("d/here.txt"), "here.txt", tree.Path("d/"), "file", "3"));
}

// The facts the walk read are the rows' own, whatever the disk holds by the
// time the table is written; facts that are not one per entry are not
// taken, and each entry is examined instead.
TEST_F(FileTableTest, RowsCarryTheWalksFactsWhereTheWalkReadThem) {
  tree.File("d/a.txt", "abc");
  tree.File("d/b.txt", "");
  SetList({tree.Path("d/a.txt"), tree.Path("d/b.txt")});
  listing::FactsList walk;
  platform::EntryFacts a;
  a.kind = platform::EntryKind::File;
  a.size = 12345;
  a.modified = 0;
  walk.push_back(a);
  walk.push_back(platform::EntryFacts{});  // went away before its examination
  const std::vector<std::string> rows = WriteRows({tree.Path("d/")}, {2}, false, {}, WriteEnd::Complete, &walk);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(Facts(rows[1]), ElementsAre(tree.Path("d/a.txt"), "a.txt", tree.Path("d/"), "file", "12345"));
  EXPECT_EQ(Cells(rows[1])[5], platform::LocalTimeText(0));
  EXPECT_EQ(Cells(rows[1])[6], "");
  EXPECT_THAT(Cells(rows[2]), ElementsAre(tree.Path("d/b.txt"), "b.txt", tree.Path("d/"), "", "", "", ""));

  listing::FactsList notOnePerEntry;
  notOnePerEntry.push_back(a);
  const std::vector<std::string> examined =
      WriteRows({tree.Path("d/")}, {2}, false, {}, WriteEnd::Complete, &notOnePerEntry);
  ASSERT_EQ(examined.size(), 3u);
  EXPECT_THAT(Facts(examined[1]), ElementsAre(tree.Path("d/a.txt"), "a.txt", tree.Path("d/"), "file", "3"));
  EXPECT_THAT(Facts(examined[2]), ElementsAre(tree.Path("d/b.txt"), "b.txt", tree.Path("d/"), "file", "0"));
}

TEST_F(FileTableTest, StopsAfterTheRowInWhichTheStopCame) {
  for (const char* name : {"a", "b", "c", "d"}) tree.File(std::string("d/") + name);
  SetList({tree.Path("d/a"), tree.Path("d/b"), tree.Path("d/c"), tree.Path("d/d")});
  CancelAt(2);
  const std::vector<std::string> rows = WriteRows({tree.Path("d/")}, {4}, false, {}, WriteEnd::Stopped);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Cells(rows[2])[1], "b");
}

} // namespace
} // namespace trevik::output
