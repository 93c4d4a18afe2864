#pragma once
// A gate that a test backend's decode waits at, on the texture cache's worker thread, until the
// test opens it: what the cache does while a decode is still running can then be checked.
#include <condition_variable>
#include <mutex>

class DecodeGate {
 public:
  void wait() const {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  bool open_ = false;
};
