// The sort box on Windows: strings in one buffer, ordered by LCMapStringEx sort keys of the user's locale, case ignored.
#include "platform/sort_box.h"

#include <windows.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/utf8.h"

namespace trevik::platform {

namespace {

// A POSIX-style name ("ja_JP.UTF-8@x") as Windows names locales ("ja-JP");
// C, POSIX and root are the invariant locale. Empty when the name means the
// user's own locale.
std::wstring WindowsLocaleName(const std::string& name, bool* userDefault) {
  *userDefault = name.empty();
  std::string base = name.substr(0, name.find_first_of(".@"));
  if (base == "C" || base == "POSIX" || base == "root") return L"";
  std::wstring wide;
  for (const char c : base) wide += static_cast<wchar_t>(c == '_' ? '-' : static_cast<unsigned char>(c));
  return wide;
}

// UTF-16 of the text for comparison only: a stray byte becomes U+FFFD, the
// string itself is kept as it was added.
void ComparisonText(std::string_view text, std::wstring& wide) {
  wide.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, i);
    if (c == kInvalidUtf8) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (c >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(c);
    }
  }
}

} // namespace

struct SortBox::Impl {
  std::wstring locale;      // a Windows locale name; empty with userDefault for the user's
  bool userDefault = true;
  std::string chars;                // every string, one after another
  std::vector<std::size_t> starts;  // start of each string in chars, in the order added
  std::vector<std::size_t> order;   // indices into starts, sorted; valid when sorted
  bool sorted = true;

  const wchar_t* LocaleName() const { return userDefault ? LOCALE_NAME_USER_DEFAULT : locale.c_str(); }
  std::string_view At(std::size_t k) const {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : chars.size();
    return std::string_view(chars).substr(starts[k], end - starts[k]);
  }
  void Sort();
};

void SortBox::Impl::Sort() {
  const std::size_t count = starts.size();
  order.resize(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // One key per string, all in one buffer, so the sort compares bytes only.
  std::vector<std::uint8_t> keys;
  keys.reserve(chars.size() * 4 + count * 8);
  std::vector<std::size_t> keyStarts(count + 1, 0);
  std::wstring wide;
  std::vector<std::uint8_t> key(512);
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  for (std::size_t k = 0; k < count; ++k) {
    ComparisonText(At(k), wide);
    int length = 0;
    if (!wide.empty()) {
      length = ::LCMapStringEx(LocaleName(), kFlags, wide.data(), static_cast<int>(wide.size()),
                               reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()), nullptr, nullptr, 0);
      if (length == 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int needed = ::LCMapStringEx(LocaleName(), kFlags, wide.data(), static_cast<int>(wide.size()), nullptr,
                                           0, nullptr, nullptr, 0);
        key.resize(static_cast<std::size_t>(std::max(needed, 1)));
        length = ::LCMapStringEx(LocaleName(), kFlags, wide.data(), static_cast<int>(wide.size()),
                                 reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()), nullptr, nullptr,
                                 0);
      }
    }
    // swallowed: the empty string, or one the system gives no key for, has
    // an empty key and sorts first instead of being lost.
    keyStarts[k] = keys.size();
    if (length > 0) keys.insert(keys.end(), key.begin(), key.begin() + length);
  }
  keyStarts[count] = keys.size();
  const std::uint8_t* base = keys.data();
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(base + keyStarts[a], base + keyStarts[a + 1], base + keyStarts[b],
                                        base + keyStarts[b + 1]);
  });
  sorted = true;
}

SortBox::SortBox(const CollationLocale& locale) : impl_(std::make_unique<Impl>()) {
  impl_->locale = WindowsLocaleName(locale.name, &impl_->userDefault);
  // swallowed: a locale the system does not know falls back to the invariant
  // one, which is case-blind and orders every script sensibly.
  if (!impl_->userDefault && !impl_->locale.empty() && !::IsValidLocaleName(impl_->locale.c_str()))
    impl_->locale.clear();
}

SortBox::~SortBox() = default;

void SortBox::Clear() {
  Impl& d = *impl_;
  d.chars.clear();
  d.chars.shrink_to_fit();
  d.starts.clear();
  d.starts.shrink_to_fit();
  d.order.clear();
  d.order.shrink_to_fit();
  d.sorted = true;
}

void SortBox::Add(std::string_view item) {
  Impl& d = *impl_;
  d.starts.push_back(d.chars.size());
  d.chars.append(item);
  d.sorted = false;
}

std::size_t SortBox::Count() const { return impl_->starts.size(); }

std::string_view SortBox::Item(std::size_t index) {
  Impl& d = *impl_;
  if (index >= d.starts.size()) return {};
  if (!d.sorted) d.Sort();
  return d.At(d.order[index]);
}

} // namespace trevik::platform
