// The process's end at once from _exit(), which ends every thread of the process.
#include "platform/process_end.h"

#include <unistd.h>

namespace trevik::platform {

void EndProcessNow(int status) { ::_exit(status); }

} // namespace trevik::platform
