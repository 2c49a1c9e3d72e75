// Every text that the window itself shows, for what must be able to draw them all: a font, a font chooser.
#pragma once

#include <string>

namespace trevik::window {

/// The form's captions and first texts, the drive box's items, the messages,
/// the status words and the Cancel caption, joined (UTF-8). Names come from
/// the user and are not foreseen here. Cannot fail.
std::string AllShownWords();

} // namespace trevik::window
