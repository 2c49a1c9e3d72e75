// The index page's policy hashes against the SHA-256 of its script and style that another program computes.
#include <string>

#include <gtest/gtest.h>

#include "output/index_page.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace trevik::output {
namespace {

// The base64 of the bytes that `hex` spells, as the policy writes a hash.
std::string Base64OfHex(std::string_view hex) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return out;
}

TEST(IndexPagePolicyTest, HashesAreTheSha256OfTheEmbeddedTexts) {
  test::TempTree tree;
  const struct {
    std::string_view name, text, hash;
  } cases[] = {
      {"script", IndexPageScript(), IndexPageScriptHash()},
      {"style", IndexPageStyle(), IndexPageStyleHash()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.text.empty());
    tree.File(c.name, c.text);
    const test::ProgramResult sum = test::RunProgram({"sha256sum", tree.Path(c.name)});
    ASSERT_EQ(sum.status, 0) << sum.err;
    EXPECT_EQ(c.hash, "sha256-" + Base64OfHex(sum.out.substr(0, 64)));
  }
}

} // namespace
} // namespace trevik::output
