// Silencing of compiler warnings known to be false, for the few statements that set them off.
#pragma once

/// TREVIK_FALSE_RESTRICT_BEGIN and TREVIK_FALSE_RESTRICT_END go around a
/// statement where GCC 12 at -O3 reports an overlap (-Wrestrict) in the copy
/// that std::string inlines for `"literal" + text` or for assigning a short
/// literal (GCC bug 105329): the two buffers are always distinct. Clang has no
/// such warning and sees nothing; with GCC the warning stays on everywhere else.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#define TREVIK_FALSE_RESTRICT_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define TREVIK_FALSE_RESTRICT_END _Pragma("GCC diagnostic pop")
#else
#define TREVIK_FALSE_RESTRICT_BEGIN
#define TREVIK_FALSE_RESTRICT_END
#endif
