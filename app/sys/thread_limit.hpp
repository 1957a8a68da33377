// Work that waits on another application runs on a thread of its own and is
// awaited with a time limit, so a hung application blocks only that thread.
// The threads are counted: once `limit` of them are still running, further
// work is refused at once instead of piling up more stuck threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace lumiro {

class ThreadLimit {
 public:
  explicit ThreadLimit(int limit) : shared_(std::make_shared<Shared>(limit)) {}

  // FN's answer when it comes within TIMEOUT; none when it takes longer,
  // throws, or cannot be started. A late answer is dropped by the thread.
  template <typename T, typename Fn>
  std::optional<T> run(Fn fn, std::chrono::steady_clock::duration timeout) {
    if (!shared_->enter()) return std::nullopt;
    auto slot = std::make_shared<Slot<T>>();
    try {
      std::thread([shared = shared_, slot, fn = std::move(fn)]() mutable {
        std::optional<T> answer;
        try {
          answer = fn();
        } catch (...) {
        }
        {
          std::lock_guard lock(slot->mutex);
          slot->value = std::move(answer);
          slot->done = true;
        }
        slot->cv.notify_all();
        shared->leave();
      }).detach();
    } catch (const std::system_error&) {
      shared_->leave();
      return std::nullopt;
    }
    std::unique_lock lock(slot->mutex);
    slot->cv.wait_for(lock, timeout, [&] { return slot->done; });
    return std::move(slot->value);
  }

  int running() const { return shared_->running(); }

  // Waits until no thread runs (tests, and an orderly end); false on time-out.
  bool wait_idle(std::chrono::steady_clock::duration timeout) const { return shared_->wait_idle(timeout); }

 private:
  template <typename T>
  struct Slot {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
    bool done = false;
  };

  class Shared {
   public:
    explicit Shared(int limit) : limit_(limit) {}
    bool enter() {
      std::lock_guard lock(mutex_);
      if (running_ >= limit_) return false;
      ++running_;
      return true;
    }
    void leave() {
      {
        std::lock_guard lock(mutex_);
        --running_;
      }
      idle_.notify_all();
    }
    int running() const {
      std::lock_guard lock(mutex_);
      return running_;
    }
    bool wait_idle(std::chrono::steady_clock::duration timeout) {
      std::unique_lock lock(mutex_);
      return idle_.wait_for(lock, timeout, [&] { return running_ == 0; });
    }

   private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    const int limit_;
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace lumiro
