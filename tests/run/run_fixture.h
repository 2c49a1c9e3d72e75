// The run controller's test fixture: a target folder with two files and a base path in a folder of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/window/fake_window.h"
#include "support/temp_tree.h"
#include "run/run_controller.h"
#include "run/run_stop.h"

namespace trevik::run {

using window::CheckBox;
using window::CheckState;
using window::TextBox;

// The lines of a list file, without their CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// A target folder with two files and a base path in a separate output folder.
struct RunFixture : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/b.txt", "b");
    tree.Folder("out");
    window.texts[TextBox::txtTarget] = tree.Path("in/");
    window.texts[TextBox::txtSavePath] = tree.Path("out/list");
    window.texts[TextBox::txtType] = "*.txt";
  }
  std::string Out(std::string_view ext) const { return tree.Path("out/list") + std::string(ext); }
  // The two entries in the order the walk found them, with CR LF.
  std::string PlainList(std::string_view prefix = "") {
    std::string expected;
    for (const auto& entry : controller.Engine().Entries().ToVector())
      expected += std::string(prefix) + entry + "\r\n";
    return expected;
  }
  void CheckIdle() {
    EXPECT_EQ(controller.State(), RunState::Idle);
    EXPECT_EQ(window.endCaption, kCaptionExit);
    EXPECT_EQ(window.pointer, Pointer::Default);
    EXPECT_EQ(window.status, "");
  }

  // The Start command as a window gives it: with a stop of the run's own,
  // and the program ended afterwards when that was asked for meanwhile.
  RunOutcome Start() {
    const RunOutcome outcome = controller.Start(window.inputs.Request(), &window.inputs, stop.Starting());
    if (stop.Ended()) window.EndProgram();
    return outcome;
  }
  // The Exit/Cancel command as a window gives it.
  void PressEnd() {
    if (stop.ExitOrCancel() == EndPress::EndProgram) window.EndProgram();
  }

  test::TempTree tree;
  test::FakeWindow window;
  RunController controller{window, test::kRootCollation};
  RunStop stop;
};

} // namespace trevik::run
