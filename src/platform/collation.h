// The user's collation as sort keys: bytes whose order is the order of the texts, case ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevik::platform {

/// Which collation to use.
struct CollationLocale {
  CollationLocale(std::string localeName = {}, std::string codePageName = {})
      : name(std::move(localeName)), codePage(std::move(codePageName)) {}

  /// A locale name such as "ja_JP" or "de_DE"; empty means the user's locale
  /// from LC_ALL, LC_COLLATE or LANG. The C and POSIX locales use the root
  /// collation.
  std::string name;
  /// The code page the strings are in, as SystemCodePageName() names it
  /// ("UTF-8", "EUC-JP"); empty means the system code page at the time the
  /// keys are made, the form of the program's names.
  std::string codePage;
};

/// Appends the sort key of `text` to `keys`: bytes that compare, in
/// lexicographic order, as the collation orders the texts. Throws
/// std::bad_alloc when memory runs out, also where the collation library
/// itself ran out: a text never goes without its key.
using AppendSortKey = std::function<void(std::string_view text, std::vector<std::uint8_t>& keys)>;

/// Gives an AppendSortKey of its own to each thread that makes keys, for a
/// collation whose state is not to be shared between threads. Called once
/// per thread of a sort, on that thread.
using MakeSortKeyAppender = std::function<AppendSortKey()>;

/// A case-insensitive collation of one locale (ICU at secondary strength on
/// POSIX, LCMapStringEx ignoring case on Windows). The text is read in the
/// chosen code page for the keys only; a byte that does not decode there
/// counts as a replacement character. A locale the system cannot open falls
/// back to the root (invariant) collation.
///
/// The constructor throws std::bad_alloc when memory runs out.
class Collation {
public:
  explicit Collation(const CollationLocale& locale = {});
  ~Collation();
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  /// True when appenders of NewAppender() may work on several threads at
  /// once, each with its own; false when all keys are to be made by one
  /// appender on one thread.
  bool KeysOnManyThreads() const;
  /// An appender with state of its own (scratch, a clone of the collator),
  /// valid while this collation lives. May be called from several threads
  /// at once. Throws std::bad_alloc when memory runs out.
  AppendSortKey NewAppender() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::platform
