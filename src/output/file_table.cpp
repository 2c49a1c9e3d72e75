// The table of the files for spreadsheets: RFC 4180 cells, guarded against formulas, facts from one examination each.
#include "output/file_table.h"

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
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

FileTableSink::FileTableSink(platform::OutputFile& out, const EntryOrigins& origins, const TableForm& form)
    : out_(out), origins_(origins), form_(form), totals_(std::make_unique<FolderTotals>()) {}

FileTableSink::~FileTableSink() = default;

void FileTableSink::Begin() {
  row_.clear();
  if (form_.byteOrderMark) row_.append(kByteOrderMark);
  for (std::size_t column = 0; column < kTableColumns; ++column) {
    const auto which = static_cast<TableColumn>(column);
    if (which == TableColumn::Attributes && !form_.attributes) continue;
    if ((which == TableColumn::Files || which == TableColumn::Bytes) && !form_.folderTotals) continue;
    if (column > 0) row_.push_back(',');
    AppendTableCell(form_.words.headers[column], row_);
  }
  out_.WriteLine(row_);
}

void FileTableSink::Add(PassEntry& passEntry) {
  const LineTexts& texts = passEntry.Texts();
  entry_.clear();
  passEntry.Listed().AppendTo(entry_);
  const std::string_view bare = WithoutFinalSeparator(entry_);
  const std::size_t cut = bare.rfind(platform::kFolderSeparator);
  name_.assign(cut == std::string_view::npos ? bare : bare.substr(cut + 1));
  const std::string_view folderPart = cut == std::string_view::npos ? std::string_view() : bare.substr(0, cut + 1);
  shown_.assign(texts.prefix);
  folder_.clear();
  if (texts.separatorReplacement) {
    passEntry.Shown().AppendTo(shown_);
    AppendReplacingSeparators(folderPart, *texts.separatorReplacement, folder_);
  } else {
    shown_.append(entry_);
    folder_.assign(folderPart);
  }

  const std::size_t target = passEntry.Target();
  path_.clear();
  if (origins_.relative && target < origins_.targets.size()) path_.assign(origins_.targets[target]);
  path_.append(entry_);
  const std::string diskPath(WithoutFinalSeparator(path_));
  const platform::FileFacts facts = platform::ExamineEntry(diskPath);

  row_.clear();
  AppendTableCell(shown_, row_);
  row_.push_back(',');
  AppendTableCell(name_, row_);
  row_.push_back(',');
  AppendTableCell(folder_, row_);
  row_.push_back(',');
  AppendTableCell(KindWord(facts.kind, form_.words), row_);
  row_.push_back(',');
  if (facts.size) row_.append(std::to_string(*facts.size));
  row_.push_back(',');
  if (facts.modified) row_.append(platform::LocalTimeText(*facts.modified));
  row_.push_back(',');
  if (facts.created) row_.append(platform::LocalTimeText(*facts.created));
  if (form_.attributes) {
    row_.push_back(',');
    if (facts.attributes) AppendAttributes(*facts.attributes, row_);
  }
  if (form_.folderTotals) {
    row_.push_back(',');
    if (facts.kind == platform::EntryKind::Folder) {
      const FolderTotal total = totals_->Of(diskPath);
      row_.append(std::to_string(total.files));
      row_.push_back(',');
      row_.append(std::to_string(total.bytes));
    } else {
      row_.push_back(',');
    }
  }
  out_.WriteLine(row_);
}

WriteEnd WriteTable(const listing::StringList& entries, const LineTexts& texts, const EntryOrigins& origins,
                    const TableForm& form, platform::OutputFile& out, WriteProgress& progress, std::stop_token stop) {
  FileTableSink sink(out, origins, form);
  return WriteThrough(sink, entries, texts, origins.targetEnds, progress, stop);
}

} // namespace trevik::output
