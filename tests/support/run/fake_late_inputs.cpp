// The tests' double of what a run reads late.
#include "support/run/fake_late_inputs.h"

namespace trevik::test {

// Answers a run's late reads from `now` as it stands at the moment of the call, logging each read
// first, so what a test changes in `now` midway shows in the next answer.
std::string ExtensionOf(run::ListFile file) {
  switch (file) {
    case run::ListFile::Lst: return ".lst";
    case run::ListFile::Htm: return ".htm";
    case run::ListFile::Txt: return ".txt";
    case run::ListFile::Csv: return ".csv";
    case run::ListFile::Index: return ".index.html";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

bool FakeLateInputs::Writes(run::ListFile file) {
  Log("writes " + ExtensionOf(file));
  return now.files.Writes(file);
}

void FakeLateInputs::ChooseToWrite(run::ListFile file) {
  Log("choose " + ExtensionOf(file));
  now.files.Choose(file);
}

// Leaves the folders-only choice, the replacement and the base path out of `request`; those have
// calls of their own.
void FakeLateInputs::BeforeWalk(run::RunRequest& request) {
  Log("before walk");
  request.subfolders = now.subfolders;
  request.relativeNames = now.relativeNames;
  request.sortList = now.sortList;
  request.prefix = now.prefix;
  request.patterns = now.patterns;
}

bool FakeLateInputs::FoldersOnly() {
  Log("folders only");
  return now.foldersOnly;
}

std::optional<std::string> FakeLateInputs::Replacement() {
  Log("replacement");
  return now.replacement;
}

std::string FakeLateInputs::BasePath() {
  Log("base path");
  return now.basePath;
}

void FakeLateInputs::Log(std::string read) {
  // Copied with a prefix, as in "read writes .csv", before the move below empties `read`.
  if (alsoInto) alsoInto->push_back("read " + read);
  reads.push_back(std::move(read));
}

} // namespace trevik::test
