// The share stand-in mounted for a test, through its own program and fusermount3.
#include "support/share_stand_in.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/command.h"

namespace trevik::test {

namespace {

const std::string kServer = TREVIK_SHARE_STAND_IN;

} // namespace

std::string ShareStandInMissing() {
  if (kServer.empty())
    return "the share stand-in was not built: libfuse3's development files (libfuse3-dev) were not found when the "
           "build was configured";
  if (::access(kServer.c_str(), X_OK) != 0) return "the share stand-in " + kServer + " is missing: build its target";
  struct stat st {};
  if (::stat("/dev/fuse", &st) != 0) return "there is no /dev/fuse here (a chroot or container without it)";
  if (RunCommand({"fusermount3", "--version"}).status != 0) return "fusermount3 is missing";
  return "";
}

ShareHold::ShareHold(std::string folder) : folder_(std::move(folder)) {
  char scratch[] = "/tmp/trevik-share-hold-XXXXXX";
  if (::mkdtemp(scratch) == nullptr) return;
  scratch_ = scratch;
  // The notice's reader is open before the stand-in can write to it, and the
  // stand-in's reader of the release before the test writes to that.
  if (::mkfifo((scratch_ + "/notice").c_str(), 0600) != 0 || ::mkfifo((scratch_ + "/release").c_str(), 0600) != 0)
    return;
  noticeFd_ = ::open((scratch_ + "/notice").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

ShareHold::~ShareHold() {
  Release();
  if (noticeFd_ >= 0) ::close(noticeFd_);
  if (releaseFd_ >= 0) ::close(releaseFd_);
  if (scratch_.empty()) return;
  // swallowed: a scratch folder left in /tmp holds two FIFOs and no data.
  (void)::unlink((scratch_ + "/notice").c_str());
  (void)::unlink((scratch_ + "/release").c_str());
  (void)::rmdir(scratch_.c_str());
}

std::vector<std::string> ShareHold::Arguments() const {
  return {"--hold-opendir", folder_, "--notice", scratch_ + "/notice", "--release", scratch_ + "/release"};
}

bool ShareHold::Held() {
  char line[256];
  if (!held_ && noticeFd_ >= 0 && ::read(noticeFd_, line, sizeof line) > 0) held_ = true;
  return held_;
}

bool ShareHold::WaitUntilHeld() {
  constexpr int kGuardMs = 300 * 1000;
  if (noticeFd_ < 0) return false;
  for (;;) {
    if (Held()) return true;
    pollfd notice{noticeFd_, POLLIN, 0};
    const int ready = ::poll(&notice, 1, kGuardMs);
    if (ready == 0 || (ready < 0 && errno != EINTR)) return false;
  }
}

void ShareHold::Release() {
  if (releaseFd_ >= 0 || scratch_.empty()) return;
  // The stand-in holds the FIFO open for reading from its start; a byte in
  // it, never read, lets every held request go, now and later.
  releaseFd_ = ::open((scratch_ + "/release").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (releaseFd_ < 0) return;  // swallowed: without a reader there is no stand-in left to let go.
  // A stand-in that ends between the open and the write would end the test
  // with SIGPIPE; the write fails with EPIPE instead, and the signal it
  // raised is taken here, so that the test goes on to its verdict.
  sigset_t pipeSignal;
  sigset_t before;
  ::sigemptyset(&pipeSignal);
  ::sigaddset(&pipeSignal, SIGPIPE);
  const bool blocked = ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before) == 0;
  // swallowed: EPIPE, there is no stand-in left to let go.
  (void)::write(releaseFd_, "r", 1);
  if (!blocked) return;
  const timespec now{0, 0};
  if (::sigismember(&before, SIGPIPE) == 0)
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

MountedShare::MountedShare(const std::string& source, const std::string& at, long delayMicroseconds, ShareHold* hold)
    : at_(at), hold_(hold) {
  std::vector<std::string> argv = {kServer, "--delay-us", std::to_string(delayMicroseconds), "--keep", "0"};
  if (hold != nullptr) {
    const std::vector<std::string> more = hold->Arguments();
    argv.insert(argv.end(), more.begin(), more.end());
  }
  argv.push_back(source);
  Mount(std::move(argv));
}

MountedShare::MountedShare(const std::vector<std::string>& arguments, const std::string& at) : at_(at) {
  std::vector<std::string> argv = {kServer};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Mount(std::move(argv));
}

void MountedShare::Mount(std::vector<std::string> argv) {
  argv.push_back(at_);
  const CommandResult run = RunCommand(argv);
  mounted_ = run.status == 0;
  why_ = run.err;
}

MountedShare::~MountedShare() {
  // swallowed: an unmount that fails leaves a mount that the next boot
  // clears; the test has its verdict.
  if (hold_ != nullptr) hold_->Release();
  if (mounted_) (void)RunCommand({"fusermount3", "-u", "-z", at_});
}

} // namespace trevik::test
