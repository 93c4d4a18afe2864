#include "engine/texture_cache.h"

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string TextureCache::resolve(const std::string& file) const {
  Context* c = Context::current();
  return c ? c->files().fullPathForFilename(file) : file;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
  auto it = textures_.find(file);
  return it == textures_.end() ? nullptr : it->second.get();
}

std::shared_ptr<Texture> TextureCache::sharedTexture(const std::string& file) const {
  auto it = textures_.find(file);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::reserveSpareRows(const std::string& file, int rows) {
  std::lock_guard lock(mutex_);
  spareRows_[file] = std::max(rows, 0);
}

int TextureCache::spareRowsFor(const std::string& file) {
  std::lock_guard lock(mutex_);
  auto it = spareRows_.find(file);
  return it == spareRows_.end() ? 0 : it->second;
}

void TextureCache::addSpareRows(ImageData& image, int rows) {
  if (rows <= 0 || image.width <= 0) return;
  image.height += rows;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4, 0);
}

Texture* TextureCache::addTexture(const std::string& key, std::shared_ptr<Texture> texture) {
  Texture* raw = texture.get();
  textures_[key] = std::move(texture);
  return raw;
}

Texture* TextureCache::addImage(const std::string& file) {
  if (Texture* t = getTextureForKey(file)) return t;
  std::optional<ImageData> image;
  const std::string path = resolve(file);
  if (backend_ && !path.empty()) image = backend_->decodeFile(path);
  if (image) addSpareRows(*image, spareRowsFor(file));
  if (!image || !backend_) {
    if (!reportedMissing_[file]) {
      reportedMissing_[file] = true;
      log("textures", "cannot load image '" + file + "'");
    }
    return nullptr;
  }
  return addTexture(file, backend_->createTexture(*image));
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture*)> callback) {
  auto job = std::make_shared<Job>();
  job->file = file;
  job->path = resolve(file);
  job->callback = std::move(callback);
  job->spareRows = spareRowsFor(file);
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(job);
    if (!workerThreadEnabled_) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { worker(); });
  }
  wake_.notify_one();
}

void TextureCache::decodeQueuedHere() {
  std::deque<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(queued_);
  }
  for (auto& job : jobs)
    if (backend_ && !job->path.empty()) job->image = backend_->decodeFile(job->path);
  std::lock_guard lock(mutex_);
  finished_.insert(finished_.end(), jobs.begin(), jobs.end());
}

void TextureCache::worker() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      if (stopping_) return;
      job = queued_.front();
      queued_.pop_front();
      ++busy_;
    }
    if (backend_ && !job->path.empty()) job->image = backend_->decodeFile(job->path);
    if (job->image) addSpareRows(*job->image, job->spareRows);
    {
      std::lock_guard lock(mutex_);
      finished_.push_back(job);
      --busy_;
    }
    idle_.notify_all();
  }
}

bool TextureCache::hasPendingLoads() {
  std::lock_guard lock(mutex_);
  return !queued_.empty() || busy_ > 0 || !finished_.empty();
}

void TextureCache::waitForAsyncLoads() {
  if (!workerThreadEnabled_) return decodeQueuedHere();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queued_.empty() && busy_ == 0; });
}

void TextureCache::pollAsyncLoads() {
  if (!workerThreadEnabled_) decodeQueuedHere();
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(finished_);
  }
  for (auto& job : done) {
    Texture* texture = getTextureForKey(job->file);
    if (!texture && job->image && backend_) texture = addTexture(job->file, backend_->createTexture(*job->image));
    if (!texture && !reportedMissing_[job->file]) {
      reportedMissing_[job->file] = true;
      log("textures", "cannot load image '" + job->file + "'");
    }
    if (job->callback) job->callback(texture);
  }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace engine
