// The line output file: lines in the system code page, CR LF, replaced atomically.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace trevik::platform {

/// A text file written line by line and put in place only when complete.
///
/// Open() creates a temporary file in the folder of the final name. Lines are
/// converted from UTF-8 to the system code page (a UTF-8 code page takes them
/// as they are; bytes that are not valid UTF-8 pass through unchanged), ended
/// by CR LF and buffered: there is no system call per line. Commit() renames
/// the temporary file over the final name, so an older file of that name is
/// either kept whole or replaced whole. A new file gets mode 0666 less the
/// umask; a replaced file keeps its mode. Abandon(), or destroying the object
/// before Commit(), removes the temporary file and leaves the final name alone.
///
/// On Windows the temporary file is hidden; Commit() puts it in place with
/// ReplaceFileW, or MoveFileExW where there is no older file or ReplaceFileW
/// refuses, and the list keeps an older file's attributes (read-only and
/// hidden included). A file that someone holds open without letting it be
/// replaced is left as it was, and Commit() fails.
///
/// The first failure is kept, with the system's reason from the call that
/// failed; once failed, writes do nothing.
class OutputFile {
public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Starts the file that will be named `path`. False on failure (see Error()).
  bool Open(const std::string& path);
  /// Appends text to the current line.
  void Write(std::string_view utf8);
  /// Ends the current line with CR LF.
  void EndLine();
  /// Write(utf8), then EndLine().
  void WriteLine(std::string_view utf8) {
    Write(utf8);
    EndLine();
  }
  /// True once any operation has failed.
  bool Failed() const;
  /// The system's reason for the first failure; empty when none.
  const std::string& Error() const;
  /// How many characters of the lines written since Open() the system code
  /// page could not hold, each written as "?".
  std::size_t ReplacedCharacters() const;
  /// Flushes, syncs and renames over the final name. False on failure: the
  /// temporary file is removed and an older file stays as it was.
  bool Commit();
  /// Removes the temporary file; the final name is not touched.
  void Abandon();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::platform
