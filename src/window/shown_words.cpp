// Every text that the window itself shows, gathered from the form table and the run's words.
#include "window/shown_words.h"

#include <string_view>

#include "listing/listing_engine.h"
#include "window/folder_picker.h"
#include "window/form.h"
#include "window/run_controller.h"

namespace trevik::window {

std::string AllShownWords() {
  std::string words;
  for (const FormControl& row : kForm) words.append(row.caption).append(row.text);
  for (std::string_view item : kComboItems) words.append(item);
  for (std::string_view text : {kMsgBadTarget, kMsgBadSavePath, kMsgTargetUnopenable, kMsgCannotSave,
                                kMsgOutOfMemory, kMsgCompleted, kCaptionCancel, kStatusConverting,
                                listing::kSearchingSuffix, listing::kSortingStatus, kStatusWritingLst,
                                kStatusWritingHtm, kStatusWritingTxt})
    words.append(text);
  return words;
}

} // namespace trevik::window
