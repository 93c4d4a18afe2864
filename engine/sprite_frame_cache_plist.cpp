// Feeding the sprite-frame cache from a plist frame list.
#include <filesystem>

#include "engine/context.h"
#include "engine/detail/asset_loads.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

constexpr const char* kLogTag = "frames";

// The texture a frame list names, beside the list itself; with no name, the list's own name
// with ".png".
Texture* textureNamedBy(const FrameList& list, const std::string& plist) {
  const std::string listPath = ctx().files().fullPathForFilename(plist);
  if (listPath.empty()) return nullptr;
  std::filesystem::path image = std::filesystem::path(listPath).parent_path();
  if (list.textureFileName.empty())
    image /= std::filesystem::path(listPath).filename().replace_extension(".png");
  else
    image /= list.textureFileName;  // checked by the reader to stay inside that folder
  return ctx().textures().addImage(image.string());
}

bool insideTexture(const FrameDef& f, const Texture& texture) {
  const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
  const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
  return f.rect.origin.x >= 0 && f.rect.origin.y >= 0 && f.rect.origin.x + w <= texture.pixelsWide() &&
         f.rect.origin.y + h <= texture.pixelsHigh();
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
  std::optional<FrameList> list = loadFrameList(plist);  // logs what is wrong
  if (!list) return false;
  if (!texture) texture = textureNamedBy(*list, plist);
  if (!texture) {
    log(kLogTag, plist + ": no texture for its frames");
    return false;
  }
  // Like a malformed file, a frame past the texture's edge refuses the whole list.
  for (const FrameDef& f : list->frames) {
    if (!insideTexture(f, *texture)) {
      log(kLogTag, plist + ": frame '" + f.name + "' lies outside its texture");
      return false;
    }
  }
  for (const FrameDef& f : list->frames) {
    SpriteFrame frame;
    frame.texture = texture;
    frame.rect = f.rect;
    frame.rotated = f.rotated;
    frame.offset = f.offset;
    frame.originalSize = f.sourceSize;
    addSpriteFrame(f.name, frame);
    for (const std::string& alias : f.aliases) addSpriteFrame(alias, frame);
  }
  return true;
}

}  // namespace engine
