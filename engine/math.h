#pragma once
// Plain geometry and colour types of the engine layer. Design units, y grows upward.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  // All four edges count as inside, so a zero-sized rectangle contains its origin; one with a
  // negative width or height contains nothing.
  bool containsPoint(Vec2 p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
  constexpr bool operator==(const Rect&) const = default;
};

// The least and the most x and y of a non-empty range of anything with an x and a y (Vec2, a
// vertex), and the smallest axis-aligned rectangle that holds them all: a node's box in its
// parent, the span of a quad (whose culling compares the corners as they are).
struct Extent {
  Vec2 min, max;
};

template <class Points>
constexpr Extent extentOf(const Points& points) {
  auto first = std::begin(points);
  float minX = first->x, maxX = minX, minY = first->y, maxY = minY;
  for (const auto& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Extent e{{minX, minY}, {maxX, maxY}};
  return e;
}

template <class Points>
constexpr Rect boundingBox(const Points& points) {
  const Extent e = extentOf(points);
  return {e.min.x, e.min.y, e.max.x - e.min.x, e.max.y - e.min.y};
}

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
  static const Color3B WHITE, BLACK;
};
// Defined outside the struct because Color3B is incomplete inside its own body; inline lets
// several source files include the header.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color4B&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this ∘ other: apply `other` first, then this.
  constexpr AffineTransform operator*(const AffineTransform& o) const {
    // Moving by (10, 0) * scaling by 2 sends (1, 1) to (12, 2); with the operands swapped it goes
    // to (22, 2).
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  AffineTransform inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; the identity is returned instead of
    // dividing by zero.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is carried back through the inverted matrix: for scale 2 and tx = 10, ia is 0.5
    // and the new tx is -5, so 12 returns to 1.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

}  // namespace engine
