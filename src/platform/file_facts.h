// The facts of one entry that a table of the files shows: its kind, its size, its times and its attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevik::platform {

/// What an entry is, as the table names it. A link is the link itself,
/// never what it points to.
enum class EntryKind : std::uint8_t { Unknown, File, Folder, Link, Other };

/// The facts of one entry as a list keeps them beside its names, one per
/// entry: small and trivially copied, each fact empty (its "no" value)
/// where the system does not know it, all of them where the entry could
/// not be examined (it went away between the folder's read and its
/// examination).
struct EntryFacts {
  static constexpr std::uint64_t kNoSize = UINT64_MAX;
  static constexpr std::int64_t kNoTime = INT64_MIN;
  static constexpr std::uint32_t kNoAttributes = UINT32_MAX;

  /// Bytes of a file's contents (the apparent size); kNoSize for all else.
  std::uint64_t size = kNoSize;
  /// Seconds since 1970-01-01 00:00:00 UTC, or kNoTime.
  std::int64_t modified = kNoTime;
  std::int64_t created = kNoTime;
  /// Windows' attribute word (FILE_ATTRIBUTE_*); kNoAttributes on POSIX.
  std::uint32_t attributes = kNoAttributes;
  EntryKind kind = EntryKind::Unknown;

  std::optional<std::uint64_t> Size() const { return size == kNoSize ? std::nullopt : std::optional(size); }
  std::optional<std::int64_t> Modified() const {
    return modified == kNoTime ? std::nullopt : std::optional(modified);
  }
  std::optional<std::int64_t> Created() const { return created == kNoTime ? std::nullopt : std::optional(created); }
  std::optional<std::uint32_t> Attributes() const {
    return attributes == kNoAttributes ? std::nullopt : std::optional(attributes);
  }
  friend bool operator==(const EntryFacts&, const EntryFacts&) = default;
};

/// The facts of one entry. Each is empty where the system does not know
/// it, and all are where the entry could not be examined (it went away
/// between the walk's read and its examination).
struct FileFacts {
  EntryKind kind = EntryKind::Unknown;
  /// Bytes of the file's contents (the apparent size, holes included).
  std::optional<std::uint64_t> size;
  /// Seconds since 1970-01-01 00:00:00 UTC.
  std::optional<std::int64_t> modified;
  std::optional<std::int64_t> created;
  /// Windows' attribute word (FILE_ATTRIBUTE_*); empty on POSIX.
  std::optional<std::uint32_t> attributes;
  /// The file's identity (device and inode) and how many names it has, so
  /// that a file of several hard links is counted once; 0 links where the
  /// system does not say (Windows: each name counts).
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t links = 0;
};

/// The facts of `facts` that a list keeps.
inline EntryFacts KeptFacts(const FileFacts& facts) {
  EntryFacts kept;
  kept.kind = facts.kind;
  if (facts.size) kept.size = *facts.size;
  if (facts.modified) kept.modified = *facts.modified;
  if (facts.created) kept.created = *facts.created;
  if (facts.attributes) kept.attributes = *facts.attributes;
  return kept;
}

/// Examines the entry at `path` (full path, no final separator; links are
/// not followed). On Linux one `statx` that asks for the type, the size and
/// the times alone and does not make a network file system fetch fresh
/// ones (AT_STATX_DONT_SYNC); elsewhere on POSIX `lstat`; on Windows
/// `GetFileAttributesExW`. Never fails: an entry that cannot be examined
/// gives empty facts.
FileFacts ExamineEntry(const std::string& path);

/// True where ExamineEntry() gives attribute words (Windows).
bool EntriesHaveAttributes();

/// A local date and time as the system gives it; `second` may be 60 (a
/// leap second, where the time zone counts them).
struct CivilTime {
  int year = 0;
  int month = 0;   ///< 1 to 12
  int day = 0;     ///< 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

/// `seconds` since 1970 in the user's time zone (`localtime_r`; on Windows
/// `SystemTimeToTzSpecificLocalTime`, the offset of that date); none where
/// the system cannot convert it.
std::optional<CivilTime> LocalCivilTime(std::int64_t seconds);

/// `seconds` since 1970 as the local time "YYYY-MM-DD HH:MM:SS", which
/// spreadsheets read as a date; empty where the system cannot convert it
/// or its year is not one of four digits.
std::string LocalTimeText(std::int64_t seconds);

/// LocalTimeText() for many times, at a fraction of its cost: the offset
/// from UTC of each hour that a time falls in is asked of the system once,
/// at the hour's first and its last second; where the two agree, the hour
/// has that one offset (no time zone changes twice within an hour), and its
/// times are made from it by arithmetic. An hour in which the offset
/// changes (a change of daylight saving time, a leap second) asks the
/// system for each of its times. The text is LocalTimeText()'s exactly.
class LocalTimeTexts {
public:
  LocalTimeTexts();
  /// Appends LocalTimeText(seconds) to `out`.
  void Append(std::int64_t seconds, std::string& out);

private:
  struct Span {
    std::int64_t hour = INT64_MIN;  // seconds / 3600, rounded down
    std::int64_t offset = 0;        // local less UTC, in seconds
    bool constant = false;
  };
  std::vector<Span> spans_;  // by hour, the latest one kept in each place
};

} // namespace trevik::platform
