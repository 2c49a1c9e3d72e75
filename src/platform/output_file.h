// The line output file: lines as the bytes they are, CR LF, replaced atomically.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace trevik::platform {

/// A text file written line by line and put in place only when complete.
///
/// Open() creates a temporary file in the folder of the final name. Lines are
/// written as the bytes they are given, in any locale, never converted: the
/// names in them are already in the system code page, as the file system
/// holds them, and the texts typed in the window were brought into it when
/// the run read them. Each line is ended by CR LF; lines are buffered, so
/// there is no system call per line. Commit() renames
/// the temporary file over the final name, so an older file of that name is
/// either kept whole or replaced whole. A new file gets mode 0666 less the
/// umask; a replaced file keeps its mode. Abandon(), or destroying the object
/// before Commit(), removes the temporary file and leaves the final name alone.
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
  [[nodiscard]] bool Open(const std::string& path);
  /// Appends bytes to the current line, unchanged.
  void Write(std::string_view bytes);
  /// Ends the current line with CR LF.
  void EndLine();
  /// Write(bytes), then EndLine().
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    EndLine();
  }
  /// True once any operation has failed.
  bool Failed() const;
  /// The system's reason for the first failure; empty when none.
  const std::string& Error() const;
  /// Flushes, syncs and renames over the final name. False on failure: the
  /// temporary file is removed and an older file stays as it was.
  [[nodiscard]] bool Commit();
  /// Removes the temporary file; the final name is not touched.
  void Abandon();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::platform
