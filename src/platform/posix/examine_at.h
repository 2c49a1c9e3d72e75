// The facts of an entry examined relative to an open folder, for the folder reader and the table's examinations.
#pragma once

#include "platform/file_facts.h"

namespace trevik::platform::posix {

/// Whether an examination also asks for the entry's identity and its count
/// of names (the folder totals need them; a list's facts do not).
enum class WithIdentity { No, Yes };

/// Examines `name` in the folder open as `folder` (AT_FDCWD: `name` is a
/// path; an empty name: the folder itself), links not followed. On Linux
/// one `statx` for the type, the size and the times (and the identity when
/// asked), AT_STATX_DONT_SYNC: a network file system gives what its lookup
/// brought, no round trip of its own; elsewhere `fstatat`. Never fails: an
/// entry that cannot be examined gives empty facts.
FileFacts ExamineAt(int folder, const char* name, WithIdentity identity);

} // namespace trevik::platform::posix
