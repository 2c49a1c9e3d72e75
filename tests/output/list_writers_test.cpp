// Tests of the list file writers: exact bytes, turns to events, cancel, failures and HTML safety.
#include "output/list_writers.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/separator_replacement.h"
#include "listing/string_list.h"
#include "output/html_escape.h"
#include "base/false_warnings.h"
#include "platform/output_file.h"
#include "platform/separator.h"
#include "support/written_form.h"
#include "writers_fixture.h"
#include "support/temp_tree.h"

namespace trevik::output {
namespace {

using ::testing::ElementsAre;

constexpr bool kBackslashIsSeparator = platform::kFolderSeparator == '\\';

TEST_F(WritersTest, WorkedExampleIsByteExact) {
  struct Case {
    const char* name;
    Writer writer;
    std::string golden;
    std::size_t size;
  };
  for (const Case& c : {Case{"list", WriteList, "worked_example.lst", 28}, Case{"html", WriteHtml, "worked_example.htm", 120}}) {
    SCOPED_TRACE(c.name);
    SetList({"a.txt", "sub/b.txt"});
    progress.turns = 0;
    const std::string bytes = Write(c.writer, "docs/");
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes, Golden(c.golden));
    EXPECT_EQ(progress.turns, 2);
  }
}

// No entry line, so no turn and no cancel test: a pending cancel is not seen.
TEST_F(WritersTest, EmptyListWritesNoEntryLineAndGivesNoTurn) {
  struct Case {
    const char* name;
    Writer writer;
    std::string expected;
  };
  for (const Case& c : {Case{"list", WriteList, ""}, Case{"html", WriteHtml, Golden("empty.htm")}}) {
    for (const bool pending : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pending ? ", cancel pending" : ""));
      SetList({});
      progress.SetCancelled(pending);
      progress.turns = 0;
      const std::string bytes = Write(c.writer, "docs/");
      EXPECT_EQ(bytes, c.expected);
      EXPECT_EQ(progress.turns, 0);
    }
  }
  EXPECT_EQ(Golden("empty.htm").size(), 30u);
}

TEST_F(WritersTest, CancelIsTestedAfterEveryEntryLine) {
  const Strings entries{"e1", "e2", "e3", "e4", "e5"};
  struct Case {
    const char* name;
    long cancelAt;  // 0: the cancel is pending before the writer starts
    Strings listLines;
  };
  const Case cases[] = {
      {"noticed after the third line", 3, {"p/e1", "p/e2", "p/e3"}},
      {"already pending", 0, {"p/e1"}},
  };
  for (const Case& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (html ? ", html" : ", list"));
      SetList(entries);
      progress.actions.clear();
      progress.turns = 0;
      progress.SetCancelled(c.cancelAt == 0);
      if (c.cancelAt > 0) CancelAt(c.cancelAt);
      Strings expected;
      if (html) {
        expected.push_back("<HTML><BODY>");
        for (const std::string& line : c.listLines)
          expected.push_back("<A href=\"" + line + "\">" + line + "</a><BR>");
      } else {
        expected = c.listLines;
      }
      EXPECT_EQ(Lines(Write(html ? WriteHtml : WriteList, "p/", WriteEnd::Stopped)), expected);
      EXPECT_EQ(progress.turns, static_cast<long>(c.listLines.size()));
    }
  }
}

TEST_F(WritersTest, LoopBoundIsTakenOnceBeforeTheLoop) {
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    SetList({"a", "b", "c"});
    progress.actions.clear();
    progress.turns = 0;
    progress.At(1, [this] { list.push_back("d"); });
    const Strings lines = Lines(Write(html ? WriteHtml : WriteList, ""));
    EXPECT_EQ(lines.size(), html ? 5u : 3u);
  }
}

TEST_F(WritersTest, WriterStopsAfterTheFirstLineThatTheFileRefuses) {
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    SetList({"a", "b", "c"});
    progress.turns = 0;
    platform::OutputFile never;  // not opened: every write fails
    EXPECT_EQ((html ? WriteHtml : WriteList)(list, LineTexts{}, never, progress, {}), WriteEnd::Stopped);
    EXPECT_TRUE(never.Failed());
    EXPECT_EQ(progress.turns, 0);
  }
}

// Entries of one folder share its path in the list; written out, each is the
// whole path and name, with and without the separator replaced, whatever
// the folders before it were (paths of one length but other bytes, a path
// met again later, an entry with no shared path).
TEST_F(WritersTest, EntriesThatShareAFoldersPathAreWrittenWhole) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"/d/a&b/", "one.txt"}, {"/d/a&b/", "two <x>.txt"}, {"/d/a b/", "one.txt"}, {"/d/日本/", "写真.jpg"},
      {"", "/whole/entry.txt"}, {"/d/a&b/", "three.txt"}, {"/d/a b/", "%41.txt"},
  };
  listing::StringList whole;
  list.clear();
  for (const auto& [head, tail] : entries) {
    list.push_back(head, tail);
    whole.push_back(head + tail);
  }
  ASSERT_TRUE(list == whole);
  for (const Writer writer : {WriteList, WriteHtml}) {
    for (const std::optional<std::string_view> replacement : {std::optional<std::string_view>(), std::optional<std::string_view>("\\")}) {
      SCOPED_TRACE(std::string(writer == WriteList ? "list" : "html") + (replacement ? ", separator replaced" : ""));
      const std::string shared = Write(writer, "p/", WriteEnd::Complete, replacement);
      std::swap(list, whole);
      const std::string expected = Write(writer, "p/", WriteEnd::Complete, replacement);
      std::swap(list, whole);
      EXPECT_EQ(shared, expected);
      EXPECT_EQ(Lines(shared).size(), entries.size() + (writer == WriteHtml ? 2 : 0));
    }
  }
}

// Each name gives a link whose target, read back as a browser reads it, is
// the prefix and that very entry, and whose text shows the name and nothing
// that HTML would take as markup.
TEST_F(WritersTest, HtmlLinksAreSafeForOddNames) {
  struct Case {
    std::string prefix;
    std::string entry;
    std::string target;
    std::string text;
  };
  const Case cases[] = {
      {"docs/", "a.txt", "docs/a.txt", "docs/a.txt"},
      {"", "sub/b-c_d~e.txt", "sub/b-c_d~e.txt", "sub/b-c_d~e.txt"},
      {"", "a#b.txt", "a%23b.txt", "a#b.txt"},
      {"", "50%.txt", "50%25.txt", "50%.txt"},
      {"", "x\"y.txt", "x%22y.txt", "x&quot;y.txt"},
      {"", "<b>.txt", "%3Cb%3E.txt", "&lt;b&gt;.txt"},
      {"", "a&b c.txt", "a%26b%20c.txt", "a&amp;b c.txt"},
      {"", "日本語.txt", "%E6%97%A5%E6%9C%AC%E8%AA%9E.txt", "日本語.txt"},
      {"", "javascript:alert(1)", "javascript%3Aalert%281%29", "javascript:alert(1)"},
      {"", "tab\there\x7f.txt", "tab%09here%7F.txt", "tab&#9;here&#127;.txt"},
      {"", "line\nbreak", "line%0Abreak", "line&#10;break"},
      // On Windows "\" is the separator, and a path character like "/".
      {"", "a\\b.txt", kBackslashIsSeparator ? "a\\b.txt" : "a%5Cb.txt", "a\\b.txt"},
      {"", "C:\\data\\x:y.txt", kBackslashIsSeparator ? "C:\\data\\x%3Ay.txt" : "C%3A%5Cdata%5Cx%3Ay.txt",
       "C:\\data\\x:y.txt"},
      {"", "\xff\xfe.bin", "%FF%FE.bin", "\xff\xfe.bin"},
      // The prefix stays as typed, but is still made safe for HTML.
      {"http://host/x?a=1&b=\"2\"/", "f g.txt", "http://host/x?a=1&amp;b=&quot;2&quot;/f%20g.txt",
       "http://host/x?a=1&amp;b=&quot;2&quot;/f g.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix [" + c.prefix + "] entry [" + c.entry + "]");
    SetList({c.entry});
    const Strings lines = Lines(Write(WriteHtml, c.prefix));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], test::AsWritten("<A href=\"" + c.target + "\">" + c.text + "</a><BR>"));
    EXPECT_EQ(DecodePercent(DecodeHtml(c.target)), c.prefix + c.entry);
    EXPECT_EQ(DecodeHtml(c.text), c.prefix + c.entry);
    // Neither part can end its attribute or open a tag.
    for (const std::string* part : {&c.target, &c.text}) {
      EXPECT_EQ(part->find_first_of("\"<>"), std::string::npos);
    }
    // The plain list takes the name as it is.
    EXPECT_EQ(Write(WriteList, c.prefix), test::AsWritten(c.prefix + c.entry + "\r\n"));
  }
}

// With the separators replaced, only the entry's own start may hold a
// drive's colon (on Windows): a colon after a replaced separator, whether in
// the folder's path or in the name, is encoded, so that no part of a link
// can name a scheme.
TEST_F(WritersTest, ReplacedSeparatorsKeepOnlyTheDrivesColon) {
  const std::string s(1, platform::kFolderSeparator);
  const std::string drive = kBackslashIsSeparator ? "C:" : "C%3A";
  struct Case {
    std::string head;
    std::string tail;
  };
  const Case cases[] = {
      {"C:" + s + "data" + s, "x:y.txt"},
      {"C:" + s + "a:b" + s, "x:y.txt"},
      {"", "C:" + s + "a:b" + s + "x:y.txt"},
  };
  for (const std::string_view replacement : {std::string_view(""), std::string_view("\\")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("[" + c.head + "][" + c.tail + "] replaced by [" + std::string(replacement) + "]");
      list.clear();
      list.push_back(c.head, c.tail);
      const std::string r(replacement);
      const std::string middle = c.head == "C:" + s + "data" + s ? "data" : "a%3Ab";
      const std::string target = drive + r + middle + r + "x%3Ay.txt";
      const std::string text = "C:" + r + (middle == "data" ? "data" : "a:b") + r + "x:y.txt";
      const Strings lines = Lines(Write(WriteHtml, "", WriteEnd::Complete, replacement));
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[1], test::AsWritten("<A href=\"" + target + "\">" + text + "</a><BR>"));
    }
  }
}

TEST_F(WritersTest, EscapingHelpersTreatEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string encoded = PercentEncodeEntry(all);
  EXPECT_EQ(DecodePercent(encoded), all);
  for (const char ch : encoded) {
    const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                      ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/' || ch == '%' ||
                      (kBackslashIsSeparator && ch == '\\');
    EXPECT_TRUE(kept) << static_cast<int>(static_cast<unsigned char>(ch));
  }
  const std::string escaped = EscapeHtmlText(all);
  EXPECT_EQ(DecodeHtml(escaped), all);
  for (const char ch : escaped) {
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || ch == '<' || ch == '>' || ch == '"') << static_cast<int>(byte);
  }
  EXPECT_EQ(EscapeHtmlText(std::string(1, '\0')), "&#0;");
  EXPECT_EQ(PercentEncodeEntry(std::string(1, '\0')), "%00");

  // One byte at every place among plain ones, which are passed over many at
  // a time: the byte is escaped wherever it falls, and only it.
  for (const unsigned char byte : {0x01, 0x1F, 0x20, 0x22, 0x26, 0x27, 0x3C, 0x3E, 0x7E, 0x7F, 0x80, 0xE3, 0xFF}) {
    const bool needsEntity = byte < 0x20 || byte == 0x7F || byte == '&' || byte == '<' || byte == '>' || byte == '"';
    for (std::size_t at = 0; at < 20; ++at) {
      SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
      std::string text(20, 'a');
      text[at] = static_cast<char>(byte);
      const std::string escaped = EscapeHtmlText(text);
      EXPECT_EQ(DecodeHtml(escaped), text);
      EXPECT_EQ(escaped == text, !needsEntity);
      EXPECT_EQ(escaped.substr(0, at), text.substr(0, at));
      EXPECT_EQ(DecodePercent(PercentEncodeEntry(text)), text);
    }
  }
}

} // namespace
} // namespace trevik::output
