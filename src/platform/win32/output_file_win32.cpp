// The output file's steps on Windows: a hidden temporary file beside the target, then ReplaceFileW or MoveFileExW; killed runs' temporary files cleared.
#include "platform/output_file_system.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include "platform/code_page.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform::output_file_system {

using win32::ErrorText;
using win32::ExtendedPath;

namespace {

// Leaves room for "~", ".", eight hex digits and ".tmp" within the 255 units
// that a name may have.
constexpr std::size_t kTempStemUnits = 200;
constexpr std::size_t kNameMaxUnits = 255;
// The attributes a file keeps through a replace; the others (directory,
// compressed, reparse point...) are the file system's to give.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A killed run's temporary file is taken for one only once it has not been
// written for this long: the live run closes its file a moment before it
// puts it in place, and in that moment nothing else holds it.
constexpr std::uint64_t kDeadAfter = 60ull * 10'000'000;  // in 100 ns

// Which file a name is, that the same file can be told from another put at
// its name: its volume and its index there. Nothing for a name that is not
// there; links are not followed.
using FileId = std::pair<DWORD, std::uint64_t>;
std::optional<FileId> FileIdOf(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// True when `file` is owned by the user this process runs as, or by the
// owner it gives its new files (the Administrators group, for an elevated
// administrator).
bool OwnedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  bool mine = false;
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
      mine = ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) != 0;
    if (!mine && ::GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &size))
      mine = ::EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner) != 0;
    ::CloseHandle(token);
  }
  ::LocalFree(descriptor);
  return mine;
}

bool IsHexDigits(std::wstring_view text) {
  for (const wchar_t c : text)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  return true;
}

// Removes the temporary files "~NAME.XXXXXXXX.tmp" of `base` in `folder`
// that killed runs of this user left: a live run holds its file open and
// shares it with no one, so that it cannot be opened here, and it is written
// to all the time.
void ClearDeadPartials(const std::wstring& folder, const std::wstring& base) {
  const std::wstring stem = L"~" + base.substr(0, kTempStemUnits) + L".";
  WIN32_FIND_DATAW found{};
  const HANDLE find = ::FindFirstFileW(ExtendedPath(folder + stem + L"*.tmp").c_str(), &found);
  // swallowed: a folder that cannot be searched keeps its partial files;
  // the run itself is not harmed by them.
  if (find == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const std::uint64_t now = (std::uint64_t{nowTime.dwHighDateTime} << 32) | nowTime.dwLowDateTime;
  do {
    const std::wstring_view name = found.cFileName;
    const std::uint64_t written =
        (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
    if (name.size() != stem.size() + 12 || name.substr(0, stem.size()) != stem ||
        !IsHexDigits(name.substr(stem.size(), 8)) || name.substr(stem.size() + 8) != L".tmp" ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0 || now < written + kDeadAfter)
      continue;
    const HANDLE file = ::CreateFileW(ExtendedPath(folder + std::wstring(name)).c_str(), DELETE | READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;  // a live run's, or one this user may not remove
    FILE_DISPOSITION_INFO gone{TRUE};
    // swallowed: a partial file that will not go stays for a later run.
    if (OwnedByThisUser(file)) ::SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
    ::CloseHandle(file);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

SystemStatus Failure(DWORD code) { return SystemStatus::Failure(ErrorText(code)); }

} // namespace

struct Files {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring folder;     // the final name's folder, as the path gave it, with its separator
  std::wstring base;       // the final name in it
  std::wstring finalPath;
  std::wstring tempPath;
  std::optional<FileId> olderId;  // the file at the final name when Open() ran

  ~Files() {
    // swallowed: closing a file that is thrown away cannot lose anything.
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    // swallowed: nothing better can be done about a temporary file that will
    // not go; it is hidden and never takes the final name.
    if (!tempPath.empty()) ::DeleteFileW(tempPath.c_str());
  }
  SystemStatus Place();
};

void FilesCloser::operator()(Files* files) const noexcept { delete files; }

std::string LinesCodePage() { return SystemCodePageIsUtf8() ? std::string() : SystemCodePageName(); }

std::string NotOpenReason() { return ErrorText(ERROR_INVALID_HANDLE); }

SystemResult<FilesHandle> ResolvePath(const std::string& path) {
  using Result = SystemResult<FilesHandle>;
  if (path.empty()) return Result::Failure(ErrorText(ERROR_PATH_NOT_FOUND));
  const std::optional<std::wstring> wide = win32::WideFromUtf8(path);
  if (!wide) return Result::Failure(ErrorText(ERROR_INVALID_NAME));
  const std::size_t slash = wide->find_last_of(L"\\/");
  FilesHandle files(new Files);
  files->folder = slash == std::wstring::npos ? std::wstring() : wide->substr(0, slash + 1);
  files->base = slash == std::wstring::npos ? *wide : wide->substr(slash + 1);
  if (files->base.empty() || files->base == L"." || files->base == L"..")
    return Result::Failure(ErrorText(ERROR_INVALID_NAME));
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (files->base.size() > kNameMaxUnits) return Result::Failure(ErrorText(ERROR_FILENAME_EXCED_RANGE));
  files->finalPath = ExtendedPath(*wide);
  files->olderId = FileIdOf(files->finalPath);
  return files;
}

SystemStatus OpenTemporary(Files& files) {
  ClearDeadPartials(files.folder, files.base);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring suffix = L".";
    for (std::uint32_t bits = static_cast<std::uint32_t>(random()), digit = 0; digit < 8; ++digit, bits >>= 4)
      suffix += L"0123456789abcdef"[bits & 0xF];
    suffix += L".tmp";
    const std::wstring temp = ExtendedPath(files.folder + L"~" + files.base.substr(0, kTempStemUnits) + suffix);
    // CREATE_NEW: the name is ours alone, never an older file's. No sharing
    // while it is written, so no one reads half a list.
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return Failure(error);
    }
    files.file = file;
    files.tempPath = temp;
    return Done{};
  }
  return Failure(ERROR_FILE_EXISTS);
}

// A list is never copied into an older file here: the folder's rights
// decide, as they do for a replace by hand.
bool CopiesIn(const Files&) { return false; }

// The temporary file is a hidden "~NAME.XXXXXXXX.tmp" beside the target.
bool TemporaryIsNameless(const Files&) { return false; }

SystemStatus WriteOut(Files& files, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(files.file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return Failure(::GetLastError());
    done += written;
  }
  return Done{};
}

LockTry TryLockTarget(Files&) { return LockTry::NoLocks; }

SystemStatus CopyIn(Files&) { return Failure(ERROR_NOT_SUPPORTED); }

SystemStatus SyncTemporary(Files& files) {
  if (!::FlushFileBuffers(files.file)) return Failure(::GetLastError());
  return Done{};
}

SystemStatus PutInPlace(Files& files) {
  const HANDLE file = files.file;
  files.file = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(file)) return Failure(::GetLastError());
  SystemStatus placed = files.Place();
  if (placed) files.tempPath.clear();
  return placed;
}

SystemStatus Files::Place() {
  const DWORD older = ::GetFileAttributesW(finalPath.c_str());
  if (older == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
      return Failure(error);
    // A new file: visible, and written through so that its name survives a crash.
    if (!::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_ARCHIVE) ||
        !::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Failure(::GetLastError());
    return Done{};
  }
  if (older & FILE_ATTRIBUTE_DIRECTORY) {
    // Renaming over a folder fails anyway, with "access denied", which does
    // not say that the name is a folder's.
    return Failure(ERROR_ALREADY_EXISTS);
  }
  // A file someone holds open without letting it be replaced fails here,
  // before a replace can leave a backup file of its own behind.
  const HANDLE probe = ::CreateFileW(finalPath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE)
    return Failure(::GetLastError());
  ::CloseHandle(probe);

  // Only the file that was there when the run began is the older list: one
  // put at its name since gives the new list neither its attributes nor, as
  // ReplaceFileW would, its security; it is replaced as a new file would be.
  if (!olderId || FileIdOf(finalPath) != olderId) {
    if (!::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_ARCHIVE) ||
        !::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Failure(::GetLastError());
    return Done{};
  }

  const DWORD kept = older & kKeptAttributes;
  // The new list carries the older file's attributes from the start, except
  // read-only, which would stop the replace; that one is put back after.
  if (!::SetFileAttributesW(tempPath.c_str(), (kept & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_ARCHIVE))
    return Failure(::GetLastError());
  const bool readOnly = (older & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !::SetFileAttributesW(finalPath.c_str(), older & ~FILE_ATTRIBUTE_READONLY))
    return Failure(::GetLastError());
  bool placed = ::ReplaceFileW(finalPath.c_str(), tempPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr) != 0;
  DWORD error = placed ? ERROR_SUCCESS : ::GetLastError();
  if (!placed) {
    // ReplaceFileW refuses some targets (and some file systems); the older
    // file is still whole under its name, so a plain rename over it is safe.
    placed = ::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!placed) error = ::GetLastError();
  }
  if (!placed) {
    // swallowed: the older file's read-only mark goes back as it was; should
    // even that fail, the file itself is untouched.
    if (readOnly) ::SetFileAttributesW(finalPath.c_str(), older);
    return Failure(error);
  }
  // swallowed: the list is complete and in place; an attribute the file
  // system will not set again is not worth calling the run a failure.
  ::SetFileAttributesW(finalPath.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  return Done{};
}

} // namespace trevik::platform::output_file_system
