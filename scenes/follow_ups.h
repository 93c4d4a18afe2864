#pragma once
// Timed follow-ups that a screen rebuilt for a new frame takes over from the screen it replaces
// (the new-best checks of earlier releases, sounds still to come). Each is a one-shot timer of
// the node it is kept on, so it waits while that node is paused and vanishes with it; what is
// still due can be read with the time it has left and scheduled again on the new screen. A
// follow-up is named by what it does; the owner's callback runs it when it falls due.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

class FollowUps {
 public:
  struct Due {
    std::string what;
    float timeLeft;
  };
  using Run = std::function<void(const std::string& what)>;

  // The timers are kept on `clock`, which must outlive this object or die with its owner.
  FollowUps(engine::Node& clock, Run run);
  FollowUps(const FollowUps&) = delete;
  FollowUps& operator=(const FollowUps&) = delete;

  void add(float delay, const std::string& what);
  // Drops every follow-up named `what` that has not run yet.
  void cancel(const std::string& what);
  // How many follow-ups named `what` are still to run.
  int count(const std::string& what) const;
  // Everything still to run, in the order it was added, with the time each has left.
  std::vector<Due> due() const;
  // Schedules what another screen had still to run, each with the time it had left.
  void takeOver(const std::vector<Due>& earlier);

 private:
  struct Entry {
    std::string key;
    std::string what;
  };

  engine::Node* clock_;
  Run run_;
  std::vector<Entry> entries_;
  unsigned serial_ = 0;
};
