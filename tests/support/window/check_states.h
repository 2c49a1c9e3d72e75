// Short names for the three check-box states, for the tables of the interlock tests.
#pragma once

#include <optional>
#include <string>

#include "window/control_id.h"

namespace trevik::test {

inline constexpr window::CheckState U = window::CheckState::Unchecked;
inline constexpr window::CheckState C = window::CheckState::Checked;
inline constexpr window::CheckState G = window::CheckState::Grayed;
/// In a row of expectations: the box keeps the state it had.
inline constexpr std::optional<window::CheckState> kUnchanged = std::nullopt;

/// "0", "1" or "2", as the states read in the interlock table.
inline std::string Name(window::CheckState state) { return state == U ? "0" : state == C ? "1" : "2"; }

} // namespace trevik::test
