// Whether the window's libraries may start a desktop session bus of their own.
#pragma once

namespace trevik::platform {

/// Keeps the toolkit's libraries from starting a session message bus that
/// would outlive the window. Call once, before the toolkit starts. On POSIX,
/// where the process has no session bus (DBUS_SESSION_BUS_ADDRESS unset or
/// empty, and no user bus at $XDG_RUNTIME_DIR/bus), D-Bus would "autolaunch"
/// one through the X display, a dbus-daemon left running after the window
/// has gone, one more at every start: the address is set to "disabled:", so
/// that they find no bus and go on without it (no screen reader can be
/// reached then, as none could without a session). A session bus that
/// exists is left as it is. On Windows nothing is done. Never fails: a
/// variable that cannot be set leaves things as they were.
void KeepFromStartingASessionBus();

} // namespace trevik::platform
