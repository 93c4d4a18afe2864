#pragma once
// The visible area of the design space, read afresh from the view at every call.
#include "engine/math.h"

class VisibleRect {
 public:
  static engine::Vec2 center();
};
