#pragma once
// Sends analytics events, without parameters, to the app's Java AnalyticsManager. An event that
// cannot be delivered is dropped silently; nothing is retried.
#include <string>

class FirebaseTracking {
 public:
  static void LogEvent(std::string eventName);
};
