/*
 * Keeps one replaceable source and asks it afresh on every javaSide() call.
 */
#include "services/java_side.h"

#include <utility>

namespace {
JavaSideSource& source() {
  static JavaSideSource named;
  return named;
}
}  // namespace

void setJavaSideSource(JavaSideSource source_) { source() = std::move(source_); }

const JavaSide* javaSide() { return source() ? &source()() : nullptr; }
