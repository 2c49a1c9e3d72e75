// Dropping items onto a path field: one folder fills it as the picker would, anything else changes nothing.
#include "window/folder_drop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/separator.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

using test::TempTree;

// What a dropped folder becomes depends on the box. The target takes the folder with exactly one
// separator at its end, whether or not the item already had one. The save path also needs a file
// name, so the part of the current text after its last separator is carried over.
TEST(FolderDrop, OneFolderFillsTheFieldAsThePickerWould) {
  TempTree tree;
  tree.Folder("in");
  const std::string sep = std::string(platform::kFolderSeparatorText);
  const std::string in = tree.Path("in");
  struct Case {
    TextBox box;
    std::string item;
    std::string current;
    std::string want;
  };
  // Traced for the save path: "out/list" has "list" after its last separator, so the result is in
  // + sep + "list". A current text that ends in a separator, or is empty, has no name to keep, and
  // "Tovmark" takes its place.
  const std::vector<Case> cases = {
      {TextBox::txtTarget, in, "", in + sep},
      {TextBox::txtTarget, in + sep, "old" + sep, in + sep},
      {TextBox::txtSavePath, in, tree.Path("out/list"), in + sep + "list"},
      {TextBox::txtSavePath, in + sep, "list.txt", in + sep + "list.txt"},
      {TextBox::txtSavePath, in, tree.Path("out") + sep, in + sep + "Tovmark"},
      {TextBox::txtSavePath, in, "", in + sep + "Tovmark"},
  };
  const FolderDrop drop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + " on " + std::to_string(static_cast<int>(c.box)) + " holding " + c.current);
    EXPECT_TRUE(drop.Accepts({c.item}));
    EXPECT_EQ(drop.FieldText(c.box, {c.item}, c.current), c.want);
  }
}

TEST(FolderDrop, FilesSeveralItemsNothingAndOtherFieldsAreRefused) {
  TempTree tree;
  tree.Folder("in");
  tree.Folder("other");
  tree.File("a.txt", "a");
  const FolderDrop drop;
  // Two folders are refused although each alone would be accepted, and a folder does not make up
  // for a file dropped beside it.
  const std::vector<std::vector<std::string>> refused = {
      {tree.Path("a.txt")}, {tree.Path("in"), tree.Path("other")}, {tree.Path("in"), tree.Path("a.txt")},
      {}, {tree.Path("missing")}, {""}};
  for (const auto& items : refused) {
    SCOPED_TRACE(::testing::PrintToString(items));
    EXPECT_FALSE(drop.Accepts(items));
    for (TextBox box : {TextBox::txtTarget, TextBox::txtSavePath})
      EXPECT_EQ(drop.FieldText(box, items, "kept"), std::nullopt);
  }
  // The item here is a folder that the two path fields would take, so the refusal can come from
  // the box alone.
  for (TextBox box : {TextBox::txtType, TextBox::txtAddText, TextBox::txtChangeMark}) {
    EXPECT_FALSE(FolderDrop::TakesDrops(box));
    EXPECT_EQ(drop.FieldText(box, {tree.Path("in")}, "kept"), std::nullopt);
  }
}

} // namespace
} // namespace trevik::window
