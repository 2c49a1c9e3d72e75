// The facts of one entry through GetFileAttributesExW, and local time through SystemTimeToTzSpecificLocalTime.
#include "platform/file_facts.h"

#include <windows.h>

#include <string>

#include "platform/win32/find_facts.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;

std::optional<std::int64_t> Seconds(const FILETIME& time) {
  const std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // A time of zero is one the file system does not keep.
  if (ticks == 0) return std::nullopt;
  return (ticks - kEpochTicks) / 10000000;
}

} // namespace

namespace win32 {

FileFacts FactsFrom(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& created,
                    const FILETIME& written) {
  FileFacts facts;
  facts.attributes = attributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) facts.kind = EntryKind::Link;
  else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) facts.kind = EntryKind::Folder;
  else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) facts.kind = EntryKind::Other;
  else facts.kind = EntryKind::File;
  if (facts.kind == EntryKind::File) facts.size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  facts.modified = Seconds(written);
  facts.created = Seconds(created);
  return facts;
}

} // namespace win32

FileFacts ExamineEntry(const std::string& path) {
  const std::optional<std::wstring> wide = win32::WideFromUtf8(path);
  if (!wide) return {};
  WIN32_FILE_ATTRIBUTE_DATA data {};
  // swallowed: an entry that went away keeps its row with empty facts.
  if (!::GetFileAttributesExW(win32::ExtendedPath(*wide).c_str(), GetFileExInfoStandard, &data)) return {};
  return win32::FactsFrom(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
                          data.ftLastWriteTime);
}

bool EntriesHaveAttributes() { return true; }

std::optional<CivilTime> LocalCivilTime(std::int64_t seconds) {
  if (seconds > (INT64_MAX - kEpochTicks) / 10000000 || seconds < -kEpochTicks / 10000000) return std::nullopt;
  const std::int64_t ticks = seconds * 10000000 + kEpochTicks;
  FILETIME utc {static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(ticks >> 32)};
  // The zone's offset on that date, summer time or not, as Explorer shows
  // it: FileTimeToLocalFileTime would apply today's to every date.
  SYSTEMTIME universal {};
  SYSTEMTIME parts {};
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &parts))
    return std::nullopt;
  return CivilTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
}

} // namespace trevik::platform
