// The path helper cPath: one path text taken apart, and the well-known folders of the machine.
#pragma once

#include <string>
#include <string_view>

#include "base/path_syntax.h"
#include "platform/separator.h"
#include "platform/shell_folders.h"

namespace trevik::pathutil {

using base::PathSyntax;
using platform::NativePathSyntax;

/// How AddDblQuot() decides to quote (its argument NotCheckSpace).
enum class DoubleQuote {
  /// Only when the path holds a "," or a blank (U+0020).
  WhereNeeded,
  /// Always.
  Always,
};

/// Holds one path text, FileName, and takes it apart; also finds special
/// folders and the Windows and system folders.
///
/// The text operations follow the object's PathSyntax (given at
/// construction, the platform's by default):
/// - Windows: "\" separates folders; when the text holds no "\", its first
///   ":" ends a drive part. "/" is an ordinary character.
/// - Posix: "/" separates folders; ":" and "\" are ordinary characters.
/// Positions are those of characters; only ASCII characters are searched
/// for, so UTF-8 text (and names that are not valid UTF-8) is never split
/// inside a character and every byte is kept.
///
/// No member throws or reports an error, and every member accepts an empty
/// FileName. The text operations read FileName and never change it; the
/// folder queries and the system queries ask the system afresh at every call.
/// The folder queries give the platform's own paths, ended with the syntax's
/// separator, so they are meant for an object of the native syntax (a
/// Windows-syntax object on Linux reports each missing folder as "").
class cPath {
public:
  /// An object with an empty FileName, taking paths apart by `syntax`.
  explicit cPath(PathSyntax syntax = NativePathSyntax()) : syntax_(syntax) {}

  /// The syntax the text operations follow.
  PathSyntax Syntax() const { return syntax_; }

  /// The path text last written, empty at first.
  const std::string& FileName() const { return fileName_; }
  /// Stores a copy of `New_FileName` as it is, without any check.
  void FileName(std::string_view New_FileName) { fileName_ = std::string(New_FileName); }

  /// The name part: the text after the last separator (empty when FileName
  /// ends with one); with the Windows syntax and no "\", the text after the
  /// first ":"; else FileName whole. "C:\data\report.txt" gives "report.txt",
  /// "a:b:c" gives "b:c".
  std::string GetFileName() const;

  /// The text after the last "." of the name part, without the "."; empty
  /// when the name part has no "." or ends with it. A "." in the folder part
  /// never counts: "C:\data.old\README" has no extension.
  std::string GetExt() const;

  /// The folder part, up to and including the last separator; with the
  /// Windows syntax and no "\", up to the first ":" with a "\" added
  /// ("C:report.txt" gives "C:\"); empty when FileName has neither.
  std::string GetPath() const;

  /// FileName in quotation marks (U+0022) where needed: unchanged when it
  /// holds no "," and no blank (only U+0020 counts) and `NotCheckSpace` is
  /// WhereNeeded; otherwise a mark is put in front unless it begins with
  /// one, then one is appended unless the text so far ends with one. So an
  /// empty FileName with Always gives one quotation mark alone.
  std::string AddDblQuot(DoubleQuote NotCheckSpace = DoubleQuote::WhereNeeded) const;

  /// The short form of FileName that the file system reports; empty when the
  /// path does not exist. On Linux an existing path is returned as it is.
  std::string GetShortPathName() const;

  /// `PathName` with a separator appended unless it already ends with one
  /// (the empty text gets one too), then `FileName` appended as it is. Pure
  /// text work: "C:\data" and "\report.txt" give "C:\data\\report.txt".
  /// `FileName` here is an argument of its own, not the property.
  std::string GetFullPathName(std::string_view PathName, std::string_view FileName = {}) const;

  /// The name part without its last "." and what follows it; the name part
  /// whole when it has no ".". ".profile" gives the empty text.
  std::string GetFileNameOnly() const;

  /// GetFileNameOnly() and GetExt(), each recased when it is all capitals,
  /// joined by a "." that is always there: "C:\DATA\REPORT.TXT" gives
  /// "Report.Txt", "C:\data\README" gives "Readme.", "C:\data\" gives ".".
  std::string GetCleanFileName() const;

  /// The Windows folder ending with the separator, or the separator alone
  /// when the system has none (always on Linux).
  std::string GetWindowsDirectory() const;

  /// The Windows system folder ending with the separator, or the separator
  /// alone when the system has none (always on Linux).
  std::string GetSystemDirectory() const;

  /// The folder that shell identifier `GetFolderType` names (as a rule one of
  /// the constants below), ending with the separator; the separator alone
  /// when the platform knows no such folder or it does not exist. Compare
  /// with the separator to tell a failure apart.
  std::string GetSpecialFolder(int GetFolderType) const;

  /// Shell folder identifiers for GetSpecialFolder(); fixed values.
  int Programs() const { return platform::shell_folder::kPrograms; }
  int Favorites() const { return platform::shell_folder::kFavorites; }
  int Startup() const { return platform::shell_folder::kStartup; }
  int Recent() const { return platform::shell_folder::kRecent; }
  int SendTo() const { return platform::shell_folder::kSendTo; }
  int StartMenu() const { return platform::shell_folder::kStartMenu; }
  int Desktop() const { return platform::shell_folder::kDesktop; }
  int Fonts() const { return platform::shell_folder::kFonts; }

  /// The full path of the program that the system opens FileName with;
  /// empty when FileName is empty, does not exist, or its type has no
  /// program. Nothing is started.
  std::string GetExecFileFromDataFile() const;

private:
  /// `word` with every character lower-cased and the first one then
  /// capitalised, when the word equals its own upper-case form (by Unicode
  /// full case mapping); otherwise, and for a word without letters, as it is.
  static std::string CapitalizeWord(std::string_view word);

  char Separator() const { return base::FolderSeparatorOf(syntax_); }

  PathSyntax syntax_;
  std::string fileName_;
};

/// The one shared cPath of the process, with the platform's syntax: created
/// at the first call, the same object at every later call, kept until the
/// process ends (its FileName keeps what was last written).
cPath& PathHelper();

} // namespace trevik::pathutil
