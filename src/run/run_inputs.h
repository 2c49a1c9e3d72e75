// What a run reads late from its front end: the fields a window's user may change while the run goes.
#pragma once

#include <optional>
#include <string>

#include "run/run_request.h"

namespace trevik::run {

/// The fields of a window that its user may change while a run goes, which
/// the run reads again where it needs each, so that a change made during a
/// run takes effect where the run reads it after the change:
///
/// - Writes() of each output, after the checks (none chosen chooses .txt
///   through ChooseToWrite());
/// - BeforeWalk(): the sub-folders, relative names, sort, the prefix, then
///   the pattern, just before the walk;
/// - FoldersOnly(): after the walk;
/// - Replacement(): after the walk, once;
/// - Writes() and BasePath() again just before each output is opened: all
///   of them are opened, in their order, before the first entry is written,
///   since one pass over the list fills them all. Where the list is sorted,
///   Replacement() and these come once the walk is over and before the
///   sorted list is read back, which fills the outputs as it goes; the sort
///   gives turns for events after them.
///
/// The request's targets and its base path for the checks are the ones read
/// at the Start; a run without late inputs (trevik-list's) keeps its request
/// as it was given. Every call happens on the one thread of the run.
class LateInputs {
public:
  virtual ~LateInputs() = default;
  /// The output `file` is written.
  virtual bool Writes(ListFile file) = 0;
  /// Chooses the output `file`, as the user would; Writes(file) is true
  /// from then on.
  virtual void ChooseToWrite(ListFile file) = 0;
  /// Reads subfolders, relativeNames, sortList, prefix and then patterns
  /// into `request`, in that order.
  virtual void BeforeWalk(RunRequest& request) = 0;
  /// The list is the folders, not the entries.
  virtual bool FoldersOnly() = 0;
  /// The replacement of the folder separator, or none when it is not replaced.
  virtual std::optional<std::string> Replacement() = 0;
  /// The output base path.
  virtual std::string BasePath() = 0;
};

} // namespace trevik::run
