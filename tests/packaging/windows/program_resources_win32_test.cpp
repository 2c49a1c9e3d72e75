// What Explorer reads from the two programs: the version resource, the icon in every size, the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/process_info.h"

namespace trevik::test {
namespace {

// Both programs are built into the tests' own folder.
struct Program {
  // In UTF-8; Wide turns it into UTF-16 for the system calls.
  std::string path;
  const char* fileName;
  // Decides whether the manifest must name the common controls or must not.
  bool window;
};

// The names are appended with nothing between, so the folder has to end in a separator.
std::vector<Program> Programs() {
  const std::string folder = platform::ProgramFolder();
  return {{folder + "trevik.exe", "trevik.exe", true}, {folder + "trevik-list.exe", "trevik-list.exe", false}};
}

// The first call only measures, the second fills. The length is passed explicitly, so no
// terminator is counted: "abc" gives 3 units, and empty text gives an empty string.
std::wstring Wide(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The length -1 makes the system count the terminator as well: for L"ab", n is 3 and the string
// gets 2 characters, the final NUL landing on the string's own terminator. A failed conversion
// measures 0 and gives an empty string.
std::string Narrow(const wchar_t* wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
  return text;
}

// The program file loaded as data, its resources readable and nothing run.
class ProgramResources {
public:
  // A failed load leaves the module null. Callers must check Module() before Bytes(), because a
  // null module makes FindResourceW search the running test program instead.
  explicit ProgramResources(const std::string& path)
      : module_(::LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module_) ::FreeLibrary(module_);
  }
  // The handle has one owner; a copy would free it a second time.
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  HMODULE Module() const { return module_; }
  // Returns a copy, which stays valid after the module is freed. A missing resource gives an empty
  // string, so callers see it as a size of 0.
  std::string Bytes(int type, int id) const {
    HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const auto* data = static_cast<const char*>(::LockResource(loaded));
    return data ? std::string(data, ::SizeofResource(module_, found)) : std::string();
  }

private:
  HMODULE module_;
};

TEST(ProgramResources, BothProgramsCarryTheProjectsVersionAndNames) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.fileName);
    const std::wstring path = Wide(program.path);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    // VerQueryValueW hands out pointers into this buffer, so it must outlive fixed and every text
    // read below, and none of them is freed.
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    unsigned major = 0, minor = 0, patch = 0;
    // The project's version needs three numeric parts, or the comparisons below would have nothing
    // to go by.
    ASSERT_EQ(std::sscanf(TREVIK_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    // Each half holds two 16-bit parts: 1.2.3 gives 0x00010002 here and 0x00030000 below, with the
    // fourth part 0.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    const auto value = [&](const wchar_t* name) {
      wchar_t* text = nullptr;
      UINT length = 0;
      // String tables are addressed by language and code page in hex, so the strings must sit
      // under exactly this key.
      const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
      // An absent string reads as empty, which the expectations below report as an ordinary
      // mismatch.
      if (!::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return std::string();
      return Narrow(text);
    };
    EXPECT_EQ(value(L"FileVersion"), TREVIK_PROJECT_VERSION);
    EXPECT_EQ(value(L"ProductVersion"), TREVIK_PROJECT_VERSION);
    EXPECT_EQ(value(L"ProductName"), "Trevik");
    EXPECT_EQ(value(L"OriginalFilename"), program.fileName);
    EXPECT_EQ(value(L"CompanyName"), "The Trevik developers");
    EXPECT_NE(value(L"FileDescription"), "");
  }
}

// The icon directory of resource 1: every size Explorer and the title bar
// ask for, each in 32-bit colour; and each image loads at its size.
TEST(ProgramResources, BothProgramsCarryTheIconInEverySizeIn32BitColour) {
#pragma pack(push, 2)
  // Mirrors the resource's layout. Packing to 2 makes an entry 14 bytes; default alignment would
  // pad it to 16 and shift every entry after the first.
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.fileName);
    ProgramResources resources(program.path);
    ASSERT_NE(resources.Module(), nullptr);
    const std::string group = resources.Bytes(14 /* RT_GROUP_ICON */, 1);
    ASSERT_GE(group.size(), 6u);
    // The count is little-endian in the last two bytes of the 6-byte header: 05 00 means 5. The
    // unsigned casts keep a byte above 127 from turning negative.
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8);
    // Five entries make 6 + 5 * 14 = 76 bytes. The exact match also keeps the copies below inside
    // the data.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    std::set<int> sizes;
    for (std::size_t i = 0; i < count; ++i) {
      GroupEntry entry{};
      std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupEntry), sizeof(entry));
      // The width is one byte, so 256 does not fit and is stored as 0.
      const int side = entry.width == 0 ? 256 : entry.width;
      sizes.insert(side);
      EXPECT_EQ(entry.bitCount, 32) << side;
      // The entry only refers to its image by id; a dangling id gives 0 bytes and fails here.
      EXPECT_EQ(resources.Bytes(3 /* RT_ICON */, entry.id).size(), entry.bytes) << side;
      // LoadImageW may scale another image to the side asked for, so success alone does not prove
      // the size is present; the set of sizes does. The icon is not shared and has to be
      // destroyed.
      HICON icon = static_cast<HICON>(::LoadImageW(resources.Module(), MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
      EXPECT_NE(icon, nullptr) << side;
      if (icon) ::DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
  }
}

TEST(ProgramResources, BothManifestsAskForPerMonitorDpiLongPathsAndNoElevation) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.fileName);
    ProgramResources resources(program.path);
    ASSERT_NE(resources.Module(), nullptr);
    const std::string manifest = resources.Bytes(24 /* RT_MANIFEST */, 1);
    ASSERT_NE(manifest, "");
    // A plain text search, so attribute order and spacing must match too. Strings without a
    // closing tag leave room for what follows them.
    for (const char* wanted :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
          "<requestedExecutionLevel level=\"asInvoker\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
      EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    // The controls of the system's own look are the window's; the command
    // has none.
    EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls") != std::string::npos, program.window);
  }
}

} // namespace
} // namespace trevik::test
