// The bounding box of a set of points, whatever their order and sign, of anything with x and y.
#include <gtest/gtest.h>

#include <vector>

#include "engine/math.h"
#include "engine/render_queue.h"

using engine::Rect;
using engine::Vec2;

TEST(BoundingBoxTest, HoldsEveryPointAndNoMore) {
  struct Case {
    std::vector<Vec2> points;
    Rect box;
  };
  const Case cases[] = {
      {{{3, 4}}, {3, 4, 0, 0}},
      {{{0, 0}, {10, 5}}, {0, 0, 10, 5}},
      {{{10, 5}, {0, 0}}, {0, 0, 10, 5}},
      // A quad turned by 45 degrees: its corners are the middles of the box's sides.
      {{{0, -5}, {5, 0}, {0, 5}, {-5, 0}}, {-5, -5, 10, 10}},
      // The first point is neither the least nor the most either way.
      {{{2, 2}, {-3, 7}, {6, -1}}, {-3, -1, 9, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::boundingBox(c.points), c.box) << c.points.size() << " points";
  // A quad's vertices, as the render queue holds them.
  const engine::Vertex quad[4] = {{-2, 1, {}, 0, 0}, {8, 1, {}, 1, 0}, {8, 9, {}, 1, 1}, {-2, 9, {}, 0, 1}};
  EXPECT_EQ(engine::boundingBox(quad), Rect(-2, 1, 10, 8));
  const engine::Extent e = engine::extentOf(quad);
  EXPECT_EQ(e.min, Vec2(-2, 1));
  EXPECT_EQ(e.max, Vec2(8, 9));
}
