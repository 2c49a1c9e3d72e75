// The process's keeper of the threads let go at a cancel: joins the ended ones as it goes, and ends without the rest.
#include "listing/let_go_threads.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>

#include "platform/process_end.h"
#include "platform/process_id.h"

namespace trevik::listing {

namespace {

class Keeper {
public:
  // At the end of a process that did not end through EndOfProgram(): a
  // worker let go at a cancel ends after the request it is in, which the end
  // waits for rather than tear the process down under a running thread.
  ~Keeper() {
    for (EndingThread& t : TakeAll()) t.thread.join();
  }

  void Add(std::vector<EndingThread> threads) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ForgetAParentsThreads();
    try {
      threads_.reserve(threads_.size() + threads.size());
    } catch (const std::bad_alloc&) {
      // swallowed: with no room to keep them, they are left to end on their
      // own as before; a joinable thread destroyed would end the program.
      for (EndingThread& t : threads)
        if (t.thread.joinable()) t.thread.detach();
      return;
    }
    for (EndingThread& t : threads)
      if (t.thread.joinable()) threads_.push_back(std::move(t));
  }

  // Joined outside the lock: another caller need not wait for the exits.
  void JoinEnded() {
    std::vector<EndingThread> ended;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ForgetAParentsThreads();
      for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->ended->load()) {
          ended.push_back(std::move(*it));
          it = threads_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (EndingThread& t : ended) t.thread.join();
  }

  std::size_t Kept() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ForgetAParentsThreads();
    return threads_.size();
  }

private:
  // In a child forked from the process that let them go, the threads are
  // not there: joining one would read what the fork took away, and a
  // thread object that is still joinable may not be destroyed, so they are
  // left to the child's end as they are (the leak of a forked child).
  void ForgetAParentsThreads() {
    const std::uint64_t process = platform::CurrentProcessId();
    if (process == process_) return;
    process_ = process;
    if (!threads_.empty()) new std::vector<EndingThread>(std::exchange(threads_, {}));
  }

  std::vector<EndingThread> TakeAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ForgetAParentsThreads();
    return std::exchange(threads_, {});
  }

  std::mutex mutex_;
  std::uint64_t process_ = platform::CurrentProcessId();
  std::vector<EndingThread> threads_;
};

Keeper& TheKeeper() {
  static Keeper keeper;
  return keeper;
}

} // namespace

EndingThread StartEndingThread(std::function<void()> job) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([job = std::move(job), ended]() mutable {
    job();
    // What the job holds (the read-ahead's parts, for a worker) goes before
    // the flag rises, so that a join after it waits for the exit alone.
    job = nullptr;
    ended->store(true);
  });
  return {std::move(thread), std::move(ended)};
}

void LetGoThreads(std::vector<EndingThread> threads) { TheKeeper().Add(std::move(threads)); }

void JoinEndedLetGoThreads() { TheKeeper().JoinEnded(); }

std::size_t LetGoThreadsKept() { return TheKeeper().Kept(); }

int EndOfProgram(int status) {
  JoinEndedLetGoThreads();
  if (LetGoThreadsKept() == 0) return status;
  // What the C library still buffers would be lost at an end this quick.
  std::fflush(nullptr);  // swallowed: nothing of the program's own is written through it
  platform::EndProcessNow(status);
}

} // namespace trevik::listing
