// Fuzzing cPath's text operations against what their definitions imply, in both path syntaxes.
//
// Input: one byte whose lowest bit chooses the syntax (0 Windows, 1 POSIX)
// and whose next bit chooses AddDblQuot's mode (0 where needed, 1 always),
// then FileName, a NUL byte, and a folder text for GetFullPathName().
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pathutil/cpath.h"
#include "platform/case_mapping.h"

namespace {

using trevik::fuzz::Shown;
using trevik::pathutil::cPath;
using trevik::pathutil::DoubleQuote;
using trevik::pathutil::PathSyntax;

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool AllCapitals(std::string_view word) { return trevik::platform::UpperCase(word) == word; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const PathSyntax syntax = (data[0] & 1) != 0 ? PathSyntax::Posix : PathSyntax::Windows;
  const DoubleQuote quote = (data[0] & 2) != 0 ? DoubleQuote::Always : DoubleQuote::WhereNeeded;
  const auto parts = trevik::fuzz::SplitAtNul(trevik::fuzz::AsText(data + 1, size - 1));
  const std::string fileName(parts[0]);
  const std::string_view folderText = parts.size() > 1 ? parts[1] : std::string_view();
  const char separator = trevik::base::FolderSeparatorOf(syntax);
  const std::string sep(1, separator);
  const char* syntaxName = syntax == PathSyntax::Windows ? "Windows" : "POSIX";

  cPath path(syntax);
  path.FileName(fileName);
  const std::string name = path.GetFileName();
  const std::string ext = path.GetExt();
  const std::string folder = path.GetPath();
  const std::string only = path.GetFileNameOnly();
  const std::string clean = path.GetCleanFileName();
  const std::string quoted = path.AddDblQuot(quote);
  TREVIK_FUZZ_CHECK(path.FileName() == fileName, {"syntax", syntaxName}, {"FileName", Shown(fileName)},
                    {"FileName after the operations", Shown(path.FileName())});

  // The folder part and the name part give the path back: whole when the
  // path holds a separator or neither a separator nor (in the Windows
  // syntax) a ":"; a drive part "C:" comes back as "C:" plus the separator.
  const std::size_t colon = fileName.find(':');
  const bool driveOnly =
      syntax == PathSyntax::Windows && fileName.find(separator) == std::string::npos && colon != std::string::npos;
  if (driveOnly) {
    TREVIK_FUZZ_CHECK(folder == fileName.substr(0, colon + 1) + sep && name == fileName.substr(colon + 1),
                      {"FileName", Shown(fileName)}, {"GetPath", Shown(folder)}, {"GetFileName", Shown(name)});
  } else {
    TREVIK_FUZZ_CHECK(folder + name == fileName, {"syntax", syntaxName}, {"FileName", Shown(fileName)},
                      {"GetPath", Shown(folder)}, {"GetFileName", Shown(name)});
    TREVIK_FUZZ_CHECK(folder.empty() == (fileName.find(separator) == std::string::npos), {"syntax", syntaxName},
                      {"FileName", Shown(fileName)}, {"GetPath", Shown(folder)});
  }
  TREVIK_FUZZ_CHECK(name.find(separator) == std::string::npos && (folder.empty() || folder.back() == separator),
                    {"syntax", syntaxName}, {"FileName", Shown(fileName)}, {"GetPath", Shown(folder)},
                    {"GetFileName", Shown(name)});

  // A name without "." has an empty extension and is its own name without
  // extension; otherwise the two are what the last "." divides.
  if (name.find('.') == std::string::npos) {
    TREVIK_FUZZ_CHECK(ext.empty() && only == name, {"GetFileName", Shown(name)}, {"GetExt", Shown(ext)},
                      {"GetFileNameOnly", Shown(only)});
  } else {
    TREVIK_FUZZ_CHECK(only + "." + ext == name && ext.find('.') == std::string::npos, {"GetFileName", Shown(name)},
                      {"GetExt", Shown(ext)}, {"GetFileNameOnly", Shown(only)});
  }

  // The clean name is the two parts joined by a "." that is always there,
  // each part kept as it is unless it is all capitals.
  TREVIK_FUZZ_CHECK(!clean.empty() && clean.find('.') != std::string::npos, {"FileName", Shown(fileName)},
                    {"GetCleanFileName", Shown(clean)});
  if (only.empty() && ext.empty()) TREVIK_FUZZ_CHECK(clean == ".", {"GetCleanFileName", Shown(clean)});
  if (!AllCapitals(only))
    TREVIK_FUZZ_CHECK(StartsWith(clean, only + "."), {"GetFileNameOnly", Shown(only)},
                      {"GetCleanFileName", Shown(clean)});
  if (!AllCapitals(ext))
    TREVIK_FUZZ_CHECK(EndsWith(clean, "." + ext), {"GetExt", Shown(ext)}, {"GetCleanFileName", Shown(clean)});

  // Quoting: unchanged where it is not needed; else one mark in front unless
  // there is one, then one at the end unless the text so far ends with one.
  // Quoting twice is quoting once.
  const bool needed = quote == DoubleQuote::Always || fileName.find_first_of(", ") != std::string::npos;
  std::string expectedQuote = fileName;
  if (needed) {
    if (expectedQuote.empty() || expectedQuote.front() != '"') expectedQuote.insert(0, "\"");
    if (expectedQuote.back() != '"') expectedQuote += '"';
  }
  TREVIK_FUZZ_CHECK(quoted == expectedQuote, {"FileName", Shown(fileName)}, {"AddDblQuot", Shown(quoted)});
  cPath again(syntax);
  again.FileName(quoted);
  TREVIK_FUZZ_CHECK(again.AddDblQuot(quote) == quoted, {"FileName", Shown(fileName)}, {"once", Shown(quoted)},
                    {"twice", Shown(again.AddDblQuot(quote))});

  // Joining: the folder text, a separator unless it ends with one, the name.
  const std::string joined = path.GetFullPathName(folderText, fileName);
  const bool addsSeparator = folderText.empty() || folderText.back() != separator;
  TREVIK_FUZZ_CHECK(joined == std::string(folderText) + (addsSeparator ? sep : "") + fileName,
                    {"syntax", syntaxName}, {"PathName", Shown(folderText)}, {"FileName", Shown(fileName)},
                    {"GetFullPathName", Shown(joined)});
  return 0;
}
