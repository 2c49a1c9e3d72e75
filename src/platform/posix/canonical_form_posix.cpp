// Unicode canonical composition through ICU's NFC normalizer.
#include "platform/canonical_form.h"

#include <limits>

#include <unicode/unorm2.h>

namespace trevik::platform::detail {

bool ComposeUtf16(std::u16string_view utf16, std::u16string& out) {
  if (utf16.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 3)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return false;
  const auto length = static_cast<int32_t>(utf16.size());
  // Already composed, as most names are: nothing to write.
  if (unorm2_quickCheck(nfc, utf16.data(), length, &status) == UNORM_YES && U_SUCCESS(status)) {
    out.assign(utf16);
    return true;
  }
  status = U_ZERO_ERROR;
  out.resize(utf16.size());
  int32_t written = unorm2_normalize(nfc, utf16.data(), length, out.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // NFC can be longer in UTF-16 units than its input for a few scripts.
    status = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(written));
    written = unorm2_normalize(nfc, utf16.data(), length, out.data(), written, &status);
  }
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(written));
  return true;
}

} // namespace trevik::platform::detail
