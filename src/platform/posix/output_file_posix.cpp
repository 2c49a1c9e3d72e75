// The line output file on POSIX: a hidden temporary file beside the target, renamed over it.
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"

namespace trevik::platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Leaves room for ".", ".XXXXXX" within the 255 bytes a name may have.
constexpr std::size_t kTempStemBytes = 200;

mode_t CurrentUmask() {
  // POSIX can only read the umask by setting it; it is put back at once, and
  // the program has one thread, so no file is created in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

} // namespace

struct OutputFile::Impl {
  int fd = -1;
  std::string finalPath;
  std::string tempPath;
  std::string buffer;
  std::string error;
  bool failed = false;
  std::unique_ptr<CodePageEncoder> encoder;  // none when the code page is UTF-8
  std::size_t replaced = 0;                  // by encoders of this file already dropped

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }
  void FailErrno(int err) { Fail(std::strerror(err)); }
  void Flush();
  void Discard();
};

void OutputFile::Impl::Flush() {
  std::size_t done = 0;
  while (done < buffer.size() && !failed) {
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  buffer.clear();
}

void OutputFile::Impl::Discard() {
  // swallowed: closing a file that is thrown away cannot lose anything.
  if (fd >= 0) ::close(fd);
  fd = -1;
  // swallowed: nothing better can be done about a temporary file that will
  // not go; it is hidden and never takes the final name.
  if (!tempPath.empty()) ::unlink(tempPath.c_str());
  tempPath.clear();
  buffer.clear();
  buffer.shrink_to_fit();
  if (encoder) replaced += encoder->ReplacedCount();
  encoder.reset();
}

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path) {
  Impl& d = *impl_;
  d.Discard();
  d.failed = false;
  d.error.clear();
  d.replaced = 0;
  d.finalPath = path;

  if (path.empty()) {
    d.FailErrno(ENOENT);
    return false;
  }
  if (path.find('\0') != std::string::npos) {
    d.FailErrno(EINVAL);
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") {
    d.FailErrno(EISDIR);
    return false;
  }
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (base.size() > NAME_MAX) {
    d.FailErrno(ENAMETOOLONG);
    return false;
  }
  if (!SystemCodePageIsUtf8()) {
    d.encoder = std::make_unique<CodePageEncoder>(SystemCodePageName());
    if (!d.encoder->IsOpen()) {
      d.Fail(d.encoder->Error());
      d.encoder.reset();
      return false;
    }
  }

  std::string temp = folder + "." + base.substr(0, kTempStemBytes) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    d.FailErrno(errno);
    d.encoder.reset();
    return false;
  }
  d.fd = fd;
  d.tempPath = temp;
  d.buffer.reserve(kBufferSize + 4096);
  return true;
}

void OutputFile::Write(std::string_view utf8) {
  Impl& d = *impl_;
  if (d.failed) return;
  if (d.fd < 0) {
    d.FailErrno(EBADF);
    return;
  }
  if (d.encoder)
    d.encoder->Append(utf8, d.buffer);
  else
    d.buffer.append(utf8);
  if (d.buffer.size() >= kBufferSize) d.Flush();
}

void OutputFile::EndLine() { Write("\r\n"); }

bool OutputFile::Failed() const { return impl_->failed; }

const std::string& OutputFile::Error() const { return impl_->error; }

std::size_t OutputFile::ReplacedCharacters() const {
  return impl_->replaced + (impl_->encoder ? impl_->encoder->ReplacedCount() : 0);
}

bool OutputFile::Commit() {
  Impl& d = *impl_;
  if (d.fd < 0) d.FailErrno(EBADF);
  if (!d.failed) d.Flush();
  if (!d.failed && ::fsync(d.fd) != 0) d.FailErrno(errno);
  if (!d.failed) {
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat older {};
    if (::stat(d.finalPath.c_str(), &older) == 0 && S_ISREG(older.st_mode)) mode = older.st_mode & 07777;
    if (::fchmod(d.fd, mode) != 0) d.FailErrno(errno);
  }
  if (!d.failed) {
    const int fd = d.fd;
    d.fd = -1;
    if (::close(fd) != 0) d.FailErrno(errno);
  }
  if (!d.failed && ::rename(d.tempPath.c_str(), d.finalPath.c_str()) != 0) d.FailErrno(errno);
  if (d.failed) {
    d.Discard();
    return false;
  }
  d.tempPath.clear();
  d.Discard();

  // Makes the new name itself survive a crash, not only the file's bytes.
  const std::size_t slash = d.finalPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : d.finalPath.substr(0, slash + 1);
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    // swallowed: the file is complete and in place; some file systems refuse
    // to sync a folder, which costs only durability across a crash.
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

void OutputFile::Abandon() { impl_->Discard(); }

} // namespace trevik::platform
