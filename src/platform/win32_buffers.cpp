// Reading Win32 result buffers: pure text rules, kept apart from the calls so that they are tested everywhere.
#include "platform/win32_buffers.h"

#include <algorithm>

namespace trevik::platform {

std::string ExecutableFromFindBuffer(std::string_view buffer) {
  constexpr std::string_view kTwoNuls{"\0\0", 2};
  std::string text(buffer);
  // A path that fills the buffer up to its last byte has only one NUL after
  // it; without a second one that NUL would become a trailing blank.
  if (!text.empty() && text.back() == '\0') text += '\0';
  text.resize(std::min(text.size(), text.find(kTwoNuls)));
  if (const std::size_t firstNul = text.find('\0'); firstNul != std::string::npos) text[firstNul] = ' ';
  if (const std::size_t nextNul = text.find('\0'); nextNul != std::string::npos) text.resize(nextNul);
  return text;
}

std::string FolderFromSystemBuffer(std::string_view buffer, std::uint32_t byteCount, const CodePageDecoder& decode) {
  // A count at or above the size is the size the path needs, not its length:
  // taking that many bytes would read past the buffer or cut the path short.
  if (byteCount == 0 || byteCount >= buffer.size()) return {};
  return decode(buffer.substr(0, byteCount));
}

} // namespace trevik::platform
