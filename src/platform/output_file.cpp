// The line output file on every system: its buffer, its writer thread, its lifecycle and its commit rules.
#include "platform/output_file.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/address_space.h"
#include "platform/code_page.h"
#include "platform/output_file_system.h"

namespace trevik::platform {

namespace sys = output_file_system;

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// A file written past this many bytes is written on by a thread of its own,
// in larger buffers, of which this many may wait for it before the caller
// does: a failure of the system is then known within a few MiB of the bytes
// it refused, and in a smaller file within one buffer.
constexpr std::uint64_t kBackgroundFrom = std::uint64_t{1} << 20;
constexpr std::size_t kBackgroundBufferSize = std::size_t{1} << 20;
constexpr std::size_t kQueuedBuffers = 2;
// Long enough for another run's copy into the same file, not so long that a
// file someone keeps locked stops the run for good.
constexpr auto kLockPatience = std::chrono::seconds(30);
constexpr auto kLockRetry = std::chrono::milliseconds(20);

} // namespace

struct OutputFile::Impl {
  sys::FilesHandle files;  // none while nothing is open
  std::unique_ptr<CodePageEncoder> encoder;  // none where lines go as bytes
  std::size_t replaced = 0;                  // by encoders of this file already dropped
  std::string buffer;
  std::string error;
  bool failed = false;
  std::uint64_t handedOut = 0;  // bytes given to the system so far

  // The writes of a large file run on a thread of their own while the
  // caller fills the next buffer: the system's work per page of a file costs
  // more than making the lines. A failure there is noticed by the caller in
  // its next Write(), so that Failed() changes only within the caller's calls.
  std::size_t bufferLimit = kBufferSize;
  bool writerTried = false;
  std::thread writer;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queued;  // full buffers, in the file's order
  std::vector<std::string> spare;  // written buffers, for reuse
  bool writing = false;            // the writer holds a buffer
  bool stopWriter = false;
  std::string writerError;                 // the writer's first failure
  std::atomic<bool> writerFailed{false};  // writerError is set

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }
  // Takes a step's failure as the file's; true when the step succeeded.
  template <class T>
  bool Take(const SystemResult<T>& result) {
    if (!result) Fail(result.Error());
    return static_cast<bool>(result);
  }
  void Append(std::string_view bytes) {
    if (encoder)
      encoder->Append(bytes, buffer);
    else
      buffer.append(bytes);
  }
  void WriteLoop();
  void StartWriter();
  void Drain();
  void StopWriter();
  void NoticeWriterFailure();
  // Whether a write may go into the buffer now: false once the file failed,
  // which a failure of the writer's, taken here, makes it.
  bool TakesMore();
  void Flush();
  SystemStatus WaitForTargetLock();
  void Discard();
};

void OutputFile::Impl::WriteLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [&] { return stopWriter || !queued.empty(); });
    if (stopWriter) return;
    std::string bytes = std::move(queued.front());
    queued.pop_front();
    writing = true;
    const bool skip = !writerError.empty();  // nothing more goes into a failed file
    lock.unlock();
    std::string err;
    if (!skip) {
      const SystemStatus wrote = sys::WriteOut(*files, bytes);
      if (!wrote) err = wrote.Error();
    }
    bytes.clear();
    lock.lock();
    if (!err.empty() && writerError.empty()) {
      writerError = std::move(err);
      writerFailed.store(true, std::memory_order_release);
    }
    spare.push_back(std::move(bytes));
    writing = false;
    changed.notify_all();
  }
}

void OutputFile::Impl::StartWriter() {
  writerTried = true;
  // The thread and its larger buffers are for speed alone: all of them are
  // taken here, before the first is handed over, so that writing never
  // needs memory beyond them, and where the address space cannot spare them
  // the file goes on in the small buffer, by the caller, as each one fills.
  constexpr std::size_t kBuffers = kQueuedBuffers + 2;  // queued, in the writer's hand, being filled
  if (!RoomToSpare(kBuffers * (kBackgroundBufferSize + 4096)) || !RoomForAnotherThread()) return;
  try {
    spare.reserve(kBuffers);
    for (std::size_t i = 0; i + 1 < kBuffers; ++i) {
      spare.emplace_back();
      spare.back().reserve(kBackgroundBufferSize + 4096);
    }
    buffer.reserve(kBackgroundBufferSize + 4096);
  } catch (const std::bad_alloc&) {
    // swallowed: the buffers go again, and the file is written as before.
    spare.clear();
    spare.shrink_to_fit();
    return;
  }
  try {
    writer = std::thread([this] { WriteLoop(); });
    bufferLimit = kBackgroundBufferSize;
  } catch (const std::system_error&) {
    // swallowed: without a thread of its own the file is written by the
    // caller, as each buffer fills.
    spare.clear();
    spare.shrink_to_fit();
  }
}

void OutputFile::Impl::Drain() {
  if (!writer.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return queued.empty() && !writing; });
  if (!writerError.empty()) Fail(writerError);
}

void OutputFile::Impl::StopWriter() {
  if (writer.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopWriter = true;
    }
    changed.notify_all();
    writer.join();
  }
  queued.clear();
  spare.clear();
  bufferLimit = kBufferSize;
  writerTried = false;
  writing = stopWriter = false;
  writerError.clear();
  writerFailed.store(false);
}

void OutputFile::Impl::NoticeWriterFailure() {
  const std::lock_guard<std::mutex> lock(mutex);
  if (!writerError.empty()) Fail(writerError);
}

bool OutputFile::Impl::TakesMore() {
  if (failed) return false;
  if (!files) {
    Fail(sys::NotOpenReason());
    return false;
  }
  // The writer's failure is taken here, between two lines, and never while
  // the caller looks elsewhere.
  if (writerFailed.load(std::memory_order_acquire)) {
    NoticeWriterFailure();
    return false;
  }
  return true;
}

void OutputFile::Impl::Flush() {
  if (failed) return;
  handedOut += buffer.size();
  if (!writer.joinable()) {
    // swallowed: a failure is the file's own from here on, in `failed`.
    (void)Take(sys::WriteOut(*files, buffer));
    buffer.clear();
    if (!failed && !writerTried && handedOut >= kBackgroundFrom) StartWriter();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return queued.size() < kQueuedBuffers || !writerError.empty(); });
  if (!writerError.empty()) {
    Fail(writerError);
    buffer.clear();
    return;
  }
  queued.push_back(std::move(buffer));
  buffer.clear();
  if (!spare.empty()) {
    buffer = std::move(spare.back());
    spare.pop_back();
  }
  lock.unlock();
  changed.notify_all();
  buffer.reserve(bufferLimit + 4096);
}

SystemStatus OutputFile::Impl::WaitForTargetLock() {
  // Two runs copying into one file take turns: each list goes in whole.
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    switch (sys::TryLockTarget(*files)) {
    case sys::LockTry::Taken:
      return Done{};
    case sys::LockTry::NoLocks:
      // swallowed: a file system without locks is written unlocked, as a
      // plain open of it would be.
      return Done{};
    case sys::LockTry::Busy:
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return SystemStatus::Failure("another program keeps the file locked");
    std::this_thread::sleep_for(kLockRetry);
  }
}

void OutputFile::Impl::Discard() {
  // What still waits to be written goes with the file.
  StopWriter();
  files.reset();
  buffer.clear();
  buffer.shrink_to_fit();
  if (encoder) replaced += encoder->ReplacedCount();
  encoder.reset();
}

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, LineBytes lines) {
  Impl& d = *impl_;
  d.Discard();
  d.failed = false;
  d.error.clear();
  d.replaced = 0;

  SystemResult<sys::FilesHandle> resolved = sys::ResolvePath(path);
  if (!d.Take(resolved)) return false;
  if (const std::string codePage = lines == LineBytes::CodePage ? sys::LinesCodePage() : std::string();
      !codePage.empty()) {
    d.encoder = std::make_unique<CodePageEncoder>(codePage);
    if (!d.encoder->IsOpen()) {
      d.Fail(d.encoder->Error());
      d.encoder.reset();
      return false;
    }
  }
  if (!d.Take(sys::OpenTemporary(**resolved))) {
    d.encoder.reset();
    return false;
  }
  d.files = std::move(*resolved);
  d.handedOut = 0;
  d.buffer.reserve(kBufferSize + 4096);
  return true;
}

void OutputFile::Write(std::string_view bytes) {
  Impl& d = *impl_;
  if (!d.TakesMore()) return;
  d.Append(bytes);
  if (d.buffer.size() >= d.bufferLimit) d.Flush();
}

void OutputFile::EndLine() { Write("\r\n"); }

// Each part goes through the code page's encoder on its own, as it would
// written apart.
void OutputFile::WriteLine(std::string_view first, std::string_view second, std::string_view third) {
  Impl& d = *impl_;
  if (!d.TakesMore()) return;
  d.Append(first);
  d.Append(second);
  d.Append(third);
  d.buffer.append("\r\n");
  if (d.buffer.size() >= d.bufferLimit) d.Flush();
}

bool OutputFile::Failed() const { return impl_->failed; }

bool OutputFile::TemporaryIsNameless() const { return impl_->files && sys::TemporaryIsNameless(*impl_->files); }

const std::string& OutputFile::Error() const { return impl_->error; }

std::size_t OutputFile::ReplacedCharacters() const {
  return impl_->replaced + (impl_->encoder ? impl_->encoder->ReplacedCount() : 0);
}

bool OutputFile::Finish() {
  Impl& d = *impl_;
  if (!d.files) d.Fail(sys::NotOpenReason());
  if (!d.failed) d.Flush();
  d.Drain();
  d.StopWriter();
  return !d.failed;
}

bool OutputFile::Commit() {
  Impl& d = *impl_;
  // swallowed: a failure stays in `failed`, which decides below.
  (void)Finish();
  if (!d.failed) {
    if (sys::CopiesIn(*d.files)) {
      // Into the older file only under its lock, and only the file that was
      // there at the start (CopyIn checks).
      if (d.Take(d.WaitForTargetLock())) (void)d.Take(sys::CopyIn(*d.files));
    } else {
      // Synced before it takes the name, so that a crash never leaves the
      // name on a file whose bytes are not on the disk.
      if (d.Take(sys::SyncTemporary(*d.files))) (void)d.Take(sys::PutInPlace(*d.files));
    }
  }
  d.Discard();
  return !d.failed;
}

void OutputFile::Abandon() { impl_->Discard(); }

} // namespace trevik::platform
