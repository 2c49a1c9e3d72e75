// The system code page on Windows: the ANSI code page (GetACP), converted without best fit.
#include "platform/code_page.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>

#include "base/utf8.h"
#include "platform/code_page_conversion.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

std::string NameOf(UINT codePage) { return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage); }

// The code page a name stands for: "UTF-8", "CP932", "windows-1252" or the
// bare number; 0 when the name is none of these.
UINT CodePageNamed(std::string_view name) {
  std::string squeezed;
  for (const char c : name)
    if (c != '-' && c != '_') squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (squeezed == "utf8") return CP_UTF8;
  for (const std::string_view prefix : {"cp", "windows", "ibm", ""}) {
    if (squeezed.rfind(prefix, 0) != 0) continue;
    const std::string digits = squeezed.substr(prefix.size());
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
  }
  return 0;
}

} // namespace

bool UseUserLocale() {
  // The conversions here ask the system for its code page themselves; the C
  // library's locale only matters to what it formats, and the user's is right.
  // swallowed: a locale the C library lacks, or could not load, leaves its
  // "C" locale in force, which changes no name, no list and no sort.
  std::setlocale(LC_ALL, "");
  return true;
}

std::string SystemCodePageName() { return NameOf(::GetACP()); }

bool SystemCodePageIsUtf8() { return ::GetACP() == CP_UTF8; }

} // namespace trevik::platform

namespace trevik::platform::code_page_system {

namespace {

// Appends `text` converted; true in `usedDefault` when some character became "?".
void ConvertRun(UINT codePage, const wchar_t* text, int length, std::string& out, BOOL* usedDefault) {
  // No best fit: a character the code page lacks becomes "?", never a look-alike
  // ("∖" must not turn into a separator, nor "ü" into a "u" that names another file).
  const int room = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, "?", usedDefault);
  if (room <= 0) {
    // swallowed: only text the system cannot read at all fails here, and
    // every valid UTF-16 unit converts; a "?" per unit keeps the line's shape.
    out.append(static_cast<std::size_t>(length), '?');
    *usedDefault = TRUE;
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(room));
  const int written =
      ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length, out.data() + at, room, "?", usedDefault);
  out.resize(at + static_cast<std::size_t>(written > 0 ? written : 0));
}

} // namespace

struct Conversion {
  UINT codePage = 0;
};

void ConversionCloser::operator()(Conversion* conversion) const noexcept { delete conversion; }

SystemResult<ConversionHandle> OpenConversion(std::string_view codePageName) {
  const UINT codePage = CodePageNamed(codePageName);
  if (codePage == CP_UTF8) return ConversionHandle();
  if (codePage == 0 || !::IsValidCodePage(codePage))
    return SystemResult<ConversionHandle>::Failure("no converter for the code page " + std::string(codePageName));
  ConversionHandle conversion(new Conversion);
  conversion->codePage = codePage;
  return conversion;
}

// No ANSI code page holds a character beyond the first plane.
bool HoldsBeyondFirstPlane(const Conversion&) { return false; }

std::size_t Convert(Conversion& conversion, std::u16string_view text, std::string& out) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const std::size_t at = out.size();
  BOOL usedDefault = FALSE;
  ConvertRun(conversion.codePage, wide, static_cast<int>(text.size()), out, &usedDefault);
  if (!usedDefault) return 0;
  // Rare: only then is the run taken one character at a time, to count
  // what became "?".
  out.resize(at);
  std::size_t replaced = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    BOOL one = FALSE;
    ConvertRun(conversion.codePage, wide + i, 1, out, &one);
    if (one) ++replaced;
  }
  return replaced;
}

} // namespace trevik::platform::code_page_system

namespace trevik::platform {

std::string ToSystemCodePage(std::string_view utf8) {
  const UINT codePage = ::GetACP();
  if (codePage == CP_UTF8) return std::string(utf8);
  CodePageEncoder encoder(NameOf(codePage));
  // swallowed: the system's own code page always has a converter; should it
  // not, the text goes out unconverted, the best a caller can still show.
  if (!encoder.IsOpen()) return std::string(utf8);
  std::string out;
  encoder.Append(utf8, out);
  return out;
}

bool SystemCodePageLacksSome(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
  const UINT codePage = ::GetACP();
  if (codePage == CP_UTF8) return false;
  // Kept for the calls to come: a list asks once per entry.
  static CodePageEncoder encoder(NameOf(codePage));
  if (!encoder.IsOpen()) return false;  // swallowed: as ToSystemCodePage, the text goes out unconverted
  static std::string scratch;
  scratch.clear();
  const std::size_t before = encoder.ReplacedCount();
  encoder.Append(text, scratch);
  return encoder.ReplacedCount() != before;
}

std::string FromSystemCodePage(std::string_view text) {
  if (text.empty() || ::GetACP() == CP_UTF8) return std::string(text);
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  // swallowed: text the code page cannot read is kept as it is rather than lost.
  if (units <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units);
  return win32::Utf8FromWide(wide);
}

} // namespace trevik::platform
