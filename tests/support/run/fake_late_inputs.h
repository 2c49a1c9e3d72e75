// The tests' double of what a run reads late: the values a front end's fields hold now, and a log of each read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/run_inputs.h"
#include "run/run_request.h"

namespace trevik::test {

/// The inputs a run reads late, as one request value that a test sets and
/// changes (before the Start or in a turn of the run): each read gives what
/// `now` holds at that moment. Every read is logged by name in `reads`, in
/// order ("writes .lst", "choose .txt", "before walk", "folders only",
/// "replacement", "base path"), and in `alsoInto` when it is set, so that a
/// test can see the moments between what the run showed.
class FakeLateInputs final : public run::LateInputs {
public:
  FakeLateInputs() = default;
  FakeLateInputs(const FakeLateInputs&) = delete;
  FakeLateInputs& operator=(const FakeLateInputs&) = delete;

  /// The request as a front end builds it at a Start: what `now` holds.
  run::RunRequest Request() const { return now; }

  // run::LateInputs
  bool Writes(run::ListFile file) override;
  void ChooseToWrite(run::ListFile file) override;
  void BeforeWalk(run::RunRequest& request) override;
  bool FoldersOnly() override;
  std::optional<std::string> Replacement() override;
  std::string BasePath() override;

  /// What each read gives: the fields as they are now.
  run::RunRequest now;
  /// Every read, in order.
  std::vector<std::string> reads;
  /// Where every read is logged too, when set.
  std::vector<std::string>* alsoInto = nullptr;

private:
  void Log(std::string read);
};

/// The extension of an output, as the reads' log names it (".lst").
std::string ExtensionOf(run::ListFile file);

} // namespace trevik::test
