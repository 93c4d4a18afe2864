/*
 * Gathers what the running game holds into one JSON object, for a full dump or for the smaller
 * report of the screen alone. Both find the screen through screenOnShow(), write the shared
 * fields, then let the screen add its own to the same object. Nothing is cached: each call reads
 * the engine's context afresh, so the context must exist by then.
 */
#include "host/state_dump.h"

#include "app/setting.h"
#include "app/state_reporter.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/store.h"

namespace {
// Looks only at the scene's direct children and takes the first that is a StateReporter; null when
// no scene runs or none of them is one, which both callers must allow for.
const StateReporter* screenOnShow() {
  engine::Scene* scene = engine::ctx().director().getRunningScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* r = dynamic_cast<const StateReporter*>(child)) return r;
  return nullptr;
}
}  // namespace

nlohmann::json buildStateDump(const engine::RenderStats& lastFrame) {
  using nlohmann::json;
  engine::Context& c = engine::ctx();
  json dump = json::object();
  dump["version"] = NINEFOLD_VERSION;
  dump["assets"] = c.files().assetsRoot();
  const StateReporter* screen = screenOnShow();
  // Without a reporting screen the key is still there, as an empty string.
  dump["scene"] = screen ? screen->screenName() : "";
  dump["time"] = c.director().getTotalTime();
  const engine::Size visible = c.director().getVisibleSize();
  dump["visible_size"] = {visible.width, visible.height};

  json settings = json::object();
  // Visiting the variant writes each value with its own JSON type, so a number stays a number.
  for (const auto& [key, value] : c.store().values())
    std::visit([&, &k = key](const auto& v) { settings[k] = v; }, value);
  dump["settings"] = settings;
  const engine::OutsideRequests& requests = c.requests();
  dump["sounds"] = requests.sounds.toVector();
  json haptics = json::array();
  for (const auto& h : requests.haptics) haptics.push_back({{"name", h.name}, {"pattern", h.patternMs}});
  dump["haptics"] = haptics;
  dump["events"] = requests.events.toVector();
  json calls = json::array();
  for (const auto& call : requests.javaCalls)
    calls.push_back({{"class", call.className},
                     {"method", call.method},
                     {"signature", call.signature},
                     {"args", call.args},
                     {"found", call.found}});
  dump["java_calls"] = calls;
  // The lists above keep the last entries only; these count every one since the start, so a
  // reader can tell how many came between two dumps.
  dump["record_totals"] = {{"sounds", requests.sounds.total()},
                           {"haptics", requests.haptics.total()},
                           {"events", requests.events.total()},
                           {"java_calls", requests.javaCalls.total()}};
  // Runs after the shared fields and before "render", which therefore replaces any entry of that
  // name the screen wrote.
  if (screen) screen->reportState(dump);
  dump["render"] = {{"draw_calls", lastFrame.drawCalls}, {"triangles", lastFrame.triangles}};
  return dump;
}

nlohmann::json buildScreenReport() {
  nlohmann::json report = nlohmann::json::object();
  const StateReporter* screen = screenOnShow();
  report["scene"] = screen ? screen->screenName() : "";
  report["sound"] = Setting::getInstance()->isSoundEffectEnable();
  if (screen) screen->reportState(report);
  return report;
}
