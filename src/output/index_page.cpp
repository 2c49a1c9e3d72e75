// The index page: the list as compact data for the page's own script, every name only ever a JSON string.
#include "output/index_page.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/utf8.h"
#include "output/folder_totals.h"
#include "output/html_escape.h"
#include "output/index_links.h"
#include "platform/file_facts.h"
#include "platform/output_file.h"
#include "platform/process_info.h"
#include "platform/separator.h"
#include "text/wildcard.h"

namespace trevik::output {

namespace index_assets {
// Made at build time from src/output/index_page/ (index_page_assets.cpp).
extern const std::string_view kScript;
extern const std::string_view kStyle;
extern const std::string_view kBody;
extern const std::string_view kScriptHash;
extern const std::string_view kStyleHash;
} // namespace index_assets

std::string_view IndexPageScript() { return index_assets::kScript; }
std::string_view IndexPageStyle() { return index_assets::kStyle; }
std::string_view IndexPageScriptHash() { return index_assets::kScriptHash; }
std::string_view IndexPageStyleHash() { return index_assets::kStyleHash; }

namespace {

// Files per block of data: each is parsed in a task of its own, so that the
// page paints and answers between them.
constexpr std::size_t kFilesPerBlock = 50000;

constexpr std::uint32_t kNotAFile = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends `text` as a JSON string that is also safe inside a <script>
// element: "<", ">" and "&" as \u escapes, so that no "</script" or "<!--"
// can end or bend the element. A byte that begins no UTF-8 character is
// shown as U+FFFD. True when every byte was UTF-8.
bool AppendJsonString(std::string_view text, std::string& out) {
  bool valid = true;
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t start = at;
      if (base::DecodeUtf8(text, at) == base::kInvalidUtf8) {
        valid = false;
        out.append("\xEF\xBF\xBD");
      } else {
        out.append(text.substr(start, at - start));
      }
      continue;
    }
    ++at;
    if (byte < 0x20 || byte == '<' || byte == '>' || byte == '&' || byte == 0x7F) {
      out.append("\\u00");
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0xF]);
    } else if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  out.push_back('"');
  return valid;
}

// `text` with U+FFFD for each byte that begins no UTF-8 character, as the
// page shows it.
std::string Shown(std::string_view text) {
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    if (static_cast<unsigned char>(text[at]) < 0x80) ++at;
    else if (base::DecodeUtf8(text, at) == base::kInvalidUtf8) {
      shown.append("\xEF\xBF\xBD");
      continue;
    }
    shown.append(text.substr(start, at - start));
  }
  return shown;
}

void AppendWord(std::string_view key, std::string_view word, std::string& out) {
  if (out.back() != '{') out.push_back(',');
  AppendJsonString(key, out);
  out.push_back(':');
  AppendJsonString(word, out);
}

// The body's "{{key}}" marks filled with the words, as HTML text.
std::string FilledBody(const IndexWords& w, std::string_view target) {
  const std::pair<std::string_view, std::string_view> marks[] = {
      {"search", w.search},     {"searchHint", w.searchHint}, {"folders", w.folders},
      {"files", w.files},       {"name", w.name},             {"size", w.size},
      {"modified", w.modified}, {"folder", w.folder},         {"noScript", w.noScript},
      {"target", target},
  };
  std::string body;
  const std::string_view source = index_assets::kBody;
  std::size_t at = 0;
  while (at < source.size()) {
    const std::size_t open = source.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = source.find("}}", open);
    if (close == std::string_view::npos) break;
    body.append(source.substr(at, open - at));
    const std::string_view key = source.substr(open + 2, close - open - 2);
    for (const auto& [name, word] : marks)
      if (name == key) AppendEscapedHtmlText(word, body);
    at = close + 2;
  }
  body.append(source.substr(at));
  return body;
}

struct Folder {
  std::int64_t parent;
  std::string name;
};

// The folders of the page: each target a root, each folder of an entry's
// path once, a parent always before its children.
class FolderTable {
public:
  explicit FolderTable(std::size_t targets) {
    for (std::size_t t = 0; t < targets; ++t) {
      folders_.push_back(Folder{-1, {}});
      index_.emplace(Key(t, {}), static_cast<std::uint32_t>(t));
    }
  }

  // The folder `relative` (no final separator; empty for the target) below
  // target `target`, made with its parents when new.
  std::uint32_t Of(std::size_t target, std::string_view relative) {
    if (target == lastTarget_ && relative == lastRelative_) return last_;
    const std::uint32_t found = Find(target, relative);
    lastTarget_ = target;
    lastRelative_.assign(relative);
    last_ = found;
    return found;
  }

  const std::vector<Folder>& All() const { return folders_; }

private:
  static std::string Key(std::size_t target, std::string_view relative) {
    std::string key = std::to_string(target);
    key.push_back('\0');
    key.append(relative);
    return key;
  }

  std::uint32_t Find(std::size_t target, std::string_view relative) {
    if (relative.empty()) return static_cast<std::uint32_t>(target);
    std::string key = Key(target, relative);
    if (const auto it = index_.find(key); it != index_.end()) return it->second;
    const std::size_t cut = relative.rfind(platform::kFolderSeparator);
    const std::uint32_t parent =
        Find(target, cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut));
    const auto index = static_cast<std::uint32_t>(folders_.size());
    folders_.push_back(
        Folder{parent, std::string(cut == std::string_view::npos ? relative : relative.substr(cut + 1))});
    index_.emplace(std::move(key), index);
    return index;
  }

  std::vector<Folder> folders_;
  std::unordered_map<std::string, std::uint32_t> index_;
  std::size_t lastTarget_ = std::numeric_limits<std::size_t>::max();
  std::string lastRelative_;
  std::uint32_t last_ = 0;
};

struct FileRow {
  std::uint32_t folder;  // kNotAFile for an entry of the tree
  std::int64_t size;
  std::int64_t modified;
};

// An entry taken apart: its target, its path below it, its disk path.
struct EntryPlace {
  std::size_t target = 0;
  std::string_view relative;  // no final separator
  std::string disk;
  bool endsWithSeparator = false;
};

std::string_view WithoutFinalSeparator(std::string_view text) {
  if (!text.empty() && text.back() == platform::kFolderSeparator) text.remove_suffix(1);
  return text;
}

class Places {
public:
  explicit Places(const EntryOrigins& origins) : origins_(origins) {}

  void Take(std::size_t target, const std::string& entry, EntryPlace& place) {
    place.target = target;
    const std::string_view targetText =
        target < origins_.targets.size() ? std::string_view(origins_.targets[target]) : std::string_view();
    std::string_view relative = entry;
    place.disk.clear();
    if (origins_.relative) place.disk.assign(targetText);
    else if (relative.substr(0, targetText.size()) == targetText) relative.remove_prefix(targetText.size());
    place.disk.append(entry);
    place.endsWithSeparator = !entry.empty() && entry.back() == platform::kFolderSeparator;
    place.relative = WithoutFinalSeparator(relative);
    if (place.disk.size() > 1 && place.endsWithSeparator) place.disk.pop_back();
  }

private:
  const EntryOrigins& origins_;
};

// Where each target's links start (see WriteIndexPage()) and the text that
// stands between two names of a link.
struct LinkBase {
  std::vector<std::string> roots;
  std::string separator;
};

LinkBase LinksOf(const EntryOrigins& origins, const LineTexts& texts, const IndexForm& form) {
  LinkBase links;
  constexpr base::PathSyntax syntax = platform::NativePathSyntax();
  if (texts.prefix.empty()) {
    links.separator = "/";
    for (const std::string& target : origins.targets) {
      std::string full = platform::FullPathName(target);
      if (full.empty()) full = target;  // swallowed: no current folder, the target taken as written
      links.roots.push_back(FolderLinkFromPage(form.pageFolder, full, syntax));
    }
    return links;
  }
  links.separator = texts.separatorReplacement ? std::string(*texts.separatorReplacement)
                                               : std::string(1, platform::kFolderSeparator);
  for (const std::string& target : origins.targets) {
    std::string root(texts.prefix);
    if (!origins.relative) {
      if (texts.separatorReplacement) AppendPercentEncodedWithSeparators(target, *texts.separatorReplacement, root);
      else AppendPercentEncoded(target, root);
    }
    links.roots.push_back(std::move(root));
  }
  return links;
}

std::string PageHead(const EntryOrigins& origins, const IndexForm& form) {
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src '";
  head.append(index_assets::kScriptHash);
  head.append("'; style-src '");
  head.append(index_assets::kStyleHash);
  head.append(
      "'; img-src 'none'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  std::string targets;
  for (std::size_t t = 0; t < origins.targets.size(); ++t) {
    if (t > 0) targets.append(" ");
    targets.append(Shown(origins.targets[t]));
  }
  AppendEscapedHtmlText(targets, head);
  head.append(" - ");
  AppendEscapedHtmlText(form.words.title, head);
  head.append("</title>\n<style>");
  head.append(index_assets::kStyle);
  head.append("</style>\n</head>\n<body>\n");
  head.append(FilledBody(form.words, targets));
  return head;
}

} // namespace

// What the page gathers of the entries, in their order.
struct IndexPageSink::Gathered {
  Gathered(const EntryOrigins& origins) : folders(origins.targets.size()), places(origins) {}
  FolderTable folders;
  std::vector<std::uint32_t> listedFolders;
  // A list of folders holds no file: each folder's files and bytes below it
  // are the walk's sums, or read as the table reads them.
  FolderTotals totals;
  std::vector<std::pair<std::uint32_t, FolderTotal>> folderTotals;
  std::vector<FileRow> rows;
  listing::StringList names;  // of the files, as their rows come
  Places places;
  EntryPlace place;
  std::string entry;
};

IndexPageSink::IndexPageSink(platform::OutputFile& out, const LineTexts& texts, const EntryOrigins& origins,
                             const IndexForm& form)
    : out_(out), texts_(texts), origins_(origins), form_(form), gathered_(std::make_unique<Gathered>(origins)) {}

IndexPageSink::~IndexPageSink() = default;

void IndexPageSink::Add(PassEntry& passEntry) {
  // First the folders and each file's facts: the folders come first in the
  // page, so that its tree stands before the files are read.
  Gathered& g = *gathered_;
  g.entry.clear();
  passEntry.Listed().AppendTo(g.entry);
  EntryPlace& place = g.place;
  g.places.Take(passEntry.Target(), g.entry, place);
  platform::EntryFacts facts;
  if (place.endsWithSeparator) facts.kind = platform::EntryKind::Folder;  // a list of folders
  else if (passEntry.Facts() != nullptr) facts = *passEntry.Facts();
  else facts = platform::KeptFacts(platform::ExamineEntry(place.disk));
  if (facts.kind == platform::EntryKind::Folder) {
    g.listedFolders.push_back(g.folders.Of(place.target, place.relative));
    if (place.endsWithSeparator)
      g.folderTotals.emplace_back(g.listedFolders.back(), TotalOf(origins_, g.entry, place.disk, g.totals));
    g.rows.push_back(FileRow{kNotAFile, 0, 0});
    return;
  }
  const std::size_t cut = place.relative.rfind(platform::kFolderSeparator);
  const std::uint32_t folder =
      g.folders.Of(place.target, cut == std::string_view::npos ? std::string_view() : place.relative.substr(0, cut));
  g.rows.push_back(FileRow{folder, facts.Size() ? static_cast<std::int64_t>(*facts.Size()) : -1,
                           facts.Modified().value_or(kUnknown)});
  g.names.push_back(cut == std::string_view::npos ? place.relative : place.relative.substr(cut + 1));
}

void IndexPageSink::End(EndTurns& turns) {
  const Gathered& g = *gathered_;
  const EntryOrigins& origins = origins_;
  const IndexForm& form = form_;
  platform::OutputFile& out = out_;
  const std::vector<FileRow>& rows = g.rows;
  const std::size_t count = rows.size();
  std::string text = PageHead(origins, form);
  out.Write(text);

  // The head of the data: the words, the targets and the folders.
  const LinkBase links = LinksOf(origins, texts_, form);
  text.assign("<script type=\"application/json\" id=\"trevik-head\">{\"w\":{");
  const IndexWords& w = form.words;
  AppendWord("name", w.name, text);
  AppendWord("size", w.size, text);
  AppendWord("modified", w.modified, text);
  AppendWord("folder", w.folder, text);
  AppendWord("hits", w.hits, text);
  AppendWord("noHits", w.noHits, text);
  AppendWord("loading", w.loading, text);
  AppendWord("noFiles", w.noFiles, text);
  AppendWord("filesBelow", w.filesBelow, text);
  AppendWord("openFolder", w.openFolder, text);
  AppendWord("sorting", w.sorting, text);
  text.append("},\"sep\":");
  AppendJsonString(std::string_view(&platform::kFolderSeparator, 1), text);
  text.append(",\"ls\":");
  AppendJsonString(links.separator, text);
  text.append(",\"dos\":");
  text.append(text::NativeWildcardRules() == text::WildcardRules::Dos ? "true" : "false");
  text.append(",\"r\":[");
  for (std::size_t t = 0; t < origins.targets.size(); ++t) {
    if (t > 0) text.push_back(',');
    text.append("{\"l\":");
    AppendJsonString(origins.targets[t], text);
    text.append(",\"h\":");
    AppendJsonString(links.roots[t], text);
    text.push_back('}');
  }
  const std::vector<Folder>& all = g.folders.All();
  text.append("],\"p\":[");
  for (std::size_t f = 0; f < all.size(); ++f) {
    if (f > 0) text.push_back(',');
    text.append(std::to_string(all[f].parent));
  }
  text.append("],\"n\":[");
  std::string encoded;
  std::vector<std::pair<std::size_t, std::string>> strays;  // names not UTF-8: their link's own bytes
  for (std::size_t f = 0; f < all.size(); ++f) {
    if (f > 0) text.push_back(',');
    if (!AppendJsonString(all[f].name, text)) {
      encoded.clear();
      AppendEncodedSegment(all[f].name, encoded);
      strays.emplace_back(f, encoded);
    }
    if (text.size() > (1u << 20)) {
      out.Write(text);
      text.clear();
    }
  }
  const auto appendStrays = [&text, &strays] {
    text.append("],\"x\":[");
    for (std::size_t i = 0; i < strays.size(); ++i) {
      if (i > 0) text.push_back(',');
      text.append("[" + std::to_string(strays[i].first) + ",");
      AppendJsonString(strays[i].second, text);
      text.push_back(']');
    }
    text.push_back(']');
  };
  appendStrays();
  text.append(",\"e\":[");
  for (std::size_t i = 0; i < g.listedFolders.size(); ++i) {
    if (i > 0) text.push_back(',');
    text.append(std::to_string(g.listedFolders[i]));
  }
  if (!g.folderTotals.empty()) {
    text.append("],\"t\":[");
    for (std::size_t i = 0; i < g.folderTotals.size(); ++i) {
      if (i > 0) text.push_back(',');
      text.append(std::to_string(g.folderTotals[i].first) + "," + std::to_string(g.folderTotals[i].second.files) +
                  "," + std::to_string(g.folderTotals[i].second.bytes));
    }
  }
  std::size_t files = 0;
  for (const FileRow& row : rows) files += row.folder != kNotAFile ? 1 : 0;
  text.append("],\"files\":" + std::to_string(files) + "}</script>\n");
  out.Write(text);

  // The files, a block at a time: runs of one folder, names, sizes, and
  // each modified time as the step from the one before.
  std::int64_t lastModified = 0;
  std::size_t next = 0;
  std::size_t nextName = 0;  // the name of the file in the next block
  while (next < count) {
    std::vector<std::size_t> block;
    while (next < count && block.size() < kFilesPerBlock) {
      if (rows[next].folder != kNotAFile) block.push_back(next);
      ++next;
    }
    if (block.empty()) break;
    text.assign("<script type=\"application/json\" class=\"trevik-files\">{\"r\":[");
    for (std::size_t i = 0; i < block.size();) {
      std::size_t j = i;
      while (j < block.size() && rows[block[j]].folder == rows[block[i]].folder) ++j;
      if (i > 0) text.push_back(',');
      text.append(std::to_string(rows[block[i]].folder) + "," + std::to_string(j - i));
      i = j;
    }
    text.append("],\"n\":[");
    strays.clear();
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (i > 0) text.push_back(',');
      const std::string_view name = g.names[nextName++].tail;  // kept whole, without a head
      if (!AppendJsonString(name, text)) {
        encoded.clear();
        AppendEncodedSegment(name, encoded);
        strays.emplace_back(i, encoded);
      }
    }
    text.append("],\"s\":[");
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (i > 0) text.push_back(',');
      const std::int64_t size = rows[block[i]].size;
      text.append(size < 0 ? std::string("null") : std::to_string(size));
    }
    text.append("],\"t\":[");
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (i > 0) text.push_back(',');
      const std::int64_t modified = rows[block[i]].modified;
      if (modified == kUnknown) {
        text.append("null");
      } else {
        text.append(std::to_string(modified - lastModified));
        lastModified = modified;
      }
    }
    appendStrays();
    text.append("}</script>\n");
    out.Write(text);
    // A turn per file, as the pass gives one per entry: the block was made
    // at once.
    for (std::size_t i = 0; i < block.size(); ++i)
      if (turns.Turn()) return;
  }

  text.assign("<script>");
  text.append(index_assets::kScript);
  text.append("</script>\n</body>\n</html>\n");
  out.Write(text);
}

WriteEnd WriteIndexPage(const listing::StringList& entries, const LineTexts& texts, const EntryOrigins& origins,
                        const IndexForm& form, platform::OutputFile& out, WriteProgress& progress,
                        std::stop_token stop) {
  IndexPageSink sink(out, texts, origins, form);
  const bool walkFacts = origins.facts != nullptr && origins.facts->size() == entries.size();
  return WriteThrough(sink, entries, walkFacts ? origins.facts : nullptr, texts, origins.targetEnds, progress, stop);
}


} // namespace trevik::output
