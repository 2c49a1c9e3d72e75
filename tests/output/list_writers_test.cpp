// Tests of the list file writers: exact bytes, turns to events, cancel, failures and HTML safety.
#include "output/list_writers.h"


#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "listing/listing_engine.h"
#include "listing/recording_host.h"
#include "platform/code_page.h"
#include "platform/output_file.h"
#include "platform/separator.h"
#include "support/temp_tree.h"

namespace trevik::output {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;
using Writer = void (*)(listing::ListingEngine&, std::string_view, platform::OutputFile&);

constexpr bool kBackslashIsSeparator = platform::kFolderSeparator == '\\';

std::string Golden(const std::string& name) {
  return test::ReadFileBytes(std::string(TREVIK_TEST_DATA_DIR) + "/golden/" + name);
}

Strings Lines(const std::string& bytes) {
  Strings lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What a browser does to a link target: entities first, then percent escapes.
std::string DecodeHtml(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) {
      out += "<unended entity>";
      break;
    }
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    if (entity == "amp") out.push_back('&');
    else if (entity == "lt") out.push_back('<');
    else if (entity == "gt") out.push_back('>');
    else if (entity == "quot") out.push_back('"');
    else if (entity.size() > 1 && entity[0] == '#') out.push_back(static_cast<char>(std::stoi(std::string(entity.substr(1)))));
    else out += "<unknown entity>";
    i = end;
  }
  return out;
}

std::string DecodePercent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

class WritersTest : public ::testing::Test {
protected:
  void SetList(const Strings& entries) {
    engine.EntryList.clear();
    for (const std::string& entry : entries) engine.EntryList.push_back(entry);
    engine.EntryLast = static_cast<std::int64_t>(entries.size()) - 1;
  }
  // Runs one writer into a real output file and gives back its bytes; the
  // file is put in place even after a cancel, to show what was written.
  std::string Write(Writer writer, std::string_view addText) {
    platform::OutputFile file;
    const std::string path = tree.Path("out");
    EXPECT_TRUE(file.Open(path)) << file.Error();
    writer(engine, addText, file);
    EXPECT_TRUE(file.Commit()) << file.Error();
    return test::ReadFileBytes(path);
  }
  void CancelAt(long n) {
    host.At(n, [this] { engine.CancelFlag = true; });
  }

  test::TempTree tree;
  test::RecordingHost host;
  listing::ListingEngine engine{host};
};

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
    host.eventCalls = 0;
    const std::string bytes = Write(c.writer, "docs/");
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes, Golden(c.golden));
    EXPECT_EQ(host.eventCalls, 2);
    EXPECT_FALSE(engine.CancelFlag);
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
      engine.CancelFlag = pending;
      host.journal.clear();
      const std::string bytes = Write(c.writer, "docs/");
      EXPECT_EQ(bytes, c.expected);
      EXPECT_THAT(host.journal, ElementsAre());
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
      host.actions.clear();
      host.eventCalls = 0;
      host.journal.clear();
      engine.CancelFlag = c.cancelAt == 0;
      if (c.cancelAt > 0) CancelAt(c.cancelAt);
      Strings expected;
      if (html) {
        expected.push_back("<HTML><BODY>");
        for (const std::string& line : c.listLines)
          expected.push_back("<A href=\"" + line + "\">" + line + "</a><BR>");
      } else {
        expected = c.listLines;
      }
      EXPECT_EQ(Lines(Write(html ? WriteHtml : WriteList, "p/")), expected);
      EXPECT_EQ(host.eventCalls, static_cast<long>(c.listLines.size()));
      // The writer's clean-up: status cleared, default pointer.
      ASSERT_GE(host.journal.size(), 2u);
      EXPECT_THAT(Strings(host.journal.end() - 2, host.journal.end()), ElementsAre("status:", "pointer"));
      EXPECT_TRUE(engine.CancelFlag);
    }
  }
}

TEST_F(WritersTest, LoopBoundIsTakenOnceBeforeTheLoop) {
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    SetList({"a", "b", "c"});
    host.actions.clear();
    host.eventCalls = 0;
    host.At(1, [this] { engine.EntryLast = 0; });
    const Strings lines = Lines(Write(html ? WriteHtml : WriteList, ""));
    EXPECT_EQ(lines.size(), html ? 5u : 3u);
  }
}

TEST_F(WritersTest, WriterStopsAfterTheFirstLineThatTheFileRefuses) {
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    SetList({"a", "b", "c"});
    host.eventCalls = 0;
    platform::OutputFile never;  // not opened: every write fails
    (html ? WriteHtml : WriteList)(engine, "", never);
    EXPECT_TRUE(never.Failed());
    EXPECT_EQ(host.eventCalls, 0);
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
    EXPECT_EQ(lines[1], platform::ToSystemCodePage("<A href=\"" + c.target + "\">" + c.text + "</a><BR>"));
    EXPECT_EQ(DecodePercent(DecodeHtml(c.target)), c.prefix + c.entry);
    EXPECT_EQ(DecodeHtml(c.text), c.prefix + c.entry);
    // Neither part can end its attribute or open a tag.
    for (const std::string* part : {&c.target, &c.text}) {
      EXPECT_EQ(part->find_first_of("\"<>"), std::string::npos);
    }
    // The plain list takes the name as it is.
    EXPECT_EQ(Write(WriteList, c.prefix), platform::ToSystemCodePage(c.prefix + c.entry + "\r\n"));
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
}

} // namespace
} // namespace trevik::output
