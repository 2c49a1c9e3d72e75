// The system code page of a POSIX locale, converted through ICU where it is not UTF-8.
#include "platform/code_page.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "platform/code_page_conversion.h"
#include "platform/posix/icu_replacement.h"

namespace trevik::platform {

namespace {

// A converter may serve one thread at a time, and opening one costs more
// than reading a name, so each thread keeps the last one it opened.
struct ThreadConverter {
  std::string codePage;
  UConverter* converter = nullptr;
  ~ThreadConverter() {
    if (converter != nullptr) ucnv_close(converter);
  }
};

// A converter to Unicode that stops at the first byte sequence that is no
// character, so the caller can take that byte apart; null when none opens.
UConverter* OpenStoppingConverter(const std::string& codePage, std::string* error) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(codePage.c_str(), &status);
  if (U_SUCCESS(status) && converter != nullptr)
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status) || converter == nullptr) {
    if (converter != nullptr) ucnv_close(converter);
    if (error != nullptr) *error = "no converter for the code page " + codePage + " (" + u_errorName(status) + ")";
    return nullptr;
  }
  return converter;
}

// ICU's own substitution leaves out the characters it counts as "default
// ignorable" (zero-width spaces, joiners, variation selectors) without a
// trace; a path that silently loses one names another file. Here every
// character the code page cannot hold becomes the substitute.
void SubstituteEveryCharacter(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                              UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  // Counted, so that a caller can say how many characters became "?".
  if (context != nullptr) ++*static_cast<std::size_t*>(const_cast<void*>(context));
  *status = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, status);
}

UConverter* ThreadConverterFor(const std::string& codePage) {
  thread_local ThreadConverter cached;
  if (cached.converter == nullptr || cached.codePage != codePage) {
    if (cached.converter != nullptr) ucnv_close(cached.converter);
    cached.converter = OpenStoppingConverter(codePage, nullptr);
    cached.codePage = codePage;
  }
  if (cached.converter != nullptr) ucnv_resetToUnicode(cached.converter);
  return cached.converter;
}

} // namespace

bool UseUserLocale() {
  // glibc maps its whole locale archive (some MiB) where the address space
  // has room for it, and only where it has not reads the locale from its own
  // files, which most systems have for C.UTF-8: under a limit a larger one
  // would then lose that room where a smaller one did not. So under a limit
  // the files come first (LOCPATH set, glibc leaves the archive alone), and
  // the archive only for a locale that is nowhere else.
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && std::getenv("LOCPATH") == nullptr &&
      ::setenv("LOCPATH", "/usr/lib/locale", 0) == 0) {
    const bool found = std::setlocale(LC_ALL, "") != nullptr;
    // swallowed: removing the variable just set only fails without memory,
    // and then it names the folder that glibc reads by default anyway.
    (void)::unsetenv("LOCPATH");
    if (found) return true;
  }
  if (std::setlocale(LC_ALL, "") != nullptr) return true;
  // glibc says ENOENT both for a locale it lacks and for one it had no
  // address space to map. It maps its locale archive whole when it can, so
  // when as much address space as the archive takes cannot be had now, the
  // locale was lost to memory. Otherwise it is missing: swallowed, as the C
  // locale then in force counts as UTF-8 and sorts by the root order.
  std::size_t needed = std::size_t{1} << 20;
  struct stat archive {};
  if (::stat("/usr/lib/locale/locale-archive", &archive) == 0 && archive.st_size > 0)
    needed = std::max(needed, static_cast<std::size_t>(archive.st_size));
  void* probe = ::mmap(nullptr, needed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  // swallowed: unmapping what was mapped just now cannot fail.
  ::munmap(probe, needed);
  return true;
}

std::string SystemCodePageName() {
  const char* codeset = ::nl_langinfo(CODESET);
  const std::string_view name = codeset != nullptr ? codeset : "";
  // The C and POSIX locales report plain ASCII, but file names there are
  // bytes that are nearly always UTF-8; converting them would damage them.
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII" ||
      IsUtf8CodePageName(name))
    return "UTF-8";
  return std::string(name);
}

bool SystemCodePageIsUtf8() { return SystemCodePageName() == "UTF-8"; }

} // namespace trevik::platform

namespace trevik::platform::code_page_system {

struct Conversion {
  UConverter* converter = nullptr;
  std::size_t replaced = 0;  // counted by the substitution, per call

  ~Conversion() {
    if (converter != nullptr) ucnv_close(converter);
  }
};

void ConversionCloser::operator()(Conversion* conversion) const noexcept { delete conversion; }

SystemResult<ConversionHandle> OpenConversion(std::string_view codePageName) {
  if (IsUtf8CodePageName(codePageName)) return ConversionHandle();
  ConversionHandle conversion(new Conversion);
  UErrorCode status = U_ZERO_ERROR;
  conversion->converter = ucnv_open(std::string(codePageName).c_str(), &status);
  if (U_FAILURE(status) || conversion->converter == nullptr) {
    conversion->converter = nullptr;
    return SystemResult<ConversionHandle>::Failure("no converter for the code page " + std::string(codePageName) +
                                                   " (" + u_errorName(status) + ")");
  }
  ucnv_setSubstChars(conversion->converter, "?", 1, &status);
  ucnv_setFromUCallBack(conversion->converter, SubstituteEveryCharacter, &conversion->replaced, nullptr, nullptr,
                        &status);
  if (U_FAILURE(status))
    return SystemResult<ConversionHandle>::Failure(std::string("cannot set the substitute character (") +
                                                   u_errorName(status) + ")");
  return conversion;
}

// ICU converts every plane into the code pages that hold it (GB 18030) and
// substitutes the character, counted once, where they do not.
bool HoldsBeyondFirstPlane(const Conversion&) { return true; }

std::size_t Convert(Conversion& conversion, std::u16string_view text, std::string& out) {
  const auto length = static_cast<int32_t>(text.size());
  const std::size_t at = out.size();
  const std::size_t room = UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(conversion.converter));
  out.resize(at + room);
  conversion.replaced = 0;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = ucnv_fromUChars(conversion.converter, out.data() + at, static_cast<int32_t>(room),
                                          text.data(), length, &status);
  // The room is the converter's own upper bound, and every character it
  // cannot map becomes the substitute, so no failure is left to report.
  out.resize(at + (U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0));
  return conversion.replaced;
}

} // namespace trevik::platform::code_page_system

namespace trevik::platform {

bool SystemCodePageLacksSome(std::string_view) { return false; }

std::string ToSystemCodePage(std::string_view utf8) {
  const std::string name = SystemCodePageName();
  if (name == "UTF-8") return std::string(utf8);
  CodePageEncoder encoder(name);
  // swallowed: without a converter the text goes out unconverted, which is
  // still the best a caller can show; output files report it (OutputFile).
  if (!encoder.IsOpen()) return std::string(utf8);
  std::string out;
  encoder.Append(utf8, out);
  return out;
}

std::string FromSystemCodePage(std::string_view text) {
  const std::string name = SystemCodePageName();
  if (name == "UTF-8" || text.empty()) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  // swallowed: with no converter the bytes are kept as they are rather than lost.
  if (U_FAILURE(status) || converter == nullptr) return std::string(text);
  posix::DecodeBadBytesAsReplacement(converter);
  const auto length = static_cast<int32_t>(text.size());
  // A byte gives at most one UTF-16 unit in every code page a locale uses.
  std::u16string wide(static_cast<std::size_t>(length) * 2 + 2, u'\0');
  status = U_ZERO_ERROR;
  const int32_t units =
      ucnv_toUChars(converter, wide.data(), static_cast<int32_t>(wide.size()), text.data(), length, &status);
  ucnv_close(converter);
  // swallowed: as above, text that will not convert is kept rather than lost.
  if (U_FAILURE(status)) return std::string(text);
  std::string out(static_cast<std::size_t>(units) * 3, '\0');
  int32_t bytes = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &bytes, wide.data(), units, 0xFFFD, nullptr,
                     &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

NameCharacters::NameCharacters() : NameCharacters(SystemCodePageName()) {}

NameCharacters::NameCharacters(std::string_view codePageName)
    : codePage_(codePageName), utf8_(IsUtf8CodePageName(codePageName)) {
  if (utf8_) return;
  // Opened here once so that a code page without a converter is known at
  // once; the reading itself uses each thread's own converter.
  if (UConverter* converter = OpenStoppingConverter(codePage_, &error_)) ucnv_close(converter);
}

std::size_t NameCharacters::Split(std::string_view text, char32_t* out) const {
  if (utf8_) return base::SplitUtf8(text, out);
  UConverter* converter = error_.empty() ? ThreadConverterFor(codePage_) : nullptr;
  // swallowed: Error() already names a missing converter; read so, a name
  // keeps its ASCII characters and every other byte still counts once.
  if (converter == nullptr) return base::SplitAsciiOnly(text, out);
  // Every code page a locale uses gives at most two UTF-16 units per byte.
  thread_local std::u16string units;
  units.resize(text.size() * 2 + 2);
  const char* const end = text.data() + text.size();
  const char* source = text.data();
  std::size_t count = 0;
  while (source < end) {
    const char* const roundStart = source;
    UChar* target = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, units.data() + units.size(), &source, end, nullptr, true, &status);
    const auto produced = static_cast<int32_t>(target - units.data());
    for (int32_t k = 0; k < produced;) {
      UChar32 c = 0;
      U16_NEXT(units.data(), k, produced, c);
      // A code page whose one byte stands for two code points would overrun
      // the room promised for one per byte; the surplus is not kept.
      if (count < text.size()) out[count++] = static_cast<char32_t>(c);
    }
    if (U_SUCCESS(status)) break;
    // The converter stopped after the bytes it could not read; only the
    // first of them is taken as a stray byte, and reading starts again at the
    // next, which may well begin a character.
    char invalid[32];  // more than the longest sequence of any code page
    int8_t invalidLength = sizeof invalid;
    UErrorCode invalidStatus = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, invalid, &invalidLength, &invalidStatus);
    const std::ptrdiff_t back = U_SUCCESS(invalidStatus) ? invalidLength : 1;
    // Kept within this round, so that reading always moves on.
    const char* stray = source - std::min<std::ptrdiff_t>(back, source - roundStart);
    if (stray >= end) stray = end - 1;
    if (count < text.size()) out[count++] = base::StrayByte(static_cast<unsigned char>(*stray));
    source = stray + 1;
    ucnv_resetToUnicode(converter);
  }
  return count;
}

} // namespace trevik::platform
