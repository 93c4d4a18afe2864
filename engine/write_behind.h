#pragma once
// Writes batches of files in the background, in the order they were handed over, so that a
// frame that stores the game does not wait for the disk's fsyncs. Each file is replaced
// atomically; a batch stops at its first file that cannot be written, so a file that depends on
// an earlier one (the saved game on the settings beside it) is never written without it. A batch
// not yet started is replaced by a newer one naming the same files: each is a whole snapshot, and
// an earlier snapshot never lands after a later one.
//
// Without a worker (the default; a host without threads) a batch is written at once, in the
// caller's frame. Outcomes are told on the thread that calls deliver() or drain().
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class WriteBehind {
 public:
  struct File {
    std::string path;
    std::string bytes;
  };
  struct Outcome {
    // How many of the batch's files are in place; all of them when ok.
    std::size_t written = 0;
    bool ok = true;
    std::string why;  // the failure, as writeFileAtomically gives it
  };
  using Done = std::function<void(const Outcome&)>;

  WriteBehind() = default;
  // Finishes the batches handed over (nothing is lost), then stops; outcomes not yet delivered
  // are not told.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // From now on batches are written on a thread of their own.
  void startWorker();
  bool hasWorker() const { return worker_.joinable(); }

  // Hands a batch over; `done` hears its outcome (a batch replaced by a newer one is not told).
  void submit(std::vector<File> files, Done done);
  // Waits until every batch handed over is written, then tells their outcomes. Called before
  // anything else writes the same files, and before the process ends or leaves the foreground.
  void drain();
  // Tells the outcomes of the batches finished so far; true when there were any.
  bool deliver();
  // Whether a batch is waiting or being written.
  bool busy() const;

  // Batches replaced by a newer one before they started, since the start.
  unsigned long superseded() const;

 private:
  struct Batch {
    std::vector<File> files;
    Done done;
  };
  struct Finished {
    Done done;
    Outcome outcome;
  };

  static Outcome write(const std::vector<File>& files);
  // Tells the current context's write observer of the files in place (on the caller's thread).
  static void notifyWritten(const std::vector<std::string>& paths);
  void work();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<Finished> finished_;
  std::vector<std::string> writtenPaths_;
  unsigned long superseded_ = 0;
  std::thread worker_;
};

}  // namespace engine
