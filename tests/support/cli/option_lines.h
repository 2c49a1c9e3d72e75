// The options of trevik-list as comparable lines, for the tests that hold a text against the option table.
#pragma once

#include <set>
#include <string>

#include "cli/cli_options.h"

namespace trevik::test {

/// "-b, --base VALUE", "--lst": the short form when there is one, then the
/// long form, then "VALUE" when the option takes one. An empty long name
/// gives "-x, --", which no option of the table is.
inline std::string DescribeOption(char shortName, const std::string& longName, bool takesValue) {
  std::string text;
  if (shortName != 0) text = std::string("-") + shortName + ", ";
  text += "--" + longName;
  if (takesValue) text += " VALUE";
  return text;
}

/// Every option of the table, described.
inline std::set<std::string> TableOptions() {
  std::set<std::string> options;
  for (const cli::OptionInfo& o : cli::Options()) options.insert(DescribeOption(o.shortName, o.longName, o.takesValue));
  return options;
}

} // namespace trevik::test
