// On POSIX the tests run on the system itself, never under Wine.
#include "support/under_wine.h"

namespace trevik::test {

bool UnderWine() { return false; }

} // namespace trevik::test
