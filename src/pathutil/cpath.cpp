// The path helper cPath: text operations over a path syntax, folder queries through the platform.
#include "pathutil/cpath.h"

#include "platform/case_mapping.h"
#include "platform/document_program.h"
#include "platform/shell_folders.h"
#include "platform/short_path.h"

namespace trevik::pathutil {

std::string cPath::GetFileName() const { return fileName_.substr(base::SplitPath(fileName_, syntax_).nameBegins); }

std::string cPath::GetExt() const {
  const std::string name = GetFileName();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string cPath::GetPath() const {
  const base::PathSplit split = base::SplitPath(fileName_, syntax_);
  if (!split.hasFolder) return {};
  std::string folder = fileName_.substr(0, split.nameBegins);
  if (!split.folderEndsWithSeparator) folder += Separator();
  return folder;
}

std::string cPath::AddDblQuot(DoubleQuote NotCheckSpace) const {
  std::string quoted = fileName_;
  if (NotCheckSpace == DoubleQuote::WhereNeeded && quoted.find_first_of(", ") == std::string::npos) return quoted;
  if (quoted.empty() || quoted.front() != '"') quoted.insert(quoted.begin(), '"');
  // Looks at the text as it now stands: an empty name became one mark, which
  // already ends with a mark.
  if (quoted.back() != '"') quoted += '"';
  return quoted;
}

std::string cPath::GetShortPathName() const { return platform::ShortPathName(fileName_); }

std::string cPath::GetFullPathName(std::string_view PathName, std::string_view FileName) const {
  std::string full(PathName);
  if (!base::EndsWithSeparatorOf(full, syntax_)) full += Separator();
  full += FileName;
  return full;
}

std::string cPath::GetFileNameOnly() const {
  const std::string name = GetFileName();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string cPath::GetCleanFileName() const {
  return CapitalizeWord(GetFileNameOnly()) + "." + CapitalizeWord(GetExt());
}

std::string cPath::GetWindowsDirectory() const { return GetFullPathName(platform::WindowsDirectory()); }

std::string cPath::GetSystemDirectory() const { return GetFullPathName(platform::SystemDirectory()); }

std::string cPath::GetSpecialFolder(int GetFolderType) const {
  return GetFullPathName(platform::SpecialFolderPath(GetFolderType));
}

std::string cPath::GetExecFileFromDataFile() const { return platform::ProgramForDocument(fileName_); }

std::string cPath::CapitalizeWord(std::string_view word) {
  if (word != platform::UpperCase(word)) return std::string(word);
  // Lower-casing the word as a whole keeps context rules such as the final
  // sigma; only then is the first character raised again.
  return platform::TitleCaseFirstCharacter(platform::LowerCase(word));
}

cPath& PathHelper() {
  static cPath helper;
  return helper;
}

} // namespace trevik::pathutil
