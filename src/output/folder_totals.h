// The files in a folder and below it and their bytes, for a folder row whose folder the walk did not sum.
#pragma once

#include <map>
#include <string>

#include "listing/folder_totals.h"

namespace trevik::output {

using listing::FolderTotal;

/// The totals of folders, each tree read once (listing::ReadTreeTotal()):
/// for a table or page of folders chosen after the walk, or a folder whose
/// tree the walk did not read whole. Every folder below is entered, those
/// whose names begin with "." too, links to folders never; a file of
/// several hard links in one tree counts once there, as `du` counts it.
class FolderTotals;
struct EntryOrigins;

/// The total of the listed folder `listed` (the entry as listed, ending
/// with the separator): the walk's sum where `origins` has one, else the
/// tree at `disk` read by `read`.
FolderTotal TotalOf(const EntryOrigins& origins, const std::string& listed, const std::string& disk,
                    FolderTotals& read);

class FolderTotals {
public:
  /// The totals of `folder` (a path, with or without its final separator).
  /// Reads the folder's tree unless an earlier call read it as part of a
  /// larger one.
  FolderTotal Of(const std::string& folder);

private:
  std::map<std::string, FolderTotal> known_;  // by path without the final separator
};

} // namespace trevik::output
