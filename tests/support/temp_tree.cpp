// The temporary folder of a test.
#include "support/temp_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/separator.h"

namespace fs = std::filesystem;

namespace trevik::test {

namespace {

// Paths are UTF-8 here on every platform; a narrow string would be taken in
// the ANSI code page on Windows.
fs::path PathOf(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

} // namespace

TempTree::TempTree() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Six letters and digits, as mkdtemp makes them: tests that show the path
    // in a status line of fixed width expect it no longer.
    std::string suffix;
    for (std::uint64_t bits = random(), k = 0; k < 6; ++k, bits /= 36) suffix += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
    const fs::path candidate = base / ("trevik-test-" + suffix);
    // create_directory is false for a name that exists already: the folder is this test's alone.
    if (fs::create_directory(candidate)) {
      root_ = Utf8Of(candidate) + std::string(platform::kFolderSeparatorText);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder under " + Utf8Of(base));
}

std::string TempTree::Path(std::string_view relative) const { return root_ + Native(relative); }

std::string Native(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '/', platform::kFolderSeparator);
  return native;
}

TempTree::~TempTree() {
  std::error_code ec;
  // Tests make folders unreadable or read-only; give the owner everything back
  // so that the removal cannot stop half way.
  for (auto it = fs::recursive_directory_iterator(PathOf(root_), fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(PathOf(root_), fs::perms::owner_all, fs::perm_options::add, ec);
  // Second pass: folders that were unreadable during the first pass are open now.
  for (int pass = 0; pass < 8; ++pass) {
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(PathOf(root_), walk); !walk && it != fs::recursive_directory_iterator();
         it.increment(walk)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    if (!walk) break;
  }
  fs::remove_all(PathOf(root_), ec);
}

void TempTree::File(std::string_view relative, std::string_view contents) {
  const fs::path p = PathOf(Path(relative));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8Of(p));
}

void TempTree::Folder(std::string_view relative) { fs::create_directories(PathOf(Path(relative))); }

void TempTree::Link(std::string_view relative, std::string_view target) {
  const fs::path p = PathOf(Path(relative));
  fs::create_directories(p.parent_path());
  fs::create_symlink(PathOf(target), p);
}

void TempTree::Mode(std::string_view relative, unsigned mode) {
  fs::permissions(PathOf(Path(relative)), static_cast<fs::perms>(mode), fs::perm_options::replace);
}

void TempTree::OpenToEveryone() {
  std::error_code ec;
  fs::permissions(PathOf(root_), fs::perms::all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(PathOf(root_), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::all, fs::perm_options::add, ec);
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(PathOf(path), ec).type() != fs::file_type::not_found && !ec;
}

std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(PathOf(path), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(Utf8Of(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace trevik::test
