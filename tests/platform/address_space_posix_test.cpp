// Room in the address space on POSIX: what a limit leaves for extras, and the heaps and thread stacks fitted to it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "platform/address_space.h"
#include "support/child_process.h"
#include "support/memory_limit.h"

namespace trevik::platform {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::size_t NewThreadStack() {
  std::size_t bytes = 0;
  std::thread([&] {
    pthread_attr_t attr;
    if (::pthread_getattr_np(::pthread_self(), &attr) != 0) return;
    (void)::pthread_attr_getstacksize(&attr, &bytes);
    ::pthread_attr_destroy(&attr);
  }).join();
  return bytes;
}

// Extras are spared while a quarter of the limit stays free, and never more:
// with 16 MiB above that quarter, 12 MiB are spared and 20 MiB are not.
TEST(AddressSpace, ExtrasAreSparedOnlyWhileAQuarterOfTheLimitStaysFree) {
  if (const std::optional<std::string> why = test::WhyNoMemoryLimit()) GTEST_SKIP() << *why;
  std::string why;
  const std::optional<std::string> said = test::RunInChild(
      [] {
        std::string seen = RoomToSpare(std::size_t{1} << 40) ? "unlimited: spared" : "unlimited: not spared";
        // free - L/4 = 16 MiB, where L = used + free.
        const std::size_t used = test::AddressSpaceInUse();
        const std::size_t free = (64 * kMiB + used) / 3;
        std::string capped;
        if (!test::LimitAddressSpaceToNowPlus(free, &capped)) return capped;
        seen += std::string(RoomToSpare(12 * kMiB) ? "|12 spared" : "|12 not spared");
        seen += std::string(RoomToSpare(20 * kMiB) ? "|20 spared" : "|20 not spared");
        return seen;
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(said.has_value()) << why;
  EXPECT_EQ(*said, "unlimited: spared|12 spared|20 not spared");
}

// Under a limit each new thread reserves a small stack and the one heap, so
// that a handful of them cannot take a limit of tens of MiB; without one the
// system's defaults stay.
TEST(AddressSpace, ThreadsStartedUnderALimitReserveLittle) {
  if (const std::optional<std::string> why = test::WhyNoMemoryLimit()) GTEST_SKIP() << *why;
  std::string why;
  const std::optional<std::string> unlimited = test::RunInChild(
      [] {
        const std::size_t before = NewThreadStack();
        FitReservationsToAddressLimit();
        return std::string(NewThreadStack() == before ? "kept" : "changed");
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(unlimited.has_value()) << why;
  EXPECT_EQ(*unlimited, "kept");
  const std::optional<std::string> limited = test::RunInChild(
      [] {
        std::string capped;
        if (!test::LimitAddressSpaceToNowPlus(256 * kMiB, &capped)) return capped;
        FitReservationsToAddressLimit();
        const std::size_t stack = NewThreadStack();
        return std::string(stack > 0 && stack <= kMiB ? "small" : "stack of " + std::to_string(stack));
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(limited.has_value()) << why;
  EXPECT_EQ(*limited, "small");
}

} // namespace
} // namespace trevik::platform
