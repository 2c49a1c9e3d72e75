// The collation on POSIX: ICU sort keys of a secondary-strength collator of the user's locale.
#include "platform/collation.h"

#include <cstdlib>
#include <memory>
#include <new>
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
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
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

struct Collation::Impl {
  UCollator* collator = nullptr;
  std::string codePage;  // empty: the system code page at the time the keys are made
};

// What one thread needs to make keys: a collator and a converter of its own
// (ICU's are not to be shared between threads while they work) and scratch.
class KeyMaker {
public:
  KeyMaker(const UCollator* collator, const std::string& codePage) : decoder_(codePage) {
    if (collator == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_clone(collator, &status);
    if (U_FAILURE(status) || collator_ == nullptr) throw std::bad_alloc();
  }
  ~KeyMaker() {
    if (collator_ != nullptr) ucol_close(collator_);
  }
  KeyMaker(const KeyMaker&) = delete;
  KeyMaker& operator=(const KeyMaker&) = delete;

  void Append(std::string_view text, std::vector<std::uint8_t>& keys) {
    if (collator_ == nullptr) {
      // Only reachable when ICU has no collation data at all: byte order
      // keeps the list whole and stable, which is better than no list.
      keys.insert(keys.end(), text.begin(), text.end());
      return;
    }
    const int32_t units = decoder_.Decode(text, wide_);
    int32_t length = ucol_getSortKey(collator_, wide_.data(), units, key_.data(), static_cast<int32_t>(key_.size()));
    if (length > static_cast<int32_t>(key_.size())) {
      key_.resize(static_cast<std::size_t>(length));
      length = ucol_getSortKey(collator_, wide_.data(), units, key_.data(), length);
    }
    // Every string has a key, the empty one too; ICU gives none only when its
    // own memory ran out, and a list sorted without keys would be wrong.
    if (length <= 0) throw std::bad_alloc();
    keys.insert(keys.end(), key_.begin(), key_.begin() + length);
  }

private:
  UCollator* collator_ = nullptr;
  Decoder decoder_;
  std::u16string wide_;                            // scratch for one string in UTF-16
  std::vector<std::uint8_t> key_ = std::vector<std::uint8_t>(256);  // scratch for one key
};

Collation::Collation(const CollationLocale& locale) : impl_(std::make_unique<Impl>()) {
  impl_->codePage = locale.codePage;
  const std::string name = IcuLocaleName(locale.name.empty() ? LocaleFromEnvironment() : locale.name);
  UErrorCode status = U_ZERO_ERROR;
  impl_->collator = ucol_open(name.c_str(), &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) {
    // swallowed: a locale ICU cannot open at all falls back to the root
    // collation, which is case-blind and orders every script sensibly.
    status = U_ZERO_ERROR;
    impl_->collator = ucol_open("root", &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status)) impl_->collator = nullptr;
  }
  if (impl_->collator != nullptr) ucol_setStrength(impl_->collator, UCOL_SECONDARY);
}

Collation::~Collation() {
  if (impl_->collator != nullptr) ucol_close(impl_->collator);
}

// ICU's collators work on several threads at once, each with its own clone.
bool Collation::KeysOnManyThreads() const { return true; }

AppendSortKey Collation::NewAppender() const {
  // Names are bytes of the code page: read as UTF-8 in an EUC-JP locale,
  // most Japanese names would compare as strings of replacement characters.
  // The system code page is asked for here, when a sort is due.
  const Impl& d = *impl_;
  auto maker = std::make_shared<KeyMaker>(d.collator, d.codePage.empty() ? SystemCodePageName() : d.codePage);
  return [maker](std::string_view text, std::vector<std::uint8_t>& keys) { maker->Append(text, keys); };
}

} // namespace trevik::platform
