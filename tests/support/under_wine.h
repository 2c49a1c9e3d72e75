// Whether the tests run under Wine, which differs from Windows in a few known ways.
#pragma once

namespace trevik::test {

/// True on Windows when the system is Wine (its ntdll exports
/// wine_get_version); false on real Windows and on POSIX. A test that meets
/// a known difference of Wine's skips there and names it, and is not loosened
/// for Windows.
bool UnderWine();

} // namespace trevik::test
