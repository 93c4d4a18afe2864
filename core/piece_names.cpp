/*
 * Looks up a shape's spoken name in a table built on first use, with a general word for any other
 * index.
 */
#include "core/piece_names.h"

#include <array>

#include "core/shape.h"

namespace core {

const std::string& pieceName(int shape) {
  // In the order of the shape table (core/shape.cpp).
  static const std::array<std::string, kShapeCount> kNames = {
      "single block",
      "bar of two, across",
      "bar of three, across",
      "bar of four, across",
      "bar of two, down",
      "bar of three, down",
      "bar of four, down",
      "square of four",
      "corner of three, bottom left",
      "corner of three, bottom right",
      "corner of three, top right",
      "corner of three, top left",
      "corner of five, bottom left",
      "corner of five, bottom right",
      "corner of five, top left",
      "corner of five, top right",
  };
  static const std::string kUnknown = "piece";
  // Both choices are static strings, so the returned reference stays valid after the call. The
  // range test has to come before the indexing, which checks nothing itself.
  return shape >= 0 && shape < kShapeCount ? kNames[static_cast<std::size_t>(shape)] : kUnknown;
}

}  // namespace core
