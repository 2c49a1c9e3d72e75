// Tests of the list file writers: exact bytes, turns to events, cancel, failures and HTML safety.
#include "output/list_writers.h"

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "listing/separator_replacement.h"
#include "listing/string_list.h"
#include "output/html_escape.h"
#include "platform/false_warnings.h"
#include "platform/output_file.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::output {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;
using Writer = WriteEnd (*)(const listing::StringList&, const LineTexts&, platform::OutputFile&, WriteProgress&);

// The turns a writer gives, counted, with an action at the N-th one and a
// cancel that the next answer reports.
struct ScriptedProgress : WriteProgress {
  bool StopAfterLine() override {
    ++turns;
    if (const auto it = actions.find(turns); it != actions.end()) it->second();
    if (onEveryTurn) onEveryTurn();
    return cancelled;
  }
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }

  long turns = 0;
  bool cancelled = false;
  std::map<long, std::function<void()>> actions;
  std::function<void()> onEveryTurn;
};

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
    list.clear();
    for (const std::string& entry : entries) list.push_back(entry);
  }
  // Runs one writer into a real output file and gives back its bytes; the
  // file is put in place even after a cancel, to show what was written.
  std::string Write(Writer writer, std::string_view addText, WriteEnd expectedEnd = WriteEnd::Complete,
                    std::optional<std::string_view> replacement = std::nullopt) {
    platform::OutputFile file;
    const std::string path = tree.Path("out");
    EXPECT_TRUE(file.Open(path)) << file.Error();
    EXPECT_EQ(writer(list, LineTexts{addText, replacement}, file, progress), expectedEnd);
    EXPECT_TRUE(file.Commit()) << file.Error();
    return test::ReadFileBytes(path);
  }
  void CancelAt(long n) {
    progress.At(n, [this] { progress.cancelled = true; });
  }

  test::TempTree tree;
  listing::StringList list;
  ScriptedProgress progress;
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
      progress.cancelled = pending;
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
      progress.cancelled = c.cancelAt == 0;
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
    EXPECT_EQ((html ? WriteHtml : WriteList)(list, LineTexts{}, never, progress), WriteEnd::Stopped);
    EXPECT_TRUE(never.Failed());
    EXPECT_EQ(progress.turns, 0);
  }
}

// A file size limit makes a buffered write fail in the middle of the list;
// from that line on the writer gives no further turn.
TEST_F(WritersTest, WriterStopsAtAWriteFailureInTheMiddleOfTheList) {
  tree.OpenToEveryone();
  const std::string path = tree.Path("limited");
  constexpr int kEntries = 5000;
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    std::string why;
    const std::optional<std::string> result = test::RunUnprivileged(
        [&]() -> std::string {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{0, 0};
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
          listing::StringList entries;
          for (int i = 0; i < kEntries; ++i) entries.push_back(std::string(60, 'x') + std::to_string(i));
          platform::OutputFile file;
          if (!file.Open(path)) return "open failed: " + file.Error();
          int turnsAfterFailure = 0;
          ScriptedProgress childProgress;
          childProgress.onEveryTurn = [&] { turnsAfterFailure += file.Failed() ? 1 : 0; };
          const WriteEnd end = (html ? WriteHtml : WriteList)(entries, LineTexts{}, file, childProgress);
          return std::to_string(childProgress.turns) + " " + std::to_string(turnsAfterFailure) + " " +
                 (file.Failed() && end == WriteEnd::Stopped ? "failed" : "not failed");
        },
        &why);
    ASSERT_TRUE(result.has_value()) << why;
    long turns = -1, after = -1;
    char state[32] = {};
    ASSERT_EQ(std::sscanf(result->c_str(), "%ld %ld %31s", &turns, &after, state), 3) << *result;
    EXPECT_STREQ(state, "failed");
    EXPECT_EQ(after, 0);
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, kEntries);
  }
}

// The replacement is made as each line is written: the list itself keeps
// its separators, and every output gets the same replaced lines.
TEST_F(WritersTest, SeparatorReplacementIsAppliedToEveryEntryLineAsItIsWritten) {
  struct Case {
    std::string replacement;
    std::string entry;
    std::string written;
  };
  const Case cases[] = {
      {"\\", "/data/sub/a.txt", "\\data\\sub\\a.txt"},
      {"", "/data/sub/a.txt", "datasuba.txt"},
      {"::", "sub/deeper/b", "sub::deeper::b"},
      {"/", "a/b", "a/b"},
      {"-", "no-separator", "no-separator"},
      {"-", "full\xef\xbc\xbcwidth/x", "full\xef\xbc\xbcwidth-x"},  // U+FF3C is no separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement + " " + c.entry);
    SetList({c.entry});
    EXPECT_EQ(Write(WriteList, "p:", WriteEnd::Complete, c.replacement), "p:" + c.written + "\r\n");
    const Strings page = Lines(Write(WriteHtml, "", WriteEnd::Complete, c.replacement));
    ASSERT_EQ(page.size(), 3u);
    TREVIK_FALSE_RESTRICT_BEGIN
    EXPECT_NE(page[1].find(">" + EscapeHtmlText(c.written) + "</a>"), std::string::npos) << page[1];
    TREVIK_FALSE_RESTRICT_END
    EXPECT_EQ(list[0], c.entry);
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
      {"", "a\\b.txt", "a%5Cb.txt", "a\\b.txt"},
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
    EXPECT_EQ(lines[1], "<A href=\"" + c.target + "\">" + c.text + "</a><BR>");
    EXPECT_EQ(DecodePercent(DecodeHtml(c.target)), c.prefix + c.entry);
    EXPECT_EQ(DecodeHtml(c.text), c.prefix + c.entry);
    // Neither part can end its attribute or open a tag.
    for (const std::string* part : {&c.target, &c.text}) {
      EXPECT_EQ(part->find_first_of("\"<>"), std::string::npos);
    }
    // The plain list takes the name as it is.
    EXPECT_EQ(Write(WriteList, c.prefix), c.prefix + c.entry + "\r\n");
  }
}

// With the separator replaced, the link must still lead where the text
// says: the prefix and the replacement as typed, only the names encoded.
TEST_F(WritersTest, LinkTargetKeepsThePrefixAndTheReplacementAsTyped) {
  struct Case {
    std::string prefix;
    std::string replacement;
    std::string entry;
    std::string target;  // as it stands in the page
    std::string text;    // as it stands in the page
  };
  const Case cases[] = {
      // A Windows user's share: the backslashes work as typed.
      {"\\\\server\\share\\", "\\", "sub/b.txt", "\\\\server\\share\\sub\\b.txt",
       "\\\\server\\share\\sub\\b.txt"},
      {"file:///C:/Data/", "/", "a b/c#d/e.txt", "file:///C:/Data/a%20b/c%23d/e.txt", "file:///C:/Data/a b/c#d/e.txt"},
      {"", "::", "sub/deeper/b", "sub::deeper::b", "sub::deeper::b"},
      {"", "", "/data/sub/a.txt", "datasuba.txt", "datasuba.txt"},
      // A replacement that HTML would read is escaped, never percent-encoded.
      {"", "&\"<", "a/b", "a&amp;&quot;&lt;b", "a&amp;&quot;&lt;b"},
      // A "%" typed by the user stays a "%" of the URL.
      {"http://host/%7Euser/", "/", "x/y z", "http://host/%7Euser/x/y%20z", "http://host/%7Euser/x/y z"},
      // A name that holds the replacement text: its own bytes are encoded,
      // the replaced separators are not, so the target keeps them apart
      // where the text cannot.
      {"\\\\srv\\", "\\", "odd\\name/x", "\\\\srv\\odd%5Cname\\x", "\\\\srv\\odd\\name\\x"},
      {"", "-", "\xff\xfe/日本", "%FF%FE-%E6%97%A5%E6%9C%AC", "\xff\xfe-日本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix [" + c.prefix + "] replacement [" + c.replacement + "] entry [" + c.entry + "]");
    SetList({c.entry});
    const Strings lines = Lines(Write(WriteHtml, c.prefix, WriteEnd::Complete, c.replacement));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "<A href=\"" + c.target + "\">" + c.text + "</a><BR>");
    EXPECT_EQ(lines[1].find_first_of("\"<>", 9), lines[1].find("\">"));
    // Read back as a browser reads it, the target is the prefix as typed and
    // the names joined by the replacement: the same path the text shows.
    std::string joined;
    listing::AppendReplacingSeparators(c.entry, c.replacement, joined);
    EXPECT_EQ(DecodeHtml(c.text), c.prefix + joined);
    EXPECT_EQ(DecodePercent(DecodeHtml(c.target)), DecodePercent(c.prefix) + joined);
    EXPECT_EQ(list[0], c.entry);
  }
}

TEST_F(WritersTest, EscapingHelpersTreatEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string encoded = PercentEncodeEntry(all);
  EXPECT_EQ(DecodePercent(encoded), all);
  for (const char ch : encoded) {
    const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                      ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/' || ch == '%';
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
