// cPath::GetExecFileFromDataFile on Windows: FindExecutableW over a file type registered for the test alone.
#include "pathutil/cpath.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/windows_text.h"
#include "support/under_wine.h"

namespace trevik::pathutil {
namespace {

using test::TempTree;
using test::Wide;

// A file type of this test's own, opened by `program`; removed again at the
// end. The registry is shared by the tests that run at the same time, so
// each test names a type of its own. Windows reads the user's classes; Wine's lookup sees only the
// machine's, so there the type goes under HKEY_LOCAL_MACHINE.
class RegisteredType {
public:
  RegisteredType(const std::wstring& extension, const std::string& program)
      : root_(test::UnderWine() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER),
        extension_(extension),
        progId_(L"TrevikTest" + extension) {
    Set(L"Software\\Classes\\" + extension_, progId_);
    Set(L"Software\\Classes\\" + progId_ + L"\\shell\\open\\command", L"\"" + Wide(program) + L"\" \"%1\"");
  }
  ~RegisteredType() {
    RegDeleteTreeW(root_, (L"Software\\Classes\\" + extension_).c_str());
    RegDeleteTreeW(root_, (L"Software\\Classes\\" + progId_).c_str());
  }

private:
  void Set(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root_, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  HKEY root_;
  std::wstring extension_;
  std::wstring progId_;
};

TEST(CPathProgramWin32, GivesTheProgramRegisteredForTheDocumentsType) {
  TempTree tree;
  tree.File("My Apps/editor.exe", "not run");
  tree.File("docs/report.trevikdoc", "text");
  RegisteredType type(L".trevikdoc", tree.Path("My Apps/editor.exe"));
  cPath path;
  path.FileName(tree.Path("docs/report.trevikdoc"));
  const std::string program = path.GetExecFileFromDataFile();
  EXPECT_EQ(program, tree.Path("My Apps/editor.exe")) << "the blank in the folder's name is kept";
  EXPECT_EQ(program.find('\0'), std::string::npos);
  EXPECT_EQ(path.FileName(), tree.Path("docs/report.trevikdoc")) << "the file name is not changed";
}

TEST(CPathProgramWin32, IsEmptyForATypeWithoutProgramAMissingDocumentAndNoName) {
  TempTree tree;
  tree.File("docs/report.trevik-unknown", "text");
  tree.File("My Apps/editor.exe", "not run");
  RegisteredType type(L".trevikdoc2", tree.Path("My Apps/editor.exe"));
  for (const std::string& document :
       {tree.Path("docs/report.trevik-unknown"), tree.Path("docs/missing.trevikdoc2"), std::string()}) {
    SCOPED_TRACE(document);
    cPath path;
    path.FileName(document);
    EXPECT_EQ(path.GetExecFileFromDataFile(), "");
  }
}

} // namespace
} // namespace trevik::pathutil
