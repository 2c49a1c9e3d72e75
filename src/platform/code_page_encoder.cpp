// The code page encoder on every system: UTF-8 taken apart once, runs of it handed to the system's conversion.
#include "platform/code_page.h"

#include "base/utf8.h"
#include "platform/code_page_conversion.h"

namespace trevik::platform {

namespace sys = code_page_system;

namespace {

// Lines are short; this bound only keeps one huge text from doubling its
// size in UTF-16 before anything is converted.
constexpr std::size_t kPendingUnits = 4096;

} // namespace

struct CodePageEncoder::Impl {
  sys::ConversionHandle conversion;  // none for UTF-8 or when none opened
  bool passThrough = false;
  std::string error;
  std::size_t replaced = 0;  // characters written as the substitute
  std::u16string pending;    // a run of valid text waiting for the conversion

  void FlushPending(std::string& out) {
    if (pending.empty()) return;
    replaced += sys::Convert(*conversion, pending, out);
    pending.clear();
  }
};

CodePageEncoder::CodePageEncoder(std::string_view codePageName) : impl_(std::make_unique<Impl>()) {
  SystemResult<sys::ConversionHandle> opened = sys::OpenConversion(codePageName);
  if (!opened) {
    impl_->error = opened.Error();
    return;
  }
  impl_->conversion = std::move(*opened);
  impl_->passThrough = impl_->conversion == nullptr;
}

CodePageEncoder::~CodePageEncoder() = default;

bool CodePageEncoder::IsOpen() const { return impl_->passThrough || impl_->conversion != nullptr; }

const std::string& CodePageEncoder::Error() const { return impl_->error; }

std::size_t CodePageEncoder::ReplacedCount() const { return impl_->replaced; }

void CodePageEncoder::Append(std::string_view utf8, std::string& out) {
  Impl& d = *impl_;
  if (d.passThrough) {
    out.append(utf8);
    return;
  }
  if (d.conversion == nullptr) return;
  const bool beyondFirstPlane = sys::HoldsBeyondFirstPlane(*d.conversion);
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    // The layer's own decoder, as everywhere: the same bytes count as UTF-8
    // here as in the names' matching and quoting.
    const char32_t c = base::DecodeUtf8(utf8, i);
    if (c == base::kInvalidUtf8) {
      // A file name that is not UTF-8 must reach the file byte for byte, so
      // that the list still names that very file.
      d.FlushPending(out);
      out.push_back(utf8[start]);
      continue;
    }
    if (c < 0x10000) {
      d.pending.push_back(static_cast<char16_t>(c));
    } else if (beyondFirstPlane) {
      const char32_t above = c - 0x10000;
      d.pending.push_back(static_cast<char16_t>(0xD800 + (above >> 10)));
      d.pending.push_back(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    } else {
      d.FlushPending(out);
      out.push_back('?');
      ++d.replaced;
      continue;
    }
    if (d.pending.size() >= kPendingUnits) d.FlushPending(out);
  }
  d.FlushPending(out);
}

} // namespace trevik::platform
