// The mount table on Windows: the drives of the system, which no other test changes.
#include "support/mount_table_still.h"

namespace trevik::test {

std::optional<std::string> WithTheMountTableStill(const std::function<std::string()>& body, std::string*) {
  return body();
}

} // namespace trevik::test
