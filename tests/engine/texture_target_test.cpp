// An asynchronous load of a PNG makes its texture from the file's header while the worker
// decodes, then copies the pixels into it; whatever does not fit that plan falls back to a
// texture made from the decoded image. Either way the texture holds the image and, below it,
// the spare rows reserved for the glyph atlas, transparent.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/detail/png_size.h"
#include "engine/files.h"
#include "engine/texture_cache.h"
#include "tests/engine/decode_gate.h"
#include "tests/engine/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// The first bytes of a PNG declaring width x height (the rest of IHDR does not matter here).
std::string pngHeader(uint32_t width, uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
  bytes.append(std::string("\x08\x06\0\0\0\0\0\0\0", 9));
  return bytes;
}

TEST(PngSize, IsReadFromTheHeaderOrRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    bool known;
    int width, height;
  };
  std::string notIhdr = pngHeader(8, 6);
  notIhdr[12] = 'X';
  std::string wrongLength = pngHeader(8, 6);
  wrongLength[11] = 14;
  const Case cases[] = {
      {"a PNG", pngHeader(1992, 988), true, 1992, 988},
      {"the largest side allowed", pngHeader(16384, 1), true, 16384, 1},
      {"a side too large", pngHeader(16385, 1), false, 0, 0},
      {"a width of zero", pngHeader(0, 5), false, 0, 0},
      {"a side beyond int", pngHeader(0x80000000u, 5), false, 0, 0},
      {"cut before the height", pngHeader(8, 6).substr(0, 22), false, 0, 0},
      {"not a PNG", std::string("GIF89a") + std::string(30, '\0'), false, 0, 0},
      {"a first chunk that is not IHDR", notIhdr, false, 0, 0},
      {"an IHDR of the wrong length", wrongLength, false, 0, 0},
      {"nothing", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<engine::PixelSize> size = engine::pngSizeFromHeader(c.bytes, 16384);
    EXPECT_EQ(size.has_value(), c.known) << c.what;
    if (size && c.known) {
      EXPECT_EQ(size->width, c.width) << c.what;
      EXPECT_EQ(size->height, c.height) << c.what;
    }
  }
}

TEST(PngSize, OfAFileThatIsNotRegularIsUnknownWithoutBlocking) {
  const fs::path dir = fs::temp_directory_path() / ("nf-pngsize-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.png", std::ios::binary) << pngHeader(3, 2);
  const std::optional<engine::PixelSize> size = engine::pngSizeOfFile((dir / "a.png").string(), 100);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width, 3);
  EXPECT_EQ(size->height, 2);
  EXPECT_FALSE(engine::pngSizeOfFile(dir.string(), 100).has_value());
  EXPECT_FALSE(engine::pngSizeOfFile((dir / "missing.png").string(), 100).has_value());
  const fs::path fifo = dir / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(engine::pngSizeOfFile(fifo.string(), 100).has_value());  // would hang on a read
  fs::remove_all(dir);
}

// A texture that keeps its pixels, so that what was written where can be checked.
class PixelTexture final : public engine::Texture {
 public:
  PixelTexture(int w, int h, uint8_t fill) : Texture(w, h), rgba(static_cast<size_t>(w) * h * 4, fill) {}
  std::vector<uint8_t> rgba;
};

// Decodes every file to an image of `decodedWidth` x `decodedHeight` whose every byte is 200;
// a decode waits until it is let go. New textures made from nothing start as 0x77 garbage,
// so a blank texture must clear itself.
class RecordingBackend final : public engine::TextureBackend {
 public:
  std::optional<engine::ImageData> decodeFile(const std::string&) const override {
    gate.wait();
    if (decodedWidth <= 0) return std::nullopt;
    engine::ImageData image;
    image.width = decodedWidth;
    image.height = decodedHeight;
    image.rgba.assign(static_cast<size_t>(decodedWidth) * decodedHeight * 4, 200);
    return image;
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    ++made;
    auto texture = std::make_shared<PixelTexture>(image.width, image.height, 0x77);
    texture->rgba.assign(image.rgba.begin(), image.rgba.end());
    return texture;
  }
  std::shared_ptr<engine::Texture> createBlankTexture(int width, int height) override {
    ++blanks;
    auto texture = std::make_shared<PixelTexture>(width, height, 0);
    lastBlank = texture;
    return texture;
  }
  bool updateTexture(engine::Texture& texture, int x, int y, const engine::ImageData& image) override {
    ++updates;
    if (refuseUpdates) return false;
    auto& t = static_cast<PixelTexture&>(texture);
    for (int row = 0; row < image.height; ++row)
      std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(row) * image.width * 4, image.width * 4,
                  t.rgba.begin() + (static_cast<std::ptrdiff_t>(y + row) * t.pixelsWide() + x) * 4);
    return true;
  }
  void letGo() { gate.open(); }
  int decodedWidth = 8, decodedHeight = 6;
  bool refuseUpdates = false;
  int made = 0, blanks = 0, updates = 0;
  std::weak_ptr<engine::Texture> lastBlank;
  DecodeGate gate;
};

class TextureTarget : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("nf-target-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "atlas.png", std::ios::binary) << pngHeader(8, 6) << std::string(40, 'x');
    std::ofstream(dir_ / "plain.png", std::ios::binary) << "not a PNG at all";
    context_->files().setAssetsRoot(dir_.string());
    context_->textures().setBackend(&backend_);
  }
  void TearDown() override {
    backend_.letGo();
    context_->textures().waitForAsyncLoads();
    context_->textures().setBackend(nullptr);
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  // Loads `file` asynchronously with kSpareRows reserved; the texture its callback got.
  const PixelTexture* load(const std::string& file) {
    engine::TextureCache& textures = context_->textures();
    textures.reserveSpareRows(file, kSpareRows);
    engine::Texture* got = nullptr;
    bool called = false;
    textures.addImageAsync(file, [&](engine::Texture* t) {
      got = t;
      called = true;
    });
    blanksBeforeDecode_ = backend_.blanks;
    backend_.letGo();
    textures.waitForAsyncLoads();
    step(1);
    EXPECT_TRUE(called);
    return static_cast<const PixelTexture*>(got);
  }
  // The texture holds the decoded image (every byte 200) over kSpareRows transparent rows.
  static void expectImageOverSpareRows(const PixelTexture& t, int width, int height) {
    ASSERT_EQ(t.pixelsWide(), width);
    ASSERT_EQ(t.pixelsHigh(), height + kSpareRows);
    const auto imageEnd = t.rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4;
    EXPECT_TRUE(std::all_of(t.rgba.begin(), imageEnd, [](uint8_t b) { return b == 200; }));
    EXPECT_TRUE(std::all_of(imageEnd, t.rgba.end(), [](uint8_t b) { return b == 0; }));
  }
  static constexpr int kSpareRows = 4;
  RecordingBackend backend_;
  fs::path dir_;
  int blanksBeforeDecode_ = 0;
};

TEST_F(TextureTarget, APngGetsItsTextureWhileItDecodesAndThePixelsAreCopiedIn) {
  const PixelTexture* t = load("atlas.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(blanksBeforeDecode_, 1);  // made before the decode was let go
  EXPECT_EQ(backend_.updates, 1);
  EXPECT_EQ(backend_.made, 0);
  expectImageOverSpareRows(*t, 8, 6);
  EXPECT_EQ(context_->textures().getTextureForKey("atlas.png"), t);
}

TEST_F(TextureTarget, WhatDoesNotFitThePlanIsMadeFromTheDecodedImage) {
  struct Case {
    const char* what;
    const char* file;
    int decodedWidth, decodedHeight;
    bool refuseUpdates;
    int blanks;
  };
  const Case cases[] = {
      {"a header that lies about the size", "atlas.png", 5, 5, false, 1},
      {"a renderer that refuses the copy", "atlas.png", 8, 6, true, 1},
      {"a file without a PNG header", "plain.png", 8, 6, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    backend_.gate.close();
    backend_.made = backend_.blanks = backend_.updates = 0;
    SetUp();
    backend_.decodedWidth = c.decodedWidth;
    backend_.decodedHeight = c.decodedHeight;
    backend_.refuseUpdates = c.refuseUpdates;
    const PixelTexture* t = load(c.file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(backend_.blanks, c.blanks);
    EXPECT_EQ(backend_.made, 1);
    expectImageOverSpareRows(*t, c.decodedWidth, c.decodedHeight);
  }
}

TEST_F(TextureTarget, AFailedDecodeGivesNoTextureAndDropsTheOneMadeForIt) {
  backend_.decodedWidth = 0;
  EXPECT_EQ(load("atlas.png"), nullptr);
  EXPECT_EQ(backend_.blanks, 1);
  EXPECT_TRUE(backend_.lastBlank.expired());
  EXPECT_EQ(context_->textures().getTextureForKey("atlas.png"), nullptr);
}

}  // namespace

namespace {

// A backend whose textures are in memory a decode may write: every file decodes straight into
// the texture's pixels as 200s (or, with `refuseInto`, is refused there and decoded the
// ordinary way, as 100s).
class InMemoryBackend final : public engine::TextureBackend {
 public:
  std::optional<engine::ImageData> decodeFile(const std::string&) const override {
    ++pictures;
    engine::ImageData image;
    image.width = 8;
    image.height = 6;
    image.rgba.assign(8 * 6 * 4, 100);
    return image;
  }
  std::shared_ptr<engine::Texture> createTexture(const engine::ImageData& image) override {
    ++made;
    auto texture = std::make_shared<PixelTexture>(image.width, image.height, 0);
    texture->rgba.assign(image.rgba.begin(), image.rgba.end());
    return texture;
  }
  std::shared_ptr<engine::Texture> createBlankTexture(int width, int height) override {
    ++blanks;
    return std::make_shared<PixelTexture>(width, height, 0);
  }
  bool updateTexture(engine::Texture& texture, int x, int y, const engine::ImageData& image) override {
    ++updates;
    auto& t = static_cast<PixelTexture&>(texture);
    for (int row = 0; row < image.height; ++row)
      std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(row) * image.width * 4, image.width * 4,
                  t.rgba.begin() + (static_cast<std::ptrdiff_t>(y + row) * t.pixelsWide() + x) * 4);
    return true;
  }
  bool decodesIntoTextures() const override { return true; }
  engine::PixelMemory lockPixels(engine::Texture& texture) override {
    ++locked;
    auto& t = static_cast<PixelTexture&>(texture);
    return {t.rgba.data(), static_cast<size_t>(t.pixelsWide()) * 4};
  }
  void unlockPixels(engine::Texture&) override { --locked; }
  bool decodeFileInto(const std::string&, const engine::PixelMemory& memory, int width, int height) const override {
    if (refuseInto) {
      std::fill_n(memory.pixels, 7, 1);  // a decode that fails half-way leaves anything behind
      return false;
    }
    for (int y = 0; y < height; ++y) std::fill_n(memory.pixels + y * memory.pitch, width * 4, 200);
    ++into;
    return true;
  }
  bool refuseInto = false;
  mutable int pictures = 0, into = 0;
  int made = 0, blanks = 0, updates = 0, locked = 0;
};

class DecodeIntoTexture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("nf-into-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const char* name : {"atlas.png", "page.png", "copy.png", "now.png"})
      std::ofstream(dir_ / name, std::ios::binary) << pngHeader(8, 6) << std::string(40, 'x');
    context_->files().setAssetsRoot(dir_.string());
    context_->textures().setBackend(&backend_);
  }
  void TearDown() override {
    context_->textures().waitForAsyncLoads();
    context_->textures().setBackend(nullptr);
    EngineTest::TearDown();
    fs::remove_all(dir_);
  }
  const PixelTexture* texture(const std::string& file) {
    return static_cast<const PixelTexture*>(context_->textures().getTextureForKey(file));
  }
  // Every byte of the first `rows` rows is `value`; every byte below them is 0.
  static bool holds(const PixelTexture* t, int rows, uint8_t value) {
    if (!t) return false;
    const auto end = t->rgba.begin() + static_cast<std::ptrdiff_t>(t->pixelsWide()) * rows * 4;
    return std::all_of(t->rgba.begin(), end, [&](uint8_t b) { return b == value; }) &&
           std::all_of(end, t->rgba.end(), [](uint8_t b) { return b == 0; });
  }
  InMemoryBackend backend_;
  fs::path dir_;
};

}  // namespace

// No picture is held twice on its way to a texture: loads, preloads and a load taken over all
// decode into the texture itself, spare rows left transparent.
TEST_F(DecodeIntoTexture, EveryKindOfLoadDecodesStraightIntoItsTexture) {
  engine::TextureCache& textures = context_->textures();
  textures.reserveSpareRows("atlas.png", 3);
  engine::Texture* loaded = nullptr;
  textures.addImageAsync("atlas.png", [&](engine::Texture* t) { loaded = t; });
  textures.preloadImage("page.png");
  textures.preloadImageFrom("shown.png", "copy.png");
  textures.waitForAsyncLoads();
  step(1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->pixelsHigh(), 6 + 3);
  EXPECT_TRUE(holds(texture("atlas.png"), 6, 200));
  EXPECT_NE(textures.addImage("now.png"), nullptr);  // on this thread, the same way
  EXPECT_TRUE(holds(texture("now.png"), 6, 200));
  EXPECT_NE(textures.addImage("page.png"), nullptr);
  EXPECT_TRUE(holds(texture("page.png"), 6, 200));
  EXPECT_NE(textures.addImage("shown.png"), nullptr);  // the copy, kept as the file's texture
  EXPECT_TRUE(holds(texture("shown.png"), 6, 200));
  EXPECT_EQ(textures.getTextureForKey("copy.png"), nullptr);
  EXPECT_EQ(backend_.pictures, 0);
  EXPECT_EQ(backend_.made + backend_.updates, 0);
  EXPECT_EQ(backend_.blanks, 4);
  EXPECT_EQ(backend_.into, 4);
  EXPECT_EQ(backend_.locked, 0);
}

// A file the texture's memory cannot take is decoded the ordinary way, into the same texture.
TEST_F(DecodeIntoTexture, AFileRefusedThereTakesTheOrdinaryWay) {
  backend_.refuseInto = true;
  engine::TextureCache& textures = context_->textures();
  textures.reserveSpareRows("atlas.png", 3);
  engine::Texture* loaded = nullptr;
  textures.addImageAsync("atlas.png", [&](engine::Texture* t) { loaded = t; });
  textures.waitForAsyncLoads();
  step(1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(holds(texture("atlas.png"), 6, 100));
  EXPECT_EQ(backend_.pictures, 1);
  EXPECT_EQ(backend_.updates, 1);
  EXPECT_EQ(backend_.locked, 0);
}
