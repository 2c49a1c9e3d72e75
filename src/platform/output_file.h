// The line output file: lines as the bytes they are, CR LF, replaced atomically.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace trevik::platform {

/// How the lines reach the file on Windows: converted to the ANSI code page
/// as below, or as the UTF-8 bytes they are. POSIX never converts.
enum class LineBytes { CodePage, Utf8 };

/// A text file written line by line and put in place only when complete.
///
/// Open() follows the symbolic links of the path, at its end, in its folders
/// and at every hop of a chain, to the file they lead to (the target; a link
/// to nothing yet leads to the name it points to), one component at a time
/// and as the kernel's fs.protected_symlinks would, whatever it is set to: a
/// link in a sticky folder that everyone may write (such as /tmp) is followed
/// only when it is the writer's own or the folder owner's. Another user's
/// link there refuses the output, with a reason that names the link, and
/// nothing is written. Open() then starts a temporary file in the target's
/// own folder. Where the system allows it the temporary file has no name at
/// all (O_TMPFILE on Linux), so that not even a killed process leaves
/// anything behind; elsewhere it is a hidden file beside the target named
/// ".NAME.trevik-partial-XXXXXX", which the writer holds locked while it
/// lives. Open() removes the writer's own partial files of that name that no
/// live writer holds (a killed run's), and leaves every other one. Lines
/// are written as the bytes they are given, in any locale, never converted:
/// the names in them are already in the system code page, as the file system
/// holds them, and the texts typed in the window were brought into it when
/// the run read them. Each line is ended by CR LF; lines are buffered, so
/// there is no system call per line.
///
/// On Windows the names are the UTF-8 of the wide names, and lines are
/// converted to the ANSI code page as they are written (no best fit: a
/// character the code page cannot hold becomes "?"; bytes that are not UTF-8
/// pass through). The temporary file is a hidden "~NAME.XXXXXXXX.tmp" beside
/// the final name, shared with no one while it is written; Open() removes
/// this user's such files of that name that no one holds and that have not
/// been written for a minute (a killed run's). Commit() puts it in place with
/// ReplaceFileW, or MoveFileExW where there is no older file or ReplaceFileW
/// refuses, and the list keeps an older file's attributes (read-only and
/// hidden included) and, through ReplaceFileW, its security; the older file
/// is the one at the name when Open() ran (its volume and file index), and
/// another put there since is replaced as if it were not there. A file that
/// someone holds open without letting it be replaced is left as it was, and
/// Commit() fails. Links are not followed, and a list is never copied into
/// an older file.
///
/// Commit() gives the file the mode of the older target, without its
/// set-user-ID, set-group-ID and sticky bits (a new file gets 0666 less the
/// umask) and, where the writer may (root), its owner and group, else at
/// least its group when the writer belongs to it. The older target is the
/// file that was at the name when Open() ran, held open till the commit: a
/// different file found there at the commit gives neither owner nor mode.
/// Then it renames the file over the target, so an older file of that name
/// is either kept whole or replaced whole, and a symbolic link that led
/// there stays as it was. The target becomes a new file: other hard links
/// to the older file keep the older contents. Abandon(), or destroying the
/// object before Commit(), removes the temporary file and leaves the target
/// alone.
///
/// An older target that is someone else's and that the writer may not write
/// is refused with the system's reason (EACCES), as a plain open of it would
/// be: renaming over it needs only the folder's permission and would take the
/// file from its owner. The writer's own read-only file is replaced and keeps
/// its mode; root writes any file, as a plain open does.
///
/// The one exception: in a folder that takes no new file (creating one fails
/// with EACCES, EPERM or EROFS, or the folder is sticky and the target is
/// someone else's) an existing target that can be written is written into,
/// as a plain open of it would be, but only at the commit: the list is made
/// whole in a temporary file first (beside the target where the folder takes
/// new files, else one of no name in $TMPDIR, /tmp or /var/tmp), and Commit()
/// copies it into the target under an exclusive lock (flock) of the target,
/// so that two writers of one file take turns and each list goes in whole.
/// A target that another program keeps locked for 30 s, or that was replaced
/// by another file during the run, is refused at the commit and left as it
/// is. Until the commit the target is untouched: a failure or Abandon()
/// leaves the older list whole. A copy that fails part way (a full disk
/// where the space could not be reserved first, an I/O error) leaves the
/// target empty, never half written; only a crash during the copy itself
/// can leave it part new, part old. Owner, mode and hard links stay as they
/// are.
///
/// A file that grows past the process's file-size limit fails as a full disk
/// does, with the system's reason for EFBIG: Open() has the system refuse
/// the write rather than end the process (SIGXFSZ ignored, on POSIX).
///
/// The first failure is kept, with the system's reason from the call that
/// failed; once failed, writes do nothing. A large file may be written by a
/// thread of its own: a failure is then known at a Write() a few MiB at most
/// after the bytes it refused, and surely at Commit(); Failed() changes only
/// within the calls of its caller.
class OutputFile {
public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Starts the file that will be named `path`. False on failure (see Error()):
  /// among others a loop of symbolic links (ELOOP), another user's link in a
  /// sticky folder that everyone may write (the reason names it), a missing
  /// or denied folder, or a folder that takes no new file when no writable
  /// target is there.
  /// `lines`: LineBytes::Utf8 writes the bytes as given on Windows too,
  /// for a file that declares UTF-8 itself (a byte order mark).
  [[nodiscard]] bool Open(const std::string& path, LineBytes lines = LineBytes::CodePage);
  /// Appends bytes to the current line, unchanged.
  void Write(std::string_view bytes);
  /// Ends the current line with CR LF.
  void EndLine();
  /// Write(bytes), then EndLine().
  void WriteLine(std::string_view bytes) {
    Write(bytes);
    EndLine();
  }
  /// Write() of each of the three parts in turn, then EndLine(): a line of a
  /// list given in its pieces at the cost of one call.
  void WriteLine(std::string_view first, std::string_view second, std::string_view third);
  /// True once any operation has failed.
  bool Failed() const;
  /// True when the open file's temporary file has no name in any folder
  /// until Commit() (O_TMPFILE, or a name removed at once), so that a walk
  /// of its folder made meanwhile cannot list it; false for a hidden partial
  /// file beside the target, and on Windows.
  bool TemporaryIsNameless() const;
  /// The system's reason for the first failure; empty when none.
  const std::string& Error() const;
  /// How many characters of the lines written since Open() became "?"
  /// because the ANSI code page cannot hold them (Windows); always 0 on POSIX,
  /// where lines are never converted.
  std::size_t ReplacedCharacters() const;
  /// Writes out all that was given so far into the temporary file, so that
  /// only the step that puts it in place is left to Commit(): a run can still
  /// be cancelled between the two, however long the writing out took. False
  /// on failure (Commit() then fails too). Calling it again does nothing.
  [[nodiscard]] bool Finish();
  /// Flushes, syncs and renames over the target (copying in: copies under
  /// the lock and syncs). False on failure: the temporary file is removed and
  /// an older file stays as it was (copying in: see above).
  [[nodiscard]] bool Commit();
  /// Removes the temporary file; the target is not touched.
  void Abandon();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::platform
