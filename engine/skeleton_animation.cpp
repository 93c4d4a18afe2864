#include "engine/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "engine/context.h"
#include "engine/detail/asset_loads.h"
#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"
#include "engine/detail/skeleton_pose.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "skeleton";

uint8_t channel(float unit, float node) {
  return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * node));
}

// Skeletons read while some node still uses them, or kept (keepSkeleton), known by their exact
// text and scale (not by path, so a file that changed is read afresh).
struct SharedSkeleton {
  std::string text;
  float scale;
  std::weak_ptr<const SkeletonData> data;
  std::shared_ptr<const SkeletonData> kept;
};

std::shared_ptr<const SkeletonData> sharedSkeleton(const std::string& file, float scale, bool keep = false) {
  static std::mutex mutex;
  static std::vector<SharedSkeleton> shared;
  auto text = ctx().files().readText(file);
  if (!text) {
    log(kLogTag, file + ": cannot read the file");
    return nullptr;
  }
  std::lock_guard lock(mutex);
  std::erase_if(shared, [](const SharedSkeleton& s) { return s.data.expired(); });
  for (SharedSkeleton& s : shared)
    if (s.scale == scale && s.text == *text)
      if (auto data = s.data.lock()) {
        if (keep) s.kept = data;
        return data;
      }
  auto parsed = parseSkeletonJson(*text, file, scale);
  if (!parsed) return nullptr;
  auto data = std::make_shared<const SkeletonData>(std::move(*parsed));
  shared.push_back({std::move(*text), scale, data, keep ? data : nullptr});
  return data;
}

// The texture cache's names of the atlas's page images: beside the atlas (its page names were
// checked not to leave that folder).
std::vector<std::string> pagePaths(const std::string& atlasFile, const SkeletonAtlas& atlas) {
  const std::filesystem::path folder =
      std::filesystem::path(ctx().files().fullPathForFilename(atlasFile)).parent_path();
  std::vector<std::string> paths;
  for (const AtlasPage& page : atlas.pages) paths.push_back((folder / page.fileName).string());
  return paths;
}

// pageFilesFor() as paths beside the page's own.
std::vector<std::string> filesOfPage(const std::string& pagePath, const AtlasPage& page, float scale) {
  const std::filesystem::path folder = std::filesystem::path(pagePath).parent_path();
  std::vector<std::string> paths;
  for (const std::string& file : pageFilesFor(page, scale))
    paths.push_back(file == page.fileName ? pagePath : (folder / file).string());
  return paths;
}

}  // namespace

void SkeletonAnimation::preloadPages(const std::string& atlas, float scale) {
  std::optional<SkeletonAtlas> skeletonAtlas = loadSkeletonAtlas(atlas);
  if (!skeletonAtlas) return;
  // Regions are placed in fractions of the page's stated size, so a smaller page draws the
  // same. A page shipped at smaller sizes loads the first of its files there, best first
  // (pageFilesFor): a copy whole, so nothing is shrunk as it loads, or the page itself shrunk as
  // it decodes. A build may hold only some of them (the browser fetches the one its frame needs
  // after its first screen); with none there yet nothing is queued, and the page is preloaded
  // again once one has come. A page without copies is shrunk as it decodes; one that states no
  // size takes its image's, and is kept whole.
  const std::vector<std::string> paths = pagePaths(atlas, *skeletonAtlas);
  for (size_t i = 0; i < skeletonAtlas->pages.size(); ++i) {
    const AtlasPage& page = skeletonAtlas->pages[i];
    const bool sized = page.width > 0 && page.height > 0;
    if (!sized || page.smaller.empty()) {
      ctx().textures().preloadImage(paths[i], sized ? scale : 1.0f);
      continue;
    }
    for (const std::string& path : filesOfPage(paths[i], page, scale)) {
      if (ctx().files().fullPathForFilename(path).empty()) continue;
      if (path == paths[i])
        ctx().textures().preloadImage(paths[i], scale);
      else
        ctx().textures().preloadImageFrom(paths[i], path);
      break;
    }
  }
}

std::shared_ptr<const SkeletonData> SkeletonAnimation::keepSkeleton(const std::string& json, float scale) {
  return sharedSkeleton(json, scale, /*keep=*/true);
}

std::vector<std::vector<std::string>> SkeletonAnimation::pageFiles(const std::string& atlas, float scale) {
  std::optional<SkeletonAtlas> skeletonAtlas = loadSkeletonAtlas(atlas);
  if (!skeletonAtlas) return {};
  const std::vector<std::string> paths = pagePaths(atlas, *skeletonAtlas);
  std::vector<std::vector<std::string>> files;
  for (size_t i = 0; i < skeletonAtlas->pages.size(); ++i)
    files.push_back(filesOfPage(paths[i], skeletonAtlas->pages[i], scale));
  return files;
}

SkeletonAnimation::SkeletonAnimation()
    : atlas_(std::make_unique<SkeletonAtlas>()), pose_(std::make_unique<SkeletonPose>()) {}
SkeletonAnimation::~SkeletonAnimation() = default;

std::unique_ptr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& json,
                                                                         const std::string& atlas, float scale) {
  auto skeletonAtlas = loadSkeletonAtlas(atlas);
  auto data = skeletonAtlas ? sharedSkeleton(json, scale) : nullptr;
  if (!skeletonAtlas || !data) {
    log(kLogTag, "cannot show skeleton '" + json + "' with atlas '" + atlas + "'");
    return std::make_unique<SkeletonAnimation>();
  }
  std::vector<Texture*> pages;
  for (const std::string& path : pagePaths(atlas, *skeletonAtlas)) pages.push_back(ctx().textures().addImage(path));
  return createWithData(std::move(data), std::move(*skeletonAtlas), std::move(pages));
}

std::unique_ptr<SkeletonAnimation> SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data,
                                                                     SkeletonAtlas atlas, std::vector<Texture*> pages) {
  auto node = std::make_unique<SkeletonAnimation>();
  if (!data) return node;
  pages.resize(atlas.pages.size(), nullptr);
  // A page that does not state its size takes its image's.
  for (size_t i = 0; i < atlas.pages.size(); ++i) {
    if (pages[i] && (atlas.pages[i].width <= 0 || atlas.pages[i].height <= 0)) {
      atlas.pages[i].width = pages[i]->pixelsWide();
      atlas.pages[i].height = pages[i]->pixelsHigh();
    }
  }
  node->regions_ = bindAtlasRegions(*data, atlas);
  node->data_ = std::move(data);
  *node->atlas_ = std::move(atlas);
  node->pageTextures_ = std::move(pages);
  node->pose();
  node->scheduleUpdate();
  return node;
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const { return data_ && data_->findAnimation(name); }

const std::string& SkeletonAnimation::getCurrentAnimationName() const {
  static const std::string kNone;
  return current_ ? current_->name : kNone;
}

float SkeletonAnimation::getAnimationTime() const {
  if (!current_) return 0;
  const double duration = current_->duration;
  if (!loop_) return static_cast<float>(std::min(trackTime_, duration));
  return duration > 0 ? static_cast<float>(std::fmod(trackTime_, duration)) : 0.0f;
}

bool SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  if (track != 0) {
    log(kLogTag, "only track 0 plays; animation '" + name + "' asked on track " + std::to_string(track));
    return false;
  }
  trackTime_ = 0;
  completed_ = false;
  loop_ = loop;
  current_ = data_ ? data_->findAnimation(name) : nullptr;
  hidden_ = current_ == nullptr;
  if (!current_) log(kLogTag, "no animation '" + name + "' in this skeleton");
  pose();
  return current_ != nullptr;
}

void SkeletonAnimation::pose() {
  quads_.clear();
  if (!data_ || hidden_) return;
  if (current_) {
    applyAnimation(*data_, *current_, getAnimationTime(), *pose_);
  } else {
    *pose_ = setupPose(*data_);
  }
  buildRegionQuads(*data_, *pose_, *atlas_, regions_, quads_);
}

void SkeletonAnimation::update(float dt) {
  if (!current_ || dt < 0) return;
  if (!loop_ && completed_) return;  // holding the last pose
  const double duration = current_->duration;
  const double before = trackTime_;
  trackTime_ += dt;
  pose();

  bool complete = false;
  if (loop_) {
    // Every round that ends in this step; one call even if a long step ended several.
    complete = duration <= 0 || std::floor(trackTime_ / duration) > std::floor(before / duration);
  } else if (!completed_ && trackTime_ >= duration) {
    completed_ = true;
    complete = true;
  }
  if (complete && onComplete_) {
    // Copies: the listener may set another animation or listener, or remove this node.
    const CompleteListener listener = onComplete_;
    const std::string name = current_->name;
    listener(name);
  }
}

void SkeletonAnimation::draw(RenderQueue& queue, const DrawState& state) {
  for (const RegionQuad& q : quads_) {
    const Texture* texture = pageTextures_[static_cast<size_t>(q.page)];
    if (!texture) continue;  // its page image could not be loaded (logged by the cache)
    const Color4B color{channel(q.color.r, state.color.r), channel(q.color.g, state.color.g),
                        channel(q.color.b, state.color.b), channel(q.color.a, state.opacity)};
    if (color.a == 0) continue;
    Vertex v[4];
    for (int k = 0; k < 4; ++k) {
      const Vec2 p = state.transform.apply(q.corners[k]);
      v[k] = {p.x, p.y, color, q.texCoords[k].x, q.texCoords[k].y};
    }
    queue.addQuad(texture, q.blend == SlotBlend::Additive ? BlendMode::Additive : BlendMode::Alpha, v);
  }
}

}  // namespace engine
