// The command line's own messages, in English and in Japanese.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/user_language.h"

namespace trevik::cli {

/// Every message of trevik-list's own, by what it says.
enum class Say {
  UnknownOption,       ///< {option}
  NeedsValue,          ///< {option}
  TakesNoValue,        ///< {option}
  BadJobs,             ///< {most} {value}
  BadMaxDepth,         ///< {value}
  MaxDepthZero,
  BadOutput,           ///< {value}
  NoTarget,
  EmptyPattern,
  EmptyExclude,
  ExcludeWithSeparator,  ///< {separator} {value}
  TwoLineEnds,
  LineEndWithoutStdout,
  QuoteInPath,         ///< {field} {value}
  SeeHelp,
  FieldEmpty,              ///< {field}
  FieldNoFinalSeparator,   ///< {field} {separator} {shown}
  FieldFinalSeparator,     ///< {field} {separator} {shown}
  FieldNoFileName,         ///< {field} {shown}
  FieldStream,             ///< {field} {shown}
  FieldDeviceName,         ///< {field} {shown}
  FieldWrong,              ///< {field} {shown}
  TheTarget,
  TheBasePath,
  CannotOpen,              ///< {shown} {reason}
  CannotWrite,             ///< {shown} {reason}
  CannotWriteStdout,       ///< {reason}
  CannotSortScratch,       ///< {shown folder} {reason}
  StdoutUnusable,          ///< {reason}
  CannotRead,              ///< {shown} {reason}
  NoCurrentFolder,         ///< {shown} {reason}
  OutOfMemoryListing,      ///< {shown}
  OutOfMemorySorting,
  OutOfMemoryWritingAll,
  OutOfMemoryWriting,      ///< {shown}
  OutOfMemoryStarting,
  OutOfMemoryNaming,
  LineBreakName,           ///< {shown}
  LineBreakOne,
  LineBreakMany,           ///< {count}
  ReplacedName,            ///< {code page} {shown}
  AndMore,                 ///< {count}: of names named one by one, those left unnamed
  ReplacedOne,             ///< {code page}
  ReplacedMany,            ///< {count} {code page}
  ListWentTo,              ///< {files}: the files written, quoted, joined by ", "
  DotFolderOne,            ///< follows Completed
  DotFolderMany,           ///< {count}; follows Completed
  StatusSearching,         ///< the progress line's words, UTF-8 (Words())
  StatusSorting,
  StatusSortingDone,       ///< {percent}; UTF-8 as the other status words
  StatusConverting,
  StatusWritingLst,
  StatusWritingHtm,
  StatusWritingTxt,
  StatusWritingCsv,
  StatusWritingIndex,
  Completed,
};

/// The messages in one language. Each is a template whose "{}" marks are
/// filled, in order, with the arguments given; the arguments go in as they
/// are (a name is quoted by the caller).
class Messages {
public:
  explicit Messages(platform::MessageLanguage language) : language_(language) {}
  platform::MessageLanguage Language() const { return language_; }
  /// The message `what` with `args` in its marks.
  std::string Text(Say what, std::initializer_list<std::string_view> args = {}) const;
  /// The message `what`, which has no marks, as UTF-8: the words a status
  /// line takes, which a front end puts into its own form.
  std::string_view Words(Say what) const;

private:
  platform::MessageLanguage language_;
};

} // namespace trevik::cli
