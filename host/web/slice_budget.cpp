#include "host/web/slice_budget.h"

#include <algorithm>
#include <cmath>

namespace slice_budget {

double sliceSeconds(bool still, double frameSoFar) {
  // A clock that jumped is no measure of the frame: it gets the least.
  if (!std::isfinite(frameSoFar)) return kLeastSlice;
  return std::max((still ? kStillFrame : kMovingFrame) - std::max(frameSoFar, 0.0), kLeastSlice);
}

}  // namespace slice_budget
