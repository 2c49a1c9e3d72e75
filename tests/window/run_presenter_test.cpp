// The run's presenter of both windows: what its clicks and its closing do to a run, and what it gives the display.
#include "window/run_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/window/fake_window.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

using test::FolderNames;
using test::ReadFileBytes;

// A toolkit's window as the presenter sees it: every call logged, and an
// action at each pump of the events, as a click that the toolkit delivers
// there.
struct FakeDisplay : RunDisplay {
  void ShowEndCaption(std::string_view caption) override { log.push_back("caption " + std::string(caption)); }
  void ShowStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
  void ShowPointer(run::Pointer pointer) override {
    log.push_back(pointer == run::Pointer::Busy ? "pointer busy" : "pointer default");
  }
  void ShowMessageBox(std::string_view text) override { log.push_back("box " + std::string(text)); }
  void PumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  void CloseProgram() override { log.push_back("close"); }
  long Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
  bool Shows(const std::string& part) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
  }

  long pumps = 0;
  std::function<void()> onPump;
  std::vector<std::string> log;
};

struct RunPresenterTest : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/b.txt", "b");
    tree.File("out/list.txt", "older");
    fields.texts[TextBox::txtTarget] = tree.Path("in/");
    fields.texts[TextBox::txtSavePath] = tree.Path("out/list");
  }

  test::TempTree tree;
  test::FakeWindow fields;  // its fields only; the presenter is the run's view
  FakeDisplay display;
  RunPresenter presenter{fields, display, std::chrono::milliseconds(0), test::kRootCollation};
};

TEST_F(RunPresenterTest, ExitWhenIdleClosesTheProgramAtOnce) {
  presenter.EndClicked();
  EXPECT_TRUE(presenter.Ended());
  EXPECT_EQ(display.Count("close"), 1);
  EXPECT_TRUE(presenter.CloseRequested());  // closed already: the window may go
  EXPECT_EQ(display.Count("close"), 1);
}

TEST_F(RunPresenterTest, ARunShowsItsStatusAtTheTurnsAndItsMessageAfterTheStatusIsCleared) {
  EXPECT_EQ(presenter.StartClicked(), run::RunOutcome::Completed);
  const auto searching = std::find_if(display.log.begin(), display.log.end(), [&](const std::string& e) {
    return e.rfind("status " + tree.Path("in/"), 0) == 0;
  });
  ASSERT_NE(searching, display.log.end());
  EXPECT_NE(std::find(display.log.begin(), display.log.end(), "caption 中止"), display.log.end());
  ASSERT_GE(display.log.size(), 2u);
  EXPECT_EQ(display.log.back(), "box 完了しました。");
  // Back in Idle before the box: the status line painted empty.
  EXPECT_EQ(display.log[display.log.size() - 2], "status ");
  EXPECT_FALSE(presenter.Ended());
  EXPECT_FALSE(presenter.Running());
}

// A click on "中止" in a turn only requests the stop; the run notices it,
// shows comEnd as "終了" again, and drops the list it was writing.
TEST_F(RunPresenterTest, CancelInATurnStopsTheRunAndKeepsTheProgram) {
  // At the first turn of the walk, once comEnd reads "中止".
  bool pressed = false;
  display.onPump = [&] {
    if (pressed || display.Count("caption 中止") == 0) return;
    pressed = true;
    presenter.EndClicked();
  };
  EXPECT_EQ(presenter.StartClicked(), run::RunOutcome::Cancelled);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(presenter.Ended());
  EXPECT_EQ(display.Count("close"), 0);
  EXPECT_EQ(display.Count("caption 終了"), 2);  // the noticed stop, then Idle
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(std::count_if(display.log.begin(), display.log.end(),
                          [](const std::string& e) { return e.rfind("box ", 0) == 0; }),
            0);
}

// Pressed again while the run stops, and the window closed during a run:
// the program ends, but only once the run has removed its temporary file.
TEST_F(RunPresenterTest, ExitWhileStoppingAndClosingDuringARunEndOnceTheRunHasUnwound) {
  const struct Case {
    const char* name;
    std::function<void(RunPresenter&)> end;
  } cases[] = {
      {"exit after cancel",
       [](RunPresenter& p) {
         p.EndClicked();
         p.EndClicked();
       }},
      {"window closed", [](RunPresenter& p) { EXPECT_FALSE(p.CloseRequested()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDisplay shown;
    RunPresenter run(fields, shown, std::chrono::milliseconds(0), test::kRootCollation);
    // At the first turn once the list is being written.
    bool endedInTheTurn = true;
    bool done = false;
    shown.onPump = [&] {
      if (done || !shown.Shows("を作成中です")) return;
      done = true;
      c.end(run);
      endedInTheTurn = run.Ended();
    };
    EXPECT_EQ(run.StartClicked(), run::RunOutcome::Cancelled);
    EXPECT_TRUE(done);
    EXPECT_FALSE(endedInTheTurn);
    EXPECT_TRUE(run.Ended());
    EXPECT_EQ(shown.Count("close"), 1);
    EXPECT_EQ(shown.log.back(), "close");
    EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

TEST_F(RunPresenterTest, EventsArePumpedOnlyOnceTheIntervalHasPassed) {
  FakeDisplay shown;
  RunPresenter gated(fields, shown, std::chrono::hours(1), test::kRootCollation);
  gated.SetStatus("", "waiting");
  for (int i = 0; i < 1000; ++i) gated.ProcessEvents();
  EXPECT_EQ(shown.pumps, 0);
  EXPECT_EQ(shown.Count("status waiting"), 0);
  gated.FlushStatus();
  EXPECT_EQ(shown.Count("status waiting"), 1);
  gated.FlushStatus();  // unchanged: not painted again
  EXPECT_EQ(shown.Count("status waiting"), 1);

  presenter.ProcessEvents();
  EXPECT_EQ(display.pumps, 1);
}

} // namespace
} // namespace trevik::window
