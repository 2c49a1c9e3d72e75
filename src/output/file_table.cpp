// The table of the files for spreadsheets: RFC 4180 cells, guarded against formulas, facts from one examination each.
#include "output/file_table.h"

#include <charconv>
#include <memory>
#include <string>

#include "output/folder_totals.h"
#include "output/separator_replacement.h"
#include "platform/file_facts.h"
#include "platform/output_file.h"
#include "platform/separator.h"

namespace trevik::output {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Windows' attribute bits, as the system reports them.
constexpr std::uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kArchive = 0x20;

bool TakenAsFormula(std::string_view text) {
  if (text.empty()) return false;
  const char first = text.front();
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

std::string_view KindWord(platform::EntryKind kind, const TableWords& words) {
  switch (kind) {
  case platform::EntryKind::File: return words.kinds[0];
  case platform::EntryKind::Folder: return words.kinds[1];
  case platform::EntryKind::Link: return words.kinds[2];
  case platform::EntryKind::Other: return words.kinds[3];
  case platform::EntryKind::Unknown: break;
  }
  return {};
}

// The entry without a final separator (a folder of a folder-only list),
// but for a root that is nothing else ("/").
std::string_view WithoutFinalSeparator(std::string_view entry) {
  if (entry.size() > 1 && entry.back() == platform::kFolderSeparator) entry.remove_suffix(1);
  return entry;
}

void AppendNumber(std::uint64_t value, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendAttributes(std::uint32_t attributes, std::string& out) {
  if ((attributes & kReadOnly) != 0) out.push_back('R');
  if ((attributes & kHidden) != 0) out.push_back('H');
  if ((attributes & kSystem) != 0) out.push_back('S');
  if ((attributes & kArchive) != 0) out.push_back('A');
}

} // namespace


void AppendTableCell(std::string_view text, std::string& out) {
  // Always quoted: a spreadsheet told to take quoted cells as text (Calc's
  // import offers it) then keeps a name such as "0123" as it is.
  out.push_back('"');
  if (TakenAsFormula(text)) out.push_back('\'');
  // A run at a time up to each quote, which is doubled: a name seldom has one.
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out.append(text.substr(from));
      break;
    }
    out.append(text.substr(from, quote + 1 - from));
    out.push_back('"');
    from = quote + 1;
  }
  out.push_back('"');
}

FileTableSink::FileTableSink(platform::OutputFile& out, const EntryOrigins& origins, const TableForm& form)
    : out_(out), origins_(origins), form_(form), totals_(std::make_unique<FolderTotals>()),
      times_(std::make_unique<platform::LocalTimeTexts>()) {}

FileTableSink::~FileTableSink() = default;

void FileTableSink::Begin() {
  std::string& row = row_;
  row.clear();
  if (form_.byteOrderMark) row.append(kByteOrderMark);
  for (std::size_t column = 0; column < kTableColumns; ++column) {
    const auto which = static_cast<TableColumn>(column);
    if (which == TableColumn::Attributes && !form_.attributes) continue;
    if ((which == TableColumn::Files || which == TableColumn::Bytes) && !form_.folderTotals) continue;
    if (column > 0) row.push_back(',');
    AppendTableCell(form_.words.headers[column], row);
  }
  out_.WriteLine(row);
}

void FileTableSink::Add(PassEntry& passEntry) {
  const LineTexts& texts = passEntry.Texts();
  const TableForm& form = form_;
  // Kept from row to row, so that their room is paid once.
  std::string& entry = entry_;
  std::string& shown = shown_;
  std::string& folder = folder_;
  std::string& path = path_;
  std::string& row = row_;
  entry.clear();
  passEntry.Listed().AppendTo(entry);
  const std::string_view bare = WithoutFinalSeparator(entry);
  const std::size_t cut = bare.rfind(platform::kFolderSeparator);
  const std::string_view name = cut == std::string_view::npos ? bare : bare.substr(cut + 1);
  const std::string_view folderPart = cut == std::string_view::npos ? std::string_view() : bare.substr(0, cut + 1);
  shown.assign(texts.prefix);
  std::string_view folderShown = folderPart;
  if (texts.separatorReplacement) {
    passEntry.Shown().AppendTo(shown);
    folder.clear();
    AppendReplacingSeparators(folderPart, *texts.separatorReplacement, folder);
    folderShown = folder;
  } else {
    shown.append(entry);
  }

  // The entry on disk, for an examination or its totals only.
  const platform::EntryFacts* walkFacts = passEntry.Facts();
  const bool onDisk = walkFacts == nullptr || form.folderTotals;
  path.clear();
  if (onDisk) {
    const std::size_t target = passEntry.Target();
    if (origins_.relative && target < origins_.targets.size()) path.assign(origins_.targets[target]);
    path.append(bare);
  }
  const platform::EntryFacts facts =
      walkFacts != nullptr ? *walkFacts : platform::KeptFacts(platform::ExamineEntry(path));

  row.clear();
  AppendTableCell(shown, row);
  row.push_back(',');
  AppendTableCell(name, row);
  row.push_back(',');
  AppendTableCell(folderShown, row);
  row.push_back(',');
  AppendTableCell(KindWord(facts.kind, form.words), row);
  row.push_back(',');
  if (const auto size = facts.Size()) AppendNumber(*size, row);
  row.push_back(',');
  if (const auto modified = facts.Modified()) times_->Append(*modified, row);
  row.push_back(',');
  if (const auto created = facts.Created()) times_->Append(*created, row);
  if (form.attributes) {
    row.push_back(',');
    if (const auto attributes = facts.Attributes()) AppendAttributes(*attributes, row);
  }
  if (form.folderTotals) {
    row.push_back(',');
    if (facts.kind == platform::EntryKind::Folder) {
      const FolderTotal total = TotalOf(origins_, entry, path, *totals_);
      AppendNumber(total.files, row);
      row.push_back(',');
      AppendNumber(total.bytes, row);
    } else {
      row.push_back(',');
    }
  }
  out_.WriteLine(row);
}

WriteEnd WriteTable(const listing::StringList& entries, const LineTexts& texts, const EntryOrigins& origins,
                    const TableForm& form, platform::OutputFile& out, WriteProgress& progress, std::stop_token stop) {
  FileTableSink sink(out, origins, form);
  // Taken once: a change during the writing is not seen.
  const bool walkFacts = origins.facts != nullptr && origins.facts->size() == entries.size();
  return WriteThrough(sink, entries, walkFacts ? origins.facts : nullptr, texts, origins.targetEnds, progress, stop);
}

} // namespace trevik::output
