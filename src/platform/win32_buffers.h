// How the Windows backend reads the text out of the fixed buffers that Win32 calls fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trevik::platform {

/// The program path in the result buffer of FindExecutable. `buffer` is the
/// whole buffer, already converted to UTF-8, NULs included. The system may
/// split a path that holds a blank at that blank with a NUL, so:
/// 1. the text ends before the first two NULs in a row, when there are; a
///    NUL in the buffer's last byte counts as such a pair, so a path that
///    fills the buffer up to it gets no trailing blank;
/// 2. the first NUL left in it becomes a blank;
/// 3. the text ends before any NUL still left.
/// The result holds no NUL. "C:\My" NUL "Apps\edit.exe" NUL NUL … gives
/// "C:\My Apps\edit.exe".
std::string ExecutableFromFindBuffer(std::string_view buffer);

/// Turns text in the ANSI code page into UTF-8.
using CodePageDecoder = std::function<std::string(std::string_view)>;

/// The folder path in the buffer of GetWindowsDirectory or
/// GetSystemDirectory. `buffer` is the whole buffer handed to the call,
/// `byteCount` what the call returned: the path's length in bytes of the
/// code page, without its NUL. The bytes are cut at that count before
/// `decode` turns them into UTF-8, so a path with double-byte characters
/// comes back whole and without NULs. Empty when the call failed (a count of
/// 0) or when the count is not less than the buffer's size (the call then
/// reports the size the path would need: the buffer does not hold it).
std::string FolderFromSystemBuffer(std::string_view buffer, std::uint32_t byteCount, const CodePageDecoder& decode);

} // namespace trevik::platform
