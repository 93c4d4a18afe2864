#pragma once
// The engine's data files read through the context's file lookup and handed, as text, to their
// parsers (which take bytes and know nothing of files): nullopt, logged, when the file is
// missing or malformed.
#include <optional>
#include <string>

#include "engine/detail/plist.h"
#include "engine/detail/skeleton_atlas.h"
#include "engine/detail/skeleton_data.h"

namespace engine {

std::optional<FrameList> loadFrameList(const std::string& file);
std::optional<SkeletonAtlas> loadSkeletonAtlas(const std::string& file);
std::optional<SkeletonData> loadSkeletonJson(const std::string& file, float scale = 1.0f);

}  // namespace engine
