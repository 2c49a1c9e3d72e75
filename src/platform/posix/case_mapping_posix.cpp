// Case mapping through ICU's UTF-8 case mapper in the root locale.
#include "platform/case_mapping.h"

#include <cstdint>
#include <limits>
#include <memory>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

namespace trevik::platform {

namespace {

enum class Mapping { Upper, Lower, TitleFirst };

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

std::string Map(Mapping mapping, std::string_view utf8) {
  if (utf8.empty()) return {};
  // ICU counts in int32_t; a text too long for it cannot be a file name, and
  // leaving it unchanged loses nothing.
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4)) return std::string(utf8);

  // Title case of the first character only: no word breaks (the whole text
  // is one word), nothing else lower-cased, and the very first character
  // taken even when it has no case, so "_ab" stays "_ab".
  const uint32_t options = mapping == Mapping::TitleFirst
                               ? U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT
                               : 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", options, &status));
  // swallowed: the case mapper fails to open only when memory or ICU data is
  // missing; the text then stays as it is rather than being lost.
  if (U_FAILURE(status)) return std::string(utf8);

  const auto length = static_cast<int32_t>(utf8.size());
  // Most names keep their length; a longer mapping ("ΐ" becomes three code
  // points) is told its size by ICU and mapped once more.
  std::string out(utf8.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    int32_t written = 0;
    switch (mapping) {
      case Mapping::Upper:
        written = ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<int32_t>(out.size()), utf8.data(), length, &status);
        break;
      case Mapping::Lower:
        written = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), utf8.data(), length, &status);
        break;
      case Mapping::TitleFirst:
        written = ucasemap_utf8ToTitle(map.get(), out.data(), static_cast<int32_t>(out.size()), utf8.data(), length, &status);
        break;
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  // swallowed: a mapping that ICU refuses leaves the text unchanged, which
  // keeps every byte of a file name.
  return std::string(utf8);
}

} // namespace

std::string UpperCase(std::string_view utf8) { return Map(Mapping::Upper, utf8); }
std::string LowerCase(std::string_view utf8) { return Map(Mapping::Lower, utf8); }
std::string TitleCaseFirstCharacter(std::string_view utf8) { return Map(Mapping::TitleFirst, utf8); }

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

} // namespace trevik::platform
