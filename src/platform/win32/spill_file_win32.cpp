// The scratch file on Windows: a file of the temporary folder that the system deletes when its handle closes.
#include "platform/spill_file.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {
HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::string LastError() { return win32::ErrorText(::GetLastError()); }
} // namespace

SpillFile::SpillFile(SpillFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

SpillFile& SpillFile::operator=(SpillFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::CloseHandle(AsHandle(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

SpillFile::~SpillFile() {
  // swallowed: the system deletes the file at the close whatever it returns.
  if (handle_ != -1) (void)::CloseHandle(AsHandle(handle_));
}

std::string SpillFile::TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  // Without its final separator, as a folder is named in messages.
  if (length > 3 && folder[length - 1] == L'\\') --length;
  return win32::Utf8FromWide(std::wstring_view(folder, length));
}

std::string SpillFile::FolderFor(const std::string& besideOutput) {
  // The user's temporary folder is a folder on a disk: no system holds it in
  // memory.
  (void)besideOutput;
  return TemporaryFolder();
}

bool SpillFile::InMemory(const std::string& folder) {
  (void)folder;
  return false;
}

SystemResult<SpillFile> SpillFile::Create(const std::string& folder) {
  if (folder.empty()) return SystemResult<SpillFile>::Failure("the system names no temporary folder");
  const std::optional<std::wstring> wide = win32::WideFromUtf8(folder);
  if (!wide) return SystemResult<SpillFile>::Failure("the folder's name is not UTF-8");
  // A fresh name, made and opened in one call to be deleted at its close:
  // there is no moment at which a killed run would leave it behind, and no
  // other handle may open it while it lives.
  std::wstring base = *wide;
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base.push_back(L'\\');
  LARGE_INTEGER now{};
  (void)::QueryPerformanceCounter(&now);  // swallowed: never fails since Windows XP
  std::uint64_t seed = static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{::GetCurrentProcessId()} << 32);
  for (int attempt = 0; attempt < 64; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    wchar_t unique[17];
    for (int k = 0; k < 16; ++k) unique[k] = L"0123456789abcdef"[(seed >> (4 * k)) & 0xF];
    unique[16] = L'\0';
    const std::wstring name = base + L"trevik-sort-" + unique + L".tmp";
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return SpillFile(reinterpret_cast<std::intptr_t>(file));
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return SystemResult<SpillFile>::Failure(LastError());
  }
  return SystemResult<SpillFile>::Failure("no free name for a scratch file");
}

SystemStatus SpillFile::Write(const void* data, std::size_t size) {
  if (handle_ == -1) return SystemStatus::Failure("no scratch file");
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    // At the end, wherever a read left the file's pointer.
    OVERLAPPED end{};
    end.Offset = end.OffsetHigh = 0xFFFFFFFF;
    if (!::WriteFile(AsHandle(handle_), at, chunk, &written, &end)) return SystemStatus::Failure(LastError());
    at += written;
    size -= written;
  }
  return Done{};
}

SystemResult<std::size_t> SpillFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  if (handle_ == -1) return SystemResult<std::size_t>::Failure("no scratch file");
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!::ReadFile(AsHandle(handle_), data, chunk, &read, &place)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
    return SystemResult<std::size_t>::Failure(LastError());
  }
  return static_cast<std::size_t>(read);
}

} // namespace trevik::platform
