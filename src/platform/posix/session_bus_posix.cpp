// Whether the window's libraries may start a desktop session bus of their own, on POSIX: no D-Bus autolaunch.
#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace trevik::platform {

void KeepFromStartingASessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  // The user's bus of a systemd session, which libdbus takes without being
  // told, is a real session's.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    struct stat bus {};
    if (::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) return;
  }
  // swallowed: a variable that cannot be set leaves the autolaunch, which
  // costs a process, never the window.
  (void)::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace trevik::platform
