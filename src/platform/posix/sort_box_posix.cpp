// The sort box on POSIX: strings in one buffer, ordered by ICU sort keys of a secondary-strength collator.
#include "platform/sort_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <vector>

#include <sys/mman.h>

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "platform/code_page.h"
#include "platform/parallel.h"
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

// Below this many strings a sort is not worth more threads.
constexpr std::size_t kStringsPerThread = 20000;

// Memory handed out in blocks that never move: growing by doubling would copy
// what is held already and hold both copies at once. The blocks are mapped
// from the system and given back to it as soon as they are freed, so that the
// keys' memory is gone before the sorted list is read out, whatever the
// allocator would otherwise keep for later.
class Arena {
public:
  Arena() = default;
  Arena(Arena&& other) noexcept : blocks_(std::move(other.blocks_)), used_(other.used_), capacity_(other.capacity_) {
    other.blocks_.clear();
    other.used_ = other.capacity_ = 0;
  }
  Arena& operator=(Arena&&) = delete;
  Arena(const Arena&) = delete;
  ~Arena() { Clear(); }

  char* Take(std::size_t bytes) {
    if (blocks_.empty() || capacity_ - used_ < bytes) {
      const std::size_t size = std::max(kBlock, bytes);
      void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) throw std::bad_alloc();
      blocks_.push_back(Block{static_cast<char*>(block), size});
      capacity_ = size;
      used_ = 0;
    }
    char* at = blocks_.back().begin + used_;
    used_ += bytes;
    return at;
  }
  void Clear() {
    // swallowed: unmapping a block this arena mapped cannot fail but for a
    // bad address, which would be a fault here, not the system's.
    for (const Block& b : blocks_) ::munmap(b.begin, b.size);
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = capacity_ = 0;
  }

private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  struct Block {
    char* begin;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// The sort keys of one sort. Keys share a long first stretch when the
// strings do (a list of full paths shares the root's): the key of the first
// string is kept whole as the pattern, and every key as its common length
// with the pattern and what follows, which ends with the key's only zero
// byte.
class Keys {
public:
  void Reserve(std::size_t count) {
    rest_.resize(count);
    common_.resize(count);
  }
  void SetPattern(const std::uint8_t* key, std::size_t length) { pattern_.assign(key, key + length); }
  // Stores the key of string k (its zero byte included) in `arena`.
  void Store(std::size_t k, const std::uint8_t* key, std::size_t length, Arena& arena) {
    // At least the zero byte stays with the key, so that it is never empty.
    const std::size_t most = std::min(length, pattern_.size()) - 1;
    std::size_t common = 0;
    while (common < most && key[common] == pattern_[common]) ++common;
    char* at = arena.Take(length - common);
    std::memcpy(at, key + common, length - common);
    rest_[k] = reinterpret_cast<const unsigned char*>(at);
    common_[k] = static_cast<std::uint32_t>(common);
  }
  // The order of the whole keys of strings a and b, as strcmp would give it.
  bool Less(std::size_t a, std::size_t b) const {
    const std::uint32_t ca = common_[a], cb = common_[b];
    // Up to the shorter common stretch both are the pattern. Past it, the key
    // with the shorter one differs from the pattern at once, and the other
    // still follows the pattern there.
    if (ca == cb) return std::strcmp(reinterpret_cast<const char*>(rest_[a]), reinterpret_cast<const char*>(rest_[b])) < 0;
    if (ca < cb) return rest_[a][0] < pattern_[ca];
    return pattern_[cb] < rest_[b][0];
  }
  void Clear() {
    rest_ = {};
    common_ = {};
    pattern_ = {};
  }

private:
  std::vector<std::uint8_t> pattern_;
  std::vector<const unsigned char*> rest_;
  std::vector<std::uint32_t> common_;
};

// The sort key of `text` in `key`, from its UTF-16 in `wide`; gives the
// key's length with its zero byte.
std::size_t SortKey(const UCollator* collator, Decoder& decoder, std::string_view text, std::u16string& wide,
                    std::vector<std::uint8_t>& key) {
  const int32_t units = decoder.Decode(text, wide);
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
  return static_cast<std::size_t>(length);
}

// A stable sort of the indices in `order` by their keys, on `parts` threads:
// each thread sorts its share stably, then neighbouring shares are merged,
// the left one first among equals, until one is left. The result is the one
// stable order of the keys, whatever the number of threads.
template <typename Index>
void StableSortByKeys(const Keys& keys, std::vector<Index>& order, unsigned parts) {
  const std::size_t count = order.size();
  const auto less = [&keys](Index a, Index b) { return keys.Less(a, b); };
  const auto at = [](std::size_t offset) { return static_cast<std::ptrdiff_t>(offset); };
  std::vector<std::size_t> bounds(parts + 1);
  for (unsigned part = 0; part <= parts; ++part) bounds[part] = count * part / parts;
  ForEachRange(parts, parts, [&](std::size_t begin, std::size_t end, unsigned) {
    for (std::size_t part = begin; part < end; ++part)
      std::stable_sort(order.begin() + at(bounds[part]), order.begin() + at(bounds[part + 1]), less);
  });
  if (bounds.size() <= 2) return;
  std::vector<Index> merged(count);
  while (bounds.size() > 2) {
    const std::size_t shares = bounds.size() - 1;
    const std::size_t pairs = shares / 2;
    ForEachRange(pairs, static_cast<unsigned>(pairs), [&](std::size_t begin, std::size_t end, unsigned) {
      for (std::size_t pair = begin; pair < end; ++pair)
        std::merge(order.begin() + at(bounds[2 * pair]), order.begin() + at(bounds[2 * pair + 1]),
                   order.begin() + at(bounds[2 * pair + 1]), order.begin() + at(bounds[2 * pair + 2]),
                   merged.begin() + at(bounds[2 * pair]), less);
    });
    // A share left without a partner is carried over as it is.
    if (shares % 2 == 1)
      std::copy(order.begin() + at(bounds[shares - 1]), order.end(), merged.begin() + at(bounds[shares - 1]));
    order.swap(merged);
    std::vector<std::size_t> fewer;
    for (std::size_t b = 0; b < bounds.size(); b += 2) fewer.push_back(bounds[b]);
    if (fewer.back() != count) fewer.push_back(count);
    bounds.swap(fewer);
  }
}

} // namespace

struct SortBox::Impl {
  UCollator* collator = nullptr;
  std::string codePage;  // empty: the system code page at the time of the sort
  // Every string in `chars`, each led by its length (4 bytes, unaligned);
  // `items` points at them in the order added.
  Arena chars;
  std::vector<const char*> items;
  std::vector<std::size_t> order;  // indices into items, sorted; valid when sorted
  bool sorted = true;

  std::string_view At(std::size_t k) const {
    std::uint32_t size = 0;
    std::memcpy(&size, items[k], sizeof size);
    return std::string_view(items[k] + sizeof size, size);
  }
  void Sort();
  void SortByKeys();
};

void SortBox::Impl::Sort() {
  const std::size_t count = items.size();
  order.clear();
  if (collator == nullptr) {
    // Only reachable when ICU has no collation data at all: byte order keeps
    // the list whole and stable, which is better than no list.
    order.resize(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return At(a) < At(b); });
  } else {
    SortByKeys();
  }
  sorted = true;
}

void SortBox::Impl::SortByKeys() {
  const std::size_t count = items.size();
  if (count == 0) return;
  const unsigned parts = static_cast<unsigned>(
      std::clamp<std::size_t>(count / kStringsPerThread, 1, MachineThreads()));
  // Names are bytes of the code page: read as UTF-8 in an EUC-JP locale,
  // most Japanese names would compare as strings of replacement characters.
  const std::string pageName = codePage.empty() ? SystemCodePageName() : codePage;

  // One key per string, built on every thread, each with its own collator,
  // converter and share of the keys' memory; the sort then compares bytes.
  Keys keys;
  keys.Reserve(count);
  {
    Decoder decoder(pageName);
    std::u16string wide;
    std::vector<std::uint8_t> key(256);
    keys.SetPattern(key.data(), SortKey(collator, decoder, At(0), wide, key));
  }
  std::vector<Arena> arenas(parts);
  ForEachRange(count, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* own = ucol_clone(collator, &status);
    // swallowed: without a clone (no memory) the shared collator is used;
    // making keys only reads it.
    const UCollator* use = U_SUCCESS(status) && own != nullptr ? own : collator;
    Decoder decoder(pageName);
    std::u16string wide;
    std::vector<std::uint8_t> key(256);
    for (std::size_t k = begin; k < end; ++k) {
      const std::size_t length = SortKey(use, decoder, At(k), wide, key);
      keys.Store(k, key.data(), length, arenas[part]);
    }
    if (own != nullptr) ucol_close(own);
  });

  if (count <= UINT32_MAX) {
    // Half the room for the indices while the keys take theirs; the wider
    // ones are made once the keys are gone.
    std::vector<std::uint32_t> narrow(count);
    std::iota(narrow.begin(), narrow.end(), std::uint32_t{0});
    StableSortByKeys(keys, narrow, parts);
    keys.Clear();
    arenas.clear();
    order.assign(narrow.begin(), narrow.end());
  } else {
    order.resize(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    StableSortByKeys(keys, order, parts);
  }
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
  d.chars.Clear();
  d.items.clear();
  d.items.shrink_to_fit();
  d.order.clear();
  d.order.shrink_to_fit();
  d.sorted = true;
}

void SortBox::Add(std::string_view item) {
  Impl& d = *impl_;
  if (item.size() > UINT32_MAX) throw std::length_error("a string of the sort box is longer than 4 GiB");
  const auto size = static_cast<std::uint32_t>(item.size());
  char* at = d.chars.Take(sizeof size + item.size());
  std::memcpy(at, &size, sizeof size);
  if (!item.empty()) std::memcpy(at + sizeof size, item.data(), item.size());
  d.items.push_back(at);
  d.sorted = false;
}

std::size_t SortBox::Count() const { return impl_->items.size(); }

std::string_view SortBox::Item(std::size_t index) {
  Impl& d = *impl_;
  if (index >= d.items.size()) return {};
  if (!d.sorted) d.Sort();
  return d.At(d.order[index]);
}

} // namespace trevik::platform
