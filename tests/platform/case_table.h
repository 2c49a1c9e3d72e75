// A table of texts with their upper, lower and title-first forms, for the case mapping tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/case_mapping.h"

namespace trevik::platform {

struct CaseRow {
  std::string text;
  std::string upper;
  std::string lower;
  std::string titleFirst;
};

/// Checks each row's three mappings.
inline void CheckCases(const std::vector<CaseRow>& cases) {
  for (const CaseRow& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    EXPECT_EQ(UpperCase(c.text), c.upper);
    EXPECT_EQ(LowerCase(c.text), c.lower);
    EXPECT_EQ(TitleCaseFirstCharacter(c.text), c.titleFirst);
  }
}

} // namespace trevik::platform
