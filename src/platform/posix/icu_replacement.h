// Decoding with ICU in which every byte that does not decode becomes U+FFFD.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace trevik::platform::posix {

// ICU's own substitute is U+001A for a single bad byte in most multi-byte
// code pages: a control character, which a window shows as nothing and a
// collator ignores, so "a\xff" would sort as "a".
inline void ToReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                   UConverterCallbackReason reason, UErrorCode* error) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

/// Makes `converter` decode every byte it cannot read as U+FFFD.
inline void DecodeBadBytesAsReplacement(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  // swallowed: setting a callback fails only for a null converter.
  ucnv_setToUCallBack(converter, ToReplacementCharacter, nullptr, nullptr, nullptr, &status);
}

} // namespace trevik::platform::posix
