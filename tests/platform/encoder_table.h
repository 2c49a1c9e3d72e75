// A table of texts with what an encoder to a named code page makes of them, for the code page tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace trevik::platform {

struct EncoderRow {
  const char* codePage;
  std::string utf8;
  std::string expected;
  std::size_t replaced;  // characters that became "?"
};

/// Checks that each row's text, appended to what `out` held, converts to the
/// expected bytes and counts its "?"s, each row with an encoder of its own.
inline void CheckEncoder(const std::vector<EncoderRow>& rows) {
  for (const EncoderRow& r : rows) {
    SCOPED_TRACE(std::string(r.codePage) + " " + r.utf8);
    CodePageEncoder encoder(r.codePage);
    ASSERT_TRUE(encoder.IsOpen()) << encoder.Error();
    std::string out = "kept:";
    encoder.Append(r.utf8, out);
    EXPECT_EQ(out, "kept:" + r.expected);
    EXPECT_EQ(encoder.ReplacedCount(), r.replaced);
  }
}

/// Checks that no encoder opens for `codePage`, that the reason names it, and
/// that appending then adds nothing.
inline void CheckNoEncoderFor(const char* codePage) {
  SCOPED_TRACE(codePage);
  CodePageEncoder encoder(codePage);
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_NE(encoder.Error().find(codePage), std::string::npos) << encoder.Error();
  std::string out = "x";
  encoder.Append("text", out);
  EXPECT_EQ(out, "x");
}

} // namespace trevik::platform
