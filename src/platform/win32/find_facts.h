// The facts of an entry from what the system gave of it: a find's data or an open handle's information.
#pragma once

#include <windows.h>

#include "platform/file_facts.h"

namespace trevik::platform::win32 {

/// The facts that an attribute word, a size and two times give: a reparse
/// point is a link, a device other, a folder has no size. A time of zero is
/// one the file system does not keep.
FileFacts FactsFrom(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& created,
                    const FILETIME& written);

} // namespace trevik::platform::win32
