// Faults of memory: trevik-list and the window under a real address-space limit, in the walk of a maze of links and while writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <locale.h>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/trevik_list.h"
#include "fault_table.h"
#include "scene.h"
#include "support/child_process.h"
#include "support/window/fake_window.h"
#include "support/memory_limit.h"
#include "support/temp_tree.h"
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;
using test::WhyNoMemoryLimit;

constexpr std::size_t kMiB = 1024 * 1024;

// The limit for a case: what the same run needs on a small target, plus a
// margin that the case's own target exceeds many times over.
std::optional<std::size_t> LimitFor(const std::vector<std::string>& smallRun, std::size_t margin, std::string* why) {
  if (const std::optional<std::string> no = WhyNoMemoryLimit()) {
    *why = *no;
    return std::nullopt;
  }
  const std::optional<std::size_t> needs = SmallestLimitThatRuns(smallRun, why);
  if (!needs) return std::nullopt;
  return *needs + margin;
}

std::string AsLimit(const std::optional<std::size_t>& limit) {
  return "prlimit --as=" + (limit ? std::to_string(*limit / kMiB) + "MiB" : std::string("?")) + " ";
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Two links from each level to the next: 2^20 paths, each walked, so the
// list grows until memory runs out.
TEST(MemoryFaults, AMazeOfLinksThatExhaustsMemoryIsACleanFailure) {
  TempTree tree;
  MakeLinkMaze(tree.Path("in/maze/"), 20, 20);
  tree.File("in/small/a.txt");
  tree.Folder("ctl");
  tree.File("out/list.txt", kOlderList);
  std::string why;
  const std::optional<std::size_t> limit =
      LimitFor({"-s", "-q", "-b", tree.Path("ctl/list"), tree.Path("in/small/")}, 32 * kMiB, &why);
  FaultCase row("memory runs out in a maze of links", AsLimit(limit) + "trevik-list -s -b out/list in/maze/0/",
                tree.Root());
  if (!limit) {
    row.Skip(why);
    GTEST_SKIP() << why;
  }
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
    return RunToolWithin(*limit, {"-s", "-b", tree.Path("out/list"), tree.Path("in/maze/0/")});
  });
  JudgeHolding(row, scene, 1, {"trevik-list: out of memory while listing " + tree.Path("in/maze/0/")});
  EXPECT_EQ(Lines(scene.run.err), 1u) << scene.run.err;
}

// One line that replacing the separator makes 4 MB long: the writer runs
// out, not the walk, and the older list stays.
TEST(MemoryFaults, MemoryThatRunsOutWhileWritingIsACleanFailure) {
  TempTree tree;
  std::string deep = "in/deep/";
  for (int i = 0; i < 40; ++i) deep += "d/";
  tree.File(deep + "f.txt");
  tree.File("in/shallow/f.txt");
  tree.Folder("ctl");
  tree.File("out/list.txt", kOlderList);
  const std::string replacement(100 * 1024, 'r');
  std::string why;
  const std::optional<std::size_t> limit = LimitFor(
      {"-s", "-q", "-R", replacement, "-b", tree.Path("ctl/list"), tree.Path("in/shallow/")}, 2 * kMiB, &why);
  FaultCase row("memory runs out while writing",
                AsLimit(limit) + "trevik-list -s -R <100 KB> in/deep/ (40 levels: a 4 MB line)", tree.Root());
  if (!limit) {
    row.Skip(why);
    GTEST_SKIP() << why;
  }
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
    return RunToolWithin(*limit, {"-s", "-R", replacement, "-b", tree.Path("out/list"), tree.Path("in/deep/")});
  });
  Judge(row, scene, 1, "trevik-list: out of memory while writing " + tree.Path("out/list.txt") + "\n");
}

// The run at each of `limits` (bytes of address space), a few at a time,
// with `env` before it (as env(1) takes it): the children's address spaces
// are their own, so running them side by side changes nothing of what each
// may use.
std::vector<CommandResult> RunAtLimits(const std::vector<std::string>& env, const std::vector<std::size_t>& limits,
                                       const std::function<std::vector<std::string>(std::size_t)>& argsAt) {
  std::vector<CommandResult> results(limits.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < limits.size();) {
      std::vector<std::string> argv = {"env"};
      argv.insert(argv.end(), env.begin(), env.end());
      // -q: as in the scene's runs, no line on where the list went.
      std::vector<std::string> tool = {Tool(), "-q"};
      for (const std::string& arg : argsAt(limits[i])) tool.push_back(arg);
      for (const std::string& arg : test::WithAddressSpaceLimit(limits[i], tool)) argv.push_back(arg);
      results[i] = test::RunCommand(argv);
    }
  };
  std::vector<std::thread> threads;
  for (int k = 0; k < 6; ++k) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
  return results;
}

// What a run under a limit said, when it is not one of the ends a limit may
// give: done, one memory message, or the system's loader that could not map
// the program before anything of ours ran. Empty when it is one of them.
std::string NotAnEndOfMemory(const CommandResult& run) {
  if (run.status == 0 && run.err.empty()) return "";
  if (run.status == 127 && run.err.rfind("trevik-list: ", 0) != 0) return "";
  if (run.status == 1 && run.err.rfind("trevik-list: out of memory while ", 0) == 0 && Lines(run.err) == 1) return "";
  return SaidBy(run);
}

// The first limit, in steps of 2 MiB from 16 MiB, at which the run given by
// `argsAt` is done, with every limit below it: a run that stops short at
// each; none that ends otherwise.
struct FirstLimit {
  std::optional<std::size_t> limit;
  std::string wrong;  // limits below it that ended otherwise, and how
};

FirstLimit FindFirstLimit(const std::vector<std::string>& env,
                          const std::function<std::vector<std::string>(std::size_t)>& argsAt) {
  constexpr std::size_t kStep = 2 * kMiB, kWave = 12;
  FirstLimit found;
  for (std::size_t from = 16 * kMiB; from <= 512 * kMiB && !found.limit; from += kWave * kStep) {
    std::vector<std::size_t> limits;
    for (std::size_t k = 0; k < kWave; ++k) limits.push_back(from + k * kStep);
    const std::vector<CommandResult> runs = RunAtLimits(env, limits, argsAt);
    for (std::size_t k = 0; k < runs.size() && !found.limit; ++k) {
      if (runs[k].status == 0 && runs[k].err.empty())
        found.limit = limits[k];
      else if (const std::string said = NotAnEndOfMemory(runs[k]); !said.empty())
        found.wrong += std::to_string(limits[k] / kMiB) + " MiB: " + said + "; ";
    }
  }
  return found;
}

// 500 entries and a 20 kB replacement: a replaced copy of the whole list
// would need 10 MB; made line by line, the run needs little more than one of
// five entries. And what fits a limit fits every larger one, wherever the
// system puts things: from the first limit at which the run is done, each
// one up to 64 MiB above it, in steps of 2 MiB, gives the same bytes as a
// run without a limit and keeps nothing else. In the locale the suite runs
// in, and in one that glibc has only in its archive, which it maps whole
// where there is room (and reads from its own files where there is not).
TEST(MemoryFaults, ALongReplacementIsMadeLineByLineWithinLittleMemory) {
  TempTree tree;
  tree.Folder("in/many/sub");
  MakeFiles(tree.Path("in/many/sub/"), "f", 500);
  tree.Folder("in/few/sub");
  MakeFiles(tree.Path("in/few/sub/"), "f", 5);
  const std::string replacement(20000, 'r');
  locale_t archived = ::newlocale(LC_ALL_MASK, "ja_JP.eucJP", nullptr);
  if (archived != nullptr) ::freelocale(archived);
  const struct Case {
    const char* name;
    std::vector<std::string> env;
    bool available;
  } cases[] = {
      {"the suite's own locale", {}, true},
      // The messages stay English, so that each can be told by its words.
      {"ja_JP.eucJP", {"-u", "LC_ALL", "LANG=ja_JP.eucJP", "LC_MESSAGES=C"}, archived != nullptr},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.name);
    const std::string room = "row" + std::to_string(index) + "/";
    tree.Folder(room + "ctl");
    tree.Folder(room + "out");
    FaultCase row(std::string(c.name) + ": a 20 kB replacement on 500 entries, at every limit from the first that "
                                        "runs to 64 MiB above it",
                  "prlimit --as=L trevik-list -s -r -R <20 kB> in/many/ (a 10 MB list)", tree.Root());
    if (const std::optional<std::string> why = WhyNoMemoryLimit()) {
      row.Skip(*why);
      GTEST_SKIP() << *why;
    }
    if (!c.available) {
      row.Skip("the system has no ja_JP.eucJP locale (scripts/setup.sh makes one)");
      continue;
    }
    std::vector<std::string> controlRun = {"env"};
    controlRun.insert(controlRun.end(), c.env.begin(), c.env.end());
    for (const std::string& arg : {Tool(), std::string("-s"), std::string("-r"), std::string("-q"), std::string("-R"),
                                   replacement, std::string("-b"), tree.Path(room + "ctl/many"), tree.Path("in/many/")})
      controlRun.push_back(arg);
    const CommandResult control = test::RunCommand(controlRun);
    ASSERT_EQ(control.status, 0) << control.err;
    const std::string list = test::ReadFileBytes(tree.Path(room + "ctl/many.txt"));
    ASSERT_GT(list.size(), 10'000'000u);
    const auto listAt = [&](const char* target, const char* out) {
      return [&, target, out](std::size_t limit) {
        return std::vector<std::string>{"-s", "-r", "-q", "-R", replacement, "-b",
                                        tree.Path(room + out + std::to_string(limit / kMiB)), tree.Path(target)};
      };
    };
    const FirstLimit few = FindFirstLimit(c.env, listAt("in/few/", "ctl/few-"));
    const FirstLimit many = FindFirstLimit(c.env, listAt("in/many/", "ctl/many-"));
    ASSERT_TRUE(few.limit && many.limit) << "no limit up to 512 MiB let the run through";
    EXPECT_EQ(few.wrong + many.wrong, "");
    // Both firsts are found in the same steps; the whole list replaced at
    // once would need 10 MB above the few's.
    EXPECT_LT(*many.limit, *few.limit + 8 * kMiB)
        << "first limits: " << *few.limit / kMiB << " MiB for 5 entries, " << *many.limit / kMiB << " MiB for 500";

    std::vector<std::size_t> limits;
    for (std::size_t limit = *many.limit; limit <= *many.limit + 64 * kMiB; limit += 2 * kMiB) {
      limits.push_back(limit);
      tree.File(room + "out/" + std::to_string(limit / kMiB) + "/list.txt", kOlderList);
    }
    const Snapshot before = TakeSnapshot(tree.Path(room + "out"));
    const std::vector<CommandResult> runs = RunAtLimits(c.env, limits, [&](std::size_t limit) {
      return std::vector<std::string>{"-s", "-r", "-R", replacement, "-b",
                                      tree.Path(room + "out/" + std::to_string(limit / kMiB) + "/list"),
                                      tree.Path("in/many/")};
    });
    std::string wrong;
    Verdict kept{true, ""};
    for (std::size_t k = 0; k < limits.size(); ++k) {
      const std::string at = std::to_string(limits[k] / kMiB);
      if (runs[k].status != 0 || !runs[k].err.empty()) wrong += at + " MiB: " + SaidBy(runs[k]) + "; ";
      if (test::ReadFileBytes(tree.Path(room + "out/" + at + "/list.txt")) != list) {
        kept.ok = false;
        kept.summary += at + " MiB: the list is not the one made without a limit; ";
      }
    }
    const std::size_t files = TakeSnapshot(tree.Path(room + "out")).size();
    if (files != before.size()) {
      kept.ok = false;
      kept.summary +=
          std::to_string(files) + " entries in out/ after the runs, " + std::to_string(before.size()) + " before; ";
    }
    row.Said(wrong.empty() ? "exit 0 at each of " + std::to_string(limits.size()) + " limits from " +
                                 std::to_string(*many.limit / kMiB) + " MiB"
                           : wrong);
    row.Kept(kept.ok ? "yes: the same bytes at every limit" : kept.summary);
    EXPECT_EQ(wrong, "");
    EXPECT_TRUE(kept.ok) << kept.summary;
  }
}

// Memory that runs out before a run begins, while the locale is taken or the
// arguments are read: at every limit from where the program loads to where
// it runs, the run is done or ends with its one message, never an abort. The
// limits are stepped finely, as where each allocation falls moves with the
// layout the system picks for each start.
TEST(MemoryFaults, MemoryThatRunsOutAtStartUpEndsWithItsMessage) {
  TempTree tree;
  tree.File("in/a.txt");
  tree.File("out/list.txt", kOlderList);
  const std::string prefix(100 * 1024, 'p');
  locale_t japanese = ::newlocale(LC_ALL_MASK, "ja_JP.eucJP", nullptr);
  if (japanese != nullptr) ::freelocale(japanese);
  const struct Case {
    const char* name;
    const char* done;
    std::vector<std::string> env;
    std::vector<std::string> args;
    bool available;
  } cases[] = {
      // The messages stay English, so that each can be told by its words.
      {"memory runs out as the locale is taken", "LANG=ja_JP.eucJP LC_MESSAGES=C trevik-list -q in/",
       {"-u", "LC_ALL", "LANG=ja_JP.eucJP", "LC_MESSAGES=C"}, {}, japanese != nullptr},
      {"memory runs out as the arguments are read", "trevik-list -q -P <100 kB> -P <100 kB> in/", {}, {"-P", prefix, "-P", prefix},
       true},
  };
  for (const Case& c : cases) {
    FaultCase row(c.name, "prlimit --as from 16 MiB up in 128 KiB steps: " + std::string(c.done), tree.Root());
    if (const std::optional<std::string> why = WhyNoMemoryLimit()) {
      row.Skip(*why);
      continue;
    }
    if (!c.available) {
      row.Skip("the system has no ja_JP.eucJP locale (scripts/setup.sh makes one)");
      continue;
    }
    std::vector<std::string> args = {Tool()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& arg : {std::string("-q"), std::string("-b"), tree.Path("out/list"), tree.Path("in/")})
      args.push_back(arg);
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), c.env.begin(), c.env.end());
    int said = 0, done = 0, unloaded = 0;
    std::string wrong;
    for (std::size_t limit = 16 * kMiB, doneInARow = 0; limit <= 256 * kMiB && doneInARow < 4; limit += kMiB / 8) {
      std::vector<std::string> argv = command;
      for (const std::string& arg : test::WithAddressSpaceLimit(limit, args)) argv.push_back(arg);
      const Snapshot before = TakeSnapshot(tree.Path("out"));
      const CommandResult run = test::RunCommand(argv);
      doneInARow = run.status == 0 ? doneInARow + 1 : 0;
      if (run.status == 0) {
        ++done;
        tree.File("out/list.txt", kOlderList);
      } else if (run.status == 127 && run.err.rfind("trevik-list: ", 0) != 0) {
        ++unloaded;  // the system's loader could not map the program: nothing of ours ran
      } else if (run.status == 1 && run.err == cli::kOutOfMemoryWhileStarting) {
        ++said;
        const Verdict kept = NothingLost(before, TakeSnapshot(tree.Path("out")), {});
        if (!kept.ok) wrong += std::to_string(limit / 1024) + " KiB: " + kept.summary + "; ";
      } else if (run.status != 1 || run.err.find("trevik-list: out of memory while ") != 0) {
        wrong += std::to_string(limit / 1024) + " KiB: " + SaidBy(run) + "; ";
      }
    }
    std::string message = cli::kOutOfMemoryWhileStarting;
    message.pop_back();
    row.Said(std::to_string(said) + " limits: exit 1: " + message + " / " +
             std::to_string(done) + " done / " + std::to_string(unloaded) + " not loaded" +
             (wrong.empty() ? "" : " / other: " + wrong));
    row.Kept(wrong.empty() ? "yes: the older list at every limit that ended early" : "no");
    EXPECT_EQ(wrong, "");
    EXPECT_GT(said, 0) << "no limit made memory run out at start-up";
    EXPECT_GT(done, 0);
  }
}

// The window walks links as it always has, and the user can cancel; should
// memory run out first, the run ends with the box and the window is Idle.
TEST(MemoryFaults, TheWindowThatRunsOutOfMemoryInAMazeShowsItsBoxAndIsIdle) {
  TempTree tree;
  MakeLinkMaze(tree.Path("in/maze/"), 20, 20);
  tree.File("out/list.txt", kOlderList);
  FaultCase row("the window runs out of memory in a maze",
                "the window's double in a child capped at its size + 32 MiB; target in/maze/0/, sub-folders",
                tree.Root());
  if (const std::optional<std::string> why = WhyNoMemoryLimit()) {
    row.Skip(*why);
    GTEST_SKIP() << *why;
  }
  std::string why;
  const std::optional<Scene> scene = [&]() -> std::optional<Scene> {
    const Snapshot before = TakeSnapshot(tree.Path("out"));
    const std::optional<std::string> result = test::RunInChild(
        [&] {
          test::FakeWindow window;
          window.texts[window::TextBox::txtTarget] = tree.Path("in/maze/0/");
          window.texts[window::TextBox::txtSavePath] = tree.Path("out/list");
          window.values[window::CheckBox::chkSubFolda] = window::CheckState::Checked;
          run::RunController run(window, test::kRootCollation);
          std::string capped = "not capped";
          window.At(1, [&] { capped = test::LimitAddressSpaceToNowPlus(32 * kMiB, &capped) ? "capped" : capped; });
          const run::RunOutcome outcome = run.Start(window.inputs.Request(), &window.inputs);
          const bool idle = run.State() == run::RunState::Idle && window.endCaption == run::kCaptionExit &&
                            window.pointer == run::Pointer::Default && window.status.empty();
          return capped + "|" + (outcome == run::RunOutcome::OutOfMemory ? "out of memory" : "other") + "|" +
                 (idle ? "idle" : "not idle") + "|" + (window.messages.empty() ? "" : window.messages.back());
        },
        test::Privileges::Keep, &why);
    if (!result) return std::nullopt;
    Scene judged;
    judged.run.status = 0;
    judged.run.err = *result;
    judged.kept = NothingLost(before, TakeSnapshot(tree.Path("out")), {});
    return judged;
  }();
  ASSERT_TRUE(scene.has_value()) << why;
  row.Said(scene->run.err);
  row.Kept(scene->kept.summary);
  const std::string box = std::string(run::kMsgOutOfMemory) + "\n" + tree.Path("in/maze/0/");
  EXPECT_EQ(scene->run.err.rfind("capped|out of memory|idle|" + box, 0), 0u) << scene->run.err;
  EXPECT_TRUE(scene->run.err.ends_with(std::string(run::kSearchingSuffix))) << scene->run.err;
  EXPECT_TRUE(scene->kept.ok) << scene->kept.summary;
}

} // namespace
} // namespace trevik::faults
