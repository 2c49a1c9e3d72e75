// The sort box on POSIX: ICU sort keys of a secondary-strength collator of the user's locale.
#include "platform/sort_box.h"

#include "platform/sort_box_store.h"

#include <cstdlib>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace trevik::platform {

namespace {

// The collation locale that POSIX would take for LC_COLLATE.
std::string LocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return std::string();
}

// Turns a POSIX locale name ("de_DE.UTF-8@euro") into one ICU knows ("de_DE").
// C and POSIX become the root collation: ICU would map them to en_US_POSIX,
// which orders upper case before all lower case and so is not case-blind.
std::string IcuLocaleName(std::string name) {
  const std::size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.resize(cut);
  if (name.empty() || name == "C" || name == "POSIX") return "root";
  return name;
}

} // namespace

struct SortBox::Impl {
  UCollator* collator = nullptr;
  SortBoxStore store;
  std::u16string wide;                 // scratch for one string in UTF-16
  std::vector<std::uint8_t> key = std::vector<std::uint8_t>(256);  // scratch for one key

  void AppendKey(std::string_view text, std::vector<std::uint8_t>& keys);
};

void SortBox::Impl::AppendKey(std::string_view text, std::vector<std::uint8_t>& keys) {
  if (collator == nullptr) {
    // Only reachable when ICU has no collation data at all: byte order keeps
    // the list whole and stable, which is better than no list.
    keys.insert(keys.end(), text.begin(), text.end());
    return;
  }
  wide.resize(text.size() + 1);
  int32_t units = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Stray bytes become U+FFFD for the comparison only; the string itself is
  // kept as it was added.
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &units, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) units = 0;  // swallowed: cannot happen with room for every byte; sorts first
  int32_t length = ucol_getSortKey(collator, wide.data(), units, key.data(), static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(length));
    length = ucol_getSortKey(collator, wide.data(), units, key.data(), length);
  }
  // swallowed: ICU gives no key only for a broken collator; an empty key
  // sorts the string first instead of losing it.
  if (length > 0) keys.insert(keys.end(), key.begin(), key.begin() + length);
}

SortBox::SortBox(const CollationLocale& locale) : impl_(std::make_unique<Impl>()) {
  const std::string name = IcuLocaleName(locale.name.empty() ? LocaleFromEnvironment() : locale.name);
  UErrorCode status = U_ZERO_ERROR;
  impl_->collator = ucol_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    // swallowed: a locale ICU cannot open at all falls back to the root
    // collation, which is case-blind and orders every script sensibly.
    status = U_ZERO_ERROR;
    impl_->collator = ucol_open("root", &status);
    if (U_FAILURE(status)) impl_->collator = nullptr;
  }
  if (impl_->collator != nullptr) ucol_setStrength(impl_->collator, UCOL_SECONDARY);
}

SortBox::~SortBox() {
  if (impl_->collator != nullptr) ucol_close(impl_->collator);
}

void SortBox::Clear() { impl_->store.Clear(); }

void SortBox::Add(std::string_view item) { impl_->store.Add(item); }

std::size_t SortBox::Count() const { return impl_->store.Count(); }

std::string_view SortBox::Item(std::size_t index) {
  return impl_->store.Item(index, [this](std::string_view text, std::vector<std::uint8_t>& keys) {
    impl_->AppendKey(text, keys);
  });
}

} // namespace trevik::platform
