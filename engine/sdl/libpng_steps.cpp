#include "engine/sdl/libpng_steps.h"

#include "engine/sdl/libpng_guard.h"

#ifdef NINEFOLD_HAVE_LIBPNG
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/detail/image_scale.h"

namespace engine::sdl {

namespace {

constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxImageSide);
// Rows decoded between two looks at the clock (a row of the widest image is well under 0.1 ms).
constexpr png_uint_32 kRowsBetweenClockReads = 8;

struct BytesReader {
  std::string bytes;
  std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<BytesReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->at) png_error(png, "file ends early");
  std::memcpy(out, reader->bytes.data() + reader->at, length);
  reader->at += length;
}

// libpng reports a broken file by a jump back to where its caller set a jump: every call into
// libpng below that can fail runs under runPngSteps (libpng_guard.h), the one function that sets
// it, built without exceptions, with nothing of ours to unwind between the two.
class PngSteps final : public ImageDecodeSteps {
 public:
  explicit PngSteps(std::string bytes) : reader_{std::move(bytes), 8} {}
  ~PngSteps() override { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngSteps(const PngSteps&) = delete;
  PngSteps& operator=(const PngSteps&) = delete;

  // Reads the header and sets up the rows; false when the file cannot be decoded row by row.
  bool open(float scale, const PixelMemory* into, int width, int height) {
    if (reader_.bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(reader_.bytes.data()), 0, 8) != 0)
      return false;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_ || !readHeader()) return false;
    if (into) {
      if (!into->pixels || static_cast<int>(width_) != width || static_cast<int>(height_) != height ||
          into->pitch < static_cast<size_t>(width_) * 4)
        return false;
      into_ = *into;
      return true;
    }
    if (scale < 1) {
      shrinker_.emplace(static_cast<int>(width_), static_cast<int>(height_),
                        static_cast<int>(std::ceil(width_ * scale)), static_cast<int>(std::ceil(height_ * scale)));
      image_.rgba.resize(static_cast<size_t>(width_) * 4);
      return true;
    }
    image_.width = static_cast<int>(width_);
    image_.height = static_cast<int>(height_);
    image_.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    return true;
  }

  Progress step(double seconds) override {
    if (failed_) return Progress::Failed;
    if (row_ == height_) return Progress::Done;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (row_ < height_) {
      const png_uint_32 rows = std::min(kRowsBetweenClockReads, height_ - row_);
      if (!readRows(rows)) {
        failed_ = true;
        return Progress::Failed;
      }
      if (shrinker_)
        for (png_uint_32 i = 0; i < rows; ++i) shrinker_->addRow(rowAt(row_ + i));
      row_ += rows;
      if (std::chrono::steady_clock::now() >= until) break;
    }
    if (row_ < height_) return Progress::Working;
    if (!readEnd()) {
      failed_ = true;
      return Progress::Failed;
    }
    return Progress::Done;
  }

  std::optional<ImageData> take() override {
    if (failed_ || row_ != height_) return std::nullopt;
    if (shrinker_) return shrinker_->take();
    if (into_.pixels) {
      ImageData described;
      described.width = static_cast<int>(width_);
      described.height = static_cast<int>(height_);
      return described;
    }
    return std::move(image_);
  }

 private:
  bool readHeader() {
    png_set_read_fn(png_, &reader_, readBytes);
    png_set_sig_bytes(png_, 8);
    if (!runPngSteps(
            png_, [](png_structp png, void* self) { png_read_info(png, static_cast<PngSteps*>(self)->info_); }, this))
      return false;
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    if (width_ == 0 || height_ == 0 || width_ > kMaxSide || height_ > kMaxSide) return false;
    // An interlaced file's rows come in seven passes: it is decoded whole instead.
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) return false;
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    if (!runPngSteps(
            png_, [](png_structp png, void* self) { png_read_update_info(png, static_cast<PngSteps*>(self)->info_); },
            this))
      return false;
    return png_get_rowbytes(png_, info_) == static_cast<size_t>(width_) * 4;
  }

  // Where row y goes: the memory given, the picture, or the one row the shrinker takes.
  png_bytep rowAt(png_uint_32 y) {
    if (into_.pixels) return into_.pixels + y * into_.pitch;
    if (shrinker_) return image_.rgba.data() + static_cast<size_t>(y - row_) * width_ * 4;
    return image_.rgba.data() + static_cast<size_t>(y) * width_ * 4;
  }

  bool readRows(png_uint_32 rows) {
    if (shrinker_ && image_.rgba.size() < static_cast<size_t>(rows) * width_ * 4)
      image_.rgba.resize(static_cast<size_t>(rows) * width_ * 4);
    rowsToRead_ = rows;
    return runPngSteps(
        png_,
        [](png_structp png, void* context) {
          PngSteps& self = *static_cast<PngSteps*>(context);
          for (png_uint_32 i = 0; i < self.rowsToRead_; ++i) png_read_row(png, self.rowAt(self.row_ + i), nullptr);
        },
        this);
  }

  bool readEnd() {
    return runPngSteps(
        png_, [](png_structp png, void*) { png_read_end(png, nullptr); }, nullptr);
  }

  BytesReader reader_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0, height_ = 0, row_ = 0;
  png_uint_32 rowsToRead_ = 0;  // for the step readRows runs
  PixelMemory into_;
  ImageData image_;  // the whole picture, or the rows of one step for the shrinker
  std::optional<ImageShrinker> shrinker_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ImageDecodeSteps> startPngDecodeInSteps(std::string bytes, float scale, const PixelMemory* into,
                                                        int width, int height) {
  auto steps = std::make_unique<PngSteps>(std::move(bytes));
  if (!steps->open(scale, into, width, height)) return nullptr;
  return steps;
}

}  // namespace engine::sdl

#else

namespace engine::sdl {
std::unique_ptr<ImageDecodeSteps> startPngDecodeInSteps(std::string, float, const PixelMemory*, int, int) {
  return nullptr;
}
}  // namespace engine::sdl

#endif
