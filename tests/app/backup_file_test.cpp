/*
 * Checks that readBackup() gives back exactly what writeBackup() was given, and that it refuses
 * damaged texts with a one-line reason. Some bad texts come from edited(), which parses a good
 * backup, changes one thing in it and dumps it again. Others come from writeBackup() itself, given
 * contents that are already bad; their digest matches, so they test the checks on the contents
 * rather than the digest.
 */
#include "app/backup_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/base64.h"
#include "core/saved_game.h"

namespace {

const std::string kSettings = "{\n  \"iscontinue\": true,\n  \"k_theme\": 1\n}\n";

// The tray holds entries with the flag set and one without, so the round trip covers both.
std::string savedGame() {
  core::SavedGame game;
  game.cells[0][0] = {1, 4};
  game.tray = {{{3, 5, true}, {0, 0, false}, {15, 8, true}}};
  return core::encodeSavedGame(game);
}

TEST(BackupFile, WhatIsWrittenReadsBackToTheSameFiles) {
  for (const BackupFiles& files : {BackupFiles{kSettings, savedGame()}, BackupFiles{kSettings, std::nullopt}}) {
    SCOPED_TRACE(files.savedGame ? "with a saved game" : "without one");
    const BackupRead read = readBackup(writeBackup(files));
    // Stops here on a refusal, since the next line dereferences the optional.
    ASSERT_TRUE(read.files) << read.why;
    EXPECT_EQ(*read.files, files);
  }
}

// A backup edited as a JSON document, so that each case changes one thing of a good one.
std::string edited(const std::function<void(nlohmann::json&)>& edit,
                   const BackupFiles& files = {kSettings, savedGame()}) {
  // Nothing here recomputes sha256, so an edit to the files leaves the old digest in place, which
  // is what the digest rows need.
  nlohmann::json doc = nlohmann::json::parse(writeBackup(files));
  edit(doc);
  return doc.dump();
}

TEST(BackupFile, ADamagedOrForeignFileIsRefusedWithItsReason) {
  std::string shortSave = savedGame();
  shortSave.pop_back();
  core::SavedGame full;
  for (auto& cell : full.cells[4]) cell = {1, 2};  // a full row: no game is saved like that
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a part of the line the player is given
  };
  // The rows also fix the order of the checks. Broken Base64, missing settings and an unknown file
  // all leave a stale digest, yet each must be given its own reason and not the digest's. The
  // oversized text is only spaces, which is no JSON either, but must be reported as too large.
  const Case cases[] = {
      {"not JSON", "hello", "not a backup"},
      {"a JSON array", "[1, 2]", "not a backup"},
      {"another format", edited([](auto& d) { d["format"] = "something-else"; }), "not a backup"},
      {"no version", edited([](auto& d) { d.erase("version"); }), "not a backup"},
      {"a later version", edited([](auto& d) { d["version"] = 2; }), "another version of the game (format 2)"},
      {"no digest", edited([](auto& d) { d.erase("sha256"); }), "digest are missing"},
      {"a byte of the settings changed",
       edited([](auto& d) { d["files"]["settings.json"] = core::base64Encode("{\"iscontinue\": false}"); }),
       "do not match its digest"},
      {"the saved game dropped", edited([](auto& d) { d["files"].erase(core::kSavedGameFileName); }),
       "do not match its digest"},
      {"the digest changed", edited([](auto& d) { d["sha256"] = std::string(64, '0'); }), "do not match its digest"},
      {"Base64 broken", edited([](auto& d) { d["files"]["settings.json"] = "@@@@"; }), "cannot be decoded"},
      {"no settings", edited([](auto& d) { d["files"].erase("settings.json"); }), "holds no settings"},
      {"a file the game does not know", edited([](auto& d) { d["files"]["other"] = "AAAA"; }), "(other)"},
      // Digests that match, over files the game would refuse at start.
      {"settings that do not parse", writeBackup({"{not json", std::nullopt}), "settings cannot be read"},
      {"settings that are not an object", writeBackup({"[true]", std::nullopt}), "settings cannot be read"},
      {"a saved game a byte short", writeBackup({kSettings, shortSave}), "saved game cannot be read"},
      {"a board play cannot leave", writeBackup({kSettings, core::encodeSavedGame(full)}), "saved game cannot be read"},
      {"too large", std::string(kBackupMaxBytes + 1, ' '), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BackupRead read = readBackup(c.text);
    EXPECT_FALSE(read.files);
    EXPECT_NE(read.why.find(c.reason), std::string::npos) << read.why;
    EXPECT_EQ(read.why.find('\n'), std::string::npos);
  }
}

}  // namespace
