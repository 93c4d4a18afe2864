#pragma once
// Textures by file name. Images are decoded by the backend; an asynchronous load decodes on a
// worker thread and hands the texture to its callback on the main thread, inside a frame.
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

namespace engine {

// Pixels of a decoded image, RGBA, 8 bits a channel, rows top first.
struct ImageData {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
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
  // Called on the main thread.
  virtual std::shared_ptr<Texture> createTexture(const ImageData& image) = 0;
  // Replaces the texture's pixels at (x, y), y down, with the image; false when it does not
  // fit or the renderer refuses. Called on the main thread.
  virtual bool updateTexture(Texture& texture, int x, int y, const ImageData& image) = 0;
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
  // Set before the first asynchronous load.
  void setWorkerThreadEnabled(bool enabled) { workerThreadEnabled_ = enabled; }
  // Runs the callbacks of finished loads; the director calls it once a frame.
  void pollAsyncLoads();
  bool hasPendingLoads();
  // Blocks until every queued decode has finished (tests and screenshots).
  void waitForAsyncLoads();

  Texture* getTextureForKey(const std::string& file) const;
  // The texture of `file`, for a holder that must keep it alive (the glyph atlas); null if none.
  std::shared_ptr<Texture> sharedTexture(const std::string& file) const;
  // The texture made for `file` from now on gets `rows` transparent rows below the image, for
  // the glyph atlas; frames and sprites, which count in pixels, do not see them.
  void reserveSpareRows(const std::string& file, int rows);
  // Registers a texture made in memory (labels, generated images) under a key.
  Texture* addTexture(const std::string& key, std::shared_ptr<Texture> texture);
  void removeAllTextures();

 private:
  struct Job {
    std::string file, path;
    int spareRows = 0;
    std::function<void(Texture*)> callback;
    std::optional<ImageData> image;
  };
  void worker();
  // The queued decodes, done on the calling thread (no worker thread).
  void decodeQueuedHere();
  std::string resolve(const std::string& file) const;
  // Adds the rows reserved for `file` below the image (on the worker thread for async loads).
  static void addSpareRows(ImageData& image, int rows);
  int spareRowsFor(const std::string& file);

  TextureBackend* backend_ = nullptr;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, bool> reportedMissing_;
  std::map<std::string, int> spareRows_;  // guarded by mutex_: the worker reads it

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::shared_ptr<Job>> queued_;
  std::vector<std::shared_ptr<Job>> finished_;
  int busy_ = 0;
  bool stopping_ = false;
  bool workerThreadEnabled_ = true;
  std::thread thread_;
};

}  // namespace engine
