/*
 * Batches pass from submit() through queue_ to the worker, which writes them one at a time with
 * mutex_ released and leaves the results in finished_ and writtenPaths_ for deliver() to tell on
 * its caller's thread. The one condition variable serves both directions: it wakes the worker for
 * a new batch or a stop, and drain() when a batch is finished.
 */
#include "engine/write_behind.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/files.h"

namespace engine {

namespace {

// Compares paths in order and ignores the bytes; the same files listed in another order do not
// match.
bool sameFiles(const std::vector<WriteBehind::File>& a, const std::vector<WriteBehind::File>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const WriteBehind::File& x, const WriteBehind::File& y) { return x.path == y.path; });
}

}  // namespace

WriteBehind::~WriteBehind() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void WriteBehind::startWorker() {
  if (worker_.joinable()) return;
  worker_ = std::thread([this] { work(); });
}

WriteBehind::Outcome WriteBehind::write(const std::vector<File>& files) {
  Outcome outcome;
  for (const File& file : files) {
    if (!replaceFileAtomically(file.path, file.bytes, &outcome.why)) {
      outcome.ok = false;
      break;
    }
    ++outcome.written;
  }
  return outcome;
}

void WriteBehind::notifyWritten(const std::vector<std::string>& paths) {
  if (Context* context = Context::current())
    for (const std::string& path : paths) context->files().notifyWritten(path);
}

void WriteBehind::submit(std::vector<File> files, Done done) {
  // Without a worker, `done` has run by the time submit() returns.
  if (!worker_.joinable()) {
    const Outcome outcome = write(files);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < outcome.written; ++i) paths.push_back(files[i].path);
    notifyWritten(paths);
    if (done) done(outcome);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Only the last waiting batch can be replaced: with A then B queued, a new A goes behind B. A
    // batch being written has already left the queue.
    if (!queue_.empty() && sameFiles(queue_.back().files, files)) {
      queue_.back() = {std::move(files), std::move(done)};
      ++superseded_;
    } else {
      queue_.push_back({std::move(files), std::move(done)});
    }
  }
  changed_.notify_all();
}

void WriteBehind::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left to write
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    // Stands for the popped batch while the lock is released; without it drain() and busy() would
    // take an empty queue for finished work.
    writing_ = true;
    lock.unlock();
    Outcome outcome = write(batch.files);
    lock.lock();
    // A failed batch still reports its earlier files: if the second of three fails, the first path
    // is listed.
    for (std::size_t i = 0; i < outcome.written; ++i) writtenPaths_.push_back(batch.files[i].path);
    finished_.push_back({std::move(batch.done), std::move(outcome)});
    writing_ = false;
    changed_.notify_all();
  }
}

void WriteBehind::drain() {
  if (worker_.joinable()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }
  deliver();
}

bool WriteBehind::deliver() {
  std::vector<Finished> finished;
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but told after it is released, so a callback may call submit()
    // without deadlocking.
    finished.swap(finished_);
    paths.swap(writtenPaths_);
  }
  notifyWritten(paths);
  for (Finished& f : finished)
    if (f.done) f.done(f.outcome);
  return !finished.empty();
}

bool WriteBehind::busy() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || writing_;
}

unsigned long WriteBehind::superseded() const {
  std::lock_guard lock(mutex_);
  return superseded_;
}

}  // namespace engine
