/*
 * Turns image files into textures held by name, decoding on a worker thread or, without one, on
 * the calling thread, whole or in slices. A load is a Job that goes through queued_ to finished_
 * under mutex_; inFlight_ counts unfinished jobs per file, awaitedUnfinished_ those from
 * addImageAsync(). The decode only produces pixels, and textureOf() then turns them into a stored
 * texture when the cache is polled or asked for the file. The worker does not touch textures_ and
 * sources_, which are used without the lock. sources_ remembers where pixels came from, for
 * refillTextures().
 */
#include "engine/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/context.h"
#include "engine/detail/image_scale.h"
#include "engine/detail/png_size.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  {
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep. The join waits for a decode in progress; jobs still queued are dropped, since
    // worker() tests stopping_ first.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string TextureCache::resolve(const std::string& file) const {
  Context* c = Context::current();
  // Without a running context there are no search paths, so the name is used as the path.
  return c ? c->files().fullPathForFilename(file) : file;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
  auto it = textures_.find(file);
  return it == textures_.end() ? nullptr : it->second.get();
}

// The caller shares ownership, so this texture outlives removeAllTextures(); the raw pointer from
// getTextureForKey() keeps nothing alive.
std::shared_ptr<Texture> TextureCache::sharedTexture(const std::string& file) const {
  auto it = textures_.find(file);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::reserveSpareRows(const std::string& file, int rows) {
  std::lock_guard lock(mutex_);
  // The number is read when a load is set up, so it has to be reserved before the file is added or
  // queued. Negative counts become 0.
  spareRows_[file] = std::max(rows, 0);
}

int TextureCache::spareRowsFor(const std::string& file) {
  std::lock_guard lock(mutex_);
  auto it = spareRows_.find(file);
  return it == spareRows_.end() ? 0 : it->second;
}

// Appends zeroed, transparent rows at the end of the buffer, so existing pixels keep their places:
// 10 rows on a 100 x 50 image grow it from 20000 to 24000 bytes.
void TextureCache::addSpareRows(ImageData& image, int rows) {
  if (rows <= 0 || image.width <= 0) return;
  image.height += rows;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4, 0);
}

Texture* TextureCache::addTexture(const std::string& key, std::shared_ptr<Texture> texture,
                                  std::optional<ImageData> kept) {
  Texture* raw = texture.get();
  textures_[key] = std::move(texture);
  // The source entry is replaced or erased along with the texture; one left from an earlier
  // texture under this key would make refillTextures() write the old picture into the new texture.
  if (kept)
    sources_[key] = Source{{}, 1, std::move(kept)};
  else
    sources_.erase(key);
  return raw;
}

Texture* TextureCache::addFileTexture(const Job& job, std::shared_ptr<Texture> texture) {
  Texture* raw = addTexture(job.file, std::move(texture));
  // Has to follow addTexture(), which erases the source entry when no pixels are kept.
  sources_[job.file] = Source{job.path, job.scale, std::nullopt};
  return raw;
}

// Writes into the existing texture objects, so pointers already handed out stay good. Pixels come
// from the kept copy or from decoding the file again at its first scale; a texture with neither
// counts as failed, and the loop goes on with the others.
int TextureCache::refillTextures() {
  int failed = 0;
  for (const auto& [key, texture] : textures_) {
    if (!texture) continue;
    auto source = sources_.find(key);
    std::optional<ImageData> decoded;
    const ImageData* image = nullptr;
    if (source != sources_.end() && source->second.kept) {
      image = &*source->second.kept;
    } else if (source != sources_.end() && backend_) {
      const Source& from = source->second;
      decoded = from.scale < 1 ? backend_->decodeFileAtScale(from.path, from.scale) : backend_->decodeFile(from.path);
      if (decoded) image = &*decoded;
    }
    if (!image || !backend_ || !backend_->updateTexture(*texture, 0, 0, *image)) {
      ++failed;
      log("textures", "cannot fill '" + key + "' again after the graphics reset");
    }
  }
  return failed;
}

Texture* TextureCache::addImage(const std::string& file) {
  if (Texture* t = getTextureForKey(file)) return t;
  // Decoded ahead, or being decoded: wait for that decode rather than doing it twice. One not
  // started yet is taken over and done here, so the image never waits behind others.
  std::shared_ptr<Job> ahead;
  std::vector<std::shared_ptr<Job>> taken;
  {
    std::unique_lock lock(mutex_);
    if (workerThreadEnabled_) {
      for (auto it = queued_.begin(); it != queued_.end();) {
        if ((*it)->file == file) {
          taken.push_back(*it);
          it = queued_.erase(it);
        } else {
          ++it;
        }
      }
      // inFlight_ still counts the jobs just taken, so the wait is for those beyond them: with one
      // taken and one at the worker the count is 2, and the wait ends when the worker brings it to
      // 1.
      idle_.wait(lock, [&] {
        auto it = inFlight_.find(file);
        return it == inFlight_.end() || it->second <= static_cast<int>(taken.size());
      });
    }
    // The job is used but stays in finished_: the next poll finds the texture under the file's
    // name and passes it to the callback.
    for (auto& job : finished_)
      if (job->file == file) ahead = job;
    // Without a worker a waiting job is borrowed and stays queued; sliceOfQueued() and
    // finishHere() skip the decode once the file has its texture, and do only the bookkeeping.
    if (!ahead && !workerThreadEnabled_)
      for (auto& job : queued_)
        if (job->file == file) ahead = job;
  }
  if (!ahead && !taken.empty()) {
    // Decoded outside the lock, so the worker can go on with other files. The other taken jobs get
    // no pixels; textureOf() finds the texture by name for them.
    ahead = taken.front();
    decode(*ahead);
    std::lock_guard lock(mutex_);
    for (auto& job : taken) {
      if (--inFlight_[job->file] == 0) inFlight_.erase(job->file);
      if (job->awaited) --awaitedUnfinished_;
      finished_.push_back(job);  // callbacks still run at the next poll
    }
  }
  if (!taken.empty()) idle_.notify_all();
  if (ahead) {
    if (!workerThreadEnabled_ && !ahead->image) decode(*ahead);  // still queued: decode it now
    if (Texture* t = textureOf(*ahead)) return t;
  }
  Job now;
  now.file = file;
  now.path = resolve(file);
  // A file whose earlier job gave no texture is not tried afresh here and goes on to the report.
  if (!ahead) {
    const int spareRows = spareRowsFor(file);
    // Spare rows are recorded in one place only: in targetSpareRows when the texture was made
    // taller, otherwise in spareRows for decode() to append. In both, they would be added twice.
    if (!prepareDecodeInto(now, spareRows)) now.spareRows = spareRows;
    decode(now);
    if (now.decodedInto || (now.image && backend_)) return textureOf(now);
  }
  // Shared with pollAsyncLoads(), so a missing file is logged once whichever way it was asked for.
  if (!reportedMissing_[file]) {
    reportedMissing_[file] = true;
    log("textures", "cannot load image '" + file + "'");
  }
  return nullptr;
}

std::shared_ptr<Texture> TextureBackend::createBlankTexture(int width, int height) {
  // Sides outside 1 to kMaxImageSide give null before any memory is asked for.
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  ImageData blank;
  blank.width = width;
  blank.height = height;
  blank.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  return createTexture(blank);
}

std::optional<ImageData> TextureBackend::decodeFileAtScale(const std::string& path, float scale) const {
  std::optional<ImageData> image = decodeFile(path);
  // Rounding up keeps a side from vanishing at a small positive scale: 3 pixels at 0.1 give
  // ceil(0.3) = 1.
  if (image && scale < 1)
    image = shrinkImage(*image, static_cast<int>(std::ceil(image->width * scale)),
                        static_cast<int>(std::ceil(image->height * scale)));
  return image;
}

// Tries the locked texture memory first, then an image of the job's own; with neither decodedInto
// nor image set afterwards, the decode failed. It takes no lock, so no other thread may be
// decoding the same job.
void TextureCache::decode(Job& job) const {
  job.steps.reset();  // a whole decode writes every pixel a slice had written
  job.slicedInto.reset();
  if (job.into.pixels && backend_ && !job.path.empty()) {
    job.decodedInto = backend_->decodeFileInto(job.path, job.into, job.intoWidth, job.intoHeight);
    if (job.decodedInto) return;
  }
  if (backend_ && !job.path.empty())
    job.image = job.scale < 1 ? backend_->decodeFileAtScale(job.path, job.scale) : backend_->decodeFile(job.path);
  // For a job prepared to decode into a texture, spareRows is 0 and nothing is added here;
  // textureOf() adds targetSpareRows if it has to make a new texture.
  if (job.image) addSpareRows(*job.image, job.spareRows);
}

// Returns true when the job is over, whether decoded or failed, and false when it needs another
// slice.
bool TextureCache::decodeSlice(Job& job) {
  if (decodeSlice_ <= 0 || !backend_ || job.path.empty()) {
    decode(job);
    return true;
  }
  // Starting the decode (the picture's memory made, the file read) is part of the slice.
  const auto started = std::chrono::steady_clock::now();
  if (!job.steps && !job.stepsAsked) {
    job.stepsAsked = true;
    // Memory of the final height is made up front only for an unscaled decode without texture
    // memory. If that leaves job.steps null, the backend is asked for ordinary steps and the rows
    // are appended at the end.
    if (!job.into.pixels && job.spareRows > 0 && job.scale >= 1) startIntoTallerPicture(job);
    if (!job.steps)
      job.steps = backend_->startDecodeInSteps(job.path, job.scale, job.into.pixels ? &job.into : nullptr,
                                               job.intoWidth, job.intoHeight);
  }
  if (!job.steps) {
    decode(job);
    return true;
  }
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Start-up time comes off the slice: of 0.004 s with 0.001 s spent, step() gets 0.003 s, and an
  // overrun gives 0 rather than a negative time. A length set by sliceNow() goes before the usual
  // one.
  const ImageDecodeSteps::Progress progress =
      job.steps->step(std::max(frameSlice_.value_or(decodeSlice_) - spent, 0.0));
  if (progress == ImageDecodeSteps::Progress::Working) return false;
  if (progress == ImageDecodeSteps::Progress::Failed) {
    decode(job);  // the whole way, with every decoder the backend has
    return true;
  }
  std::optional<ImageData> image = job.steps->take();
  job.steps.reset();
  // The pixels are where the steps wrote them: in the locked texture, in the taller picture, or in
  // the image from take(). In the first two cases take() only tells whether the decode succeeded.
  if (job.into.pixels) {
    job.decodedInto = image.has_value();
  } else if (job.slicedInto) {
    if (image) job.image = std::move(job.slicedInto);
    job.slicedInto.reset();
  } else {
    job.image = std::move(image);
    if (job.image) addSpareRows(*job.image, job.spareRows);
  }
  return true;
}

void TextureCache::startIntoTallerPicture(Job& job) {
  const std::optional<PixelSize> size = pngSizeOfFile(job.path, kMaxImageSide);
  if (!size || size->height + job.spareRows > kMaxImageSide) return;
  ImageData picture;
  picture.width = size->width;
  picture.height = size->height + job.spareRows;
  const size_t rowBytes = static_cast<size_t>(size->width) * 4;
  picture.rgba.resize(rowBytes * picture.height);  // the decoder writes every byte but the spare rows'
  std::memset(picture.rgba.data() + rowBytes * size->height, 0, rowBytes * job.spareRows);
  const PixelMemory memory{picture.rgba.data(), rowBytes};
  job.steps = backend_->startDecodeInSteps(job.path, 1, &memory, size->width, size->height);
  if (job.steps) job.slicedInto = std::move(picture);  // the vector's bytes stay where they are
}

bool TextureCache::sliceOfQueued(bool awaitedOnly) {
  // One slice at most until sliceTaken_ is cleared. False means that no slice was used.
  if (sliceTaken_) return false;
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    for (auto& queued : queued_)
      if (!awaitedOnly || queued->awaited) {
        job = queued;
        break;
      }
  }
  if (!job) return false;
  sliceTaken_ = true;
  // An unfinished job keeps its place in queued_, so a later slice can carry on with it. A job
  // whose file has got a texture meanwhile skips the decode and moves on for its callback.
  if (!job->image && !getTextureForKey(job->file) && !decodeSlice(*job)) return true;
  std::lock_guard lock(mutex_);
  // Looked up again because the lock was released during the decode, so an earlier iterator could
  // be stale.
  queued_.erase(std::find(queued_.begin(), queued_.end(), job));
  if (--inFlight_[job->file] == 0) inFlight_.erase(job->file);
  if (job->awaited) --awaitedUnfinished_;
  finished_.push_back(std::move(job));
  return true;
}

Texture* TextureCache::textureOf(Job& job) {
  // Locked memory is given back before the texture is stored or dropped. Clearing `into` matters
  // because a job used by addImage() comes here again at the poll and must not be unlocked twice.
  if (job.into.pixels && job.target && backend_) backend_->unlockPixels(*job.target);
  job.into = {};
  // A texture already stored under the name wins, and this job's pixels are dropped; pointers
  // handed out for the file stay good.
  Texture* texture = getTextureForKey(job.file);
  if (!texture && job.decodedInto && job.target) {
    texture = addFileTexture(job, std::move(job.target));
  } else if (!texture && job.image && backend_) {
    ImageData& image = *job.image;
    // A target made ahead must match the picture plus its spare rows: a 64 x 60 image with 4 rows
    // needs a 64 x 64 target. If it does not, or the update fails, the rows are appended and a new
    // texture is made.
    const bool fits = job.target && job.target->pixelsWide() == image.width &&
                      job.target->pixelsHigh() == image.height + job.targetSpareRows;
    if (fits && backend_->updateTexture(*job.target, 0, 0, image)) {
      texture = addFileTexture(job, std::move(job.target));
    } else {
      addSpareRows(image, job.targetSpareRows);
      texture = addFileTexture(job, backend_->createTexture(image));
    }
  }
  job.image.reset();  // the pixels live in the texture now
  job.target.reset();
  return texture;
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture*)> callback) {
  auto job = std::make_shared<Job>();
  job->file = file;
  job->path = resolve(file);
  job->callback = std::move(callback);
  job->awaited = true;
  // Where the worker decodes and the file's header tells the size, the texture is made here
  // meanwhile: making one touches its memory for the first time, which costs as much as a
  // good part of the decode, and this thread would only wait.
  const int spareRows = spareRowsFor(file);
  // Decoded straight into the texture where the backend can: it is made first, then.
  if (prepareDecodeInto(*job, spareRows)) return queue(std::move(job));
  const std::optional<PixelSize> size =
      backend_ && workerThreadEnabled_ ? pngSizeOfFile(job->path, kMaxImageSide) : std::nullopt;
  const bool makeTarget = size && size->height + spareRows <= kMaxImageSide;
  (makeTarget ? job->targetSpareRows : job->spareRows) = spareRows;
  std::shared_ptr<Job> queued = job;
  queue(std::move(queued));
  // The worker may already be decoding this job. That is no conflict, since decode() does not use
  // `target`; textureOf() and finishDecodesIntoTextures() do, later.
  if (makeTarget) job->target = backend_->createBlankTexture(size->width, size->height + spareRows);
}

// Changes the job only once the texture exists and its memory is locked, so after false the caller
// can set the job up another way. The target has the size in the file's header, which is why a
// reduced scale is refused. After true, the memory stays locked until textureOf() or
// finishDecodesIntoTextures() unlocks it.
bool TextureCache::prepareDecodeInto(Job& job, int spareRows) {
  if (!backend_ || !backend_->decodesIntoTextures() || job.scale < 1) return false;
  const std::optional<PixelSize> size = pngSizeOfFile(job.path, kMaxImageSide);
  if (!size || size->height + spareRows > kMaxImageSide) return false;
  std::shared_ptr<Texture> target = backend_->createBlankTexture(size->width, size->height + spareRows);
  const PixelMemory memory = target ? backend_->lockPixels(*target) : PixelMemory{};
  if (!memory.pixels) return false;
  job.target = std::move(target);
  job.targetSpareRows = spareRows;
  job.into = memory;
  job.intoWidth = size->width;
  job.intoHeight = size->height;
  return true;
}

// A file still on its way (Files::isComing) is preloaded once it has come.
void TextureCache::preloadImage(const std::string& file, float scale) {
  Context* c = Context::current();
  if (c && c->files().isComing(file)) {
    // The callback looks the context up again instead of holding `this`, since the cache may be
    // gone when the file arrives.
    c->files().whenArrived({file}, [file, scale] {
      if (Context* now = Context::current()) now->textures().preloadImage(file, scale);
    });
    return;
  }
  queuePreload(file, resolve(file), scale);
}

void TextureCache::preloadImageFrom(const std::string& file, const std::string& source) {
  // Read from `source` but stored under `file`, so a later addImage(file) finds it.
  queuePreload(file, resolve(source), 1);
}

void TextureCache::queuePreload(const std::string& file, const std::string& path, float scale) {
  if (getTextureForKey(file)) return;
  {
    std::lock_guard lock(mutex_);
    // Finished jobs are checked too: they have left inFlight_ but may have no texture until the
    // next poll.
    const bool onItsWay = inFlight_.count(file) != 0 || std::any_of(finished_.begin(), finished_.end(),
                                                                    [&](const auto& j) { return j->file == file; });
    if (onItsWay) return;
  }
  auto job = std::make_shared<Job>();
  // 2 becomes 1 and 0 becomes 0.01. NaN and infinity are caught first and become 1, as clamp does
  // not stop a NaN.
  job->scale = std::isfinite(scale) ? std::clamp(scale, 0.01f, 1.0f) : 1.0f;
  job->file = file;
  job->path = path;
  const int spareRows = spareRowsFor(file);
  if (!prepareDecodeInto(*job, spareRows)) job->spareRows = spareRows;
  queue(std::move(job));
}

void TextureCache::queue(std::shared_ptr<Job> job) {
  {
    // Counting and queueing share one lock, so the worker cannot finish a job before it is
    // counted. The thread itself starts with the first job that needs it.
    std::lock_guard lock(mutex_);
    ++inFlight_[job->file];
    if (job->awaited) ++awaitedUnfinished_;
    queued_.push_back(std::move(job));
    if (!workerThreadEnabled_) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { worker(); });
  }
  wake_.notify_one();
}

void TextureCache::decodeQueuedHere(bool inSlices) {
  // Only what a callback waits for: decodes ahead wait for decodeOneAhead(), so that a frame
  // with something to show never decodes an image nobody has asked for yet.
  if (inSlices && decodeSlice_ > 0) {
    sliceOfQueued(true);
    return;
  }
  std::deque<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queued_.begin(); it != queued_.end();) {
      if ((*it)->awaited) {
        jobs.push_back(*it);
        it = queued_.erase(it);
      } else {
        ++it;
      }
    }
  }
  finishHere(jobs);
}

bool TextureCache::sliceNow(double seconds, bool awaitedOnly) {
  if (workerThreadEnabled_ || decodeSlice_ <= 0) return false;
  // Allows a slice of the given length even if one was already taken, by changing both fields for
  // this call alone. Afterwards sliceTaken_ holds if either slice was taken, so the regular one
  // does not follow on top.
  const bool taken = sliceTaken_;
  const std::optional<double> length = frameSlice_;
  sliceTaken_ = false;
  frameSlice_ = seconds;
  const bool sliced = sliceOfQueued(awaitedOnly);
  sliceTaken_ = taken || sliced;
  frameSlice_ = length;
  return sliced;
}

bool TextureCache::decodeOneAhead() {
  if (workerThreadEnabled_) return false;
  // Takes the first queued job, awaited or not: a part of its decode with slices on, the whole
  // image otherwise.
  if (decodeSlice_ > 0) return sliceOfQueued(false);
  std::deque<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return false;
    jobs.push_back(queued_.front());
    queued_.pop_front();
  }
  finishHere(jobs);
  return true;
}

void TextureCache::finishHere(std::deque<std::shared_ptr<Job>>& jobs) {
  for (auto& job : jobs)
    if (!job->image && !getTextureForKey(job->file)) decode(*job);
  // The counts drop and the jobs appear in finished_ under one lock, so hasPendingLoads() cannot
  // look in between and miss an awaited job.
  std::lock_guard lock(mutex_);
  for (auto& job : jobs) {
    if (--inFlight_[job->file] == 0) inFlight_.erase(job->file);
    if (job->awaited) --awaitedUnfinished_;
  }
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
    }
    decode(*job);
    {
      std::lock_guard lock(mutex_);
      finished_.push_back(job);
      if (--inFlight_[job->file] == 0) inFlight_.erase(job->file);
      if (job->awaited) --awaitedUnfinished_;
    }
    // Wakes all waiters because addImage(), waitForAsyncLoads() and finishDecodesIntoTextures()
    // wait for different conditions on it; waking just one could pick one that cannot go on yet.
    idle_.notify_all();
  }
}

bool TextureCache::hasPendingLoads() {
  std::lock_guard lock(mutex_);
  // A decoded job still counts until pollAsyncLoads() takes it for its callback. Preloads do not
  // count.
  return awaitedUnfinished_ > 0 ||
         std::any_of(finished_.begin(), finished_.end(), [](const std::shared_ptr<Job>& j) { return j->awaited; });
}

// Waits for the awaited decodes, not for their callbacks, which run at the next pollAsyncLoads().
void TextureCache::waitForAsyncLoads() {
  if (!workerThreadEnabled_) return decodeQueuedHere(false);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return awaitedUnfinished_ == 0; });
}

void TextureCache::finishDecodesIntoTextures() {
  // Held through the pass over the queue, so the worker cannot pick up a half-changed job. The
  // targets are kept, and textureOf() later copies the decoded image into them.
  std::unique_lock lock(mutex_);
  // A queued decode has written nothing yet: it decodes into an image of its own instead.
  for (auto& job : queued_) {
    if (!job->into.pixels || !job->target || !backend_) continue;
    backend_->unlockPixels(*job->target);
    job->into = {};
    job->steps.reset();  // a decode in slices starts again, into a picture
    job->stepsAsked = false;
  }
  // The one the worker is decoding now ends.
  idle_.wait(lock, [this] {
    // Queued jobs are in flight too, so equal totals mean that none is being decoded: with 3
    // queued and 1 at the worker the sum is 4, and the wait ends once it is 3.
    int inFlight = 0;
    for (const auto& [file, count] : inFlight_) inFlight += count;
    return inFlight == static_cast<int>(queued_.size());
  });
  // Those done are textures made from their files from now on.
  for (auto& job : finished_) {
    if (!job->into.pixels || !job->target || !backend_) continue;
    backend_->unlockPixels(*job->target);
    job->into = {};
    if (!job->decodedInto) continue;  // decoded into an image after all: copied in at the poll
    if (!getTextureForKey(job->file)) addFileTexture(*job, std::move(job->target));
    job->target.reset();
  }
}

void TextureCache::pollAsyncLoads() {
  if (!workerThreadEnabled_) decodeQueuedHere(true);
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that callbacks run without the lock and may load further images; jobs that
    // finish meanwhile wait for the next poll.
    done.swap(finished_);
  }
  for (auto& job : done) {
    Texture* texture = textureOf(*job);
    if (!texture && !reportedMissing_[job->file]) {
      reportedMissing_[job->file] = true;
      log("textures", "cannot load image '" + job->file + "'");
    }
    // A failed load calls back as well, with null.
    if (job->callback) job->callback(texture);
  }
}

// Jobs queued or finished are left alone, so their textures still arrive at a later poll.
void TextureCache::removeAllTextures() {
  textures_.clear();
  sources_.clear();
}

}  // namespace engine
