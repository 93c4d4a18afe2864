#pragma once
// Shared pieces of the start-up, menu and tutorial end-to-end tests: planted settings, the
// touch points of the tutorial's pieces and target cells, and the menu's buttons, all on the
// default test screen (540 x 960 pixels: a 639 x 1136 visible area, phone layout).
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_config.h"
#include "core/protected_integer.h"
#include "core/shape.h"
#include "core/tutorial_geometry.h"
#include "core/tutorial_steps.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/scenes/headless_run.h"

namespace startup_test {

inline constexpr float kW = 1136.0f * 540.0f / 960.0f;
inline constexpr float kH = 1136.0f;

// Enough game time for the splash to load, wait and fade into the next screen.
inline const std::string kSettle = "wait 0.8\n";

inline AppConfig shippedAppConfig() {
  std::ifstream in(std::string(NINEFOLD_TEST_ASSETS) + "/app.json");
  std::stringstream text;
  text << in.rdbuf();
  return parseAppConfig(text.str());
}

// The store of a player who has started before and seen the tutorial.
inline nlohmann::json returningPlayer() { return {{"isOldFormatData", false}, {"completedTutorial", true}}; }

inline std::string protectedScore(int value) { return core::protectInteger(value, shippedAppConfig().scoreKey); }

inline std::string point(float x, float y) {
  std::ostringstream s;
  s << x << ' ' << y;
  return s.str();
}
inline std::string point(core::Point p) { return point(p.x, p.y); }

inline core::tutorial::Geometry tutorialGeometry() { return core::tutorial::makeGeometry(kW, kH, false, false); }

// Where the finger lets go so that the step's piece lands with its mask origin on (row, col):
// a picked-up piece rides 58 above the finger and its drop point lies 290 x anchor-x to its left.
inline core::Point fingerFor(int step, int row, int col) {
  const core::tutorial::StepPlan& plan = core::tutorial::stepPlan(step);
  core::Hinh2 piece;
  piece.initShape(plan.pieces[plan.activeSlot].shape, 0);
  const float anchorX = piece.getBlockAnchorPoint().x / 2;
  const core::Point corner = core::tutorial::cellCorner(tutorialGeometry(), row, col);
  return {corner.x + 290.0f * anchorX, corner.y - 58.0f};
}

inline core::Point home(int slot) { return tutorialGeometry().homes[slot]; }

// A drag of the step's active piece from its slot to the finger point for (row, col).
inline std::string dragStep(int step, int row, int col) {
  const int slot = core::tutorial::stepPlan(step).activeSlot;
  return "drag " + point(home(slot)) + " " + point(fingerFor(step, row, col)) + "\n";
}
inline std::string dragStepOnTarget(int step) {
  const core::Cell target = core::tutorial::stepPlan(step).target;
  return dragStep(step, target.row, target.col);
}

// The menu's own report of where its buttons sit on the test screen, read once.
inline const nlohmann::json& menuLayout() {
  static const nlohmann::json layout = [] {
    HeadlessRun run;
    run.writeSettings(returningPlayer());
    run.run(kSettle);
    return run.lastDump()["menu"];
  }();
  return layout;
}
inline std::string menuButton(const std::string& name) {
  const nlohmann::json& at = menuLayout()[name];
  return at.is_array() ? point(at[0].get<float>(), at[1].get<float>()) : std::string("0 0");
}

// The SKIP button's centre.
inline std::string skipPoint() { return point(0.9f * kW, 0.965f * kH); }

// Reads colours of a screenshot at points in design units (y up).
class PixelProbe {
 public:
  explicit PixelProbe(const std::string& path, float pixelsPerUnit = 960.0f / 1136.0f, float visibleHeight = kH)
      : scale_(pixelsPerUnit), height_(visibleHeight) {
    std::string error;
    backend_ = engine::SdlBackend::create(engine::BackendOptions{}, &error);
    if (backend_) image_ = backend_->decodeFile(path);
  }
  bool ok() const { return image_.has_value(); }
  engine::Color4B at(float x, float y) const {
    const int px = static_cast<int>(x * scale_);
    const int py = static_cast<int>((height_ - y) * scale_);
    if (!image_ || px < 0 || py < 0 || px >= image_->width || py >= image_->height) return {0, 0, 0, 0};
    const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(image_->width) + static_cast<size_t>(px)) * 4;
    return {image_->rgba[i], image_->rgba[i + 1], image_->rgba[i + 2], image_->rgba[i + 3]};
  }

 private:
  float scale_, height_;
  std::unique_ptr<engine::SdlBackend> backend_;
  std::optional<engine::ImageData> image_;
};

inline int count(const nlohmann::json& list, const std::string& value) {
  int n = 0;
  for (const auto& v : list) n += v == value;
  return n;
}

}  // namespace startup_test
