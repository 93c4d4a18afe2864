#include "host/options.h"

#include <charconv>
#include <cstring>

const char* const kUsageLine =
    "usage: ninefold [--screen WxH | --device phone|tall|tablet] [--data-dir DIR] [--assets DIR] "
    "[--seed N | --daily] [--mute] [--high-contrast] [--headless] [--script FILE] [--record FILE] [--dump-state FILE] "
    "[--screenshot FILE] [--jvm CLASSPATH] [--game-code] [--verify CODE] [--version] [--help]";

namespace {
constexpr int kMaxFrameSide = 8192;

bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

bool parseScreen(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  unsigned long long a = 0, b = 0;
  if (!parseUnsigned(text.substr(0, x), kMaxFrameSide, a) || !parseUnsigned(text.substr(x + 1), kMaxFrameSide, b))
    return false;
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
         "  --help              this text\n";
}

std::variant<HostOptions, std::string> parseHostOptions(int argc, const char* const* argv) {
  HostOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--mute") {
      o.mute = true;
    } else if (arg == "--high-contrast") {
      o.highContrast = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--daily") {
      o.daily = true;
    } else if (arg == "--screen") {
      if (!value(v) || !parseScreen(v, o.frameWidth, o.frameHeight)) return "bad value for --screen: '" + v + "'";
      o.frameGiven = true;
    } else if (arg == "--device") {
      if (!value(v)) return std::string("--device needs a name");
      o.frameGiven = true;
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
    } else if (arg == "--seed") {
      unsigned long long n = 0;
      if (!value(v) || !parseUnsigned(v, 0xFFFFFFFFull, n)) return "bad value for --seed: '" + v + "'";
      o.seed = static_cast<unsigned>(n);
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return std::string("--data-dir needs a directory");
    } else if (arg == "--assets") {
      if (!value(o.assetsDir)) return std::string("--assets needs a directory");
    } else if (arg == "--script") {
      if (!value(o.scriptFile)) return std::string("--script needs a file");
    } else if (arg == "--record") {
      if (!value(o.recordFile)) return std::string("--record needs a file");
    } else if (arg == "--dump-state") {
      if (!value(o.dumpStateFile)) return std::string("--dump-state needs a file");
    } else if (arg == "--screenshot") {
      if (!value(o.screenshotFile)) return std::string("--screenshot needs a file");
    } else if (arg == "--game-code") {
      o.printGameCode = true;
    } else if (arg == "--verify") {
      if (!value(o.verifyCode)) return std::string("--verify needs a game code");
    } else if (arg == "--jvm") {
      if (!value(o.jvmClassPath)) return std::string("--jvm needs a class path");
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  if (o.daily && o.seed) return std::string("--daily is seeded by the date; it takes no --seed");
  if (!o.scriptFile.empty() && !o.headless) return std::string("--script needs --headless");
  if (!o.recordFile.empty() && o.headless) return std::string("--record records a window session, not --headless");
  return o;
}
