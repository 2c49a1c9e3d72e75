// Tests of the option interlocks and the Clear button, over the controls double.
#include "window/option_interlocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_controls.h"
#include "support/window/check_states.h"

namespace trevik::window {
namespace {

using test::FakeControls;

using test::C;
using test::G;
using test::kUnchanged;
using test::Name;
using test::U;

// The controls double joined to the interlocks in a circle, as in a window: a changed value calls
// the interlocks, which set further values and so call themselves again. `controls` is declared
// first because `interlocks` is built from it. The handler keeps `this`, so a Wired has to stay
// where it was built; the handler of a copy would still call the interlocks of the first.
struct Wired {
  FakeControls controls;
  OptionInterlocks interlocks{controls};
  Wired() {
    controls.onValueChanged = [this](CheckBox box) { interlocks.ValueChanged(box); };
  }
  // Writing to the map goes past SetValue(), so no handler runs and any combination can be laid
  // down without the interlocks correcting it half way.
  void Set(CheckState file, CheckState foldaList, CheckState soat) {
    // Laid down directly: these are the states before the user's action.
    controls.values[CheckBox::chkFile] = file;
    controls.values[CheckBox::chkFoldaList] = foldaList;
    controls.values[CheckBox::chkSoat] = soat;
    // The expected journals and their lengths count from the user's action, so whatever was noted
    // before is dropped.
    controls.journal.clear();
  }
};

struct Row {
  const char* what;
  CheckState file, foldaList;  // before
  CheckBox clicked;
  CheckState newValue;         // the state the click gives the clicked box
  CheckState afterFile, afterFoldaList;
  // Where this holds kUnchanged, the sort box must keep what it had before the click, whichever of
  // the three states that was.
  std::optional<CheckState> afterSoat;
};

TEST(OptionInterlocks, EveryRowOfTheInterlockTableHoldsWhateverTheSortOptionWas) {
  const Row rows[] = {
      {"checks chkFile", U, U, CheckBox::chkFile, C, C, G, kUnchanged},
      {"checks chkFoldaList", U, U, CheckBox::chkFoldaList, C, G, C, G},
      {"unchecks chkFile", C, G, CheckBox::chkFile, U, U, U, U},
      {"unchecks chkFoldaList", G, C, CheckBox::chkFoldaList, U, U, U, U},
      {"grayed chkFoldaList turns checked", C, G, CheckBox::chkFoldaList, C, G, C, G},
      {"grayed chkFoldaList turns unchecked", C, G, CheckBox::chkFoldaList, U, U, U, U},
      {"grayed chkFile turns checked", G, C, CheckBox::chkFile, C, C, G, kUnchanged},
      {"grayed chkFile turns unchecked", G, C, CheckBox::chkFile, U, U, U, U},
  };
  for (const Row& row : rows) {
    for (CheckState soatBefore : {U, C, G}) {
      SCOPED_TRACE(std::string(row.what) + ", chkSoat before " + Name(soatBefore));
      // A new pair for each case, so that nothing a cascade left behind reaches the next one.
      Wired w;
      w.Set(row.file, row.foldaList, soatBefore);
      w.controls.Click(row.clicked, row.newValue);
      EXPECT_EQ(w.controls.values[CheckBox::chkFile], row.afterFile);
      EXPECT_EQ(w.controls.values[CheckBox::chkFoldaList], row.afterFoldaList);
      EXPECT_EQ(w.controls.values[CheckBox::chkSoat], row.afterSoat.value_or(soatBefore));
    }
  }
}

TEST(OptionInterlocks, ClickingTheSortOptionTouchesNoOtherBox) {
  // These are the three pairs in which the interlocks come to rest: neither box checked, or one
  // checked and the other grayed.
  for (auto [file, foldaList] : {std::pair{U, U}, std::pair{C, G}, std::pair{G, C}}) {
    for (CheckState newValue : {U, C}) {
      SCOPED_TRACE(Name(file) + "," + Name(foldaList) + " -> chkSoat " + Name(newValue));
      Wired w;
      // The box starts in the opposite state because setting the value it already has runs no
      // handler, and the test would then show nothing.
      w.Set(file, foldaList, newValue == C ? U : C);
      w.controls.Click(CheckBox::chkSoat, newValue);
      EXPECT_EQ(w.controls.values[CheckBox::chkFile], file);
      EXPECT_EQ(w.controls.values[CheckBox::chkFoldaList], foldaList);
      EXPECT_EQ(w.controls.values[CheckBox::chkSoat], newValue);
      // Equal values alone would not prove that the handlers kept still. The double journals a
      // value even when it is already set, so a single entry means that nothing but the click was
      // written.
      EXPECT_EQ(w.controls.journal.size(), 1u);
    }
  }
}

TEST(OptionInterlocks, WorkedExampleCascadesInTheDocumentedOrderAndComesToRest) {
  Wired w;
  w.Set(C, G, C);
  w.controls.Click(CheckBox::chkFile, U);
  // chkFile's handler sets chkFoldaList to 0; its handler then sets chkFile
  // (already 0: nothing runs) and chkSoat, before chkFile's handler returns.
  const std::vector<std::string> expected = {"chkFile=0", "chkFoldaList=0", "chkFile=0", "chkSoat=0"};
  EXPECT_EQ(w.controls.journal, expected);
  EXPECT_EQ(w.controls.values[CheckBox::chkFile], U);
  EXPECT_EQ(w.controls.values[CheckBox::chkFoldaList], U);
  EXPECT_EQ(w.controls.values[CheckBox::chkSoat], U);
}

TEST(OptionInterlocks, CheckingFolderListGraysFileBeforeSort) {
  Wired w;
  w.Set(U, U, U);
  w.controls.Click(CheckBox::chkFoldaList, C);
  const std::vector<std::string> expected = {"chkFoldaList=1", "chkFile=2", "chkSoat=2"};
  // Graying chkFile runs its handler too, in the middle of this cascade. That the journal goes
  // straight on to chkSoat shows that the handler wrote nothing.
  EXPECT_EQ(w.controls.journal, expected);
}

// Graying is what one box's handler does to the other, so it must end the cascade. Were a grayed
// box treated as unchecked, checking chkFoldaList would gray chkFile, and chkFile's handler would
// at once uncheck chkFoldaList again.
TEST(OptionInterlocks, GrayedValueSetByTheProgramRunsNoFurtherChange) {
  for (CheckBox box : {CheckBox::chkFile, CheckBox::chkFoldaList}) {
    SCOPED_TRACE(FakeControls::Name(box));
    Wired w;
    // The sort box starts checked so that a handler that wrongly cleared or grayed it would be
    // noticed.
    w.Set(U, U, C);
    w.controls.SetValue(box, G);
    EXPECT_EQ(w.controls.journal.size(), 1u);
    EXPECT_EQ(w.controls.values[CheckBox::chkSoat], C);
  }
}

TEST(OptionInterlocks, SortStaysCheckedWhenFileIsCheckedAndClearsWhenUnchecked) {
  Wired w;
  w.controls.Click(CheckBox::chkSoat, C);
  w.controls.Click(CheckBox::chkFile, C);
  EXPECT_EQ(w.controls.values[CheckBox::chkSoat], C);
  w.controls.Click(CheckBox::chkFile, U);
  EXPECT_EQ(w.controls.values[CheckBox::chkSoat], U);
}

TEST(OptionInterlocks, ChangeMarkFieldFollowsTheBoxOnlyWhenChecked) {
  Wired w;
  ASSERT_TRUE(w.controls.changeMarkEnabled);
  // Checked comes between the other two states so that each of them has to turn the field off by
  // itself. Grayed counts as off here, just as it does for the request of a run.
  const std::pair<CheckState, bool> steps[] = {{C, true}, {U, false}, {C, true}, {G, false}, {C, true}};
  for (auto [value, enabled] : steps) {
    SCOPED_TRACE(Name(value));
    w.controls.SetValue(CheckBox::chkChangeMark, value);
    EXPECT_EQ(w.controls.changeMarkEnabled, enabled);
  }
}

TEST(OptionInterlocks, BoxesWithoutHandlerChangeNothingElse) {
  for (CheckBox box : {CheckBox::chkSubFolda, CheckBox::chkSoat, CheckBox::chkCreateFile0, CheckBox::chkCreateFile1,
                       CheckBox::chkCreateFile2, CheckBox::chkCreateFile3, CheckBox::chkCreateFile4}) {
    SCOPED_TRACE(FakeControls::Name(box));
    Wired w;
    const auto before = w.controls.values;
    // The box is flipped from wherever the form starts it, so that the click is always a change:
    // chkCreateFile(2) starts checked and is unchecked, the others are checked.
    const CheckState newValue = before.at(box) == C ? U : C;
    w.controls.Click(box, newValue);
    auto expected = before;
    expected[box] = newValue;
    // Comparing the whole map catches a change to any other box, not only to those the interlocks
    // are known to set.
    EXPECT_EQ(w.controls.values, expected);
    EXPECT_TRUE(w.controls.changeMarkEnabled);
  }
}

TEST(OptionInterlocks, ClearEmptiesOnlyThePrefixField) {
  Wired w;
  w.controls.texts[TextBox::txtAddText] = "http://example/";
  w.controls.texts[TextBox::txtTarget] = "/data/";
  w.interlocks.DelTextClicked();
  EXPECT_EQ(w.controls.texts[TextBox::txtAddText], "");
  EXPECT_EQ(w.controls.texts[TextBox::txtTarget], "/data/");
}

} // namespace
} // namespace trevik::window
