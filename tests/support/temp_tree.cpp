// The temporary folder of a test.
#include "support/temp_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace trevik::test {

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "trevik-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern + "/";
}

TempTree::~TempTree() {
  std::error_code ec;
  // Tests make folders unreadable or read-only; give the owner everything back
  // so that the removal cannot stop half way.
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Second pass: folders that were unreadable during the first pass are open now.
  for (int pass = 0; pass < 8; ++pass) {
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(root_, walk); !walk && it != fs::recursive_directory_iterator();
         it.increment(walk)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    if (!walk) break;
  }
  fs::remove_all(root_, ec);
}

void TempTree::File(std::string_view relative, std::string_view contents) {
  const fs::path p = Path(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void TempTree::Folder(std::string_view relative) { fs::create_directories(Path(relative)); }

void TempTree::Link(std::string_view relative, std::string_view target) {
  const fs::path p = Path(relative);
  fs::create_directories(p.parent_path());
  fs::create_symlink(fs::path(std::string(target)), p);
}

void TempTree::Mode(std::string_view relative, unsigned mode) {
  fs::permissions(Path(relative), static_cast<fs::perms>(mode), fs::perm_options::replace);
}

void TempTree::OpenToEveryone() {
  std::error_code ec;
  fs::permissions(root_, fs::perms::all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::all, fs::perm_options::add, ec);
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace trevik::test
