#pragma once
// The director runs the frame: it holds the scene on screen, changes scenes (at once or with a
// fade through a colour), maps the design resolution onto the frame, and advances time.
//
// A frame: the pending scene change is applied, the input queued by the host is dispatched,
// actions and timers advance by dt, pending removals and scene changes are applied; drawing is
// separate (render()), so a headless run draws only when it needs a picture.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/math.h"
#include "engine/render_queue.h"

namespace engine {

class Scene;
class Node;

enum class ResolutionPolicy { FIXED_HEIGHT, FIXED_WIDTH, SHOW_ALL };

struct ContextAttributes {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
  int multisamplingCount = 0;
};

// The drawing surface as the game sees it: a frame of pixels with a title. The frame has one
// owner, the backend that draws it; the view reads it there, so a resized frame is seen at once.
class View {
 public:
  View(std::string title, std::function<Size()> frameSize)
      : title_(std::move(title)), frameSize_(std::move(frameSize)) {}
  // A frame of a fixed size (tests, and a view made without a backend).
  View(std::string title, Size frameSize) : View(std::move(title), [frameSize] { return frameSize; }) {}
  const std::string& title() const { return title_; }
  Size getFrameSize() const { return frameSize_(); }

 private:
  std::string title_;
  std::function<Size()> frameSize_;
};

struct FadeTransition {
  float duration = 0.5f;
  Color3B color = Color3B::BLACK;
};

class Director {
 public:
  Director();
  ~Director();

  // --- view and design resolution -----------------------------------------------------------
  View* getView() const { return view_.get(); }
  void setView(std::unique_ptr<View> view);
  // The drawing context's attributes, set before the view is created; a port that makes its
  // surface after the game started reads them here.
  void setViewAttributes(const ContextAttributes& a) { viewAttributes_ = a; }
  const ContextAttributes& viewAttributes() const { return viewAttributes_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // The design resolution as adjusted by the fitting rule; equals the visible size here.
  Size getWinSize() const { return designSize_; }
  Size getVisibleSize() const { return designSize_; }
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Where the design area lands in the frame, in pixels (y down, as the frame is stored).
  Rect getViewportInPixels() const;
  // Frame pixel (y down) to design units (y up), and back.
  Vec2 frameToDesign(Vec2 pixel) const;
  AffineTransform designToFrameTransform() const;
  void setContentScaleFactor(float f) { contentScale_ = f; }
  float getContentScaleFactor() const { return contentScale_; }

  // --- time ---------------------------------------------------------------------------------
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void end() { endRequested_ = true; }
  bool isEndRequested() const { return endRequested_; }
  // A host that cannot end the program (a web page the browser keeps open) takes the request
  // back, so that a later one is seen again.
  void cancelEnd() { endRequested_ = false; }
  double getTotalTime() const { return totalTime_; }

  // --- scenes -------------------------------------------------------------------------------
  void runWithScene(std::unique_ptr<Scene> scene);
  // The change happens at the next safe point of the frame, never inside a callback.
  void replaceScene(std::unique_ptr<Scene> scene);
  void replaceScene(std::unique_ptr<Scene> scene, FadeTransition fade);
  // The scene on screen; during a fade, the incoming one.
  Scene* getRunningScene() const;
  bool isInTransition() const { return outgoing_ != nullptr; }
  // Whether a frame drawn now shows the running scene: always, but in the first half of a fade
  // through a colour, which still shows the outgoing one.
  bool showsRunningScene() const { return !outgoing_ || fadeElapsed_ >= fade_.duration / 2; }
  // A scene change was asked for and waits for the next safe point.
  bool hasPendingScene() const { return pending_ != nullptr; }

  // --- input and frames ---------------------------------------------------------------------
  enum class TouchPhase { Began, Moved, Ended, Cancelled };
  void queueTouch(TouchPhase phase, int id, Vec2 designLocation);
  void queueKeyReleased(KeyCode code);
  void queueKeyPressed(KeyCode code);
  // Runs one frame of dt seconds (nothing while the frame loop is stopped).
  void tick(float dt);
  // True when a frame would change nothing: no queued input, no scene change or fade, no image
  // load to finish, and no node of the scenes with a running action, a timer or an update.
  // A host may then skip frames (and drawing) until input arrives. A stopped frame loop is
  // idle once its queued input is dropped.
  bool isIdle();
  // Frames of dt seconds that were skipped while idle: only the clock moves, by the same
  // additions tick() makes, so game time is as if they had run.
  void skipIdleFrames(long count, float dt);
  // How many of the next frames of the animation interval would change nothing on screen,
  // counting up to `limit`: as isIdle(), except that waiting is not work. A node whose only
  // running action is a delay (or a sequence, repeat or group waiting in one) and a timer not
  // due yet are quiet until the frame in which the delay ends or the timer fires. 0 when the
  // next frame has work; `limit` while idle.
  long quietFrames(long limit);
  // Seconds until the first frame that would change something, looking `horizon` seconds
  // ahead: 0 when the next frame has work, infinity when nothing is due within the horizon.
  double secondsUntilNextChange(double horizon = 60);
  // Runs up to `count` frames of dt seconds without drawing, stopping before the first one
  // that would change something: delays and timers advance by the very additions tick() makes
  // (nothing is dispatched, called or loaded in them), and the clock moves, so game time is
  // as if they had run. Returns the frames skipped.
  long skipQuietFrames(long count, float dt);
  // Applies pending removals and the pending scene change now (the host calls it after
  // lifecycle callbacks that happen outside a frame).
  void applyPendingChanges();
  // Traverses what is on screen into the queue, fade overlay included.
  void render(RenderQueue& queue);

 private:
  struct InputEvent {
    enum class Kind { Touch, KeyPressed, KeyReleased } kind;
    TouchPhase phase;
    int id;
    Vec2 location;
    KeyCode key;
  };
  void updateScenes(float dt);
  // quietFrames() for frames of dt; leaves the running scene's nodes in updateList_.
  long quietFramesOf(float dt, long limit);
  void startPendingScene();
  void finishTransition();
  void updateRoots();
  void recomputeView();

  std::unique_ptr<View> view_;
  ContextAttributes viewAttributes_;
  Size requestedDesign_{640, 1136};
  Size designSize_{640, 1136};
  ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
  float scaleX_ = 1, scaleY_ = 1;
  float contentScale_ = 1;
  double interval_ = 1.0 / 60.0;
  bool animating_ = true;
  bool endRequested_ = false;
  double totalTime_ = 0;

  std::unique_ptr<Scene> running_;
  std::unique_ptr<Scene> outgoing_;  // during a fade
  FadeTransition fade_;
  double fadeElapsed_ = 0;
  std::unique_ptr<Scene> pending_;
  bool pendingFade_ = false;
  FadeTransition pendingFadeSpec_;

  std::vector<InputEvent> input_;
  std::vector<Node*> updateList_;
};

}  // namespace engine
