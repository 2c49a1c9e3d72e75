// Tests that the table's local times made from an hour's offset are the system's own, across changes of the offset.
#include "platform/file_facts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace trevik::platform {
namespace {

// Sets TZ for the test's scope, and back.
class TimeZone {
public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

private:
  std::optional<std::string> old_;
};

TEST(LocalTimeTextTest, GivesTheLocalTimeAsSpreadsheetsReadIt) {
  const TimeZone zone("JST-9");
  EXPECT_EQ(LocalTimeText(0), "1970-01-01 09:00:00");
  EXPECT_EQ(LocalTimeText(1700000000), "2023-11-15 07:13:20");
  EXPECT_EQ(LocalTimeText(-86400 * 366), "1968-12-31 09:00:00");
  std::string out = "x";
  LocalTimeTexts texts;
  texts.Append(1700000000, out);
  EXPECT_EQ(out, "x2023-11-15 07:13:20");
}

TEST(LocalTimeTextTest, TimesMadeFromAnHoursOffsetAreTheSystemsAcrossEveryChange) {
  struct Case {
    const char* zone;
    std::int64_t from;  // seconds since 1970
    std::int64_t to;
    std::int64_t step;
  };
  const Case cases[] = {
      // Into and out of summer time, every second of the hours around.
      {"Europe/Berlin", 1616893200 - 7200, 1616893200 + 7200, 1},
      {"Europe/Berlin", 1635642000 - 7200, 1635642000 + 7200, 1},
      {"America/New_York", 1615705200 - 7200, 1615705200 + 7200, 1},
      // Half an hour back; and a change in the middle of an hour of UTC.
      {"Australia/Lord_Howe", 1617462000 - 7200, 1617462000 + 7200, 1},
      {"America/St_Johns", 1615699800 - 7200, 1615699800 + 7200, 1},
      // A leap second in a zone that counts them.
      {"right/UTC", 1483228800 + 26 - 7200, 1483228800 + 26 + 7200, 1},
      // A year and more in steps that fall on every minute and second, the
      // cache's places used again and again.
      {"Europe/Berlin", 1600000000, 1640000000, 613},
      {"America/Santiago", 1500000000, 1700000000, 7919},
      {"Asia/Tokyo", -2000000000, 2000000000, 999983},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " from " + std::to_string(c.from));
    const TimeZone zone(c.zone);
    LocalTimeTexts texts;
    int differences = 0;
    for (std::int64_t t = c.from; t <= c.to && differences < 5; t += c.step) {
      std::string made;
      texts.Append(t, made);
      const std::string system = LocalTimeText(t);
      ASSERT_EQ(system.size(), 19u) << t;
      if (made != system) {
        ++differences;
        ADD_FAILURE() << t << ": " << made << " where the system gives " << system;
      }
    }
  }
}

} // namespace
} // namespace trevik::platform
