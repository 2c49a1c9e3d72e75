// The run controller's test fixture: a target folder with two files and a base path in a folder of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/run/fake_late_inputs.h"
#include "support/run/fake_run_view.h"
#include "support/temp_tree.h"
#include "run/run_controller.h"
#include "run/run_stop.h"

namespace trevik::run {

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

// The request of a run of `target` into `basePath` with `pattern`, writing
// the .txt list, as a window's fields give it when the user has typed no more.
inline RunRequest TextListRequest(std::string target, std::string basePath, std::string pattern = "*.*") {
  RunRequest request;
  request.targets = {std::move(target)};
  request.basePath = std::move(basePath);
  request.patterns = {std::move(pattern)};
  request.files.Choose(ListFile::Txt);
  return request;
}

// A target folder with two files and a base path in a separate output folder.
struct RunFixture : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/b.txt", "b");
    tree.Folder("out");
    late.now = TextListRequest(tree.Path("in/"), tree.Path("out/list"), "*.txt");
  }
  std::string Out(std::string_view ext) const { return tree.Path("out/list") + std::string(ext); }
  // The two entries in the order the walk found them, with CR LF.
  std::string PlainList(std::string_view prefix = "") {
    std::string expected;
    for (const auto& entry : controller.Engine().Entries().ToVector())
      expected += std::string(prefix) + entry + "\r\n";
    return expected;
  }
  // The view's journal without the walk's own status texts: what the
  // controller shows, and what it reads late when that is logged there too.
  std::vector<std::string> JournalBesideTheWalk() const {
    std::vector<std::string> calls;
    for (const std::string& call : view.journal)
      if (call.find(kSearchingSuffix) == std::string::npos) calls.push_back(call);
    return calls;
  }
  void CheckIdle() {
    EXPECT_EQ(controller.State(), RunState::Idle);
    EXPECT_EQ(view.endCaption, kCaptionExit);
    EXPECT_EQ(view.pointer, Pointer::Default);
    EXPECT_EQ(view.status, "");
  }

  // The Start command as a window gives it: the request as the inputs hold
  // it now, the same inputs read late, with a stop of the run's own, and the
  // program ended afterwards when that was asked for meanwhile.
  RunOutcome Start() {
    const RunOutcome outcome = controller.Start(late.Request(), &late, stop.Starting());
    if (stop.Ended()) view.EndProgram();
    return outcome;
  }
  // The Exit/Cancel command as a window gives it.
  void PressEnd() {
    if (stop.ExitOrCancel() == EndPress::EndProgram) view.EndProgram();
  }

  test::TempTree tree;
  test::FakeRunView view;
  test::FakeLateInputs late;
  RunController controller{view, test::kRootCollation};
  RunStop stop;
};

} // namespace trevik::run
