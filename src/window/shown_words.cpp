// Every text that the window itself shows, gathered from both catalogues of words and the form table.
#include "window/shown_words.h"

#include "window/form.h"

namespace trevik::window {

std::string AllShownWords() {
  std::string words;
  for (const run::Word& word : kShownWords) words.append(word.text);
  // The texts the form's fields start with are shown too.
  for (const FormControl& row : kForm) words.append(row.text);
  return words;
}

} // namespace trevik::window
