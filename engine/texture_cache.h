#pragma once
// Textures by file name. Images are decoded by the backend; an asynchronous load decodes on a
// worker thread, in the order asked for (one at a time, so that two large images are never
// held decoded at once), and hands the texture to its callback on the main thread, inside a
// frame. Without threads (setWorkerThreadEnabled), queued decodes run on the main thread at
// the next poll instead.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/pixel_bytes.h"

namespace engine {

// The largest side of an image the engine takes: larger is a broken file, not artwork.
inline constexpr int kMaxImageSide = 16384;

// Pixels of a decoded image, RGBA, 8 bits a channel, rows top first.
struct ImageData {
  int width = 0, height = 0;
  PixelBytes rgba;
};

// Memory of a texture's own pixels that a decoder writes straight into: RGBA, 8 bits a channel,
// rows top first, `pitch` bytes apart.
struct PixelMemory {
  uint8_t* pixels = nullptr;
  size_t pitch = 0;
};

// A decode done a slice at a time on the calling thread, so that a large image never holds the
// main thread of a page without threads for long.
class ImageDecodeSteps {
 public:
  enum class Progress { Working, Done, Failed };
  virtual ~ImageDecodeSteps() = default;
  // Decodes on for about `seconds` (at least a few rows).
  virtual Progress step(double seconds) = 0;
  // Once Done: the image; where it was decoded into memory given, one holding no pixels.
  virtual std::optional<ImageData> take() = 0;
};

// A texture of the backend. Sizes are in pixels.
class Texture {
 public:
  virtual ~Texture() = default;
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }

 protected:
  Texture(int w, int h) : width_(w), height_(h) {}

 private:
  int width_, height_;
};

// What the cache needs of the drawing backend.
class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  // Called on a worker thread; must not touch the renderer.
  virtual std::optional<ImageData> decodeFile(const std::string& path) const = 0;
  // The same, shrunk by `scale` (below 1) to ceil(width × scale) × ceil(height × scale). This
  // one decodes whole and then shrinks; a backend may shrink while it decodes.
  virtual std::optional<ImageData> decodeFileAtScale(const std::string& path, float scale) const;
  // Called on the main thread.
  virtual std::shared_ptr<Texture> createTexture(const ImageData& image) = 0;
  // A texture of transparent pixels, to be filled with updateTexture(); null when the renderer
  // refuses it. This one makes it from pixels in memory; a backend may do it cheaper.
  virtual std::shared_ptr<Texture> createBlankTexture(int width, int height);
  // Replaces the texture's pixels at (x, y), y down, with the image; false when it does not
  // fit or the renderer refuses. Called on the main thread.
  virtual bool updateTexture(Texture& texture, int x, int y, const ImageData& image) = 0;

  // Where the renderer keeps textures in memory a decode may write (a software renderer), a
  // file is decoded straight into a blank texture's pixels, so that no picture is held twice on
  // its way to a texture. This one has no such memory: every decode goes through a picture.
  virtual bool decodesIntoTextures() const { return false; }
  // The pixels of a texture made by createBlankTexture(), for decodeFileInto() to write; empty
  // when they cannot be had. Until unlockPixels() the texture is neither drawn nor updated.
  // Main thread.
  virtual PixelMemory lockPixels(Texture& /*texture*/) { return {}; }
  virtual void unlockPixels(Texture& /*texture*/) {}
  // Decodes the file into memory that holds width x height pixels (the size its header tells);
  // false, the memory holding anything, when it cannot. Called on a worker thread.
  virtual bool decodeFileInto(const std::string& /*path*/, const PixelMemory& /*memory*/, int /*width*/,
                              int /*height*/) const {
    return false;
  }
  // A decode of the file in slices (shrunk by `scale` below 1, or into `into`, which holds width
  // x height pixels, when given); null when this backend or this file cannot be decoded so (the
  // cache then decodes it whole).
  virtual std::unique_ptr<ImageDecodeSteps> startDecodeInSteps(const std::string& /*path*/, float /*scale*/,
                                                               const PixelMemory* /*into*/, int /*width*/,
                                                               int /*height*/) const {
    return nullptr;
  }
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();

  void setBackend(TextureBackend* backend) { backend_ = backend; }
  TextureBackend* backend() const { return backend_; }

  // Loads now; null (logged once per name) when the file is missing or cannot be decoded.
  Texture* addImage(const std::string& file);
  // Decodes on a worker thread; the callback gets the texture, or null, on the main thread
  // during a later frame (pollAsyncLoads).
  void addImageAsync(const std::string& file, std::function<void(Texture*)> callback);
  // Where there are no threads (a browser page without SharedArrayBuffer), asynchronous loads
  // are decoded on the main thread by the next poll instead; callbacks still come a frame later.
  // Decodes ahead (preloadImage) wait there for decodeOneAhead(). Set before the first
  // asynchronous load.
  void setWorkerThreadEnabled(bool enabled) { workerThreadEnabled_ = enabled; }
  // Decodes ahead on a worker thread, so that a later addImage() of the file costs no decode
  // (it waits for this one if it is still running). Nothing waits for it otherwise. A scale
  // below 1 shrinks the image there too (for a page that is drawn smaller than it was made:
  // whoever draws it must count in fractions of its size, as skeleton atlases do). A file
  // already loaded, or on its way, is left as it is.
  void preloadImage(const std::string& file, float scale = 1);
  // The same, decoding `source` (a copy of the picture shipped at a smaller size, for frames
  // that show it smaller) as the texture of `file`: it is then the texture addImage(file) finds.
  void preloadImageFrom(const std::string& file, const std::string& source);
  // Runs the callbacks of finished loads; the director calls it once a frame.
  void pollAsyncLoads();
  // Without a worker thread: decodes the first image queued ahead, here and now; false when
  // none is queued (or a worker does that work). The host calls it in frames with nothing else
  // to do, one image a frame.
  bool decodeOneAhead();
  // Without a worker thread, a queued decode can be done in slices of about `seconds` each
  // (0, the default: whole), at most one slice between two calls of allowNextSlice(), which the
  // host calls once a browser frame: the frame that waits for an image (the atlas) or decodes
  // one ahead then never runs long, and the image comes a few frames later instead.
  void setDecodeSlice(double seconds) { decodeSlice_ = seconds; }
  // Polls take no slice before the first call.
  void allowNextSlice() {
    sliceTaken_ = false;
    frameSlice_.reset();
  }
  // A host may instead slice at the end of its frame, once it knows what the frame left, and
  // never call allowNextSlice(): one slice of about `seconds` (at least a few rows) of the first
  // decode a callback waits for, here and now, handed over at the next poll; false when there
  // is none (or no slices: a worker thread, or setDecodeSlice() off).
  bool decodeAwaitedSlice(double seconds) { return sliceNow(seconds, true); }
  // The same of the first image queued, ahead or awaited (decodeOneAhead()).
  bool decodeOneAhead(double seconds) { return sliceNow(seconds, false); }
  // Loads with a callback still to run (preloads do not count).
  bool hasPendingLoads();
  // Blocks until every decode with a callback has finished (tests and headless frames).
  void waitForAsyncLoads();
  // Before the graphics device is reset (the backend then makes every texture again, freeing
  // the old ones): waits for every decode writing straight into a texture's memory, and hands
  // those textures over as made from their files, so that the refill after the reset decodes
  // them again. Nothing writes into a texture across the reset.
  void finishDecodesIntoTextures();

  Texture* getTextureForKey(const std::string& file) const;
  // The texture of `file`, for a holder that must keep it alive (the glyph atlas); null if none.
  std::shared_ptr<Texture> sharedTexture(const std::string& file) const;
  // The texture made for `file` from now on gets `rows` transparent rows below the image, for
  // the glyph atlas; frames and sprites, which count in pixels, do not see them.
  void reserveSpareRows(const std::string& file, int rows);
  // Registers a texture made in memory (labels, generated images) under a key. With `kept`,
  // its pixels, the texture is filled with them again after a graphics reset; without, it
  // comes back transparent.
  Texture* addTexture(const std::string& key, std::shared_ptr<Texture> texture, std::optional<ImageData> kept = {});
  void removeAllTextures();

  // After a graphics reset (WindowEvent::GraphicsReset) the textures are still there but
  // transparent: each one made from a file is decoded from it again (at the scale it was made
  // at, one at a time, so no image is held twice) and written back in place, each registered
  // with kept pixels gets them; the rows spare below an image stay transparent (the glyph atlas
  // draws them again). Returns how many could not be filled (logged).
  int refillTextures();

 private:
  struct Job {
    std::string file, path;
    int spareRows = 0;  // added to the decoded image (on the worker thread)
    // Made on the main thread while the worker decodes, with `targetSpareRows` below the
    // image: the decode then costs one copy into it, not a texture made from scratch. Only
    // the main thread touches these two.
    std::shared_ptr<Texture> target;
    int targetSpareRows = 0;
    // Where the backend decodes into textures: the target's pixels, locked, for a decode of a
    // picture of this size to write straight into (the worker reads these, set before it runs).
    PixelMemory into;
    int intoWidth = 0, intoHeight = 0;
    bool decodedInto = false;
    bool awaited = false;  // has a callback: counted by hasPendingLoads / waitForAsyncLoads
    float scale = 1;
    std::function<void(Texture*)> callback;
    std::optional<ImageData> image;
    // A decode in slices under way (main thread only), and whether one was asked for.
    std::unique_ptr<ImageDecodeSteps> steps;
    bool stepsAsked = false;
    // The picture a decode in slices writes, made whole with the spare rows before the first
    // slice, so that its end is no copy into a taller one.
    std::optional<ImageData> slicedInto;
  };
  void queue(std::shared_ptr<Job> job);
  // One slice of `seconds` now, whether or not a poll could take one.
  bool sliceNow(double seconds, bool awaitedOnly);
  // Makes the job's target from the file's header and locks its pixels for the decode, where
  // the backend decodes into textures; false (nothing made) otherwise.
  bool prepareDecodeInto(Job& job, int spareRows);
  // A preload of `path` kept as `file`'s texture.
  void queuePreload(const std::string& file, const std::string& path, float scale);
  void worker();
  // The queued decodes that a callback waits for, done on the calling thread (no worker thread):
  // one slice of the first, `inSlices` and with slices on; otherwise all of them whole.
  void decodeQueuedHere(bool inSlices);
  // Decodes the jobs on the calling thread and hands them to the next poll.
  void finishHere(std::deque<std::shared_ptr<Job>>& jobs);
  void decode(Job& job) const;
  // The next slice of the job's decode (a whole decode when slices are off or the backend cannot
  // do them); true once the job is decoded or has failed.
  bool decodeSlice(Job& job);
  // Without a worker thread and with slices on: one slice of the first queued job (the first
  // awaited one when `awaitedOnly`), handed to the next poll once it is done; false when there
  // was none, or this frame's slice was taken.
  bool sliceOfQueued(bool awaitedOnly);
  // Starts the job's decode in slices into a picture with its spare rows below (slicedInto);
  // nothing started when the file's header does not tell its size or the backend cannot.
  void startIntoTallerPicture(Job& job);
  // The texture of a finished job (made once, kept under its file name); null if it failed.
  Texture* textureOf(Job& job);
  std::string resolve(const std::string& file) const;
  // Adds the rows reserved for `file` below the image (on the worker thread for async loads).
  static void addSpareRows(ImageData& image, int rows);
  int spareRowsFor(const std::string& file);
  // Where a texture's pixels come from, to make them again after a graphics reset.
  struct Source {
    std::string path;  // the resolved file; empty for kept pixels
    float scale = 1;
    std::optional<ImageData> kept;
  };
  Texture* addFileTexture(const Job& job, std::shared_ptr<Texture> texture);

  TextureBackend* backend_ = nullptr;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, Source> sources_;  // by the key of textures_
  std::map<std::string, bool> reportedMissing_;
  std::map<std::string, int> spareRows_;  // guarded by mutex_: the worker reads it

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::shared_ptr<Job>> queued_;
  std::vector<std::shared_ptr<Job>> finished_;
  std::map<std::string, int> inFlight_;  // files queued or being decoded
  int awaitedUnfinished_ = 0;            // awaited jobs queued or being decoded
  bool stopping_ = false;
  bool workerThreadEnabled_ = true;
  double decodeSlice_ = 0;
  std::optional<double> frameSlice_;  // the next slice's length, when the host gave one
  bool sliceTaken_ = true;
  std::thread thread_;
};

}  // namespace engine
