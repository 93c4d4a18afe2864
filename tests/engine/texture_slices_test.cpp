// Decoding in slices (a page without threads): a PNG decoded a few rows at a time gives the
// pixels of a whole decode, a broken one fails, and the texture cache takes at most one slice a
// frame, of the length the frame gives, hands the texture over once the last slice is done
// (with the spare rows reserved below it, transparent), and lets a load take over.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/files.h"
#include "engine/sdl/libpng_decode.h"
#include "engine/sdl/libpng_encode.h"
#include "engine/sdl/libpng_steps.h"
#include "engine/texture_cache.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Progress = engine::ImageDecodeSteps::Progress;

constexpr int kWide = 37, kHigh = 101;  // a few slices' worth of rows, odd sizes for the shrink

std::string picture() {
  auto png = engine::sdl::encodePngRows(kWide, kHigh, [](int y, uint8_t* rgba) {
    for (int x = 0; x < kWide; ++x) {
      rgba[x * 4 + 0] = static_cast<uint8_t>(x * 7);
      rgba[x * 4 + 1] = static_cast<uint8_t>(y * 3);
      rgba[x * 4 + 2] = static_cast<uint8_t>(x ^ y);
      rgba[x * 4 + 3] = static_cast<uint8_t>(128 + (x + y) % 128);
    }
  });
  return png.value_or("");
}

// Steps of no time at all: each decodes the fewest rows a step takes. Returns how many steps
// it took, or -1 when it failed.
int stepThrough(engine::ImageDecodeSteps& steps) {
  for (int n = 1; n < 10000; ++n) {
    const Progress p = steps.step(0);
    if (p == Progress::Done) return n;
    if (p == Progress::Failed) return -1;
  }
  return 0;
}

TEST(PngSteps, SlicesGiveTheWholeDecodesPixels) {
  const std::string png = picture();
  ASSERT_FALSE(png.empty()) << "libpng is not built in";
  for (float scale : {1.0f, 0.5f, 0.3f}) {
    auto steps = engine::sdl::startPngDecodeInSteps(png, scale, nullptr, 0, 0);
    ASSERT_NE(steps, nullptr);
    EXPECT_GT(stepThrough(*steps), 3) << "not in slices at scale " << scale;
    std::optional<engine::ImageData> sliced = steps->take();
    std::optional<engine::ImageData> whole = engine::sdl::decodePngWithLibpng(png, scale);
    ASSERT_TRUE(sliced && whole);
    EXPECT_EQ(sliced->width, whole->width);
    EXPECT_EQ(sliced->height, whole->height);
    EXPECT_TRUE(sliced->rgba == whole->rgba) << "scale " << scale;
  }
  // Into memory given, with a pitch wider than the rows: the rows land in place, the rest is
  // left alone.
  const size_t pitch = kWide * 4 + 12;
  std::vector<uint8_t> memory(pitch * kHigh, 0xAB);
  const engine::PixelMemory into{memory.data(), pitch};
  auto steps = engine::sdl::startPngDecodeInSteps(png, 1, &into, kWide, kHigh);
  ASSERT_NE(steps, nullptr);
  EXPECT_GT(stepThrough(*steps), 3);
  ASSERT_TRUE(steps->take().has_value());
  const std::optional<engine::ImageData> whole = engine::sdl::decodePngWithLibpng(png);
  for (int y = 0; y < kHigh; ++y) {
    ASSERT_EQ(std::memcmp(memory.data() + y * pitch, whole->rgba.data() + y * kWide * 4, kWide * 4), 0) << "row " << y;
    EXPECT_EQ(memory[y * pitch + kWide * 4], 0xAB);
  }
  EXPECT_EQ(engine::sdl::startPngDecodeInSteps(png, 1, &into, kWide + 1, kHigh), nullptr) << "the wrong size";
}

TEST(PngSteps, ABrokenFileFailsAndIsNeverTaken) {
  const std::string png = picture();
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(engine::sdl::startPngDecodeInSteps("not a png", 1, nullptr, 0, 0), nullptr);
  EXPECT_EQ(engine::sdl::startPngDecodeInSteps(png.substr(0, 20), 1, nullptr, 0, 0), nullptr) << "cut in its header";
  // Cut in its pixels: the header reads, a later slice fails.
  auto steps = engine::sdl::startPngDecodeInSteps(png.substr(0, png.size() / 2), 1, nullptr, 0, 0);
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(stepThrough(*steps), -1);
  EXPECT_EQ(steps->step(0), Progress::Failed);
  EXPECT_FALSE(steps->take().has_value());
}

class SizedTexture final : public engine::Texture {
 public:
  SizedTexture(int w, int h) : Texture(w, h) {}
};

// A backend whose decodes in slices take `kSlices` steps each, of a 5 x 3 image of 1s (written
// a row a step into memory given); whole decodes are counted, and so are the lengths asked for.
class SlicedBackend final : public engine::TextureBackend {
 public:
  static constexpr int kSlices = 4;
  static constexpr int kWidth = 5, kHeight = 3;
  class Steps final : public engine::ImageDecodeSteps {
   public:
    Steps(const SlicedBackend& backend, const engine::PixelMemory* into)
        : backend_(backend), into_(into ? *into : engine::PixelMemory{}) {}
    Progress step(double seconds) override {
      ++backend_.slices;
      backend_.asked.push_back(seconds);
      if (into_.pixels && done_ < kHeight) std::memset(into_.pixels + done_ * into_.pitch, 1, kWidth * 4);
      return ++done_ == kSlices ? Progress::Done : Progress::Working;
    }
    std::optional<engine::ImageData> take() override {
      engine::ImageData image;
      image.width = kWidth;
      image.height = kHeight;
      if (!into_.pixels) image.rgba.assign(kWidth * kHeight * 4, 1);
      return image;
    }

   private:
    const SlicedBackend& backend_;
    engine::PixelMemory into_;
    int done_ = 0;
  };
  std::optional<engine::ImageData> decodeFile(const std::string&) const override {
    ++wholeDecodes;
    engine::ImageData image;
    image.width = 5;
    image.height = 3;
    image.rgba.assign(5 * 3 * 4, 2);
    return image;
  }
  std::unique_ptr<engine::ImageDecodeSteps> startDecodeInSteps(const std::string&, float,
                                                               const engine::PixelMemory* into, int width,
                                                               int height) const override {
    if (into && (width != kWidth || height != kHeight)) return nullptr;
    return std::make_unique<Steps>(*this, into);
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    made = image;
    return std::make_shared<SizedTexture>(image.width, image.height);
  }
  bool updateTexture(engine::Texture&, int, int, const engine::ImageData&) override { return false; }
  mutable std::atomic<int> slices{0}, wholeDecodes{0};
  mutable std::vector<double> asked;  // the length of each step
  engine::ImageData made;             // the image of the last texture made
};

// The first bytes of a PNG declaring width x height, as the cache reads a size from a header.
std::string pngHeader(uint32_t width, uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
  bytes.append(std::string("\x08\x06\0\0\0\0\0\0\0", 9));
  return bytes;
}

class TextureSlices : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("nf-slices-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const char* name : {"a.png", "b.png"}) std::ofstream(dir_ / name) << "x";
    std::ofstream(dir_ / "tall.png", std::ios::binary) << pngHeader(SlicedBackend::kWidth, SlicedBackend::kHeight);
    context_->files().setAssetsRoot(dir_.string());
    engine::TextureCache& textures = context_->textures();
    textures.setBackend(&backend_);
    textures.setWorkerThreadEnabled(false);
    textures.setDecodeSlice(0.001);
  }
  void TearDown() override {
    context_->textures().setBackend(nullptr);
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  SlicedBackend backend_;
  fs::path dir_;
};

TEST_F(TextureSlices, AnAwaitedLoadTakesASliceAFrameAndComesAfterTheLast) {
  engine::TextureCache& textures = context_->textures();
  engine::Texture* got = nullptr;
  int calls = 0;
  textures.addImageAsync("a.png", [&](engine::Texture* t) {
    got = t;
    ++calls;
  });
  for (int frame = 1; frame < SlicedBackend::kSlices; ++frame) {
    textures.allowNextSlice();
    textures.pollAsyncLoads();
    textures.pollAsyncLoads();  // a second step of game time in the same frame takes no slice
    EXPECT_EQ(backend_.slices, frame);
    EXPECT_TRUE(textures.hasPendingLoads());
    EXPECT_EQ(calls, 0) << "before its slices were done, frame " << frame;
  }
  textures.allowNextSlice();
  textures.pollAsyncLoads();  // the last slice, and the texture handed over
  EXPECT_EQ(backend_.slices, SlicedBackend::kSlices);
  ASSERT_EQ(calls, 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(textures.getTextureForKey("a.png"), got);
  EXPECT_FALSE(textures.hasPendingLoads());
  EXPECT_EQ(backend_.wholeDecodes, 0);
}

TEST_F(TextureSlices, DecodesAheadGoOneSliceAFrameAndALoadTakesOverHalfWay) {
  engine::TextureCache& textures = context_->textures();
  textures.preloadImage("a.png");
  textures.preloadImage("b.png");
  for (int frame = 0; frame < SlicedBackend::kSlices; ++frame) {
    textures.allowNextSlice();
    EXPECT_TRUE(textures.decodeOneAhead());
    EXPECT_FALSE(textures.decodeOneAhead()) << "a second slice in one frame";
  }
  EXPECT_EQ(backend_.slices, SlicedBackend::kSlices);
  textures.allowNextSlice();
  ASSERT_TRUE(textures.decodeOneAhead());  // b's first slice
  textures.pollAsyncLoads();
  ASSERT_NE(textures.getTextureForKey("a.png"), nullptr);
  // b is asked for with its decode under way: it is decoded here and now, whole.
  engine::Texture* b = textures.addImage("b.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(backend_.wholeDecodes, 1);
  textures.allowNextSlice();
  textures.decodeOneAhead();
  textures.pollAsyncLoads();
  EXPECT_EQ(textures.getTextureForKey("b.png"), b) << "the finished preload replaced the texture";
  textures.allowNextSlice();
  EXPECT_FALSE(textures.decodeOneAhead()) << "nothing left to decode";
}

TEST_F(TextureSlices, AHostSlicesAtTheEndOfItsFramesWithWhatEachLeft) {
  engine::TextureCache& textures = context_->textures();
  textures.preloadImage("b.png");
  int calls = 0;
  textures.addImageAsync("a.png", [&](engine::Texture*) { ++calls; });
  textures.pollAsyncLoads();
  EXPECT_EQ(backend_.slices, 0) << "a poll takes no slice before one is allowed";
  const double lengths[] = {0.200, 0.004, 0.100};
  for (double length : lengths) {
    EXPECT_TRUE(textures.decodeAwaitedSlice(length));
    textures.pollAsyncLoads();  // the next frame's step: no slice of its own
  }
  EXPECT_EQ(backend_.slices, 3);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(textures.decodeAwaitedSlice(0.001));  // the last: the awaited image, not b
  EXPECT_EQ(calls, 0) << "handed over at the next poll";
  textures.pollAsyncLoads();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(textures.decodeAwaitedSlice(0.2)) << "nothing awaited: the image ahead waits for a quiet frame";
  EXPECT_TRUE(textures.decodeOneAhead(0.05));
  // Each step gets what is left of the length given once the decode is under way.
  ASSERT_EQ(backend_.asked.size(), 5u);
  EXPECT_GT(backend_.asked[0], 0.100);
  EXPECT_LE(backend_.asked[0], 0.200);
  EXPECT_LE(backend_.asked[1], 0.004);
  EXPECT_GT(backend_.asked[2], 0.004);
  EXPECT_LE(backend_.asked[2], 0.100);
  EXPECT_LE(backend_.asked[3], 0.001);
  EXPECT_GT(backend_.asked[4], 0.004);
  EXPECT_LE(backend_.asked[4], 0.05);
}

// The spare rows are in the picture the slices write, so the texture is made from it at the end
// as it is; the rows below the image are transparent however the memory was used before.
TEST_F(TextureSlices, SpareRowsComeTransparentBelowAnImageDecodedInSlices) {
  constexpr int kSpare = 2;
  engine::TextureCache& textures = context_->textures();
  for (const char* file : {"tall.png", "a.png"}) {
    SCOPED_TRACE(file);  // a size from the header, and none (the spare rows are added at the end)
    textures.reserveSpareRows(file, kSpare);
    engine::Texture* got = nullptr;
    textures.addImageAsync(file, [&](engine::Texture* t) { got = t; });
    for (int frame = 0; frame < SlicedBackend::kSlices && !got; ++frame) {
      textures.allowNextSlice();
      textures.pollAsyncLoads();
    }
    ASSERT_NE(got, nullptr);
    const engine::ImageData& made = backend_.made;
    ASSERT_EQ(made.width, SlicedBackend::kWidth);
    ASSERT_EQ(made.height, SlicedBackend::kHeight + kSpare);
    const size_t imageBytes = SlicedBackend::kWidth * SlicedBackend::kHeight * 4;
    ASSERT_EQ(made.rgba.size(), imageBytes + SlicedBackend::kWidth * kSpare * 4);
    EXPECT_TRUE(std::all_of(made.rgba.begin(), made.rgba.begin() + imageBytes, [](uint8_t b) { return b == 1; }));
    EXPECT_TRUE(std::all_of(made.rgba.begin() + imageBytes, made.rgba.end(), [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(backend_.wholeDecodes, 0);
}

}  // namespace
