// The program for a document on Windows: FindExecutableW, its buffer trimmed by the shared rules.
#include "platform/document_program.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "platform/process_info.h"
#include "platform/win32_buffers.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

std::string ProgramForDocument(const std::string& path) {
  // The empty text names no document; the system would look at the current folder.
  if (path.empty()) return {};
  const std::optional<std::wstring> document = win32::WideFromUtf8(path);
  if (!document) return {};
  // swallowed: without a current folder the system looks the document up by
  // its own path alone, which a full path needs anyway.
  const std::optional<std::wstring> folder = win32::WideFromUtf8(CurrentFolder());
  // The system writes at most MAX_PATH units and assumes that room.
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  const auto code = reinterpret_cast<INT_PTR>(
      ::FindExecutableW(document->c_str(), folder && !folder->empty() ? folder->c_str() : nullptr, buffer.data()));
  if (code <= 32) return {};
  return ExecutableFromFindBuffer(win32::Utf8FromWide(std::wstring_view(buffer.data(), buffer.size())));
}

} // namespace trevik::platform
