// One run as a front end asks for it: what it lists, how, and where it writes the lists, as one value.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "listing/listing_engine.h"
#include "output/list_stream.h"
#include "run/defaults.h"

namespace trevik::run {

/// The outputs, in the order a run writes them: the three lists, then the
/// table of the files, then the index page.
enum class ListFile { Lst, Htm, Txt, Csv, Index };

/// The language of the table's header names and kinds.
enum class TableLanguage { Japanese, English };

/// Which outputs a run writes.
struct ListFiles {
  std::array<bool, 5> chosen{};
  bool Writes(ListFile file) const { return chosen[static_cast<std::size_t>(file)]; }
  void Choose(ListFile file) { Set(file, true); }
  void Set(ListFile file, bool writes) { chosen[static_cast<std::size_t>(file)] = writes; }
  bool Any() const { return chosen[0] || chosen[1] || chosen[2] || chosen[3] || chosen[4]; }
};

/// One run: what it lists, how, and where it writes the lists. Each front
/// end builds one per Start, the windows from their fields, trevik-list from
/// its arguments; texts in the names' form (platform/name_form.h).
struct RunRequest {
  /// The folders to list, in turn, into the same lists; each must end with
  /// the separator. Never empty.
  std::vector<std::string> targets;
  /// The output base path: folder and base file name, without extension.
  std::string basePath;
  /// An entry is listed when any of these wildcard patterns matches its name.
  std::vector<std::string> patterns{std::string(kDefaultPattern)};
  /// Names left out: such entries are not listed, such folders not entered.
  std::vector<std::string> excludes;
  /// The walk goes into the sub-folders; with maxDepth, that many levels.
  bool subfolders = false;
  std::optional<std::size_t> maxDepth;
  /// The walk goes into the sub-folders whose names begin with "." too.
  bool entersDotFolders = false;
  /// Entries relative to their target instead of full paths.
  bool relativeNames = false;
  /// The list is sorted (each target's part on its own).
  bool sortList = false;
  /// The list is the folders, not the entries.
  bool foldersOnly = false;
  /// The text put in front of every entry.
  std::string prefix;
  /// When set, every folder separator of every entry is written as this.
  std::optional<std::string> replacement;
  /// The outputs; none chosen chooses .txt, unless there is a stream.
  ListFiles files;
  /// The words of the table of the files (.csv).
  TableLanguage tableLanguage = TableLanguage::Japanese;
  /// The table in the system code page as the lists, without a byte order
  /// mark, instead of UTF-8 with one.
  bool tableInCodePage = false;
  /// What the walk does with links to folders.
  listing::FolderLinks folderLinks = listing::FolderLinks::Follow;
  /// Threads that read folders (see listing::ListingOptions); 0 one per core.
  unsigned readThreads = 0;
  /// Takes the plain list as the run makes it (during the walk when the list
  /// is neither sorted nor folders only, else once it is complete, before
  /// any file is written). A stream that fails ends the run as a file that
  /// cannot be written does. With a stream, no output chosen means no file.
  output::ListStream* stream = nullptr;
};

} // namespace trevik::run
