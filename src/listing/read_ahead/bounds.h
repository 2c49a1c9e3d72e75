// The bounds of what the read-ahead keeps read for the walk.
#pragma once

#include <cstddef>

namespace trevik::listing {

/// How many folders read ahead may wait for the walk, and how much memory
/// they may take, whichever bound comes first. The folder the walk wants next
/// is always read, past the bounds if need be, and a folder is never cut
/// short, so one very large folder can take more than `bytes`.
struct ReadAheadBounds {
  std::size_t folders = 2048;
  std::size_t bytes = std::size_t{2} << 20;
};

} // namespace trevik::listing
