// What a run's inputs hold until the user says otherwise: one place for the window and the command line.
#pragma once

#include <string_view>

namespace trevik::run {

/// The pattern: every entry.
inline constexpr std::string_view kDefaultPattern = "*.*";
/// The text that replaces the folder separator, once the replacement is chosen.
inline constexpr std::string_view kDefaultReplacement = "/";
/// The base file name of the outputs, in the program's folder (the window) or
/// in the current one (the command line).
inline constexpr std::string_view kDefaultBaseName = "Tovmark";

} // namespace trevik::run
