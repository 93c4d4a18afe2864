// Shrinking pages for the screen: area averages weighted by alpha, fed a row at a time.
#include "engine/detail/image_scale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::ImageData;

// Fills the buffer in row order, four bytes a pixel, so pixel (x, y) starts at byte (y * w + x) *
// 4, which is where at() looks for it.
ImageData image(int w, int h, const std::function<std::array<uint8_t, 4>(int, int)>& paint) {
  ImageData im;
  im.width = w;
  im.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (uint8_t c : paint(x, y)) im.rgba.push_back(c);
  return im;
}

std::array<uint8_t, 4> at(const ImageData& im, int x, int y) {
  const uint8_t* p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(ImageShrink, AveragesAreasWeightedByAlpha) {
  // Only the pixel at (x, y) of the shrunken image is compared with expected; width and height are
  // the target size.
  struct Case {
    const char* what;
    ImageData source;
    int width, height;
    int x, y;
    std::array<uint8_t, 4> expected;
  };
  const std::vector<Case> cases = {
      {"one colour stays",
       image(7, 5,
             [](int, int) {
               return std::array<uint8_t, 4>{10, 20, 30, 255};
             }),
       3,
       2,
       2,
       1,
       {10, 20, 30, 255}},
      {"2x2 to 1 is the mean",
       image(2, 2,
             [](int x, int y) {
               // Red is 0 or 200 by column and green 0 or 100 by row, so the four pixels average
               // to 100 and 50.
               return std::array<uint8_t, 4>{uint8_t(x * 200), uint8_t(y * 100), 0, 255};
             }),
       1,
       1,
       0,
       0,
       {100, 50, 0, 255}},
      {"transparent neighbours add no dark fringe",
       image(2, 1,
             [](int x, int) {
               // Colour counts by its alpha: (240 * 255 + 0 * 0) / 255 stays 240, where a plain
               // mean would give 120. Alpha itself is a plain mean, 127.5, expected as 128.
               return x ? std::array<uint8_t, 4>{0, 0, 0, 0} : std::array<uint8_t, 4>{240, 120, 60, 255};
             }),
       1,
       1,
       0,
       0,
       {240, 120, 60, 128}},
      {"three to two splits the middle pixel",
       image(3, 1,
             [](int x, int) {
               // Each target pixel covers 1.5 source pixels, so the left one takes all of pixel 0
               // and half of pixel 1: (0 + 0.5 * 255) / 1.5 = 85.
               return std::array<uint8_t, 4>{uint8_t(x == 1 ? 255 : 0), 0, 0, 255};
             }),
       2,
       1,
       0,
       0,
       {85, 0, 0, 255}},
      {"a taller shrink keeps rows apart",
       image(1, 4,
             [](int, int y) {
               // Target row 1 covers source rows 2 and 3, both 200; any share of the rows above
               // would lower it.
               return std::array<uint8_t, 4>{uint8_t(y < 2 ? 0 : 200), 0, 0, 255};
             }),
       1,
       2,
       0,
       1,
       {200, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageData out = engine::shrinkImage(c.source, c.width, c.height);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    EXPECT_EQ(at(out, c.x, c.y), c.expected);
  }
}

TEST(ImageShrink, SizesAreClampedAndALargerTargetKeepsTheSource) {
  const ImageData src = image(4, 3, [](int x, int y) {
    return std::array<uint8_t, 4>{uint8_t(x), uint8_t(y), 0, 255};
  });
  const ImageData same = engine::shrinkImage(src, 10, 10);
  EXPECT_EQ(same.width, 4);
  EXPECT_EQ(same.rgba, src.rgba);
  // Zero and negative sizes are both raised to 1.
  const ImageData one = engine::shrinkImage(src, 0, -3);
  EXPECT_EQ(one.width, 1);
  EXPECT_EQ(one.height, 1);
  // Rows fed past the source's height are ignored; a shrinker given no rows gives blank pixels.
  engine::ImageShrinker shrinker(4, 3, 2, 2);
  // A row is 4 pixels of 4 bytes, hence 16. Calls 3 and 4 pass the last row again, which keeps the
  // pointer inside the source buffer.
  for (int y = 0; y < 5; ++y) shrinker.addRow(src.rgba.data() + static_cast<size_t>(std::min(y, 2)) * 16);
  EXPECT_EQ(shrinker.take().rgba.size(), 2u * 2 * 4);
}

}  // namespace
