// The index page (.index.html): one self-contained file with the tree of folders, the files, their facts, and a search.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "listing/string_list.h"
#include "output/file_table.h"
#include "output/list_sinks.h"
#include "output/list_writers.h"

namespace trevik::platform {
class OutputFile;
}

namespace trevik::output {

/// The words the page shows, in UTF-8. In `hits` and `loading`, "{n}"
/// stands for a number.
struct IndexWords {
  std::string_view title;        ///< after the target in the page's title
  std::string_view search;       ///< the search box's label
  std::string_view searchHint;   ///< its placeholder: what it takes
  std::string_view folders;      ///< the tree's name
  std::string_view files;        ///< the list of files' name
  std::string_view name;         ///< the columns
  std::string_view size;
  std::string_view modified;
  std::string_view folder;       ///< the column of a search's results
  std::string_view hits;         ///< "{n} found"
  std::string_view noHits;
  std::string_view loading;      ///< "{n} % read"
  std::string_view noFiles;      ///< a folder without files of its own
  std::string_view filesBelow;   ///< "{n} files" below a folder
  std::string_view openFolder;   ///< a folder found by the search: the button that opens it
  std::string_view sorting;      ///< while a long list is put in order
  std::string_view noScript;     ///< shown where the browser runs no script
};

/// How the page is made.
struct IndexForm {
  IndexWords words;
  /// The page's folder, a full path: links without a prefix are relative
  /// to it (see index_links.h).
  std::string pageFolder;
};

/// The index page as a sink of a pass (see WriteIndexPage() for the page).
/// The page holds the folders before the files, so each entry's folder and
/// facts are taken as it comes, and the name of each file kept (the sink
/// holds them, even where the run lets go of its list); the page is written
/// at the end, with a turn per file. Each entry is found below its target
/// (PassEntry::Target()) among the targets of `origins`.
class IndexPageSink : public ListSink {
public:
  IndexPageSink(platform::OutputFile& out, const LineTexts& texts, const EntryOrigins& origins,
                const IndexForm& form);
  ~IndexPageSink() override;
  void Add(PassEntry& entry) override;
  void End(EndTurns& turns) override;
  const platform::OutputFile* File() const override { return &out_; }

private:
  struct Gathered;
  platform::OutputFile& out_;
  LineTexts texts_;
  const EntryOrigins& origins_;
  IndexForm form_;
  std::unique_ptr<Gathered> gathered_;
};

/// The page's script and style as they are embedded, and the hashes by
/// which its Content-Security-Policy allows exactly them
/// ("sha256-" and the base64 of the SHA-256 of the text).
std::string_view IndexPageScript();
std::string_view IndexPageStyle();
std::string_view IndexPageScriptHash();
std::string_view IndexPageStyleHash();

/// Writes the index page of `entries`: UTF-8 HTML with a
/// Content-Security-Policy that allows its own inline script and style by
/// their hashes and nothing else (no network, no other script, no frame,
/// no form), the words of `form`, and the list as data that the script
/// reads (never markup): the targets, each folder once (its parent, its
/// name), each file once (its folder, its name, its size and modified time
/// as the walk read them, `origins.facts`, or else from one examination on
/// disk, found through `origins`; empty facts for one that went away). An
/// entry that is a folder is one of the tree; every other is a file. In a
/// list of folders (entries ending with the separator) each folder carries
/// the files below it and their bytes, read as FolderTotals reads them.
/// Names that are not UTF-8 are shown with U+FFFD for each stray byte,
/// while their links keep every byte, percent-encoded.
///
/// A file's link is, without a prefix, its path relative to the page's
/// folder (FolderLinkFromPage(), then the names percent-encoded, each
/// followed by "/"), so that the page works when moved together with the
/// tree; with a prefix, the prefix and the entry as the .htm page encodes
/// them (html_escape.h), the replacement standing for each separator.
/// After each entry it gives `progress` its turn and stops there when
/// `stop` has been requested or the file failed, as WriteList() does.
[[nodiscard]] WriteEnd WriteIndexPage(const listing::StringList& entries, const LineTexts& texts,
                                      const EntryOrigins& origins, const IndexForm& form,
                                      platform::OutputFile& out, WriteProgress& progress, std::stop_token stop);

} // namespace trevik::output
