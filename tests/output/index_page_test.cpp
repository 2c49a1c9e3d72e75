// Tests of the index page: where links start, the data the page's script reads back, what no name can become, stops.
#include "output/index_page.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/index_links.h"
#include "platform/output_file.h"
#include "platform/separator.h"
#include "support/temp_tree.h"
#include "writers_fixture.h"

namespace trevik::output {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// ---- A reader of the JSON the page holds, as the browser's JSON.parse reads it.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json>;
// One parsed JSON value. A Json made without a value is null, since nullptr_t is the variant's
// first alternative; PageData's head starts that way.
struct Json {
  // Arrays and objects contain Json, which is still incomplete here, so the variant holds them by
  // pointer. Copying a Json therefore shares its array or object instead of duplicating it.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>> value;
  // The accessors do not convert: asking for the wrong kind throws std::bad_variant_access, and a
  // key the object lacks throws std::out_of_range. A page whose data has another shape thus ends
  // the test with an exception instead of reading as zero or empty.
  const Json& operator[](const std::string& key) const { return std::get<std::shared_ptr<JsonObject>>(value)->at(key); }
  const JsonArray& Array() const { return *std::get<std::shared_ptr<JsonArray>>(value); }
  const std::string& String() const { return std::get<std::string>(value); }
  double Number() const { return std::get<double>(value); }
  bool Null() const { return std::holds_alternative<std::nullptr_t>(value); }
};

// A recursive descent reader over one text: Value() picks the kind from the first character and
// calls itself for members and elements, while at_ moves forward only. Errors are thrown, so a
// caller gets a whole value or none. It keeps a view, so the text must outlive the reader.
class JsonReader {
public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  // Reads exactly one value; white space may follow it, but anything else throws, so stray data at
  // the end of an element is noticed.
  Json Read() {
    Json json = Value();
    Space();
    if (at_ != text_.size()) throw std::runtime_error("text after the value");
    return json;
  }

private:
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }
  // Skips white space before it looks, so it suits punctuation and the opening quote. At a
  // string's closing quote there is nothing to skip: the loop in StringValue stops on the quote
  // itself or at the end of the text, and the latter throws here.
  void Expect(char c) {
    Space();
    if (at_ >= text_.size() || text_[at_] != c) throw std::runtime_error(std::string("expected ") + c);
    ++at_;
  }
  // Three bytes are enough, because the only caller passes the value of four hex digits, at most
  // 0xFFFF. For example 0xE9 takes the middle branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3
  // A9.
  static void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  std::string StringValue() {
    Expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      // JSON allows no raw control character inside a string, so a name with a line break or tab
      // that reached the page unescaped fails here.
      if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("a raw control character in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // at() throws when the text ends right after a backslash, where operator[] would read past
      // the view.
      const char e = text_.at(at_++);
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u':
          AppendUtf8(static_cast<char32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16)), out);
          at_ += 4;
          break;
        // Covers the escaped quote, backslash and slash, which stand for themselves.
        default: out.push_back(e);
      }
    }
    Expect('"');
    return out;
  }
  // Reads the value that starts at the next character that is not white space, and leaves at_ just
  // behind it. What is no string, object, array or literal is tried as a number.
  Json Value() {
    Space();
    const char c = text_.at(at_);
    if (c == '"') return Json{StringValue()};
    if (c == '{') {
      ++at_;
      auto object = std::make_shared<JsonObject>();
      Space();
      // An empty object is settled before the loop, which expects a key first. The comma operator
      // steps over the brace before the value is returned.
      if (text_.at(at_) == '}') return ++at_, Json{object};
      for (;;) {
        std::string key = StringValue();
        // A key that occurs twice keeps its last value, as with JSON.parse.
        Expect(':');
        (*object)[key] = Value();
        Space();
        // The character after a member is consumed either way: a closing brace ends the object,
        // otherwise it is the comma and the next key follows. The array loop below works alike.
        if (text_.at(at_++) == '}') return Json{object};
      }
    }
    if (c == '[') {
      ++at_;
      auto array = std::make_shared<JsonArray>();
      Space();
      if (text_.at(at_) == ']') return ++at_, Json{array};
      for (;;) {
        array->push_back(Value());
        Space();
        if (text_.at(at_++) == ']') return Json{array};
      }
    }
    if (text_.substr(at_, 4) == "null") return at_ += 4, Json{nullptr};
    if (text_.substr(at_, 4) == "true") return at_ += 4, Json{true};
    if (text_.substr(at_, 5) == "false") return at_ += 5, Json{false};
    std::size_t used = 0;
    // std::stod needs a std::string, so a piece of up to 32 characters is copied, which bounds the
    // cost per number in a long array. `used` tells how many of them were the number: "12,34]"
    // gives 12 and moves at_ by 2. A piece that starts with no number throws
    // std::invalid_argument.
    const double number = std::stod(std::string(text_.substr(at_, 32)), &used);
    at_ += used;
    return Json{number};
  }
  std::string_view text_;
  // Index of the next character to read; it equals the size of the text once everything is read.
  std::size_t at_ = 0;
};

// The page's data as its script reads it.
struct PageData {
  // The folders and roots of the whole page; the blocks hold the files and refer to these folders
  // by index.
  Json head;
  std::vector<Json> blocks;
  std::string script;  // the text of the one script that runs
};

// The text of each <script ...> element whose start tag begins with `open`.
std::vector<std::string> ElementTexts(const std::string& page, std::string_view open) {
  // `open` may be a whole start tag or only its beginning; the text begins after the first ">"
  // from there.
  std::vector<std::string> texts;
  for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    const std::size_t start = page.find('>', at) + 1;
    // The first "</script>" ends the text, as it does in a browser. A name that brought one in
    // unescaped would cut the JSON short, and JsonReader would throw on the rest.
    const std::size_t end = page.find("</script>", start);
    texts.push_back(page.substr(start, end - start));
    // The search goes on behind the text just taken. If the end tag was not found, this is npos
    // and the loop ends, with the rest of the page as the last text.
    at = end;
  }
  return texts;
}

// Splits a finished page into its parts and checks that it has one head and one script that runs.
// These checks do not end the test, so with no head the result is empty, and Files() would then
// throw on the null head.
PageData Read(const std::string& page) {
  PageData data;
  const std::vector<std::string> heads = ElementTexts(page, "<script type=\"application/json\" id=\"trevik-head\">");
  EXPECT_EQ(heads.size(), 1u);
  if (heads.empty()) return data;
  data.head = JsonReader(heads[0]).Read();
  for (const std::string& block : ElementTexts(page, "<script type=\"application/json\" class=\"trevik-files\">"))
    data.blocks.push_back(JsonReader(block).Read());
  // The bare tag matches only the script that runs, as the data elements carry attributes.
  const std::vector<std::string> scripts = ElementTexts(page, "<script>");
  EXPECT_EQ(scripts.size(), 1u);
  if (!scripts.empty()) data.script = scripts[0];
  return data;
}

// One file as a reader of the page sees it, put together by Files() from the head and a block.
struct PageFile {
  std::string folder;  // the path of the folder below its target, "" for the target
  std::string name;
  std::string link;    // the link's bytes, as the script builds them
  // -1 stands for a null size in the data, which tells an unknown size from an empty file's 0.
  double size = -1;
  bool timeKnown = false;
};

// The files of the page, in its order, with their links built as the
// script builds them (the encoding of a name that is UTF-8 is the one of
// index_links.h, as the script's).
std::vector<PageFile> Files(const PageData& data) {
  // Folders are parallel arrays in the head: "p" the parent's index, "n" the name. The first ones
  // are the roots, as many as "r" has entries. A parent must come before its children, because the
  // loop below builds each path and link from the parent's in a single pass.
  const JsonArray& parents = data.head["p"].Array();
  const JsonArray& names = data.head["n"].Array();
  std::map<std::size_t, std::string> codes;
  // "x" lists pairs of an index and a ready link segment, for names whose link cannot be worked
  // out from the shown text. A name with the byte FF is shown with U+FFFD, which no longer tells
  // the byte, so its segment "%FF" has to come from here. Each block has such a list for its
  // files.
  for (const Json& pair : data.head["x"].Array())
    codes[static_cast<std::size_t>(pair.Array()[0].Number())] = pair.Array()[1].String();
  const std::string& separator = data.head["ls"].String();
  const std::size_t roots = data.head["r"].Array().size();
  std::vector<std::string> path(parents.size()), link(parents.size());
  for (std::size_t f = 0; f < parents.size(); ++f) {
    // A root has an empty path and takes its link from "h" as it stands, so everything below
    // starts with that text.
    if (f < roots) {
      link[f] = data.head["r"].Array()[f]["h"].String();
      continue;
    }
    const auto parent = static_cast<std::size_t>(parents[f].Number());
    path[f] = path[parent] + names[f].String() + "/";
    std::string segment;
    if (codes.count(f) != 0) segment = codes[f];
    else AppendEncodedSegment(names[f].String(), segment);
    // The link takes the separator the page names in "ls", while the path above always uses "/";
    // the two differ when a backslash is the replacement.
    link[f] = link[parent] + segment + separator;
  }
  std::vector<PageFile> files;
  for (const Json& block : data.blocks) {
    // Runs are a flat list of pairs, folder index and number of files. [0,1,2,3] means that the
    // first file lies in folder 0 and the next three in folder 2.
    const JsonArray& runs = block["r"].Array();
    std::map<std::size_t, std::string> fileCodes;
    for (const Json& pair : block["x"].Array())
      fileCodes[static_cast<std::size_t>(pair.Array()[0].Number())] = pair.Array()[1].String();
    // Counts the files across all runs of one block, as "n", "s", "t" and "x" are indexed per
    // block, and starts at 0 again in the next.
    std::size_t i = 0;
    for (std::size_t k = 0; k < runs.size(); k += 2) {
      const auto folder = static_cast<std::size_t>(runs[k].Number());
      for (int n = 0; n < static_cast<int>(runs[k + 1].Number()); ++n, ++i) {
        PageFile file;
        file.folder = path[folder];
        file.name = block["n"].Array()[i].String();
        std::string segment;
        if (fileCodes.count(i) != 0) segment = fileCodes[i];
        else AppendEncodedSegment(file.name, segment);
        file.link = link[folder] + segment;
        file.size = block["s"].Array()[i].Null() ? -1 : block["s"].Array()[i].Number();
        file.timeKnown = !block["t"].Array()[i].Null();
        files.push_back(file);
      }
    }
  }
  return files;
}

// A full path of the platform's syntax from a POSIX one: "/a/b" or "C:\\a\\b".
std::string Native(std::string_view path) {
  std::string native = platform::kFolderSeparator == '/' ? "" : "C:";
  for (const char c : path) native.push_back(c == '/' ? platform::kFolderSeparator : c);
  return native;
}

// Writes pages into a temporary tree and reads them back as bytes, for Read() and Files() to take
// apart.
class IndexPageTest : public WritersTest {
protected:
  // Writes the page of `list` below the one target `target`, the page in
  // `pageFolder`.
  std::string WritePage(const std::string& target, bool relative, const LineTexts& texts,
                        const std::string& pageFolder, WriteEnd expectedEnd = WriteEnd::Complete) {
    const std::vector<std::string> targets{target};
    // One target owns the whole list, so its part ends at the list's size; SetList must therefore
    // have run before.
    const std::vector<std::size_t> ends{list.size()};
    const EntryOrigins origins{targets, ends, relative};
    IndexForm form;
    form.words.title = "index";
    // Holds angle brackets so that a test can see the words escaped in the markup.
    form.words.search = "Search <names>";
    form.pageFolder = pageFolder;
    platform::OutputFile file;
    const std::string path = tree.Path("page.html");
    EXPECT_TRUE(file.Open(path, platform::LineBytes::Utf8)) << file.Error();
    EXPECT_EQ(WriteIndexPage(list, texts, origins, form, file, progress, progress.stop.get_token()), expectedEnd);
    // The file is put in place after a stop too, so that a test can look at what was written until
    // then.
    EXPECT_TRUE(file.Commit()) << file.Error();
    return test::ReadFileBytes(path);
  }
};

// A link climbs with one "../" per folder of the page below the common part, then goes down by
// encoded names: from /home/u/out/ to /srv/share/ nothing is common, hence three steps up. Windows
// names are compared without case, POSIX names with it. Another drive or server, or a ".." in the
// page's folder, whose steps cannot be counted, gives a full file: link instead. A colon is
// encoded, as "javascript:x" at the start would read as a scheme.
TEST(FolderLinkFromPageTest, WalksUpAndDownByNames) {
  using base::PathSyntax;
  const struct {
    PathSyntax syntax;
    std::string_view page, target, link;
  } cases[] = {
      {PathSyntax::Posix, "/home/u/out/", "/home/u/out/", ""},
      {PathSyntax::Posix, "/home/u/out/", "/home/u/out/in/", "in/"},
      {PathSyntax::Posix, "/home/u/out/", "/srv/share/", "../../../srv/share/"},
      {PathSyntax::Posix, "/home/u/", "/home/u/a b#?%/日本/", "a%20b%23%3F%25/%E6%97%A5%E6%9C%AC/"},
      {PathSyntax::Posix, "/home/u/", "/home/u/javascript:x/", "javascript%3Ax/"},
      {PathSyntax::Posix, "/", "/srv/", "srv/"},
      {PathSyntax::Posix, "/home/U/", "/home/u/", "../u/"},
      {PathSyntax::Posix, "/a/../b/", "/c/", "file:///c/"},
      {PathSyntax::Posix, "/a/", "./in/", "in/"},
      {PathSyntax::Windows, "C:\\Users\\u\\", "c:\\users\\U\\docs\\", "docs/"},
      {PathSyntax::Windows, "C:\\Out\\", "C:\\Share\\x\\", "../Share/x/"},
      {PathSyntax::Windows, "C:\\Out\\", "D:\\Data\\a b\\", "file:///D:/Data/a%20b/"},
      {PathSyntax::Windows, "C:\\Out\\", "\\\\server\\share\\sub\\", "file://server/share/sub/"},
      {PathSyntax::Windows, "\\\\server\\share\\lists\\", "\\\\SERVER\\share\\sub\\", "../sub/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " -> " + std::string(c.target));
    EXPECT_EQ(FolderLinkFromPage(c.page, c.target, c.syntax), c.link);
  }
}

TEST_F(IndexPageTest, HoldsEachFolderOnceAndEachFileWithItsFactsAndLink) {
  const std::string s(1, platform::kFolderSeparator);
  tree.File("in/plain.txt", "12345");
  tree.File("in/sub/deeper/a.txt", "");
  tree.File("in/sub/b.txt", "xy");
  // The walk goes to sub/deeper before the file in sub, and returns to the target for the last
  // entry, so a folder met again must be found and not added twice.
  SetList({tree.Path("in/plain.txt"), tree.Path("in/sub/deeper/a.txt"), tree.Path("in/sub/b.txt"),
           tree.Path("in/gone.txt")});
  const std::string page = WritePage(tree.Path("in/"), false, LineTexts{}, tree.Root());
  const PageData data = Read(page);
  EXPECT_THAT(data.head["n"].Array().size(), 3u);  // the target, sub, sub/deeper: each once
  EXPECT_EQ(data.head["files"].Number(), 4);
  const std::vector<PageFile> files = Files(data);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].folder + files[0].name, "plain.txt");
  EXPECT_EQ(files[0].size, 5);
  EXPECT_TRUE(files[0].timeKnown);
  EXPECT_EQ(files[1].folder + files[1].name, "sub/deeper/a.txt");
  EXPECT_EQ(files[1].size, 0);
  EXPECT_EQ(files[2].folder + files[2].name, "sub/b.txt");
  EXPECT_EQ(files[2].link, "in/sub/b.txt");  // relative to the page's folder
  // Gone since the walk: listed all the same, its facts empty.
  EXPECT_EQ(files[3].name, "gone.txt");
  EXPECT_EQ(files[3].size, -1);
  EXPECT_FALSE(files[3].timeKnown);
  // One task's worth of data per block; progress once per entry and pass.
  EXPECT_EQ(data.blocks.size(), 1u);
  // Four entries in two passes make eight turns.
  EXPECT_EQ(progress.turns, 8);
}

// Several targets are several roots, each with its own links, in the
// order of the walk; each file under its own.
TEST_F(IndexPageTest, EachTargetIsARootOfItsOwn) {
  tree.File("a/x.txt");
  tree.File("b/sub/y.txt");
  SetList({tree.Path("a/x.txt"), tree.Path("b/sub/y.txt")});
  const std::vector<std::string> targets{tree.Path("a/"), tree.Path("b/")};
  // Each number is where a target's part of the list ends: entry 0 belongs to a/, entry 1 to b/.
  const std::vector<std::size_t> ends{1, 2};
  IndexForm form;
  // The links are reckoned from this folder, not from where the file is really written, hence
  // "../a/" although page.html lies beside a/.
  form.pageFolder = tree.Path("out/");
  platform::OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("page.html"), platform::LineBytes::Utf8)) << file.Error();
  ASSERT_EQ(WriteIndexPage(list, LineTexts{}, EntryOrigins{targets, ends, false}, form, file, progress,
                           progress.stop.get_token()),
            WriteEnd::Complete);
  ASSERT_TRUE(file.Commit());
  const PageData data = Read(test::ReadFileBytes(tree.Path("page.html")));
  const JsonArray& roots = data.head["r"].Array();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]["l"].String(), tree.Path("a/"));
  EXPECT_EQ(roots[0]["h"].String(), "../a/");
  EXPECT_EQ(roots[1]["h"].String(), "../b/");
  const std::vector<PageFile> files = Files(data);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].link, "../a/x.txt");
  EXPECT_EQ(files[1].link, "../b/sub/y.txt");
}

// A list of folders holds no file: each folder brings its files and bytes
// below it, as the table of folders counts them.
TEST_F(IndexPageTest, AListOfFoldersCarriesTheTotalsBelowEach) {
  tree.File("in/a/x.txt", "abc");
  tree.File("in/a/b/y", "de");
  SetList({tree.Path("in/a/"), tree.Path("in/a/b/")});
  const PageData data = Read(WritePage(tree.Path("in/"), false, LineTexts{}, tree.Root()));
  EXPECT_EQ(data.head["files"].Number(), 0);
  ASSERT_EQ(data.head["n"].Array().size(), 3u);
  EXPECT_EQ(data.head["n"].Array()[1].String(), "a");
  EXPECT_EQ(data.head["n"].Array()[2].String(), "b");
  std::vector<double> totals;
  for (const Json& number : data.head["t"].Array()) totals.push_back(number.Number());
  // Triples of folder index, files and bytes. Folder 1 is a, with x.txt (3 bytes) and b/y (2
  // bytes): 1, 2, 5. Folder 2 is b, with y alone: 2, 1, 2.
  EXPECT_THAT(totals, ElementsAre(1, 2, 5, 2, 1, 2));
  std::vector<double> listed;
  for (const Json& number : data.head["e"].Array()) listed.push_back(number.Number());
  // The folders that are entries of the list themselves; the target, folder 0, is in the tree but
  // was not listed.
  EXPECT_THAT(listed, ElementsAre(1, 2));
}

TEST_F(IndexPageTest, NamesAreOnlyEverTextAndTheirLinksNameNoScheme) {
  const std::vector<std::string> names = {
      "\"><img src=x onerror=alert(1)>", "<script>alert(1)<!--", "javascript:alert(1)", "a'b\"c&d",
      "line\nbreak\r", "日本語 ファイル.txt", "100% #1 ?q=2", "tab\there"};
  std::vector<std::string> entries;
  // Nothing has to exist on disk: an entry that cannot be examined is still listed, so names that
  // some file systems refuse can be tested everywhere.
  for (const std::string& name : names) entries.push_back(Native("/nowhere/in/") + name);
  SetList(entries);
  const std::string page = WritePage(Native("/nowhere/in/"), false, LineTexts{}, Native("/nowhere/out/"));
  // No element but the page's own: the data's "<" never reaches the markup.
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
  // The words are HTML text too.
  EXPECT_NE(page.find("Search &lt;names&gt;"), std::string::npos);
  const std::vector<PageFile> files = Files(Read(page));
  ASSERT_EQ(files.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(files[i].name, names[i]);
    EXPECT_EQ(files[i].link.rfind("../in/", 0), 0u) << files[i].link;
    // "../in/" is six characters long, so the rest is the name's own segment, and decoding it must
    // give back every byte of the name.
    EXPECT_EQ(DecodePercent(files[i].link.substr(6)), names[i]);
    // An unencoded colon could make a scheme, "#" and "?" would cut the path, and quotes, angle
    // brackets or white space could break out of an attribute.
    EXPECT_EQ(files[i].link.find_first_of(":#?\"<>' \\\n"), std::string::npos) << files[i].link;
  }
}

TEST_F(IndexPageTest, ANameThatIsNotUtf8ShowsReplacedAndLinksByItsBytes) {
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
  // and the "d" is one.
  SetList({Native("/nowhere/in/b\xFF" "d/x\xC6\xFC.txt")});
  const PageData data = Read(WritePage(Native("/nowhere/in/"), false, LineTexts{}, Native("/nowhere/in/")));
  const std::vector<PageFile> files = Files(data);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].folder, "b\xEF\xBF\xBD" "d/");
  // Each of the two bytes that are not UTF-8 becomes a U+FFFD of its own, EF BF BD.
  EXPECT_EQ(files[0].name, "x\xEF\xBF\xBD\xEF\xBF\xBD.txt");
  // The page lies in the target itself, so the root's link is empty and the link starts with the
  // folder's name.
  EXPECT_EQ(files[0].link, "b%FFd/x%C6%FC.txt");
}

TEST_F(IndexPageTest, APrefixBuildsTheLinksAsTheLinkPageDoes) {
  SetList({"sub/a b.txt", "c#.txt"});
  const struct {
    std::string_view prefix;
    std::optional<std::string_view> replacement;
    std::string_view first, second;
  } cases[] = {
      {"http://host/share/", std::nullopt, "http://host/share/sub/a%20b.txt", "http://host/share/c%23.txt"},
      {"\\\\server\\share\\", "\\", "\\\\server\\share\\sub\\a%20b.txt", "\\\\server\\share\\c%23.txt"},
  };
  // With a prefix the links start with it as written, and the page's folder has no part in them.
  // The second case also replaces the separator, so the link has a backslash between sub and the
  // file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    if (platform::kFolderSeparator != '/') continue;  // the entries above are POSIX paths
    const std::vector<PageFile> files =
        Files(Read(WritePage("/nowhere/in/", true, LineTexts{c.prefix, c.replacement}, "/elsewhere/")));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].link, c.first);
    EXPECT_EQ(files[1].link, c.second);
  }
}

TEST_F(IndexPageTest, RunsOnlyItsOwnScriptAndStyleByTheirHashes) {
  SetList({Native("/nowhere/in/a")});
  const std::string page = WritePage(Native("/nowhere/in/"), false, LineTexts{}, Native("/nowhere/"));
  const PageData data = Read(page);
  // A browser hashes the exact text between the tags, so a single extra byte there, even a line
  // break, would keep the script from running under the policy. The same holds for the style
  // below.
  EXPECT_EQ(data.script, IndexPageScript());
  EXPECT_NE(page.find("<style>" + std::string(IndexPageStyle()) + "</style>"), std::string::npos);
  const std::string policy = "default-src 'none'; script-src '" + std::string(IndexPageScriptHash()) +
                             "'; style-src '" + std::string(IndexPageStyleHash()) + "';";
  EXPECT_NE(page.find(policy), std::string::npos) << policy;
  // No script but the data blocks and the page's own; nothing loaded from anywhere.
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
  // The two are the head's data and the script that runs; each block of files adds one more.
  EXPECT_EQ(scripts, 2 + data.blocks.size());
  EXPECT_EQ(page.find(" src="), std::string::npos);
}

TEST_F(IndexPageTest, StopsAtTheTurnOfACancel) {
  SetList({Native("/nowhere/in/a"), Native("/nowhere/in/b"), Native("/nowhere/in/c")});
  CancelAt(2);
  const std::string page =
      WritePage(Native("/nowhere/in/"), false, LineTexts{}, Native("/nowhere/"), WriteEnd::Stopped);
  // A complete page of three entries would take six turns; the stop at the second one ends the
  // writing at once.
  EXPECT_EQ(progress.turns, 2);
  // The script that runs has not been written when the stop comes, so a page cut short does not
  // contain it.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

} // namespace
} // namespace trevik::output
