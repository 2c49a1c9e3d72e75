// The options of trevik-list as comparable lines, for the tests that hold a text against the option table.
#pragma once

#include <set>
#include <string>

#include "cli/cli_options.h"

namespace trevik::test {

/// "-b, --base PATH", "--lst": the short form when there is one, then the
/// long form, then the value's name when the option takes one. An empty long
/// name gives "-x, --", which no option of the table is.
inline std::string DescribeOption(char shortName, const std::string& longName, const std::string& valueName) {
  std::string text;
  if (shortName != 0) text = std::string("-") + shortName + ", ";
  text += "--" + longName;
  if (!valueName.empty()) text += " " + valueName;
  return text;
}

/// Every option of the table, described.
inline std::set<std::string> TableOptions() {
  std::set<std::string> options;
  for (const cli::OptionInfo& o : cli::Options()) options.insert(DescribeOption(o.shortName, o.longName, o.valueName));
  return options;
}

} // namespace trevik::test
