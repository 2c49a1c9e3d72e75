// The sort box on POSIX: strings in one buffer, ordered by ICU sort keys of a secondary-strength collator.
#include "platform/sort_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "platform/code_page.h"
#include "platform/posix/icu_replacement.h"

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

// Reads strings of one code page into UTF-16 for the collator, with one
// converter for a whole sort.
class Decoder {
public:
  explicit Decoder(const std::string& codePage) {
    if (codePage == "UTF-8") return;
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(codePage.c_str(), &status);
    // swallowed: a code page ICU does not know is read as UTF-8, which still
    // orders ASCII and keeps every string; the strings themselves never change.
    if (U_FAILURE(status)) converter_ = nullptr;
    if (converter_ != nullptr && ucnv_getType(converter_) == UCNV_UTF8) {
      ucnv_close(converter_);
      converter_ = nullptr;
    }
    if (converter_ != nullptr) posix::DecodeBadBytesAsReplacement(converter_);
  }
  ~Decoder() {
    if (converter_ != nullptr) ucnv_close(converter_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // `text` in UTF-16 into `wide`; gives the number of units. Bytes that do
  // not decode become U+FFFD, for the comparison only.
  int32_t Decode(std::string_view text, std::u16string& wide) {
    // A byte gives at most one UTF-16 unit in UTF-8 and in every code page a
    // locale uses, a stray byte one U+FFFD.
    wide.resize(text.size() + 1);
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (converter_ == nullptr) {
      u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &units, text.data(),
                           static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    } else {
      ucnv_reset(converter_);
      units = ucnv_toUChars(converter_, wide.data(), static_cast<int32_t>(wide.size()), text.data(),
                            static_cast<int32_t>(text.size()), &status);
    }
    // swallowed: cannot happen with room for every byte; the string sorts first.
    return U_FAILURE(status) ? 0 : units;
  }

private:
  UConverter* converter_ = nullptr;
};

} // namespace

struct SortBox::Impl {
  UCollator* collator = nullptr;
  std::string codePage;               // empty: the system code page at the time of the sort
  std::string chars;                  // every string, one after another
  std::vector<std::size_t> starts;    // start of each string in chars, in the order added
  std::vector<std::size_t> order;     // indices into starts, sorted; valid when sorted
  bool sorted = true;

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
  if (collator == nullptr) {
    // Only reachable when ICU has no collation data at all: byte order keeps
    // the list whole and stable, which is better than no list.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return At(a) < At(b); });
    sorted = true;
    return;
  }

  // One key per string, all in one buffer, so the sort compares bytes only.
  std::vector<std::uint8_t> keys;
  // Room for keys up to three times the text: pages that are reserved but
  // never written cost no memory, while growing by doubling would copy the
  // keys and hold both copies at once.
  keys.reserve(chars.size() * 3 + count * 8);
  std::vector<std::size_t> keyStarts(count + 1, 0);
  std::u16string wide;
  std::vector<std::uint8_t> key(256);
  // Names are bytes of the code page: read as UTF-8 in an EUC-JP locale,
  // most Japanese names would compare as strings of replacement characters.
  Decoder decoder(codePage.empty() ? SystemCodePageName() : codePage);
  for (std::size_t k = 0; k < count; ++k) {
    const int32_t units = decoder.Decode(At(k), wide);
    int32_t length = ucol_getSortKey(collator, wide.data(), units, key.data(), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
      key.resize(static_cast<std::size_t>(length));
      length = ucol_getSortKey(collator, wide.data(), units, key.data(), length);
    }
    if (length <= 0) {
      // swallowed: ICU gives no key only for a broken collator; an empty key
      // sorts the string first instead of losing it.
      key[0] = 0;
      length = 1;
    }
    keyStarts[k] = keys.size();
    keys.insert(keys.end(), key.begin(), key.begin() + length);
  }
  keyStarts[count] = keys.size();
  // Sort keys end with their only zero byte, and strcmp compares unsigned bytes.
  const char* base = reinterpret_cast<const char*>(keys.data());
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::strcmp(base + keyStarts[a], base + keyStarts[b]) < 0;
  });
  sorted = true;
}

SortBox::SortBox(const CollationLocale& locale) : impl_(std::make_unique<Impl>()) {
  impl_->codePage = locale.codePage;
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
