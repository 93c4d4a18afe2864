/*
 * Turns the argument list into a HostOptions or a one-line refusal, and builds the usage, help and
 * version texts. Splitting argv into names and values is left to engine::parseCommandLine, which
 * works from a table of options; a loop then converts each value and stores it. Rules that involve
 * two options are checked after the loop, so they hold whatever the order on the command line.
 * Nothing here prints or exits: the caller does that with the returned text. A new option needs a
 * table entry, a branch in the loop and a mention in both the usage line and the help.
 */
#include "host/options.h"

#include <charconv>

#include "engine/command_line.h"

// Has no newline at its end, so whoever prints it adds one; helpText() ends with its own.
const char* const kUsageLine =
    "usage: ninefold [--screen WxH | --device phone|tall|tablet] [--data-dir DIR] [--assets DIR] "
    "[--seed N | --daily] [--mute] [--high-contrast] [--headless] [--script FILE] [--record FILE] [--dump-state FILE] "
    "[--screenshot FILE] [--jvm CLASSPATH] [--game-code] [--verify CODE] [--version] [--help]";

namespace {
// Inclusive limit for each side given to --screen; it also keeps the casts to int in parseScreen
// lossless.
constexpr int kMaxFrameSide = 8192;

// Use out only after a true result: a number above max has already been stored there when it is
// refused.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that is not a digit, so the end check refuses trailing
  // text: "42x" yields 42 with end at the x. A sign or leading space fails outright, as does a
  // number too big for the type.
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

// Splits at the first x, so "1x2x3" leaves "2x3" for the height and is refused. w and h are
// written only on success.
bool parseScreen(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  unsigned long long a = 0, b = 0;
  if (!parseUnsigned(text.substr(0, x), kMaxFrameSide, a) || !parseUnsigned(text.substr(x + 1), kMaxFrameSide, b))
    return false;
  // parseUnsigned has only an upper bound, so zero sides get this far.
  if (a == 0 || b == 0) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}
}  // namespace

std::string versionText() { return std::string("ninefold ") + NINEFOLD_VERSION; }

std::string helpText() {
  return versionText() + ", a block-placement puzzle\n" + kUsageLine +
         "\n\n"
         "  --screen WxH        frame size in pixels (default: the window's, 540x960 headless)\n"
         "  --device NAME       phone (1080x1920), tall (1080x2340) or tablet (1536x2048)\n"
         "  --data-dir DIR      the writable directory (default $XDG_DATA_HOME/ninefold/)\n"
         "  --assets DIR        the assets root (default: assets/ beside the program, then\n"
         "                      ../share/ninefold/ from its folder, then the build tree)\n"
         "  --seed N            seed the deals with N instead of the time\n"
         "  --daily             today's game: every player's deals today (the UTC date is the\n"
         "                      seed), kept in its own files beside the ordinary game's\n"
         "  --mute              open no audio device (effects are still recorded)\n"
         "  --high-contrast     draw the board with more contrast: dark empty cells, zones and\n"
         "                      outlined cells (also \"high_contrast\": true in settings.json)\n"
         "  --headless          no window; with --script FILE run the script and exit\n"
         "  --script FILE       commands for the headless run (a recording's header gives its\n"
         "                      seed, frame and the data dir's starting files)\n"
         "  --record FILE       write the window session's inputs as such a script (to report a bug)\n"
         "  --dump-state FILE   at exit, write the state as JSON\n"
         "  --screenshot FILE   at exit, write the last frame as PNG\n"
         "  --jvm CLASSPATH     start an embedded JVM so calls to the Java side reach real classes\n"
         "  --game-code         print the code of the data dir's game (saved or last finished)\n"
         "  --verify CODE       check a game code by the rules alone: its score, or the first\n"
         "                      drop they refuse (exit status 1)\n"
         "  --version           print the version and exit\n"
         "  --help              this text\n"
         "A value may also follow its option after '=': --seed=42.\n";
}

std::variant<HostOptions, std::string> parseHostOptions(int argc, const char* const* argv) {
  // The second field is empty for plain flags, whose branches below ignore the value; otherwise it
  // words the value expected.
  static constexpr engine::CommandLineOption kOptions[] = {
      {"--help", "", "-h"},
      {"--version", ""},
      {"--mute", ""},
      {"--high-contrast", ""},
      {"--headless", ""},
      {"--daily", ""},
      {"--game-code", ""},
      {"--screen", "WxH"},
      {"--device", "a name"},
      {"--seed", "a number"},
      {"--data-dir", "a directory"},
      {"--assets", "a directory"},
      {"--script", "a file"},
      {"--record", "a file"},
      {"--dump-state", "a file"},
      {"--screenshot", "a file"},
      {"--verify", "a game code"},
      {"--jvm", "a class path"},
  };
  auto parsed = engine::parseCommandLine(argc, argv, kOptions);
  // Must come before the std::get below, which would throw if the variant held the refusal.
  if (auto* refused = std::get_if<std::string>(&parsed)) return *refused;
  HostOptions o;
  for (const engine::CommandLineArgument& a : std::get<std::vector<engine::CommandLineArgument>>(parsed)) {
    const std::string_view name = a.name;
    const std::string& v = a.value;
    if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--mute") {
      o.mute = true;
    } else if (name == "--high-contrast") {
      o.highContrast = true;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--daily") {
      o.daily = true;
    } else if (name == "--game-code") {
      o.printGameCode = true;
    } else if (name == "--screen") {
      if (!parseScreen(v, o.frameWidth, o.frameHeight)) return "bad value for --screen: '" + v + "'";
      // Tells an explicit 540x960 from the same default size. --screen and --device fill the same
      // fields, so the one handled last wins.
      o.frameGiven = true;
    } else if (name == "--device") {
      // These sizes are repeated in helpText(); change both together.
      if (v == "phone") {
        o.frameWidth = 1080, o.frameHeight = 1920;
      } else if (v == "tall") {
        o.frameWidth = 1080, o.frameHeight = 2340;
      } else if (v == "tablet") {
        o.frameWidth = 1536, o.frameHeight = 2048;
      } else {
        return "unknown device '" + v + "'";
      }
      o.frameGiven = true;
    } else if (name == "--seed") {
      unsigned long long n = 0;
      // 4294967295 is the largest seed taken; 4294967296 is refused rather than wrapped to 0.
      if (!parseUnsigned(v, 0xFFFFFFFFull, n)) return "bad value for --seed: '" + v + "'";
      o.seed = static_cast<unsigned>(n);
    } else if (name == "--data-dir") {
      o.dataDir = v;
    } else if (name == "--assets") {
      o.assetsDir = v;
    } else if (name == "--script") {
      o.scriptFile = v;
    } else if (name == "--record") {
      o.recordFile = v;
    } else if (name == "--dump-state") {
      o.dumpStateFile = v;
    } else if (name == "--screenshot") {
      o.screenshotFile = v;
    } else if (name == "--verify") {
      o.verifyCode = v;
    } else if (name == "--jvm") {
      o.jvmClassPath = v;
    }
  }
  // Tests whether a seed was given, not its value, so --seed 0 conflicts too. These refusals also
  // come before --help or --version is acted on.
  if (o.daily && o.seed) return std::string("--daily is seeded by the date; it takes no --seed");
  // An empty file name counts as the option not being given.
  if (!o.scriptFile.empty() && !o.headless) return std::string("--script needs --headless");
  if (!o.recordFile.empty() && o.headless) return std::string("--record records a window session, not --headless");
  return o;
}
