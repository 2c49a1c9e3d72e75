// The C library's entry points of open and openat for a preload of the fault suite, each handing the call to the including file's OpenAt().
#pragma once

// Included once, by a preload's .cpp, after it has defined
// `int OpenAt(int folder, const char* path, int flags, mode_t mode)` in an
// unnamed namespace, with <cstdarg>, <linux/fcntl.h> and <sys/types.h>.
// <fcntl.h> stays out of such a file: its declarations (and their fortified
// forms) would clash with the definitions that take the C library's place.
namespace {

bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = TakesMode(flags) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = TakesMode(flags) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenAt(folder, path, flags, mode);
}

// The fortified entry points, for callers built with _FORTIFY_SOURCE.
int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int __openat_2(int folder, const char* path, int flags) { return OpenAt(folder, path, flags, 0); }

// On a 64-bit system the large-file names are the same calls.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));
int __openat64_2(int folder, const char* path, int flags) __attribute__((alias("__openat_2")));

} // extern "C"
