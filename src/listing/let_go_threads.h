// Threads that their owner no longer waits for, joined by the process: once they have ended, or at its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace trevik::listing {

/// A thread with the flag it sets as the very last thing its job does, so
/// that joining it once the flag is up waits for nothing but its exit.
struct EndingThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

/// Starts `job` on a thread of its own whose flag rises once the job, and
/// everything it captured, is gone. Throws std::system_error as std::thread.
EndingThread StartEndingThread(std::function<void()> job);

/// Hands `threads` to the process, without waiting for any: it joins those
/// that have ended at the next JoinEndedLetGoThreads(), and EndOfProgram()
/// ends the process without waiting for the rest; should the process end
/// otherwise, it joins them after main returns, before the libraries that
/// they use are torn down. No thread is ever detached: a detached thread
/// that was still running when the process ended, or that ended while it
/// was being detached, broke the thread library's own state under MinGW.
void LetGoThreads(std::vector<EndingThread> threads);

/// Joins the let-go threads that have ended; waits for none that still
/// runs. The first call also makes the process's keeper of them, which
/// must be made before any worker runs, so that it outlives what they use
/// (the read-ahead calls it as it starts).
void JoinEndedLetGoThreads();

/// How many let-go threads are not joined yet (for tests).
std::size_t LetGoThreadsKept();

/// The program's end with `status`, for main once all it does is done (its
/// files written, its window gone): joins the let-go threads that have
/// ended, and returns `status` for main to return when none still runs.
/// When one does (a read let go at a cancel, waiting on a hung share for an
/// answer that may never come), the process ends here at once with
/// `status`, its threads with it, once the C library's streams are flushed,
/// without running what a return from main would (platform::EndProcessNow()):
/// neither waiting for them nor tearing down, under a running thread, what
/// the thread library holds. Only the answers to the requests in flight
/// keep the process, not its user.
[[nodiscard]] int EndOfProgram(int status);

} // namespace trevik::listing
