// The collation on Windows: LCMapStringEx sort keys of the user's locale, case ignored.
#include "platform/collation.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/win32/wide_text.h"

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

// What one appender needs: the locale and scratch of its own.
struct KeyMaker {
  explicit KeyMaker(const wchar_t* locale) : localeName(locale) {}

  const wchar_t* localeName;
  std::wstring wide;                                               // scratch for one string in UTF-16
  std::vector<std::uint8_t> key = std::vector<std::uint8_t>(512);  // scratch for one key

  int MapKey(int room);
  void AppendKey(std::string_view text, std::vector<std::uint8_t>& keys);
};

int KeyMaker::MapKey(int room) {
  return ::LCMapStringEx(localeName, LCMAP_SORTKEY | NORM_IGNORECASE, wide.data(), static_cast<int>(wide.size()),
                         room != 0 ? reinterpret_cast<LPWSTR>(key.data()) : nullptr, room, nullptr, nullptr, 0);
}

void KeyMaker::AppendKey(std::string_view text, std::vector<std::uint8_t>& keys) {
  // For the comparison only: a stray byte becomes U+FFFD, the string itself
  // is kept as it was added.
  wide.clear();
  win32::AppendWideReplacingInvalid(text, wide);
  if (wide.empty()) return;
  int length = MapKey(static_cast<int>(key.size()));
  if (length == 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    key.resize(static_cast<std::size_t>(std::max(MapKey(0), 1)));
    length = MapKey(static_cast<int>(key.size()));
  }
  // A list sorted without its keys would be wrong: memory that ran out is
  // the run's failure, as anywhere else.
  if (length == 0 && (::GetLastError() == ERROR_NOT_ENOUGH_MEMORY || ::GetLastError() == ERROR_OUTOFMEMORY))
    throw std::bad_alloc();
  // swallowed: a string the system gives no key for has an empty key and
  // sorts first instead of being lost.
  if (length > 0) keys.insert(keys.end(), key.begin(), key.begin() + length);
}

} // namespace

struct Collation::Impl {
  std::wstring locale;      // a Windows locale name; empty with userDefault for the user's
  bool userDefault = true;

  const wchar_t* LocaleName() const { return userDefault ? LOCALE_NAME_USER_DEFAULT : locale.c_str(); }
};

Collation::Collation(const CollationLocale& locale) : impl_(std::make_unique<Impl>()) {
  impl_->locale = WindowsLocaleName(locale.name, &impl_->userDefault);
  // swallowed: a locale the system does not know falls back to the invariant
  // one, which is case-blind and orders every script sensibly.
  if (!impl_->userDefault && !impl_->locale.empty() && !::IsValidLocaleName(impl_->locale.c_str()))
    impl_->locale.clear();
}

Collation::~Collation() = default;

// The keys are made on the one thread that reads the list, with one scratch.
bool Collation::KeysOnManyThreads() const { return false; }

AppendSortKey Collation::NewAppender() const {
  auto maker = std::make_shared<KeyMaker>(impl_->LocaleName());
  return [maker](std::string_view text, std::vector<std::uint8_t>& keys) { maker->AppendKey(text, keys); };
}

} // namespace trevik::platform
