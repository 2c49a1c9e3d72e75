// A random number generator that gives the same numbers for the same seed everywhere: the tests' trees and the benchmark's are laid out from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevik::base {

/// splitmix64: the same numbers on every machine and library, which the
/// standard distributions do not promise. Used by the tests' generated trees
/// and by the benchmark's.
class SeededRandom {
public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// A number from 0 to bound - 1; 0 when bound is 0.
  std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }
  /// One element of `table`.
  template <typename T, std::size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(N)];
  }

private:
  std::uint64_t state_;
};

} // namespace trevik::base
