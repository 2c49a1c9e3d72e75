// The process's end at once from TerminateProcess() on itself.
#include "platform/process_end.h"

#include <windows.h>

#include <cstdlib>

namespace trevik::platform {

// Not ExitProcess() (nor _exit(), which calls it): that ends the other
// threads wherever they are and then has every library, the thread library
// among them, tear itself down in the process, where under MinGW a thread
// still running at the end crashed the thread library. Terminating the
// process runs nothing of the process again.
void EndProcessNow(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  // swallowed: it does not return when it ends the process, which it may
  // only fail to do when the process is ending already.
  std::_Exit(status);
}

} // namespace trevik::platform
