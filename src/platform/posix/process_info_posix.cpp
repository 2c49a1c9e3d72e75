// What the running process knows about itself, on POSIX systems.
#include "platform/process_info.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/separator.h"

namespace trevik::platform {

namespace {

void SetError(std::string* error, int code) {
  if (error) *error = std::strerror(code);
}

} // namespace

std::string ProgramFolder(std::string* error) {
  // readlink gives no length up front; grow until the name fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      SetError(error, errno);
      return {};
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      const std::size_t slash = path.rfind(kFolderSeparator);
      if (slash == std::string::npos) {
        SetError(error, ENOENT);
        return {};
      }
      path.resize(slash + 1);
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> ProgramSearchFolders() {
  std::vector<std::string> folders;
  const char* value = std::getenv("PATH");
  if (value == nullptr) return folders;
  const std::string_view path(value);
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t colon = std::min(path.find(':', from), path.size());
    if (colon > from) folders.emplace_back(path.substr(from, colon - from));
    from = colon + 1;
  }
  return folders;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string CurrentFolder(std::string* error) {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      std::string path(buffer.data());
      // getcwd may answer "(unreachable)/..." for a folder outside the root.
      if (path.empty() || path.front() != kFolderSeparator) {
        SetError(error, ENOENT);
        return {};
      }
      if (!EndsWithSeparator(path)) path += kFolderSeparator;
      return path;
    }
    if (errno != ERANGE) {
      SetError(error, errno);
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FullPathName(const std::string& path, std::string* error) {
  if (path.empty() || path.front() == kFolderSeparator) return path;
  std::string full = CurrentFolder(error);
  if (full.empty()) return {};
  bool typedName = false;  // a name of `path` itself has been kept
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find(kFolderSeparator, from);
    if (to == std::string::npos) to = path.size();
    const std::string_view part = std::string_view(path).substr(from, to - from);
    from = to + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !typedName) {
      // The current folder ends with the separator; the root has no parent.
      if (full.size() > 1) full.erase(full.rfind(kFolderSeparator, full.size() - 2) + 1);
      continue;
    }
    if (part != "..") typedName = true;
    full.append(part);
    full.push_back(kFolderSeparator);
  }
  // A path that named a file keeps no separator the text did not have.
  const std::string_view last = std::string_view(path).substr(path.rfind(kFolderSeparator) + 1);
  if (!EndsWithSeparator(path) && !last.empty() && last != "." && last != "..") full.pop_back();
  return full;
}

} // namespace trevik::platform
