#pragma once
// A node that shows a skeleton read from Spine's JSON export with its text atlas, plays one of
// its animations on track 0 (once or looping) as the node's update advances, and reports when
// the animation completes. Drawn as one quad per visible region attachment, tinted by the
// slot colour times the node's displayed colour and opacity.
//
// A played-once animation holds its last pose when it ends. A file that cannot be read gives an
// empty node (logged) that draws nothing; so does asking for an animation that does not exist.
// Nodes made from the same skeleton text share one copy of its data, so a screen that keeps
// every node it has played (a praise left in place after each clear) does not read it again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class Texture;
// The skeleton's data, its atlas and its pose are the engine's own (engine/detail/).
struct SkeletonData;
struct SkeletonAnimationData;
struct SkeletonPose;
struct RegionQuad;
struct SkeletonAtlas;

class SkeletonAnimation : public Node {
 public:
  using CompleteListener = std::function<void(const std::string& animationName)>;

  SkeletonAnimation();  // empty: no skeleton
  ~SkeletonAnimation() override;

  // Starts decoding the page images of a skeleton's atlas on a worker thread, so that the
  // first animation shown later does not decode them on the main thread; `scale` (at most 1)
  // is the size the screen shows them at: a page's smallest copy that holds it at that scale
  // is loaded in its place (or the best of its files there), and a page shipped without copies
  // is shrunk to it.
  static void preloadPages(const std::string& atlas, float scale = 1);
  // For each page of the atlas, the files (full paths) that can show it at `scale`, best first:
  // preloadPages loads the first of them there. A host that fetches only what its frame needs
  // fetches the first it can have.
  static std::vector<std::vector<std::string>> pageFiles(const std::string& atlas, float scale = 1);
  // Reads the skeleton now and keeps it for the rest of the process, so that a node made from it
  // later (a praise, in the frame of its drop) does not parse it in its own frame. Returns it;
  // null when it cannot be read.
  static std::shared_ptr<const SkeletonData> keepSkeleton(const std::string& json, float scale = 1);
  // Both files are looked up through the engine's files; the atlas's page images are taken
  // from its folder through the texture cache. `scale` multiplies the skeleton's lengths.
  static std::unique_ptr<SkeletonAnimation> createWithJsonFile(const std::string& json, const std::string& atlas,
                                                               float scale = 1.0f);
  // From data already read; `pages` holds one texture (or null) per atlas page.
  static std::unique_ptr<SkeletonAnimation> createWithData(std::shared_ptr<const SkeletonData> data,
                                                           SkeletonAtlas atlas, std::vector<Texture*> pages);

  // Starts the named animation from its beginning, replacing the one playing. Only track 0
  // exists; another track, or an unknown name, is logged and returns false (an unknown name
  // also clears the node until a known animation is set).
  bool setAnimation(int track, const std::string& name, bool loop);
  // Called with the animation's name when a played-once animation reaches its end, and at the
  // end of every round of a looping one.
  void setCompleteListener(CompleteListener listener) { onComplete_ = std::move(listener); }

  bool isEmpty() const { return data_ == nullptr; }
  const SkeletonData* getSkeletonData() const { return data_.get(); }
  bool hasAnimation(const std::string& name) const;
  // The animation playing (or held at its end); empty when none.
  const std::string& getCurrentAnimationName() const;
  // Seconds into the current animation (looping wraps round, played-once stops at the end).
  float getAnimationTime() const;

  // The regions as they will be drawn, in the node's own space, in draw order.
  const std::vector<RegionQuad>& getRegionQuads() const { return quads_; }
  const SkeletonPose& getPose() const { return *pose_; }

  void update(float dt) override;
  void draw(RenderQueue& queue, const DrawState& state) override;

 private:
  void pose();

  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<SkeletonAtlas> atlas_;
  std::vector<Texture*> pageTextures_;
  std::vector<int> regions_;  // atlas region of each attachment

  const SkeletonAnimationData* current_ = nullptr;
  bool loop_ = false;
  bool hidden_ = false;     // an unknown animation was asked for
  double trackTime_ = 0;    // seconds since the animation was set
  bool completed_ = false;  // a played-once animation has reported its end

  std::unique_ptr<SkeletonPose> pose_;
  std::vector<RegionQuad> quads_;
  CompleteListener onComplete_;
};

}  // namespace engine
