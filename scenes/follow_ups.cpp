/*
 * Keeps a list of pending follow-ups beside the clock's one-shot timers, each entry tied to its
 * timer by a key. An entry leaves the list when its timer fires or when it is cancelled, so the
 * list is what due reports and what takeOver can schedule on another object.
 */
#include "scenes/follow_ups.h"

#include <algorithm>
#include <utility>

#include "engine/node.h"

FollowUps::FollowUps(engine::Node& clock, Run run) : clock_(&clock), run_(std::move(run)) {}

void FollowUps::add(float delay, const std::string& what) {
  // The serial number keeps the keys apart even when two follow-ups share a name.
  Entry entry{"follow_up_" + std::to_string(serial_++), what};
  clock_->scheduleOnce(
      [this, key = entry.key](float) {
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
        if (found == entries_.end()) return;
        // The name is copied and the entry erased before the call, because run_ may add or cancel
        // follow-ups and so change entries_.
        const std::string what = found->what;
        entries_.erase(found);
        run_(what);
      },
      std::max(delay, 0.0f), entry.key);
  entries_.push_back(std::move(entry));
}

void FollowUps::cancel(const std::string& what) {
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.what != what) return false;
    clock_->unschedule(e.key);
    return true;
  });
}

int FollowUps::count(const std::string& what) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.what == what; }));
}

std::vector<FollowUps::Due> FollowUps::due() const {
  std::vector<Due> left;
  for (const Entry& e : entries_) left.push_back({e.what, std::max(clock_->timeLeft(e.key), 0.0f)});
  return left;
}

void FollowUps::takeOver(const std::vector<Due>& earlier) {
  for (const Due& d : earlier) add(d.timeLeft, d.what);
}
