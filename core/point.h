#pragma once
// A 2-D point in design units (y grows upward), the only geometry type the rules need.

namespace core {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace core
