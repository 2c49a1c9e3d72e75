// The line output file on Windows: a hidden temporary file beside the target, then ReplaceFileW or MoveFileExW; killed runs' temporary files cleared.
#include "platform/output_file.h"

#include <windows.h>

#include <aclapi.h>

#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include "platform/code_page.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

using win32::ErrorText;
using win32::ExtendedPath;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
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

} // namespace

struct OutputFile::Impl {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring finalPath;
  std::wstring tempPath;
  std::optional<FileId> olderId;  // the file at the final name when Open() ran
  std::string buffer;
  std::string error;
  bool failed = false;
  std::unique_ptr<CodePageEncoder> encoder;  // none when the code page is UTF-8
  std::size_t replaced = 0;                  // by encoders of this file already dropped

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }
  void FailCode(DWORD code) { Fail(ErrorText(code)); }
  void Flush();
  void Discard();
  bool PutInPlace();
};

void OutputFile::Impl::Flush() {
  std::size_t done = 0;
  while (done < buffer.size() && !failed) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, buffer.data() + done, chunk, &written, nullptr) || written == 0) {
      FailCode(::GetLastError());
    } else {
      done += written;
    }
  }
  buffer.clear();
}

void OutputFile::Impl::Discard() {
  // swallowed: closing a file that is thrown away cannot lose anything.
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  // swallowed: nothing better can be done about a temporary file that will
  // not go; it is hidden and never takes the final name.
  if (!tempPath.empty()) ::DeleteFileW(tempPath.c_str());
  tempPath.clear();
  buffer.clear();
  buffer.shrink_to_fit();
  if (encoder) replaced += encoder->ReplacedCount();
  encoder.reset();
}

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path) {
  Impl& d = *impl_;
  d.Discard();
  d.failed = false;
  d.error.clear();
  d.replaced = 0;
  d.finalPath.clear();

  if (path.empty()) {
    d.FailCode(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::optional<std::wstring> wide = win32::WideFromUtf8(path);
  if (!wide) {
    d.FailCode(ERROR_INVALID_NAME);
    return false;
  }
  const std::size_t slash = wide->find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : wide->substr(0, slash + 1);
  const std::wstring base = slash == std::wstring::npos ? *wide : wide->substr(slash + 1);
  if (base.empty() || base == L"." || base == L"..") {
    d.FailCode(ERROR_INVALID_NAME);
    return false;
  }
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (base.size() > kNameMaxUnits) {
    d.FailCode(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  if (!SystemCodePageIsUtf8()) {
    d.encoder = std::make_unique<CodePageEncoder>(SystemCodePageName());
    if (!d.encoder->IsOpen()) {
      d.Fail(d.encoder->Error());
      d.encoder.reset();
      return false;
    }
  }

  d.olderId = FileIdOf(ExtendedPath(*wide));
  ClearDeadPartials(folder, base);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring suffix = L".";
    for (std::uint32_t bits = static_cast<std::uint32_t>(random()), digit = 0; digit < 8; ++digit, bits >>= 4)
      suffix += L"0123456789abcdef"[bits & 0xF];
    suffix += L".tmp";
    const std::wstring temp = ExtendedPath(folder + L"~" + base.substr(0, kTempStemUnits) + suffix);
    // CREATE_NEW: the name is ours alone, never an older file's. No sharing
    // while it is written, so no one reads half a list.
    const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      d.FailCode(error);
      d.encoder.reset();
      return false;
    }
    d.file = file;
    d.tempPath = temp;
    d.finalPath = ExtendedPath(*wide);
    d.buffer.reserve(kBufferSize + 4096);
    return true;
  }
  d.FailCode(ERROR_FILE_EXISTS);
  d.encoder.reset();
  return false;
}

void OutputFile::Write(std::string_view utf8) {
  Impl& d = *impl_;
  if (d.failed) return;
  if (d.file == INVALID_HANDLE_VALUE) {
    d.FailCode(ERROR_INVALID_HANDLE);
    return;
  }
  if (d.encoder)
    d.encoder->Append(utf8, d.buffer);
  else
    d.buffer.append(utf8);
  if (d.buffer.size() >= kBufferSize) d.Flush();
}

void OutputFile::EndLine() { Write("\r\n"); }

// Each part goes through the code page's encoder on its own, as it would
// written apart.
void OutputFile::WriteLine(std::string_view first, std::string_view second, std::string_view third) {
  Write(first);
  Write(second);
  Write(third);
  EndLine();
}

bool OutputFile::Failed() const { return impl_->failed; }

const std::string& OutputFile::Error() const { return impl_->error; }

std::size_t OutputFile::ReplacedCharacters() const {
  return impl_->replaced + (impl_->encoder ? impl_->encoder->ReplacedCount() : 0);
}

// Puts the closed temporary file in the final name's place, keeping the
// attributes of an older file there. Nothing changes when it fails.
bool OutputFile::Impl::PutInPlace() {
  const DWORD older = ::GetFileAttributesW(finalPath.c_str());
  if (older == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      FailCode(error);
      return false;
    }
    // A new file: visible, and written through so that its name survives a crash.
    if (!::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_ARCHIVE) ||
        !::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      FailCode(::GetLastError());
      return false;
    }
    return true;
  }
  if (older & FILE_ATTRIBUTE_DIRECTORY) {
    // Renaming over a folder fails anyway, with "access denied", which does
    // not say that the name is a folder's.
    FailCode(ERROR_ALREADY_EXISTS);
    return false;
  }
  // A file someone holds open without letting it be replaced fails here,
  // before a replace can leave a backup file of its own behind.
  const HANDLE probe = ::CreateFileW(finalPath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    FailCode(::GetLastError());
    return false;
  }
  ::CloseHandle(probe);

  // Only the file that was there when the run began is the older list: one
  // put at its name since gives the new list neither its attributes nor, as
  // ReplaceFileW would, its security; it is replaced as a new file would be.
  if (!olderId || FileIdOf(finalPath) != olderId) {
    if (!::SetFileAttributesW(tempPath.c_str(), FILE_ATTRIBUTE_ARCHIVE) ||
        !::MoveFileExW(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      FailCode(::GetLastError());
      return false;
    }
    return true;
  }

  const DWORD kept = older & kKeptAttributes;
  // The new list carries the older file's attributes from the start, except
  // read-only, which would stop the replace; that one is put back after.
  if (!::SetFileAttributesW(tempPath.c_str(), (kept & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_ARCHIVE)) {
    FailCode(::GetLastError());
    return false;
  }
  const bool readOnly = (older & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !::SetFileAttributesW(finalPath.c_str(), older & ~FILE_ATTRIBUTE_READONLY)) {
    FailCode(::GetLastError());
    return false;
  }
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
    FailCode(error);
    return false;
  }
  // swallowed: the list is complete and in place; an attribute the file
  // system will not set again is not worth calling the run a failure.
  ::SetFileAttributesW(finalPath.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  return true;
}

bool OutputFile::Finish() {
  Impl& d = *impl_;
  if (d.file == INVALID_HANDLE_VALUE) d.FailCode(ERROR_INVALID_HANDLE);
  if (!d.failed) d.Flush();
  return !d.failed;
}

bool OutputFile::Commit() {
  Impl& d = *impl_;
  // swallowed: a failure stays in `failed`, which decides below.
  (void)Finish();
  if (!d.failed && !::FlushFileBuffers(d.file)) d.FailCode(::GetLastError());
  if (!d.failed) {
    const HANDLE file = d.file;
    d.file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) d.FailCode(::GetLastError());
  }
  if (!d.failed && d.PutInPlace()) d.tempPath.clear();
  d.Discard();
  return !d.failed;
}

void OutputFile::Abandon() { impl_->Discard(); }

} // namespace trevik::platform
