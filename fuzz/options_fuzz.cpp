// The command line from any arguments (the input's NUL-separated words): either options or a
// reason, never both; a frame size within 1..8192 on each side, a script only when headless and
// a recording only in a window; the options written back as a command line read as the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/options.h"

namespace {

// If the parser's largest side is ever raised, this must follow, or valid sizes will break the
// check below.
constexpr int kMaxFrameSide = 8192;

// Turns options back into words, program name first: a frame of 800 by 600 gives "--screen",
// "800x600". Each field that same() compares needs its option here, or the second parse loses it
// and the comparison fails.
std::vector<std::string> commandLine(const HostOptions& o) {
  std::vector<std::string> args = {"ninefold", "--screen",
                                   std::to_string(o.frameWidth) + "x" + std::to_string(o.frameHeight)};
  const auto add = [&](const char* option, const std::string& value) {
    // An empty value stands for an option not given, so neither the option nor its value is
    // written.
    if (!value.empty()) args.insert(args.end(), {option, value});
  };
  add("--data-dir", o.dataDir);
  add("--assets", o.assetsDir);
  // Tests whether a seed is present, not its value, so a seed of 0 is written too.
  if (o.seed) add("--seed", std::to_string(*o.seed));
  if (o.mute) args.push_back("--mute");
  if (o.headless) args.push_back("--headless");
  add("--script", o.scriptFile);
  add("--record", o.recordFile);
  add("--dump-state", o.dumpStateFile);
  add("--screenshot", o.screenshotFile);
  add("--jvm", o.jvmClassPath);
  if (o.help) args.push_back("--help");
  return args;
}

// The pointers borrow from `args`, which must stay alive and unchanged during the call. The
// closing null follows the convention of main() and is not counted in the size passed.
std::variant<HostOptions, std::string> parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return parseHostOptions(static_cast<int>(args.size()), argv.data());
}

bool same(const HostOptions& a, const HostOptions& b) {
  return a.frameWidth == b.frameWidth && a.frameHeight == b.frameHeight && a.dataDir == b.dataDir &&
         a.assetsDir == b.assetsDir && a.seed == b.seed && a.mute == b.mute && a.headless == b.headless &&
         a.scriptFile == b.scriptFile && a.recordFile == b.recordFile && a.dumpStateFile == b.dumpStateFile &&
         a.screenshotFile == b.screenshotFile && a.jvmClassPath == b.jvmClassPath && a.help == b.help;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = {"ninefold"};
  // Two NULs in a row give an empty word, while one at the very end adds none: "--mute" and a NUL
  // are 7 bytes, so `start` becomes 7 and the loop stops.
  for (std::size_t start = 0; start < input.size();) {
    // Without a further NUL, find() returns npos; capping it at the input's size makes `start`
    // pass the end. Uncapped, npos + 1 would wrap to 0 and the loop would never finish.
    const std::size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const auto parsed = parse(args);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    FUZZ_CHECK(!reason->empty());
    return 0;
  }
  const HostOptions& o = std::get<HostOptions>(parsed);
  FUZZ_CHECK(o.frameWidth >= 1 && o.frameWidth <= kMaxFrameSide && o.frameHeight >= 1 &&
             o.frameHeight <= kMaxFrameSide);
  FUZZ_CHECK(o.scriptFile.empty() || o.headless);
  FUZZ_CHECK(o.recordFile.empty() || !o.headless);
  const auto again = parse(commandLine(o));
  // Checked before the std::get below, which would throw if the second parse had given a reason
  // instead.
  FUZZ_CHECK(std::holds_alternative<HostOptions>(again));
  FUZZ_CHECK(same(std::get<HostOptions>(again), o));
  return 0;
}
