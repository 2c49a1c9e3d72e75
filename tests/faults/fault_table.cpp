// The fault suite's table: rows gathered while the cases run, printed at the end.
#include "fault_table.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "base/false_warnings.h"
#include "platform/terminal.h"
#include "support/terminal_run.h"
#include "text/terminal_text.h"

namespace trevik::faults {

namespace {

struct Row {
  std::string result;
  std::string name;
  std::string done;
  std::string said;
  std::string kept;
};

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

int FailedParts() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return 0;
  const ::testing::TestResult* result = test->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    if (result->GetTestPartResult(i).failed()) ++failed;
  return failed;
}

// The text as one line that a terminal shows as it is (a control byte as an
// octal escape, a character that reorders or breaks the line as \u{202E},
// all else untouched, so that the tool's own quoting reads as
// it printed it), cut to `columns`.
std::string Cell(const std::string& text, int columns) {
  std::string shown;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (const char32_t layout = test::LayoutControlAt(text, at); layout != 0) {
      char code[16];
      std::snprintf(code, sizeof code, "\\u{%04X}", static_cast<unsigned>(layout));
      shown += code;
      at += layout < 0x800 ? 1 : 2;
      continue;
    }
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                          static_cast<char>('0' + (byte & 7)), 0};
    shown += octal;
  }
  if (text::DisplayWidth(shown) <= columns) return shown;
  // Cut at a character's start, never in an escape's middle.
  std::size_t keep = shown.size();
  while (keep > 0 && text::DisplayWidth(std::string_view(shown).substr(0, keep)) > columns - 1) {
    --keep;
    while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;
  }
  return shown.substr(0, keep) + "…";
}

std::string Padded(const std::string& cell, int columns) {
  return cell + std::string(static_cast<std::size_t>(std::max(0, columns - text::DisplayWidth(cell))), ' ');
}

// Prints the table once every test has run, so that a run of the whole
// suite ends with all of it and a run of one test (as ctest makes) with
// that test's rows.
class TablePrinter : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    if (Rows().empty()) return;
    constexpr int kWidths[] = {7, 40, 48, 110, 44};
    const char* heads[] = {"result", "case", "what was done", "what the tool said", "nothing lost"};
    std::string out = "\nThe fault suite\n";
    auto line = [&](const std::vector<std::string>& cells) {
      std::string text;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string cell = Cell(cells[i], kWidths[i]);
        text += i + 1 < cells.size() ? Padded(cell, kWidths[i]) + " | " : cell;
      }
      out += text + "\n";
    };
    line({heads[0], heads[1], heads[2], heads[3], heads[4]});
    std::string rule;
    for (std::size_t i = 0; i < std::size(kWidths); ++i) rule += std::string(static_cast<std::size_t>(kWidths[i]), '-') + (i + 1 < std::size(kWidths) ? "-+-" : "");
    out += rule + "\n";
    int passed = 0, failed = 0, skipped = 0;
    for (const Row& row : Rows()) {
      line({row.result, row.name, row.done, row.said, row.kept});
      if (row.result == "passed") ++passed;
      if (row.result == "FAILED") ++failed;
      if (row.result == "skipped") ++skipped;
    }
    out += std::to_string(Rows().size()) + " cases: " + std::to_string(passed) + " passed, " +
           std::to_string(failed) + " failed, " + std::to_string(skipped) + " skipped\n";
    std::cout << out << std::flush;
  }
};

// Registered before main() runs; GoogleTest owns the listener from then on.
[[maybe_unused]] const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TablePrinter);
  return true;
}();

} // namespace

FaultCase::FaultCase(std::string name, std::string done, std::string root)
    : root_(std::move(root)), name_(std::move(name)), done_(std::move(done)), failuresBefore_(FailedParts()),
      trace_(__FILE__, __LINE__, name_) {}

FaultCase::~FaultCase() {
  const bool failed = FailedParts() > failuresBefore_;
  const std::string result = failed ? "FAILED" : skipped_ ? "skipped" : "passed";
  Rows().push_back(Row{result, name_, Short(done_), Short(said_), Short(kept_)});
}

std::string FaultCase::Short(std::string text) const {
  if (root_.empty()) return text;
  for (std::size_t at; (at = text.find(root_)) != std::string::npos;) text.erase(at, root_.size());
  return text;
}

void FaultCase::Said(std::string said) { said_ = std::move(said); }

void FaultCase::Kept(std::string kept) { kept_ = std::move(kept); }

void FaultCase::Skip(std::string why) {
  skipped_ = true;
  TREVIK_FALSE_RESTRICT_BEGIN
  said_ = "cannot run here: " + why;
  kept_ = "-";
  TREVIK_FALSE_RESTRICT_END
  // The test that holds the case is reported skipped too, never passed,
  // whatever its other cases did; it goes on with them.
  ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__, (name_ + ": " + why).c_str()) =
      ::testing::Message();
}

} // namespace trevik::faults
