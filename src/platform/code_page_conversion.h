// The per-system conversion under platform::CodePageEncoder: valid UTF-16 into one code page, "?" for what it lacks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system_result.h"

/// For code_page_encoder.cpp alone: the encoder's loop over the text (what
/// is UTF-8, what passes through as bytes, how much waits for one call) is
/// written once there, over this one call that each backend makes with its
/// own converter (ICU's on POSIX, WideCharToMultiByte on Windows).
namespace trevik::platform::code_page_system {

/// One open conversion to one code page.
struct Conversion;
struct ConversionCloser {
  void operator()(Conversion* conversion) const noexcept;
};
using ConversionHandle = std::unique_ptr<Conversion, ConversionCloser>;

/// Opens the conversion to `codePageName` (as SystemCodePageName() names
/// it). No handle at all (null) for a name of UTF-8, which takes the text as
/// it is; a failure that names the code page where the system has no
/// converter for it.
SystemResult<ConversionHandle> OpenConversion(std::string_view codePageName);

/// False where no character beyond the first plane can be held (the ANSI
/// code pages of Windows): the encoder then writes one "?" for each such
/// character, rather than one for each half of its UTF-16 pair.
bool HoldsBeyondFirstPlane(const Conversion& conversion);

/// Appends `text`, valid UTF-16, converted to `out`; each character that the
/// code page cannot hold becomes "?", never a look-alike (no best fit).
/// Returns how many characters became "?". Cannot fail.
std::size_t Convert(Conversion& conversion, std::u16string_view text, std::string& out);

} // namespace trevik::platform::code_page_system
