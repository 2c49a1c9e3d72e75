// Tests that a time on Windows is shown in the offset of its own date, summer time or not, as Explorer shows it.
#include "platform/file_facts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace trevik::platform {
namespace {

// Local less UTC at `seconds`, in minutes, from the civil time given.
long OffsetMinutes(std::int64_t seconds) {
  const std::optional<CivilTime> local = LocalCivilTime(seconds);
  EXPECT_TRUE(local.has_value());
  if (!local) return 0;
  std::tm parts{};
  parts.tm_year = local->year - 1900;
  parts.tm_mon = local->month - 1;
  parts.tm_mday = local->day;
  parts.tm_hour = local->hour;
  parts.tm_min = local->minute;
  parts.tm_sec = local->second;
  return static_cast<long>((static_cast<std::int64_t>(_mkgmtime(&parts)) - seconds) / 60);
}

TEST(LocalTimeTextWin32, EachTimeTakesTheOffsetOfItsOwnDate) {
  TIME_ZONE_INFORMATION zone{};
  const DWORD kind = ::GetTimeZoneInformation(&zone);
  if (kind == TIME_ZONE_ID_INVALID || kind == TIME_ZONE_ID_UNKNOWN || zone.DaylightDate.wMonth == 0 ||
      zone.DaylightBias == 0)
    GTEST_SKIP() << "this time zone keeps no summer time";
  // Mid-January and mid-July 2021, noon UTC: one of them in summer time,
  // wherever the zone is, and the other not.
  const long january = OffsetMinutes(1610712000);
  const long july = OffsetMinutes(1626350400);
  EXPECT_EQ(std::labs(january - july), std::labs(zone.DaylightBias)) << january << " and " << july;
  EXPECT_EQ(std::min(january, july), -(zone.Bias + zone.StandardBias));
}

} // namespace
} // namespace trevik::platform
