#pragma once
// Copies of a page image at smaller sizes, for the frames that show the page smaller: each is
// the picture the game's loader would make by shrinking the page as it decodes, made here once,
// so that no frame of those sizes shrinks the page at run time. The page's atlas lists them
// (`smaller: NAME, WIDTH, HEIGHT`) and the game loads the smallest that holds the page at its
// frame's scale.
#include <string>
#include <vector>

namespace assetgen {

struct SmallerPage {
  std::string fileName;  // beside the page: "<stem>-<width>.png"
  int width = 0, height = 0;
};

// The copies of a width x height page named `pageName` at each scale below 1, as the loader
// sizes a shrink: ceil(side × scale), the scale a float as the game computes it. Equal sizes are
// listed once.
std::vector<SmallerPage> smallerPagesOf(const std::string& pageName, int width, int height,
                                        const std::vector<float>& scales);
// Writes each copy beside the page file, shrunk from the page's pixels as libpng reads them, and
// the page again, the same pixels in the same compact encoding as the copies; throws
// std::runtime_error when a file cannot be read or written.
void writeSmallerPages(const std::string& pagePath, const std::vector<SmallerPage>& pages);

}  // namespace assetgen
