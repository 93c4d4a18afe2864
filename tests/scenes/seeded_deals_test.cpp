// A run started with a seed deals the same pieces whether the game is played in one go or
// stopped and continued by a new run with the same seed.
#include <gtest/gtest.h>

#include <vector>

#include "core/game_code.h"
#include "core/game_over.h"
#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"

using namespace game_test;
using nlohmann::json;

namespace {

constexpr engine::Size kPhone{540, 960};
constexpr unsigned kSeed = 20270103u;
// Three single cells, so the first deal comes after three quick placements.
const std::array<core::SavedSlot, 3> kTray{{{0, 2, true}, {0, 4, true}, {0, 5, true}}};

HostFeatures everyMoveStored() {
  HostFeatures features;
  features.saveEveryMove = true;
  return features;
}

void startOn(InProcessGame& game, bool plant) {
  if (plant) {
    game.writeSettings(continueSettings(0, 500));
    game.writeSaveFile(core::encodeSavedGame(makeSave(kEmptyBoard, kTray)));
  }
  game.start(kPhone, everyMoveStored(), kSeed);
  game.seconds(1.5);
}

using Tray = std::vector<std::pair<int, int>>;  // (shape, colour) of each slot

Tray trayOf(const json& game) {
  Tray tray;
  for (const json& slot : game["tray"]) tray.emplace_back(slot["shape"].get<int>(), slot["color"].get<int>());
  return tray;
}

// Places the first tray piece that fits, where it first fits; returns the tray after the move
// when that move dealt a new one.
std::optional<Tray> placeOne(InProcessGame& game) {
  const json before = game.dump()["game"];
  core::BoardStates board{};
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) board[r][c] = before["board"][r][c]["state"].get<int>();
  for (int slot = 0; slot < 3; ++slot) {
    if (!before["tray"][slot]["visible"].get<bool>()) continue;
    const int shape = before["tray"][slot]["shape"];
    core::Hinh2 piece;
    piece.initShape(shape, 0);
    const std::optional<core::Cell> fit = core::findFirstFit(board, piece.mask());
    if (!fit) continue;
    game.drag(home(slot), fingerFor(shape, fit->row, fit->col));
    game.seconds(1.0);
    const json after = game.dump()["game"];
    const bool dealt = after["tray"][0]["visible"] && after["tray"][1]["visible"] && after["tray"][2]["visible"];
    return dealt ? std::optional<Tray>(trayOf(after)) : std::nullopt;
  }
  ADD_FAILURE() << "no piece fits";
  return std::nullopt;
}

// The trays dealt over `placements` placements.
std::vector<Tray> play(InProcessGame& game, int placements) {
  std::vector<Tray> deals;
  for (int i = 0; i < placements; ++i)
    if (std::optional<Tray> dealt = placeOne(game)) deals.push_back(*dealt);
  return deals;
}

// The menu's play button, where the menu reports it.
core::Point playButton(const json& dump) {
  const json& at = dump["menu"]["play"];
  return {at[0].get<float>(), at[1].get<float>()};
}

}  // namespace

TEST(SeededDealsTest, AContinuedSeededGameDealsAsIfNeverStopped) {
  InProcessGame once;
  startOn(once, true);
  const std::vector<Tray> uninterrupted = play(once, 9);
  ASSERT_EQ(uninterrupted.size(), 3u);

  // Stopped without a word after the first deal and one more move, then continued twice.
  InProcessGame stopped;
  startOn(stopped, true);
  std::vector<Tray> deals = play(stopped, 4);
  stopped.stop();
  startOn(stopped, false);
  ASSERT_EQ(trayOf(stopped.dump()["game"]), deals.back()) << "the continued game holds the stored tray";
  for (const Tray& t : play(stopped, 2)) deals.push_back(t);
  stopped.stop();
  startOn(stopped, false);
  for (const Tray& t : play(stopped, 3)) deals.push_back(t);
  EXPECT_EQ(deals, uninterrupted);
}

TEST(SeededDealsTest, ARunSeededOtherwiseDealsItsOwnStream) {
  InProcessGame seeded;
  startOn(seeded, true);
  const std::vector<Tray> first = play(seeded, 6);
  ASSERT_EQ(first.size(), 2u);

  // The same game continued under another seed: its next deal is that seed's first.
  InProcessGame other;
  startOn(other, true);
  play(other, 4);
  other.stop();
  other.start(kPhone, everyMoveStored(), kSeed + 1);
  other.seconds(1.5);
  const std::vector<Tray> next = play(other, 2);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NE(next[0], first[1]);

  core::DealStream fresh(kSeed + 1);
  Tray expected;
  for (int k = 0; k < 3; ++k) {
    const int shape = fresh.next() % 16;
    expected.emplace_back(shape, fresh.next() % 9);
  }
  EXPECT_EQ(next[0], expected);
}

TEST(SeededDealsTest, TheGameCodeFollowsTheGameAcrossRunsOfItsStream) {
  // A new game (from the menu's play), so the code covers it from its first deal.
  InProcessGame game;
  json settings = continueSettings(0, 500);
  settings["iscontinue"] = false;
  game.writeSettings(settings);
  game.start(kPhone, everyMoveStored(), kSeed);
  game.seconds(1.5);
  ASSERT_EQ(game.dump()["scene"], "MenuScene");
  game.touch(engine::Director::TouchPhase::Began, playButton(game.dump()));
  game.touch(engine::Director::TouchPhase::Ended, playButton(game.dump()));
  game.seconds(1.5);
  ASSERT_EQ(game.dump()["scene"], "MainGame");
  play(game, 5);
  const auto verified = [](const json& dump) {
    const std::optional<core::GameRecord> record = core::decodeGameCode(dump["game"]["code"].get<std::string>());
    EXPECT_TRUE(record.has_value());
    return record ? core::verifyGame(*record) : core::GameVerdict{};
  };
  const json before = game.dump();
  EXPECT_EQ(verified(before).score, before["game"]["score"]["current"]);
  EXPECT_EQ(verified(before).placements, 5);

  // Continued by a run of the same stream: the same code goes on.
  game.stop();
  game.start(kPhone, everyMoveStored(), kSeed);
  game.seconds(1.5);
  play(game, 3);
  const json after = game.dump();
  EXPECT_EQ(verified(after).placements, 8);
  EXPECT_EQ(verified(after).score, after["game"]["score"]["current"]);
  EXPECT_EQ(verified(after).refusedDrop, 0);

  // Continued under another seed, the later deals are not the code's: the game has none.
  game.stop();
  game.start(kPhone, everyMoveStored(), kSeed + 7);
  game.seconds(1.5);
  EXPECT_TRUE(game.dump()["game"]["code"].is_null());
  play(game, 1);
  EXPECT_TRUE(game.dump()["game"]["code"].is_null());
  EXPECT_EQ(game.readSettings()["ninefold_game_code"], "");
}
