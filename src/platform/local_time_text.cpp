// Local time as the table's text, written once over the system's conversion of one time; an hour's offset kept.
#include "platform/file_facts.h"

namespace trevik::platform {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::size_t kSpans = 1024;

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (the era arithmetic of 400-year cycles).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDivide(year, 400);
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * static_cast<unsigned>(month > 2 ? month - 3 : month + 9) + 2) / 5 +
                             static_cast<unsigned>(day) - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

CivilTime CivilFromSeconds(std::int64_t seconds) {
  const std::int64_t days = FloorDivide(seconds, kDay);
  const std::int64_t inDay = seconds - days * kDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDivide(z, 146097);
  const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  CivilTime civil;
  civil.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  civil.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  civil.year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (civil.month <= 2 ? 1 : 0));
  civil.hour = static_cast<int>(inDay / kHour);
  civil.minute = static_cast<int>(inDay % kHour / 60);
  civil.second = static_cast<int>(inDay % 60);
  return civil;
}

// Local less UTC at `seconds`, as the system converts it.
std::optional<std::int64_t> OffsetAt(std::int64_t seconds) {
  const std::optional<CivilTime> local = LocalCivilTime(seconds);
  if (!local) return std::nullopt;
  const std::int64_t asUtc = DaysFromCivil(local->year, local->month, local->day) * kDay + local->hour * kHour +
                             local->minute * 60 + local->second;
  return asUtc - seconds;
}

// Writes `value` as `digits` digits at `at`.
void PutDigits(int value, int digits, char* at) {
  for (int k = digits - 1; k >= 0; --k, value /= 10) at[k] = static_cast<char>('0' + value % 10);
}

void AppendCivil(const CivilTime& t, std::string& out) {
  if (t.year < 0 || t.year > 9999) return;
  // One append per time: the table writes two per row.
  char text[] = "0000-00-00 00:00:00";
  PutDigits(t.year, 4, text);
  PutDigits(t.month, 2, text + 5);
  PutDigits(t.day, 2, text + 8);
  PutDigits(t.hour, 2, text + 11);
  PutDigits(t.minute, 2, text + 14);
  PutDigits(t.second, 2, text + 17);
  out.append(text, sizeof text - 1);
}

} // namespace

std::string LocalTimeText(std::int64_t seconds) {
  std::string text;
  if (const std::optional<CivilTime> local = LocalCivilTime(seconds)) AppendCivil(*local, text);
  return text;
}

LocalTimeTexts::LocalTimeTexts() : spans_(kSpans) {}

void LocalTimeTexts::Append(std::int64_t seconds, std::string& out) {
  const std::int64_t hour = FloorDivide(seconds, kHour);
  Span& span = spans_[static_cast<std::size_t>(hour) % kSpans];
  if (span.hour != hour) {
    span.hour = hour;
    // Both ends of the hour, so that a change within it is seen; beyond the
    // range of the arithmetic the system answers for each time.
    const bool inRange = hour > -(std::int64_t{1} << 40) && hour < (std::int64_t{1} << 40);
    const std::optional<std::int64_t> first = inRange ? OffsetAt(hour * kHour) : std::nullopt;
    const std::optional<std::int64_t> last = inRange ? OffsetAt(hour * kHour + kHour - 1) : std::nullopt;
    span.constant = first && last && *first == *last;
    span.offset = first.value_or(0);
  }
  if (!span.constant) {
    if (const std::optional<CivilTime> local = LocalCivilTime(seconds)) AppendCivil(*local, out);
    return;
  }
  AppendCivil(CivilFromSeconds(seconds + span.offset), out);
}

} // namespace trevik::platform
