// One read of a folder through FindFirstFileExW/FindNextFileW; identities from GetFileInformationByHandle.
#include "platform/folder_reader.h"

#include <windows.h>

#include "platform/win32/find_facts.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

using win32::AppendUtf8FromWide;
using win32::ErrorText;
using win32::ExtendedPath;
using win32::WideFromUtf8;

namespace {

// The folder's identity and its own attribute word, from one open handle.
// The handle follows links, so a link to a folder gives that folder's identity.
std::optional<BY_HANDLE_FILE_INFORMATION> FolderInformation(const std::wstring& path, DWORD* error = nullptr) {
  // No access beyond the attributes, and every share mode, so that a folder
  // someone else holds open is still identified.
  const HANDLE handle = ::CreateFileW(ExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = ::GetLastError();
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = ::GetFileInformationByHandle(handle, &info);
  if (!ok && error != nullptr) *error = ::GetLastError();
  ::CloseHandle(handle);
  if (!ok) return std::nullopt;
  return info;
}

FolderId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace

struct FolderReader::Impl {
  HANDLE find = INVALID_HANDLE_VALUE;
  bool opened = false;        // the folder was found and its search started
  bool pendingFirst = false;  // FindFirstFileExW's entry not yet handed out
  bool atEntry = false;
  std::string error;
  std::wstring folder;  // the folder's path, ending with "\"
  FolderId id;
  std::uint32_t ownAttributes = FILE_ATTRIBUTE_DIRECTORY;
  EntryFacts ownFacts;  // from the opening's information, which has them at no cost
  WIN32_FIND_DATAW data{};
  std::string name;

  // The identity of the current entry, asked for at most once.
  mutable bool examined = false;
  mutable std::optional<FolderId> folderId;
};

FolderReader::FolderReader(const std::string& folderPath, std::optional<std::uint32_t>)
    : impl_(std::make_unique<Impl>()) {
  // The system gives ".." its own attribute word in every read, so the
  // caller's word for it saves nothing here and is not needed.
  Impl& d = *impl_;
  if (folderPath.empty()) {
    d.error = ErrorText(ERROR_PATH_NOT_FOUND);
    return;
  }
  const std::optional<std::wstring> wide = WideFromUtf8(folderPath);
  if (!wide) {
    d.error = ErrorText(ERROR_INVALID_NAME);
    return;
  }
  d.folder = *wide;
  if (d.folder.back() != L'\\' && d.folder.back() != L'/') d.folder += L'\\';

  DWORD infoError = 0;
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = FolderInformation(d.folder, &infoError);
  if (!info) {
    d.error = ErrorText(infoError);
    return;
  }
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    d.error = ErrorText(ERROR_DIRECTORY);
    return;
  }
  d.id = IdOf(*info);
  d.ownAttributes = info->dwFileAttributes;
  d.ownFacts = KeptFacts(win32::FactsFrom(info->dwFileAttributes, info->nFileSizeHigh, info->nFileSizeLow,
                                          info->ftCreationTime, info->ftLastWriteTime));

  // The basic level leaves out the 8.3 names, which nothing here reads, and
  // the large fetch takes many entries per call into the kernel.
  d.find = ::FindFirstFileExW(ExtendedPath(d.folder + L"*").c_str(), FindExInfoBasic, &d.data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (d.find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // The root of an empty volume has no entries at all, not even "." and
    // "..": a folder that was just examined is empty, not missing.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
      d.error = ErrorText(error);
      return;
    }
    d.opened = true;
    return;
  }
  d.opened = true;
  d.pendingFirst = true;
}

// FindFirstFileExW takes a whole path, and the system resolves it in one
// call on the server's side (SMB opens by path): there is no relative
// opening to gain a lookup with, so the parent is not used nor held.
FolderReader::FolderReader(const std::string& folderPath, std::optional<std::uint32_t> parentAttributes,
                           const HeldFolder*, std::string_view)
    : FolderReader(folderPath, parentAttributes) {}

bool FolderReader::OutOfDescriptors() const { return false; }

// Never made here: Hold() and Share() give none.
struct HeldFolder {};

HeldFolderHandle FolderReader::Share() const { return nullptr; }

void HeldFolderClose::operator()(HeldFolder* folder) const { delete folder; }

HeldFolderHandle FolderReader::Hold() {
  Impl& d = *impl_;
  // swallowed: closing a search that was only read loses nothing.
  if (d.find != INVALID_HANDLE_VALUE) ::FindClose(d.find);
  d.find = INVALID_HANDLE_VALUE;
  d.opened = false;
  d.atEntry = false;
  return nullptr;
}

FolderReader::~FolderReader() {
  // swallowed: closing a search that was only read loses nothing.
  if (impl_->find != INVALID_HANDLE_VALUE) ::FindClose(impl_->find);
}

bool FolderReader::IsOpen() const { return impl_->opened; }

const std::string& FolderReader::Error() const { return impl_->error; }

FolderId FolderReader::Id() const { return impl_->id; }

std::uint32_t FolderReader::OwnAttributes() const { return impl_->ownAttributes; }

bool FolderReader::Next() {
  Impl& d = *impl_;
  d.atEntry = false;
  d.name.clear();
  d.examined = false;
  d.folderId.reset();
  if (d.find == INVALID_HANDLE_VALUE || !d.error.empty()) return false;
  if (d.pendingFirst) {
    d.pendingFirst = false;
  } else if (!::FindNextFileW(d.find, &d.data)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) d.error = ErrorText(error);
    ::FindClose(d.find);
    d.find = INVALID_HANDLE_VALUE;
    return false;
  }
  d.atEntry = true;
  // Into the name's own string, cleared above: no allocation per entry.
  AppendUtf8FromWide(d.data.cFileName, d.name);
  return true;
}

std::string_view FolderReader::Name() const { return impl_->name; }

bool FolderReader::MayBeFolder() const {
  return impl_->atEntry && (impl_->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint32_t FolderReader::Attributes() const { return impl_->atEntry ? impl_->data.dwFileAttributes : 0; }

// The find data carries them with the name: no request of their own, also
// on a share.
EntryFacts FolderReader::Facts() const { return KeptFacts(FactsWithIdentity()); }

FileFacts FolderReader::FactsWithIdentity() const {
  const Impl& d = *impl_;
  if (!d.atEntry) return {};
  return win32::FactsFrom(d.data.dwFileAttributes, d.data.nFileSizeHigh, d.data.nFileSizeLow, d.data.ftCreationTime,
                          d.data.ftLastWriteTime);
}

EntryFacts FolderReader::OwnFacts() const { return impl_->ownFacts; }

std::optional<FolderId> FolderReader::EntryFolderId() const {
  const Impl& d = *impl_;
  if (!MayBeFolder()) return std::nullopt;
  if (!d.examined) {
    d.examined = true;
    // swallowed: an entry that vanished or cannot be opened has no identity
    // to give; the contract's "empty" says so, and the walk goes on.
    if (const auto info = FolderInformation(d.folder + d.data.cFileName))
      if (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) d.folderId = IdOf(*info);
  }
  return d.folderId;
}

} // namespace trevik::platform
