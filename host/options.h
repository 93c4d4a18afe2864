#pragma once
// The command line of `ninefold`.
#include <optional>
#include <string>
#include <variant>

struct HostOptions {
  int frameWidth = 540, frameHeight = 960;
  bool frameGiven = false;  // --screen or --device; otherwise a window's frame is its own size
  std::string dataDir;      // empty: the default ($XDG_DATA_HOME/ninefold/ or ~/.local/share/ninefold/)
  std::string assetsDir;    // empty: beside the program, then its prefix's share/ninefold, then the build tree
  std::optional<unsigned> seed;
  // Not options of the command line: a recorded session seeded by the time gives the values it
  // drew (its script's header).
  std::optional<unsigned> clockSeed, randomSeed;
  bool daily = false;  // --daily: today's game, seeded by the UTC date, in its own files
  bool mute = false;
  bool highContrast = false;  // draw the board in its high-contrast look
  bool headless = false;
  std::string scriptFile;
  std::string recordFile;  // window only: the session's inputs as a script
  std::string dumpStateFile;
  std::string screenshotFile;
  std::string jvmClassPath;
  std::string verifyCode;      // --verify: check this game code and exit
  bool printGameCode = false;  // --game-code: print the data dir's game code and exit
  bool help = false;
  bool version = false;
};

// Either the options or the reason they were refused.
std::variant<HostOptions, std::string> parseHostOptions(int argc, const char* const* argv);

extern const char* const kUsageLine;
std::string helpText();
// "ninefold VERSION", the line --version prints.
std::string versionText();
