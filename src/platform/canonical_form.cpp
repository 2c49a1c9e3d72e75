// Unicode canonical composition of a name's characters: runs of code points handed to the system's composer.
#include "platform/canonical_form.h"

#include <algorithm>

namespace trevik::platform {

namespace {

bool IsComposable(char32_t c) { return c < 0x110000u && (c < 0xD800u || c > 0xDFFFu); }

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000u) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000u;
    out.push_back(static_cast<char16_t>(0xD800u + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00u + (c & 0x3FFu)));
  }
}

// The run [from, to) of composable characters, composed, written at `at`;
// returns where the next character goes. The run left as it was when the
// system cannot compose it.
std::size_t ComposeRun(char32_t* chars, std::size_t from, std::size_t to, std::size_t at) {
  // Thread-local scratch: a walk matches names on several threads, and a
  // name's run is short, so after the first names nothing is allocated.
  thread_local std::u16string utf16;
  thread_local std::u16string composed;
  utf16.clear();
  for (std::size_t i = from; i < to; ++i) AppendUtf16(chars[i], utf16);
  if (!MayCompose(chars + from, to - from) || !detail::ComposeUtf16(utf16, composed)) {
    std::copy(chars + from, chars + to, chars + at);
    return at + (to - from);
  }
  // NFC is longer than its input only for the few characters that decompose
  // and never compose again (U+0958 is U+0915 U+093C): such a run stays as it
  // was, since the room is the run's own.
  std::size_t codePoints = 0;
  for (const char16_t unit : composed) codePoints += unit >= 0xDC00u && unit <= 0xDFFFu ? 0 : 1;
  if (codePoints > to - from) {
    std::copy(chars + from, chars + to, chars + at);
    return at + (to - from);
  }
  std::size_t written = at;
  for (std::size_t i = 0; i < composed.size(); ++i) {
    char32_t c = composed[i];
    if (c >= 0xD800u && c <= 0xDBFFu && i + 1 < composed.size()) {
      c = 0x10000u + ((c - 0xD800u) << 10) + (composed[i + 1] - 0xDC00u);
      ++i;
    }
    chars[written++] = c;
  }
  return written;
}

} // namespace

std::size_t ComposeCanonically(char32_t* chars, std::size_t count) {
  if (!MayCompose(chars, count)) return count;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count;) {
    if (!IsComposable(chars[i])) {
      chars[at++] = chars[i++];
      continue;
    }
    std::size_t end = i;
    while (end < count && IsComposable(chars[end])) ++end;
    at = ComposeRun(chars, i, end, at);
    i = end;
  }
  return at;
}

} // namespace trevik::platform
