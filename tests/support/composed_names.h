// Names that Unicode writes in two canonical forms, composed (NFC) and decomposed (NFD, as macOS writes them).
#pragma once

#include <string>
#include <vector>

namespace trevik::test {

/// One text in both forms, UTF-8.
struct TwoForms {
  const char* what;
  std::string composed;
  std::string decomposed;
};

/// Japanese dakuten and handakuten, Latin accents, and a name that mixes them.
inline const std::vector<TwoForms>& TextsInTwoForms() {
  static const std::vector<TwoForms> texts = {
      {"ga (dakuten)", "\xE3\x81\x8C", "\xE3\x81\x8B\xE3\x82\x99"},                      // が = か + U+3099
      {"pa (handakuten)", "\xE3\x83\x91", "\xE3\x83\x8F\xE3\x82\x9A"},                   // パ = ハ + U+309A
      {"vu (katakana dakuten)", "\xE3\x83\xB4", "\xE3\x82\xA6\xE3\x82\x99"},             // ヴ = ウ + U+3099
      {"e acute", "\xC3\xA9", "e\xCC\x81"},                                              // é = e + U+0301
      {"A ring", "\xC3\x85", "A\xCC\x8A"},                                               // Å = A + U+030A
      {"n tilde", "\xC3\xB1", "n\xCC\x83"},                                              // ñ = n + U+0303
      {"u diaeresis", "\xC3\xBC", "u\xCC\x88"},                                          // ü = u + U+0308
      {"o circumflex and dot below", "\xE1\xBB\x99", "o\xCC\xA3\xCC\x82"},                // ộ = o + U+0323 + U+0302
      {"a name", "\xE3\x83\x91\xE3\x83\xB3\xE3\x83\x96\xE3\x82\xB9\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8 caf\xC3\xA9",
       "\xE3\x83\x8F\xE3\x82\x9A\xE3\x83\xB3\xE3\x83\x95\xE3\x82\x99\xE3\x82\xB9\xE3\x83\x98\xE3\x82\x9A\xE3\x83\xBC"
       "\xE3\x82\xB7\xE3\x82\x99 cafe\xCC\x81"},                                          // パンブスページ café
  };
  return texts;
}

} // namespace trevik::test
