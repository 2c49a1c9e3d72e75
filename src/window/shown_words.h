// Every text that the window itself shows, for what must be able to draw them all: a font, a font chooser.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "run/words.h"
#include "window/window_words.h"

namespace trevik::window {

/// Both catalogues the window shows from, once each: the run's words
/// (run::kWords: messages, status words, comEnd's captions) and the window's
/// own (kWindowWords: the title, the captions, Combo1's items, the names a
/// screen reader announces).
inline constexpr auto kShownWords = [] {
  std::array<run::Word, run::kWords.size() + kWindowWords.size()> all{};
  std::size_t next = 0;
  for (const run::Word& word : run::kWords) all[next++] = word;
  for (const run::Word& word : kWindowWords) all[next++] = word;
  return all;
}();

/// The texts of kShownWords and the texts the form's fields start with,
/// joined (UTF-8). Names come from the user and are not foreseen here.
/// Cannot fail.
std::string AllShownWords();

} // namespace trevik::window
