// The table of the files for spreadsheets (.csv): one row per entry with its path, name, folder, kind, size and times.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "listing/facts_list.h"
#include "listing/folder_totals.h"
#include "listing/string_list.h"
#include "output/list_sinks.h"
#include "output/list_writers.h"

namespace trevik::platform {
class LocalTimeTexts;
class OutputFile;
}

namespace trevik::output {

/// The columns of the table, in their order. Attributes comes only where
/// the system has them (Windows), Files and Bytes only in a table of
/// folders (the files in each folder and below it, and their bytes).
enum class TableColumn { Path, Name, Folder, Kind, Size, Modified, Created, Attributes, Files, Bytes };
inline constexpr std::size_t kTableColumns = 10;

/// The words of the table: its header names, by TableColumn, and the names
/// of the kinds (file, folder, link, other).
struct TableWords {
  std::array<std::string_view, kTableColumns> headers;
  std::array<std::string_view, 4> kinds;
};

/// Where the entries of the list are on disk and what the walk found of
/// them: the run's targets in walk order, and for each the index just past
/// its last entry in the list (the list keeps the targets' parts in their
/// order). Relative entries are read below their target; full ones as
/// they are.
struct EntryOrigins {
  std::span<const std::string> targets;
  std::span<const std::size_t> targetEnds;
  bool relative = false;
  /// The facts the walk read, one per entry of the list at its index
  /// (listing::ListingEngine::Facts()). Null, or not one per entry (the
  /// table was chosen after the walk): each entry is examined as its row is
  /// written.
  const listing::FactsList* facts = nullptr;
  /// The totals of the folders of a folder list as the walk summed them
  /// (listing::ListingEngine::Totals()), by the entry as listed; a folder
  /// missing there (none given, the table chosen after the walk, a walk of
  /// one level) has its tree read (FolderTotals).
  const listing::FolderTotalsByPath* totals = nullptr;
};

/// How the table is made.
struct TableForm {
  TableWords words;
  /// The attribute column (R, H, S, A) is written.
  bool attributes = false;
  /// The list is of folders: each row carries the files in the folder and
  /// below it and their bytes (see folder_totals.h).
  bool folderTotals = false;
  /// The file opens with the UTF-8 byte order mark, by which spreadsheets
  /// know its encoding.
  bool byteOrderMark = true;
};

/// Appends `text` to `out` as one text cell of RFC 4180: in double quotes,
/// a quote doubled. A text that a spreadsheet would read as a formula or a
/// link (it begins with "=", "+", "-", "@", a tab or CR) gets a single
/// quote "'" in front, so that it opens as the text it is. Bytes are not
/// converted. Numbers and times are written bare, so that they open as
/// numbers and dates.
void AppendTableCell(std::string_view text, std::string& out);

class FolderTotals;

/// The table of the files as a sink of a pass (see WriteTable() for its
/// rows): the facts of each entry are those the walk read with it
/// (PassEntry::Facts()), else those of an examination of the entry found
/// below its target (PassEntry::Target()) among the targets of `origins`.
class FileTableSink : public ListSink {
public:
  FileTableSink(platform::OutputFile& out, const EntryOrigins& origins, const TableForm& form);
  ~FileTableSink() override;
  void Begin() override;
  void Add(PassEntry& entry) override;
  const platform::OutputFile* File() const override { return &out_; }

private:
  platform::OutputFile& out_;
  const EntryOrigins& origins_;
  TableForm form_;
  std::unique_ptr<FolderTotals> totals_;
  std::unique_ptr<platform::LocalTimeTexts> times_;
  std::string row_, entry_, shown_, name_, folder_, path_;
};

/// Writes the header row and one row per entry of `entries`, in order, each
/// ended by CR LF. The path cell is the entry's line of the plain list
/// (prefix, entry, separators replaced as `texts` say); the name is the
/// entry's last part and the folder its part before (separators replaced
/// as in the path, no prefix); the kind, the size (files only, in bytes),
/// the modified and the created time (local time, "YYYY-MM-DD HH:MM:SS")
/// are the walk's facts of the entry, or else come from one examination of
/// it on disk, found through `origins`; each is empty where the system does
/// not know it, and all are for an entry that went away since the walk
/// read it. In a table of
/// folders each folder's row ends with its totals. Progress, stops and
/// failures as for WriteList().
[[nodiscard]] WriteEnd WriteTable(const listing::StringList& entries, const LineTexts& texts,
                                  const EntryOrigins& origins, const TableForm& form, platform::OutputFile& out,
                                  WriteProgress& progress, std::stop_token stop);

} // namespace trevik::output
