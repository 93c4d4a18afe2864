// ninefold_soak: plays seeded games through the real game screen in-process, on the headless
// backend, and checks the rules' invariants after every release. Greedy and random players
// take turns by game; junk releases, pauses (button and back key), trips to the background,
// theme switches, leaving to the menu and continuing, game over and replay are mixed in.
//
//   ninefold_soak --placements N [--seed S] [--screen WxH] [--results FILE] [--summary FILE]
//                 [--assets DIR] [--data-dir DIR]
//
// The frame size (default 540x960) picks the layout: phone, tall or tablet.
//
// Prints placements, releases, games and time; appends one CSV line per finished game to the
// results file (seed, game, player, placements, score) and writes the totals as JSON to the
// summary file.
// On a broken invariant it prints what broke, writes the states before and after to
// soak-failure-<seed>.json in the working directory and exits with status 1.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "app/core_utility.h"
#include "core/saved_game.h"
#include "engine/command_line.h"
#include "scenes/asset_names.h"
#include "tools/soak/soak_model.h"
#include "tools/soak/soak_player.h"
#include "tools/soak/soak_world.h"

namespace {

constexpr const char* kUsage =
    "usage: ninefold_soak --placements N [--seed S] [--screen WxH] [--results FILE] [--summary FILE] "
    "[--assets DIR] [--data-dir DIR]";

// How often each kind of step comes, per thousand steps of a game in play.
constexpr int kJunkPerMille = 60;
constexpr int kPausePerMille = 8;
constexpr int kBackgroundPerMille = 5;
constexpr int kThemePerMille = 4;
constexpr int kLeaveToMenuPerMille = 2;

// Game time the steps take: long enough for every slide to end, so that the tray's pieces are
// at home when the next finger comes down.
constexpr int kPickUpFrames = 7;        // the pick-up takes 0.1 s
constexpr double kAfterRelease = 0.32;  // the longest deal slide-in is 0.3 s
constexpr double kStartUp = 1.5;        // splash, atlas and the route to the menu
constexpr double kPauseMenuFlyIn = 0.7;
constexpr double kLoseScreenShows = 1.5;
constexpr double kSceneChange = 1.0;
constexpr long kMaxFrameSide = 8192;

struct Options {
  long placements = 0;
  unsigned seed = 1;
  std::string results;
  std::string summary;
  std::string assets = NINEFOLD_SOAK_ASSETS;
  std::string dataDir;
  engine::Size frame{540, 960};
};

struct Totals {
  long placements = 0, releases = 0, junk = 0, games = 0, pauses = 0, backgrounds = 0, continues = 0;
};

bool parseNumber(const std::string& s, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// "WxH" in pixels, each side 1..8192.
bool parseScreen(const std::string& s, engine::Size& out) {
  const std::size_t x = s.find('x');
  long w = 0, h = 0;
  if (x == std::string::npos || !parseNumber(s.substr(0, x), w) || !parseNumber(s.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > kMaxFrameSide || h > kMaxFrameSide) return false;
  out = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}

// The options, or why they were refused.
std::variant<Options, std::string> parseOptions(int argc, char** argv) {
  static constexpr engine::CommandLineOption kOptions[] = {
      {"--placements", "a number"}, {"--seed", "a number"},      {"--screen", "WxH"},           {"--results", "a file"},
      {"--summary", "a file"},      {"--assets", "a directory"}, {"--data-dir", "a directory"},
  };
  auto parsed = engine::parseCommandLine(argc, argv, kOptions);
  if (auto* refused = std::get_if<std::string>(&parsed)) return *refused;
  Options o;
  bool havePlacements = false;
  for (const engine::CommandLineArgument& a : std::get<std::vector<engine::CommandLineArgument>>(parsed)) {
    const std::string& value = a.value;
    long n = 0;
    if (a.name == "--placements") {
      if (!parseNumber(value, n)) return "bad value for --placements: '" + value + "'";
      o.placements = n, havePlacements = true;
    } else if (a.name == "--seed") {
      if (!parseNumber(value, n) || n > 0xFFFFFFFFL) return "bad value for --seed: '" + value + "'";
      o.seed = static_cast<unsigned>(n);
    } else if (a.name == "--screen") {
      if (!parseScreen(value, o.frame)) return "bad value for --screen: '" + value + "'";
    } else if (a.name == "--results") {
      o.results = value;
    } else if (a.name == "--summary") {
      o.summary = value;
    } else if (a.name == "--assets") {
      o.assets = value;
    } else if (a.name == "--data-dir") {
      o.dataDir = value;
    }
  }
  if (!havePlacements) return std::string("--placements is needed");
  if (o.dataDir.empty()) {
    // In memory when possible: every save fsyncs, and the disk is not what is soaked.
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    o.dataDir = (base / ("ninefold-soak-" + std::to_string(::getpid()) + "-" + std::to_string(o.seed))).string();
  }
  if (o.dataDir.back() != '/') o.dataDir += '/';
  return o;
}

core::Point pointOf(const nlohmann::json& xy) { return {xy[0].get<float>(), xy[1].get<float>()}; }

// One soak run: the loop over steps, the checks, and the first failure.
class SoakRun {
 public:
  SoakRun(SoakWorld& world, const Options& options) : world_(world), options_(options), rng_(options.seed) {}

  bool run() {
    world_.seconds(kStartUp);
    if (!enterGame()) return false;
    while (totals_.placements < options_.placements) {
      if (!step()) return false;
    }
    return true;
  }

  const Totals& totals() const { return totals_; }
  const std::string& failure() const { return failure_; }

 private:
  bool fail(const std::string& what, const nlohmann::json& before, const nlohmann::json& after) {
    failure_ = "seed " + std::to_string(options_.seed) + ", game " + std::to_string(totals_.games + 1) +
               ", placement " + std::to_string(totals_.placements) + ": " + what;
    const std::string file = "soak-failure-" + std::to_string(options_.seed) + ".json";
    std::ofstream(file) << nlohmann::json{{"failure", failure_}, {"before", before}, {"after", after}}.dump(1) << "\n";
    return false;
  }

  // The dump read as a game, with every state invariant checked.
  std::optional<GameView> look(nlohmann::json& dump) {
    dump = world_.dump();
    std::string why;
    std::optional<GameView> game = readGameView(dump, why);
    if (!game) {
      fail(why, last_, dump);
      return std::nullopt;
    }
    if (const std::string broken = checkState(*game); !broken.empty()) {
      fail(broken, last_, dump);
      return std::nullopt;
    }
    const auto& events = dump["events"];
    for (const auto& e : events) announcements_ += e == "event_pass_best_score";
    if (announcements_ > 1) {
      fail("a new best announced twice in one game", last_, dump);
      return std::nullopt;
    }
    return game;
  }

  // From wherever the app is to a game in play: the menu's play button, or the replay button.
  bool enterGame() {
    for (int tries = 0; tries < 20; ++tries) {
      nlohmann::json dump = world_.dump();
      const std::string scene = dump.value("scene", "");
      if (scene == "MainGame" && dump.contains("game") && dump["game"]["state"] == 0 && !dump["game"]["paused"]) {
        const auto& origin = dump["game"]["board_origin"];
        const auto& size = dump["visible_size"];
        layout_ = {pointOf(origin), size[0].get<float>(), size[1].get<float>(), CoreUtility::isTablet()};
        std::string why;
        const std::optional<GameView> game = readGameView(dump, why);
        if (!game) return fail(why, last_, dump);
        // A new game starts at 0; a continued one where it was saved.
        if (game->current != 0 && !continuing_) return fail("a new game did not start at 0", last_, dump);
        if (continuing_) {
          if (game->board != continued_.board || game->current != continued_.current)
            return fail("the continued game is not the one saved", last_, dump);
          for (int k = 0; k < core::kTraySlots; ++k)
            if (game->tray[k].visible != continued_.tray[k].visible || game->tray[k].shape != continued_.tray[k].shape)
              return fail("the continued game's tray is not the one saved", last_, dump);
        } else {
          announcements_ = 0;
          placementsInGame_ = 0;
          player_ = totals_.games % 2 == 0 ? PlayerKind::Greedy : PlayerKind::Random;
        }
        continuing_ = false;
        last_ = dump;
        return true;
      }
      if (scene == "MenuScene" && dump["menu"]["play"].is_array()) {
        world_.tap(pointOf(dump["menu"]["play"]));
      } else if (scene == "MainGame" && dump.contains("lose") && dump["lose"].value("buttons_shown", false)) {
        // Replay by its button, or every other game by the back key.
        if (totals_.games % 2 == 0)
          world_.tap(pointOf(dump["lose"]["buttons"]["replay"]["centre"]));
        else
          world_.keyBack();
      }
      world_.seconds(kSceneChange);
    }
    return fail("could not get into a game", last_, world_.dump());
  }

  bool step() {
    nlohmann::json beforeDump;
    std::optional<GameView> before = look(beforeDump);
    if (!before) return false;
    last_ = beforeDump;
    if (before->state == 1) return finishGame(*before);

    const int roll = std::uniform_int_distribution<int>(0, 999)(rng_);
    int threshold = kPausePerMille;
    if (roll < threshold) return pauseAndResume(*before);
    if (roll < (threshold += kBackgroundPerMille)) return backgroundAndBack(*before);
    if (roll < (threshold += kThemePerMille)) {
      world_.tap(pointOf(beforeDump["game"]["hud"]["theme"]));
      return true;
    }
    if (roll < (threshold += kLeaveToMenuPerMille)) return leaveAndContinue(*before);

    std::optional<Release> release;
    const bool junk = roll < (threshold += kJunkPerMille);
    if (junk) {
      release = chooseJunk(*before, layout_, rng_);
    } else {
      release = choosePlacement(player_, *before, layout_, rng_);
      if (!release) return fail("playing while no piece fits", beforeDump, beforeDump);
    }
    play(*release);
    nlohmann::json afterDump;
    std::optional<GameView> after = look(afterDump);
    if (!after) return false;
    if (const std::string broken =
            checkRelease(*before, *after, *release, layout_.boardOrigin, layout_.width, layout_.height, layout_.tablet);
        !broken.empty())
      return fail(broken, beforeDump, afterDump);
    // The file from the last save stays readable whatever happened since.
    if (const std::string bytes = world_.savedGameBytes(); !bytes.empty() && !core::decodeSavedGame(bytes))
      return fail("the saved game no longer decodes", beforeDump, afterDump);
    const bool placed = after->board != before->board || after->current != before->current;
    if (!junk && !placed) return fail("a placement the rules allow was refused", beforeDump, afterDump);
    ++totals_.releases;
    totals_.junk += junk;
    if (placed) ++totals_.placements, ++placementsInGame_;
    last_ = afterDump;
    world_.seconds(kAfterRelease);
    return true;
  }

  void play(const Release& r) {
    world_.down(r.from);
    world_.frames(kPickUpFrames);
    if (r.to.x != r.from.x || r.to.y != r.from.y) {
      world_.move({(r.from.x + r.to.x) / 2, (r.from.y + r.to.y) / 2});
      world_.move(r.to);
    }
    world_.up(r.to);
  }

  // The saved game and the continue flag must be what the game screen held when it saved.
  bool checkSave(const GameView& game, const nlohmann::json& dump, bool sameFrame) {
    if (const std::string broken = checkSavedGame(world_.savedGameBytes(), game, sameFrame); !broken.empty())
      return fail(broken, last_, dump);
    const bool flag = dump["settings"].value("iscontinue", false);
    if (flag != (game.state == 0)) return fail("the continue flag does not follow the game state", last_, dump);
    return true;
  }

  bool pauseAndResume(const GameView& before) {
    ++totals_.pauses;
    const bool byKey = std::uniform_int_distribution<int>(0, 1)(rng_) == 0;
    if (byKey)
      world_.keyBack();
    else
      world_.tap(pointOf(last_["game"]["hud"]["pause"]));
    world_.seconds(kPauseMenuFlyIn);
    nlohmann::json paused;
    std::optional<GameView> game = look(paused);
    if (!game) return false;
    if (!game->paused) return fail("the pause did not pause", last_, paused);
    if (game->board != before.board || game->current != before.current)
      return fail("pausing changed the game", last_, paused);
    if (!checkSave(*game, paused, false)) return false;
    if (byKey)
      world_.keyBack();
    else
      world_.tap(pointOf(paused["pause_menu"]["buttons"]["resume"]["shown_centre"]));
    world_.seconds(kSceneChange);
    nlohmann::json resumed;
    game = look(resumed);
    if (!game) return false;
    if (game->paused) return fail("resume did not resume", paused, resumed);
    last_ = resumed;
    return true;
  }

  bool backgroundAndBack(const GameView& before) {
    ++totals_.backgrounds;
    world_.background();
    nlohmann::json away;
    std::optional<GameView> game = look(away);
    if (!game) return false;
    if (game->board != before.board || game->current != before.current)
      return fail("going away changed the game", last_, away);
    if (!checkSave(*game, away, true)) return false;
    world_.foreground();
    world_.frames(1);
    last_ = away;
    return true;
  }

  // Pause, home to the menu, play: the saved game continues.
  bool leaveAndContinue(const GameView& before) {
    world_.tap(pointOf(last_["game"]["hud"]["pause"]));
    world_.seconds(kPauseMenuFlyIn);
    nlohmann::json paused = world_.dump();
    if (!paused.contains("pause_menu")) return fail("no pause menu", last_, paused);
    world_.tap(pointOf(paused["pause_menu"]["buttons"]["home"]["shown_centre"]));
    world_.seconds(kSceneChange);
    ++totals_.continues;
    continuing_ = true;
    continued_ = before;
    return enterGame();
  }

  bool finishGame(const GameView& game) {
    ++totals_.games;
    if (!options_.results.empty()) {
      std::ofstream out(options_.results, std::ios::app);
      out << options_.seed << ',' << totals_.games << ',' << (player_ == PlayerKind::Greedy ? "greedy" : "random")
          << ',' << placementsInGame_ << ',' << game.current << '\n';
    }
    // Touches after game over are not taken.
    const nlohmann::json overDump = last_;
    for (int k = 0; k < core::kTraySlots; ++k)
      if (game.tray[k].visible) play({layout_.home(k), layout_.home(k)});
    play(chooseJunk(game, layout_, rng_));
    nlohmann::json touched;
    std::optional<GameView> after = look(touched);
    if (!after) return false;
    const auto& sounds = touched["sounds"];
    const bool heard = std::find(sounds.begin(), sounds.end(), asset_names::kSoundRefused) != sounds.end() ||
                       std::find(sounds.begin(), sounds.end(), asset_names::kSoundPlaced) != sounds.end();
    if (after->board != game.board || after->current != game.current || after->state != 1 ||
        after->dragSlot != game.dragSlot || heard)
      return fail("a touch after game over was taken", overDump, touched);
    world_.seconds(kLoseScreenShows);
    // Going away with the game-over screen up writes the file but does not offer to continue.
    if (totals_.games % 3 == 0) {
      world_.background();
      nlohmann::json away;
      std::optional<GameView> over = look(away);
      if (!over) return false;
      if (!checkSave(*over, away, true)) return false;
      world_.foreground();
    }
    return enterGame();
  }

  SoakWorld& world_;
  const Options& options_;
  std::mt19937 rng_;
  Layout layout_;
  Totals totals_;
  PlayerKind player_ = PlayerKind::Greedy;
  int placementsInGame_ = 0;
  int announcements_ = 0;
  bool continuing_ = false;
  GameView continued_;
  nlohmann::json last_;
  std::string failure_;
};

}  // namespace

int main(int argc, char** argv) {
  auto parsed = parseOptions(argc, argv);
  if (auto* refused = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "ninefold_soak: %s\n%s\n", refused->c_str(), kUsage);
    return 2;
  }
  const Options* options = &std::get<Options>(parsed);
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  std::string error;
  std::unique_ptr<SoakWorld> world =
      SoakWorld::create(options->dataDir, options->assets, options->seed, options->frame, &error);
  if (!world) {
    std::fprintf(stderr, "ninefold_soak: %s\n", error.c_str());
    return 2;
  }
  SoakRun run(*world, *options);
  const bool ok = run.run();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const Totals& t = run.totals();
  std::printf(
      "soak: seed %u: %ld placements, %ld releases (%ld junk), %ld games finished, %ld pauses, %ld trips to the "
      "background, %ld continued from the menu; %.2f s CPU, %.2f s wall, %.0f placements per CPU second\n",
      options->seed, t.placements, t.releases, t.junk, t.games, t.pauses, t.backgrounds, t.continues, cpu, wall,
      cpu > 0 ? t.placements / cpu : 0.0);
  if (!options->summary.empty()) {
    std::ofstream(options->summary) << nlohmann::json{{"seed", options->seed},
                                                      {"screen",
                                                       std::to_string(static_cast<int>(options->frame.width)) + "x" +
                                                           std::to_string(static_cast<int>(options->frame.height))},
                                                      {"placements", t.placements},
                                                      {"releases", t.releases},
                                                      {"junk", t.junk},
                                                      {"games", t.games},
                                                      {"pauses", t.pauses},
                                                      {"backgrounds", t.backgrounds},
                                                      {"continues", t.continues},
                                                      {"cpu_seconds", cpu},
                                                      {"wall_seconds", wall},
                                                      {"failure", run.failure()}}
                                           .dump(1)
                                    << "\n";
  }
  if (!ok) {
    std::fprintf(stderr, "soak: invariant broken, %s\n", run.failure().c_str());
    return 1;
  }
  return 0;
}
