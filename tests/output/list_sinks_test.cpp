// Tests of the one pass that fills every output at once: the same bytes as each writer alone, one turn per entry, stops.
#include "output/list_sinks.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/file_table.h"
#include "output/index_page.h"
#include "platform/output_file.h"
#include "platform/separator.h"
#include "support/temp_tree.h"
#include "writers_fixture.h"

namespace trevik::output {
namespace {

const TableWords kWords{
    {"path", "name", "folder", "kind", "size", "modified", "created", "attributes", "files", "bytes"},
    {"file", "folder", "link", "other"},
};

// The outputs of one pass, each in a real file, read back once put in place.
class OnePassTest : public WritersTest {
protected:
  struct Output {
    std::string path;
    platform::OutputFile file;
    std::unique_ptr<ListSink> sink;
  };
  enum class Kind { Plain, Page, Table, Index };

  Output& Add(Kind kind, const LineTexts& texts) {
    auto output = std::make_unique<Output>();
    output->path = tree.Path("pass" + std::to_string(outputs.size()));
    EXPECT_TRUE(output->file.Open(output->path)) << output->file.Error();
    switch (kind) {
    case Kind::Plain: output->sink = std::make_unique<PlainListSink>(output->file); break;
    case Kind::Page: output->sink = std::make_unique<LinkPageSink>(output->file, texts); break;
    case Kind::Table: output->sink = std::make_unique<FileTableSink>(output->file, origins, form); break;
    case Kind::Index: output->sink = std::make_unique<IndexPageSink>(output->file, texts, origins, index); break;
    }
    outputs.push_back(std::move(output));
    return *outputs.back();
  }
  // Feeds the list in one pass, as a run does; each file is put in place
  // even after a stop, to show what was written.
  std::vector<std::string> Pass(const LineTexts& texts, WriteEnd expected = WriteEnd::Complete) {
    ListPass pass(texts);
    for (const auto& output : outputs) pass.Add(*output->sink);
    EXPECT_TRUE(pass.Begin());
    WriteEnd end = pass.Feed(list, nullptr, 0, list.size(), 0, ends, &progress, progress.stop.get_token());
    if (end == WriteEnd::Complete) end = pass.End(&progress, progress.stop.get_token());
    EXPECT_EQ(end, expected);
    std::vector<std::string> written;
    for (const auto& output : outputs) {
      EXPECT_TRUE(output->file.Commit()) << output->file.Error();
      written.push_back(test::ReadFileBytes(output->path));
    }
    return written;
  }

  std::string target = tree.Path("in") + platform::kFolderSeparator;
  std::vector<std::string> targets{target};
  std::vector<std::size_t> ends;
  EntryOrigins origins{targets, ends, true};
  TableForm form{.words = kWords};
  IndexForm index = [this] {
    IndexForm form;
    form.words.title = "index";
    form.pageFolder = tree.Root();
    return form;
  }();
  std::vector<std::unique_ptr<Output>> outputs;
};

TEST_F(OnePassTest, EveryOutputGetsTheBytesItsWriterAloneGives) {
  tree.File("in/a&b.txt", "12345");
  tree.File("in/sub/日本 語.txt");
  const std::string sub = std::string("sub") + platform::kFolderSeparator;
  const Strings entries{"a&b.txt", sub + "日本 語.txt", sub + "gone%20.txt"};
  struct Case {
    const char* name;
    std::string prefix;
    std::optional<std::string_view> replacement;
  };
  const Case cases[] = {
      {"plain", "", std::nullopt},
      {"prefix and replacement", "docs/&", "::"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetList(entries);
    ends = {list.size()};
    const LineTexts texts{c.prefix, c.replacement};
    const std::string plain = Write(WriteList, c.prefix, WriteEnd::Complete, c.replacement);
    const std::string page = Write(WriteHtml, c.prefix, WriteEnd::Complete, c.replacement);
    platform::OutputFile tableFile;
    ASSERT_TRUE(tableFile.Open(tree.Path("table")));
    ASSERT_EQ(WriteTable(list, texts, origins, form, tableFile, progress, {}), WriteEnd::Complete);
    ASSERT_TRUE(tableFile.Commit());
    const std::string table = test::ReadFileBytes(tree.Path("table"));
    platform::OutputFile indexFile;
    ASSERT_TRUE(indexFile.Open(tree.Path("index")));
    ASSERT_EQ(WriteIndexPage(list, texts, origins, index, indexFile, progress, {}), WriteEnd::Complete);
    ASSERT_TRUE(indexFile.Commit());
    const std::string page2 = test::ReadFileBytes(tree.Path("index"));

    outputs.clear();
    for (const Kind kind : {Kind::Plain, Kind::Page, Kind::Plain, Kind::Table, Kind::Index}) Add(kind, texts);
    progress.turns = 0;
    EXPECT_EQ(Pass(texts), (Strings{plain, page, plain, table, page2}));
    // One turn for all the outputs' lines of an entry, and the index page's
    // own as it writes each file at its end.
    EXPECT_EQ(progress.turns, 2 * static_cast<long>(entries.size()));
  }
}

TEST_F(OnePassTest, AStopEndsEveryOutputAfterTheSameEntry) {
  SetList({"e1", "e2", "e3", "e4"});
  const LineTexts texts{"p/", std::nullopt};
  for (const Kind kind : {Kind::Plain, Kind::Page}) Add(kind, texts);
  CancelAt(2);
  const Strings written = Pass(texts, WriteEnd::Stopped);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(Lines(written[0]), (Strings{"p/e1", "p/e2"}));
  // The page has its header and the same two links, and no footer.
  EXPECT_EQ(Lines(written[1]), (Strings{"<HTML><BODY>", "<A href=\"p/e1\">p/e1</a><BR>", "<A href=\"p/e2\">p/e2</a><BR>"}));
  EXPECT_EQ(progress.turns, 2);
}

} // namespace
} // namespace trevik::output
