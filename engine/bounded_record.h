#pragma once
// The last entries of a record that a long run keeps adding to (sounds played, events, calls):
// a ring of a fixed capacity, oldest first, so that the memory it holds and the state dump it
// feeds stay the same size however long the game runs. It also counts every entry it was ever
// given, so a reader can tell how many came between two looks even after old ones went.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

// Enough for any look-back of a test or a bug report: a game's busiest minute plays well under
// a hundred sounds.
inline constexpr std::size_t kRecordCapacity = 256;

template <class T>
class BoundedRecord {
 public:
  explicit BoundedRecord(std::size_t capacity = kRecordCapacity) : capacity_(capacity) {
    assert(capacity_ > 0 && "a record holds at least one entry");
  }

  // Adds the newest entry; the oldest goes when the record is full.
  void push_back(T entry) {
    ++total_;
    if (ring_.size() < capacity_) {
      ring_.push_back(std::move(entry));
      return;
    }
    ring_[head_] = std::move(entry);
    head_ = (head_ + 1) % capacity_;
  }

  std::size_t size() const { return ring_.size(); }
  bool empty() const { return ring_.empty(); }
  std::size_t capacity() const { return capacity_; }
  // Every entry ever added (since the last clear), the ones gone included.
  std::size_t total() const { return total_; }
  // Entries that went to make room.
  std::size_t dropped() const { return total_ - ring_.size(); }

  // The i-th entry held, oldest first.
  T& operator[](std::size_t i) { return ring_[(head_ + i) % ring_.size()]; }
  const T& operator[](std::size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
  const T& back() const { return (*this)[ring_.size() - 1]; }
  T& back() { return (*this)[ring_.size() - 1]; }

  // The entry that was the n-th ever added (0 first), while it is still held; null after.
  T* entryNumber(std::size_t n) {
    if (n >= total_ || n < dropped()) return nullptr;
    return &(*this)[n - dropped()];
  }

  void clear() {
    ring_.clear();
    head_ = 0;
    total_ = 0;
  }

  template <class Record, class Value>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator() = default;
    Iterator(Record* record, std::size_t i) : record_(record), i_(i) {}
    reference operator*() const { return (*record_)[i_]; }
    pointer operator->() const { return &(*record_)[i_]; }
    reference operator[](difference_type n) const { return (*record_)[i_ + n]; }
    Iterator& operator++() { return ++i_, *this; }
    Iterator operator++(int) { return Iterator(record_, i_++); }
    Iterator& operator--() { return --i_, *this; }
    Iterator operator--(int) { return Iterator(record_, i_--); }
    Iterator& operator+=(difference_type n) { return i_ += n, *this; }
    Iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.i_ != b.i_; }
    friend bool operator<(const Iterator& a, const Iterator& b) { return a.i_ < b.i_; }
    friend bool operator>(const Iterator& a, const Iterator& b) { return a.i_ > b.i_; }
    friend bool operator<=(const Iterator& a, const Iterator& b) { return a.i_ <= b.i_; }
    friend bool operator>=(const Iterator& a, const Iterator& b) { return a.i_ >= b.i_; }

   private:
    Record* record_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = Iterator<BoundedRecord, T>;
  using const_iterator = Iterator<const BoundedRecord, const T>;
  using value_type = T;
  using size_type = std::size_t;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, ring_.size()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, ring_.size()}; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // The entries held, oldest first.
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const BoundedRecord& record, const std::vector<T>& entries) {
    return record.size() == entries.size() && std::equal(record.begin(), record.end(), entries.begin());
  }

 private:
  std::size_t capacity_;
  std::vector<T> ring_;   // grows to capacity_, then entries are replaced in place
  std::size_t head_ = 0;  // the oldest entry once the ring is full
  std::size_t total_ = 0;
};

}  // namespace engine
