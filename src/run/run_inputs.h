// What a run reads from its front end: the target, the pattern, the base path, the options, the prefix, the replacement.
#pragma once

#include <string>

namespace trevik::run {

/// The three outputs, in the order a run writes them.
enum class ListFile { Lst, Htm, Txt };

/// The inputs of a run, read at the moments the run needs each one, so that
/// a change the user makes while a run goes (the window stays usable) takes
/// effect where the run reads the input after it:
///
/// - Target() and BasePath(): at the start, for the checks;
/// - Writes() of each output, after the checks (none chosen chooses .txt);
/// - Subfolders(), RelativeNames(), SortList(), Prefix(), then Pattern(),
///   just before the walk;
/// - FoldersOnly(): after the walk;
/// - ReplacesSeparator() and Replacement(): after the walk, once;
/// - Writes() and BasePath() again just before each output.
///
/// Texts come in the names' form (platform/name_form.h), the form the run
/// compares and writes them in. An option reads true only when it is on: a
/// window's grayed box is off. Implemented by the windows (through their
/// form's fields), the command line (from its arguments) and the tests'
/// doubles. Every call happens on the one thread of the run.
class RunInputs {
public:
  virtual ~RunInputs() = default;

  /// The folder to list; the run lists it only when it ends with the
  /// separator.
  virtual std::string Target() = 0;
  /// The output base path: folder and base file name, without extension.
  virtual std::string BasePath() = 0;
  /// The wildcard pattern of the entries to list.
  virtual std::string Pattern() = 0;
  /// The text put in front of every entry.
  virtual std::string Prefix() = 0;
  /// The text that takes the place of every folder separator.
  virtual std::string Replacement() = 0;

  /// The walk goes into the sub-folders.
  virtual bool Subfolders() = 0;
  /// Entries relative to the target folder instead of full paths.
  virtual bool RelativeNames() = 0;
  /// The list is sorted.
  virtual bool SortList() = 0;
  /// The list is the folders, not the entries.
  virtual bool FoldersOnly() = 0;
  /// The folder separator of every entry is replaced by Replacement().
  virtual bool ReplacesSeparator() = 0;
  /// The output `file` is written.
  virtual bool Writes(ListFile file) = 0;
  /// Chooses the output `file`, as the user would; Writes(file) is true
  /// from then on.
  virtual void ChooseToWrite(ListFile file) = 0;
};

} // namespace trevik::run
