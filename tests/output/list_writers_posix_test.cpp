// Tests of the list writers with POSIX paths and limits: separator replacement on "/" names, a file size limit.
#include "output/list_writers.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/separator_replacement.h"
#include "output/html_escape.h"
#include "output/list_sinks.h"
#include "base/false_warnings.h"
#include "support/unprivileged.h"
#include "writers_fixture.h"

namespace trevik::output {
namespace {

using WritersPosixTest = WritersTest;

constexpr int kLimitedEntries = 5000;

// In a child: no file may grow at all (a write fails with EFBIG, not the
// signal), and a list long enough to need many buffers. Empty when the
// limit could not be set.
std::optional<listing::StringList> UnderAFileSizeLimitOfNothing() {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{0, 0};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::nullopt;
  listing::StringList entries;
  for (int i = 0; i < kLimitedEntries; ++i) entries.push_back(std::string(60, 'x') + std::to_string(i));
  return entries;
}

// A file size limit makes a buffered write fail in the middle of the list;
// from that line on the writer gives no further turn.
TEST_F(WritersPosixTest, WriterStopsAtAWriteFailureInTheMiddleOfTheList) {
  tree.OpenToEveryone();
  const std::string path = tree.Path("limited");
  constexpr int kEntries = kLimitedEntries;
  for (const bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "list");
    std::string why;
    const std::optional<std::string> result = test::RunUnprivileged(
        [&]() -> std::string {
          std::optional<listing::StringList> limited = UnderAFileSizeLimitOfNothing();
          if (!limited) return "setrlimit failed";
          const listing::StringList& entries = *limited;
          platform::OutputFile file;
          if (!file.Open(path)) return "open failed: " + file.Error();
          int turnsAfterFailure = 0;
          ScriptedProgress childProgress;
          childProgress.onEveryTurn = [&] { turnsAfterFailure += file.Failed() ? 1 : 0; };
          const WriteEnd end = (html ? WriteHtml : WriteList)(entries, LineTexts{}, file, childProgress, {});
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

// In a pass that fills several outputs, the first file that fails stops it
// for all of them, and the pass names that file.
TEST_F(WritersPosixTest, APassStopsForEveryOutputAtTheFirstFileThatFails) {
  tree.OpenToEveryone();
  std::string why;
  const std::optional<std::string> result = test::RunUnprivileged(
      [&]() -> std::string {
        std::optional<listing::StringList> limited = UnderAFileSizeLimitOfNothing();
        if (!limited) return "setrlimit failed";
        const listing::StringList& entries = *limited;
        platform::OutputFile plainFile, pageFile;
        if (!plainFile.Open(tree.Path("plain")) || !pageFile.Open(tree.Path("page"))) return "open failed";
        PlainListSink plain(plainFile);
        LinkPageSink page(pageFile, LineTexts{});
        ListPass pass(LineTexts{});
        pass.Add(plain);
        pass.Add(page);
        ScriptedProgress childProgress;
        int turnsAfterFailure = 0;
        childProgress.onEveryTurn = [&] { turnsAfterFailure += pass.FailedFile() != nullptr ? 1 : 0; };
        if (!pass.Begin()) return "header failed";
        const WriteEnd end = pass.Feed(entries, nullptr, 0, entries.size(), 0, {}, &childProgress, {});
        // The page's lines are longer: its buffer is the first to go out.
        const std::string failed = pass.FailedFile() == &pageFile ? "page" : pass.FailedFile() == &plainFile ? "plain" : "none";
        return std::to_string(childProgress.turns) + " " + std::to_string(turnsAfterFailure) + " " + failed + " " +
               (end == WriteEnd::Stopped ? "stopped" : "complete");
      },
      &why);
  ASSERT_TRUE(result.has_value()) << why;
  long turns = -1, after = -1;
  char failed[32] = {}, state[32] = {};
  ASSERT_EQ(std::sscanf(result->c_str(), "%ld %ld %31s %31s", &turns, &after, failed, state), 4) << *result;
  EXPECT_STREQ(failed, "page");
  EXPECT_STREQ(state, "stopped");
  EXPECT_EQ(after, 0);
  EXPECT_GT(turns, 0);
  EXPECT_LT(turns, kLimitedEntries);
}

// The replacement is made as each line is written: the list itself keeps
// its separators, and every output gets the same replaced lines.
TEST_F(WritersPosixTest, SeparatorReplacementIsAppliedToEveryEntryLineAsItIsWritten) {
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

// With the separator replaced, the link must still lead where the text
// says: the prefix and the replacement as typed, only the names encoded.
TEST_F(WritersPosixTest, LinkTargetKeepsThePrefixAndTheReplacementAsTyped) {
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
    output::AppendReplacingSeparators(c.entry, c.replacement, joined);
    EXPECT_EQ(DecodeHtml(c.text), c.prefix + joined);
    EXPECT_EQ(DecodePercent(DecodeHtml(c.target)), DecodePercent(c.prefix) + joined);
    EXPECT_EQ(list[0], c.entry);
  }
}

} // namespace
} // namespace trevik::output
