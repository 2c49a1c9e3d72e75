// Tests of the form table against the window as it was designed, and of its look-ups.
#include "window/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "window/shown_words.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

// The designed window, written out again on its own: the front ends are
// checked against kForm, and kForm against this, so that a wrong number in
// either shows.
struct Designed {
  // For an element of a control array the index is part of the name, as in chkCreateFile(0), since
  // the table and FindControl() treat the name as one plain string.
  const char* name;
  ControlKind kind;
  const char* in;  // "window", "panel" (the window, in the picker strip) or "Frame1"
  // In twips, counted from the corner of the container and not of the window. A row in Frame1 is
  // therefore relative to the frame: chkSubFolda starts 240 twips inside it and ends at 240 + 2835
  // = 3075, within the frame's width of 4815.
  int left, top, width, height;
  const char* caption;
  const char* text;
  CheckState value;
  // False for List1 alone, which is still built as a control and so needs its row and its place in
  // the tab order.
  bool shown;
};

// Short names that keep a row of the table on one line. There is none for the grayed state because
// no control starts in it.
constexpr auto U = CheckState::Unchecked;
constexpr auto C = CheckState::Checked;
using K = ControlKind;

// The rows stand in tab order, and a row's position is itself checked: row n is compared with
// kForm[n] and with the number of that control's id. A control added to the form needs its row
// here at the same position, or the rows after it are compared with the wrong neighbours. This is
// why chkCreateFile(2) stands after chkCreateFile(4): the order is that of the Tab key, not of the
// index or of the place in the window.
const Designed kDesigned[] = {
    {"comPathAdd", K::CommandButton, "panel", 6840, 5520, 1455, 375, "決定", "", U, true},
    {"Label1", K::Label, "window", 60, 1620, 2730, 180, "●ファイル名の前に付加する文字列", "", U, true},
    {"txtTarget", K::TextBox, "window", 540, 420, 3675, 270, "", "", U, true},
    {"comFoldaSelect(0)", K::CommandButton, "window", 4320, 420, 975, 315, "入力支援", "", U, true},
    {"txtSavePath", K::TextBox, "window", 540, 1140, 3675, 270, "", "", U, true},
    {"comFoldaSelect(1)", K::CommandButton, "window", 4320, 1140, 975, 315, "入力支援", "", U, true},
    {"txtAddText", K::TextBox, "window", 540, 1860, 3675, 255, "", "", U, true},
    {"comDelText", K::CommandButton, "window", 4320, 1860, 975, 315, "消去", "", U, true},
    {"chkSubFolda", K::CheckBox, "Frame1", 240, 300, 2835, 195, "サブフォルダもリストする", "", U, true},
    {"chkFile", K::CheckBox, "Frame1", 240, 540, 4335, 255, "ファイル名のみリストする（サブフォルダ名は付加）", "", U,
     true},
    {"txtType", K::TextBox, "Frame1", 600, 1980, 2415, 255, "", "*.*", U, true},
    // The output boxes' row, moved left and closed up for the fifth box (the
    // designed window had .ＴＸＴ at 600, .ＬＳＴ at 1500, .ＨＴＭＬ at 2520; the
    // table's box stood at 3660): their sizes and their row are as designed.
    {"chkCreateFile(0)", K::CheckBox, "Frame1", 1140, 2520, 795, 255, ".ＬＳＴ", "", U, true},
    {"chkCreateFile(1)", K::CheckBox, "Frame1", 2040, 2520, 1035, 255, ".ＨＴＭＬ", "", U, true},
    {"chkCreateFile(3)", K::CheckBox, "Frame1", 3180, 2520, 795, 255, ".ＣＳＶ", "", U, true},
    {"chkCreateFile(4)", K::CheckBox, "Frame1", 4080, 2520, 675, 255, "索引", "", U, true},
    {"chkCreateFile(2)", K::CheckBox, "Frame1", 240, 2520, 795, 255, ".ＴＸＴ", "", C, true},
    {"comStart", K::CommandButton, "window", 3480, 5220, 1755, 375, "開始", "", U, true},
    {"comEnd", K::CommandButton, "window", 2040, 5220, 1275, 375, "終了", "", U, true},
    {"Label2", K::Label, "window", 60, 900, 4575, 180, "●ファイルを保存するフォルダ(ファイル名も指定してください)", "",
     U, true},
    {"Frame1", K::Frame, "window", 420, 2220, 4815, 2895, "リストオプション", "", U, true},
    {"Label3", K::Label, "window", 60, 180, 2520, 180, "●ファイルをリスト化するフォルダ", "", U, true},
    {"Label4", K::Label, "Frame1", 240, 1740, 2805, 180, "●次の形式のファイルのみリストする", "", U, true},
    {"Label5", K::Label, "Frame1", 240, 2340, 1620, 180, "●作成されるファイル", "", U, true},
    {"Drive1", K::DriveList, "panel", 5460, 120, 2835, 300, "", "", U, true},
    {"Dir1", K::FolderList, "panel", 5460, 480, 2835, 4290, "", "", U, true},
    {"List1", K::SortedListBox, "panel", 5460, 5640, 1035, 240, "", "", U, false},
    {"lblStatus", K::StatusLine, "window", 60, 5640, 5175, 255, "", "", U, true},
    {"Label6", K::Label, "window", 60, 5400, 990, 180, "●ステータス", "", U, true},
    {"chkSoat", K::CheckBox, "Frame1", 240, 840, 4095, 195, "リスト内容をソートする", "", U, true},
    {"chkFoldaList", K::CheckBox, "Frame1", 240, 1080, 4215, 255, "フォルダ名のみリスト", "", U, true},
    {"chkChangeMark", K::CheckBox, "Frame1", 240, 1320, 2895, 315, "フォルダの区切り文字を変換\u3000\u2192", "", U, true},
    {"txtChangeMark", K::TextBox, "Frame1", 3120, 1320, 555, 270, "", "/", U, true},
    {"Combo1", K::DropDownList, "panel", 5460, 5100, 2835, 300, "", "", U, true},
    {"Label7", K::Label, "panel", 5400, 4920, 1185, 180, "●特殊フォルダ", "", U, true},
};

TEST(Form, EveryControlHasItsDesignedNameKindPlaceCaptionAndFirstStateInTabOrder) {
  // This must stop the test and not merely fail it, because the loop runs to the size of kForm and
  // would read past the end of a shorter kDesigned.
  ASSERT_EQ(std::size(kDesigned), kForm.size());
  for (std::size_t tab = 0; tab < kForm.size(); ++tab) {
    const Designed& d = kDesigned[tab];
    const FormControl& row = kForm[tab];
    SCOPED_TRACE(std::to_string(tab) + " " + d.name);
    EXPECT_EQ(row.name, d.name);
    // The id doubles as the index into the table: comPathAdd is 0, Label1 is 1, txtTarget is 2.
    // Moving a row of kForm without moving its enumerator breaks this.
    EXPECT_EQ(static_cast<std::size_t>(row.id), tab);
    EXPECT_EQ(row.kind, d.kind);
    const std::string in = d.in;
    // The one word of the `in` column answers two questions. "panel" means the container is the
    // window and the area is the picker strip; "Frame1" means the container is the frame and the
    // area is the main one; "window" gives the window and the main area.
    EXPECT_EQ(row.container, in == "Frame1" ? Container::Frame1 : Container::Window);
    EXPECT_EQ(row.area, in == "panel" ? Area::Panel : Area::Main);
    EXPECT_EQ(row.place, (TwipsRect{d.left, d.top, d.width, d.height}));
    EXPECT_EQ(row.caption, d.caption);
    EXPECT_EQ(row.text, d.text);
    EXPECT_EQ(row.value, d.value);
    EXPECT_EQ(row.shown, d.shown ? Shown::Yes : Shown::No);
    // The table has no column for this because every control starts enabled. That includes
    // txtChangeMark, although its box chkChangeMark starts unchecked: the field follows the box
    // only from the box's first change on.
    EXPECT_EQ(row.enabled, Enabled::Yes);
  }
}

// The expected captions are spelled as UTF-8 bytes here. The table above holds the characters
// themselves, so an editor that altered them alike in the form and in that table would leave the
// table test passing, while this one would fail.
TEST(Form, CaptionsHoldTheirDistinctiveCharacters) {
  // Easy to lose to an editor or a font: the ideographic space and the arrow,
  // the black circles, and the full-width capitals of the output boxes.
  EXPECT_EQ(Control(ControlId::chkChangeMark).caption, "フォルダの区切り文字を変換\xE3\x80\x80\xE2\x86\x92");
  for (ControlId label : {ControlId::Label1, ControlId::Label2, ControlId::Label3, ControlId::Label4,
                          ControlId::Label5, ControlId::Label6, ControlId::Label7}) {
    SCOPED_TRACE(Control(label).name);
    // The black circle takes three bytes in UTF-8, so the first three bytes of the caption are
    // exactly its first character.
    EXPECT_EQ(Control(label).caption.substr(0, 3), "\xE2\x97\x8F");
  }
  // The full stop is the ordinary one-byte character; only the three letters after it are
  // full-width, at three bytes each.
  EXPECT_EQ(Control(ControlId::chkCreateFile0).caption, ".\xEF\xBC\xAC\xEF\xBC\xB3\xEF\xBC\xB4");
}

// README's window section quotes the meaning column; a row there that no
// longer says what the form says would mislead whoever reads it.
TEST(Form, TheReadmeQuotesTheMeaningOfEachControlItNames) {
  const std::string readme = test::ReadFileBytes(std::string(TREVIK_TEST_DATA_DIR) + "/../../README.md");
  const std::size_t table = readme.find("| control | meaning |");
  ASSERT_NE(table, std::string::npos);
  int quoted = 0;
  // Starts on the line below the heading and goes on for as long as lines begin with a bar, so the
  // first line of other text ends the table. The step to the next line is made inside the body,
  // before anything can skip the row.
  for (std::size_t at = readme.find('\n', table) + 1; at < readme.size() && readme[at] == '|';) {
    const std::size_t end = readme.find('\n', at);
    const std::string row = readme.substr(at, end - at);
    // A last row without a line break leaves `end` at npos. The substr() above then runs to the
    // end of the text, and setting `at` to the size ends the loop.
    at = end == std::string::npos ? readme.size() : end + 1;
    if (row.rfind("| `", 0) != 0) continue;  // the rule under the heading
    const std::size_t nameEnd = row.find("` | ");
    ASSERT_NE(nameEnd, std::string::npos) << row;
    // The name starts after the three characters that open a row, and the meaning after the four
    // that part the columns; the last two characters are the closing space and bar. For "| `List1`
    // | x |", 15 characters long, nameEnd is 8, the name is the 5 characters from 3, and the
    // meaning is the 15 - 12 - 2 = 1 character from 12. Extra blanks used to line up the columns
    // would count as part of the meaning and fail the comparison.
    const std::string name = row.substr(3, nameEnd - 3);
    const std::string meaning = row.substr(nameEnd + 4, row.size() - (nameEnd + 4) - 2);
    SCOPED_TRACE(name);
    const std::optional<ControlId> id = FindControl(name);
    // The id is dereferenced on the next line, so an unknown name has to end the test here.
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(meaning, Control(*id).meaning);
    ++quoted;
  }
  // Without this the test would pass on a table whose rows had all been skipped, for example after
  // the backticks round the names were dropped.
  EXPECT_GT(quoted, 0);
}

// Every caption is a word of the catalogues, so that what draws the words
// draws the form.
TEST(Form, EveryCaptionIsAWordOfTheCatalogues) {
  std::set<std::string_view> words;
  for (const run::Word& word : kShownWords) words.insert(word.text);
  for (const FormControl& row : kForm) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_FALSE(row.meaning.empty());
    // Fields and lists have no caption to look up, but the meaning is required of them as well.
    if (!row.caption.empty()) {
      EXPECT_TRUE(words.contains(row.caption));
    }
  }
}

TEST(Form, NamesAreUniqueAndFoundExactly) {
  std::set<std::string_view> names;
  for (const FormControl& row : kForm) {
    SCOPED_TRACE(row.name);
    // insert() reports false in `second` when the name is already in the set, which is how a
    // duplicate shows.
    EXPECT_TRUE(names.insert(row.name).second);
    const std::optional<ControlId> found = FindControl(row.name);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, row.id);
  }
  // Near misses, each wrong in its own way: no name, wrong case, an array without its index, an
  // index one past the last of 0 and 1, a label one past Label7, and the window itself, which is
  // not a row of the form.
  for (const char* unknown : {"", "comfoldaselect(0)", "comFoldaSelect", "comFoldaSelect(2)", "Label8", "frmMain"}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(FindControl(unknown).has_value());
  }
}

// The window operations name their boxes and fields by two small enums of their own. ControlOf()
// leads from these to the form's ids, and CheckBoxOf() and TextBoxOf() lead back, so each pair is
// checked in both directions.
TEST(Form, BoxesOfTheWindowOperationsAreTheirNamedControls) {
  const std::pair<CheckBox, const char*> boxes[] = {
      {CheckBox::chkSubFolda, "chkSubFolda"},       {CheckBox::chkFile, "chkFile"},
      {CheckBox::chkSoat, "chkSoat"},               {CheckBox::chkFoldaList, "chkFoldaList"},
      {CheckBox::chkChangeMark, "chkChangeMark"},   {CheckBox::chkCreateFile0, "chkCreateFile(0)"},
      {CheckBox::chkCreateFile1, "chkCreateFile(1)"}, {CheckBox::chkCreateFile2, "chkCreateFile(2)"},
      {CheckBox::chkCreateFile3, "chkCreateFile(3)"}, {CheckBox::chkCreateFile4, "chkCreateFile(4)"},
  };
  for (auto [box, name] : boxes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Control(ControlOf(box)).name, name);
    EXPECT_EQ(Control(ControlOf(box)).kind, ControlKind::CheckBox);
    // The way back gives an optional, and an empty one compares unequal to any box, so a missing
    // mapping fails here as a wrong one does.
    EXPECT_EQ(CheckBoxOf(ControlOf(box)), box);
  }
  const std::pair<TextBox, const char*> fields[] = {
      {TextBox::txtTarget, "txtTarget"},   {TextBox::txtSavePath, "txtSavePath"},
      {TextBox::txtType, "txtType"},       {TextBox::txtAddText, "txtAddText"},
      {TextBox::txtChangeMark, "txtChangeMark"},
  };
  for (auto [field, name] : fields) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Control(ControlOf(field)).name, name);
    EXPECT_EQ(Control(ControlOf(field)).kind, ControlKind::TextBox);
    EXPECT_EQ(TextBoxOf(ControlOf(field)), field);
  }
  // The way back must be empty for a control of another kind, including one that belongs to the
  // other enum: txtTarget is no check box, and below chkFile is no text field.
  for (ControlId other : {ControlId::comStart, ControlId::txtTarget, ControlId::Frame1, ControlId::List1}) {
    SCOPED_TRACE(Control(other).name);
    EXPECT_FALSE(CheckBoxOf(other).has_value());
  }
  for (ControlId other : {ControlId::comStart, ControlId::chkFile, ControlId::Label1, ControlId::Combo1})
    EXPECT_FALSE(TextBoxOf(other).has_value()) << Control(other).name;
}

TEST(Form, CollapsedWidthShowsTheWholeMainAreaAndNoneOfThePanel) {
  // Each extreme starts at the far end of its range, so that the first row of its area replaces
  // it.
  int mainRight = 0;
  int panelLeft = kOpenWidth;
  int panelRight = 0;
  for (const FormControl& row : kForm) {
    // Places inside Frame1 are relative to the frame and cannot be compared with the window's
    // edges. They are checked against the frame's size at the end of the test.
    if (row.container != Container::Window) continue;
    SCOPED_TRACE(row.name);
    if (row.area == Area::Main) {
      EXPECT_LT(row.place.left + row.place.width, kPanelLeftTwips);
      mainRight = std::max(mainRight, row.place.left + row.place.width);
    } else {
      EXPECT_GE(row.place.left, kPanelLeftTwips);
      panelLeft = std::min(panelLeft, row.place.left);
      panelRight = std::max(panelRight, row.place.left + row.place.width);
    }
  }
  // The "入力支援" and "消去" buttons reach furthest right.
  EXPECT_EQ(mainRight, 5295);
  // Worked out: Frame1 420 + 4815, lblStatus 60 + 5175 and comStart 3480 + 1755 all give 5235.
  const int lined = 5235;  // Frame1, lblStatus and comStart end together
  for (ControlId id : {ControlId::Frame1, ControlId::lblStatus, ControlId::comStart}) {
    SCOPED_TRACE(Control(id).name);
    EXPECT_EQ(Control(id).place.left + Control(id).place.width, lined);
  }
  // The client area, not the outer width, decides what can be seen. Collapsed, it must end between
  // 5295, where the main area stops, and 5400, where Label7 begins the panel. Open, it must reach
  // at least 8295, where the drive list, at 5460 + 2835, and the confirm button, at 6840 + 1455,
  // both end.
  EXPECT_GT(ClientWidthTwips(kCollapsedWidth), mainRight);
  EXPECT_LT(ClientWidthTwips(kCollapsedWidth), panelLeft);
  EXPECT_GE(ClientWidthTwips(kOpenWidth), panelRight);
  // The frame's controls lie within it.
  const TwipsRect frame = Control(ControlId::Frame1).place;
  for (const FormControl& row : kForm) {
    if (row.container != Container::Frame1) continue;
    SCOPED_TRACE(row.name);
    EXPECT_LE(row.place.left + row.place.width, frame.width);
    EXPECT_LE(row.place.top + row.place.height, frame.height);
  }
}

// Five output boxes closed up in one row: none may reach into its
// neighbour or another control of the frame, and each two keep a gap.
TEST(Form, TheOutputBoxesStandInOneRowApartFromEveryOtherControl) {
  // Two places overlap when they share some width and some height. The comparisons are strict, so
  // places that merely touch at an edge do not count as overlapping; the distance between
  // neighbours is checked on its own below.
  const auto overlap = [](const TwipsRect& a, const TwipsRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
  };
  // Left to right.
  const ControlId row[] = {ControlId::chkCreateFile2, ControlId::chkCreateFile0, ControlId::chkCreateFile1,
                           ControlId::chkCreateFile3, ControlId::chkCreateFile4};
  for (std::size_t i = 0; i < std::size(row); ++i) {
    const FormControl& box = Control(row[i]);
    SCOPED_TRACE(std::string(box.name));
    EXPECT_EQ(box.container, Container::Frame1);
    EXPECT_EQ(box.place.top, Control(row[0]).place.top);
    if (i > 0) {
      const TwipsRect& left = Control(row[i - 1]).place;
      // The gap is 105 twips, or 7 pixels at 96 dots per inch. For the first two boxes: 1140 -
      // (240 + 795) = 105.
      EXPECT_GE(box.place.left - (left.left + left.width), 105);
    }
    for (const FormControl& other : kForm) {
      // Only places in the same container share an origin, so the controls that stand on the
      // window itself are passed over.
      if (other.id == box.id || other.container != Container::Frame1) continue;
      EXPECT_FALSE(overlap(box.place, other.place)) << other.name;
    }
  }
}

// There are 1440 twips to the inch, so pixels are twips * dpi / 1440 with the fraction dropped. At
// 96 dots per inch 15 twips make one pixel and 14 make none; 5925 twips at 120 are 493.75 and give
// 493, and at 144 they are 592.5 and give 592.
TEST(Form, TwipsArePixelsAtTheWindowsDensity) {
  const struct Case {
    int twips, dpi, pixels;
  } cases[] = {
      {15, 96, 1},     {5925, 96, 395},  {5340, 96, 356}, {8340, 96, 556}, {14, 96, 0},
      {5925, 120, 493}, {5925, 144, 592}, {375, 192, 50},  {0, 144, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.twips) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
  }
}

// TakesFocus() goes by the kind alone. Labels, the frame, the status line and the sorted list drop
// out, and what remains must keep the order of the table, because the Tab key follows it.
TEST(Form, OnlyControlsThatTakeInputAreInTheFocusChain) {
  std::vector<std::string_view> focusable;
  for (const FormControl& row : kForm)
    if (TakesFocus(row.kind)) focusable.push_back(row.name);
  const std::vector<std::string_view> expected = {
      "comPathAdd",       "txtTarget",        "comFoldaSelect(0)", "txtSavePath", "comFoldaSelect(1)", "txtAddText",
      "comDelText",       "chkSubFolda",      "chkFile",           "txtType",     "chkCreateFile(0)",  "chkCreateFile(1)",
      "chkCreateFile(3)", "chkCreateFile(4)", "chkCreateFile(2)", "comStart",         "comEnd",            "Drive1",      "Dir1",              "chkSoat",
      "chkFoldaList",     "chkChangeMark",    "txtChangeMark",     "Combo1"};
  EXPECT_EQ(focusable, expected);
}

} // namespace
} // namespace trevik::window
