// The fault suite's table: one row per case, printed when the suite ends.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace trevik::faults {

/// One case of the suite, as a row of its table: what was done, what the
/// tool said, whether nothing was lost, and how the case ended. Open one per
/// case inside a test; the row's result is taken when it goes out of scope:
/// skipped when Skip() was called, failed when a check failed while it was
/// open, passed otherwise. Every row of the process is printed as one table
/// when the tests end.
class FaultCase {
public:
  /// `root`, when given, is left out of every text of the row, so that the
  /// paths of a case's temporary folder read as "in/a.txt".
  FaultCase(std::string name, std::string done, std::string root = "");
  ~FaultCase();
  FaultCase(const FaultCase&) = delete;
  FaultCase& operator=(const FaultCase&) = delete;

  /// What the tool said: its exit status and messages, or the window's.
  void Said(std::string said);
  /// The verdict on the output folder, before against after.
  void Kept(std::string kept);
  /// The case cannot run on this machine, for `why`: it counts as skipped,
  /// and so does the test that holds it (GoogleTest and ctest report it so).
  void Skip(std::string why);
  bool Skipped() const { return skipped_; }

private:
  std::string Short(std::string text) const;

  std::string root_;
  std::string name_;
  std::string done_;
  std::string said_;
  std::string kept_ = "-";
  bool skipped_ = false;
  int failuresBefore_;
  ::testing::ScopedTrace trace_;
};

} // namespace trevik::faults
