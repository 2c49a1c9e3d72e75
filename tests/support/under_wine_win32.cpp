// Telling Wine from Windows by the one export that only Wine's ntdll has.
#include "support/under_wine.h"

#include <windows.h>

namespace trevik::test {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace trevik::test
