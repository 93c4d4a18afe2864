#include "host/script_header.h"

#include <charconv>
#include <sstream>

#include "core/base64.h"
#include "engine/data_dir_lock.h"
#include "engine/files.h"

namespace {

constexpr int kMaxFrameSide = 8192;
constexpr std::size_t kMaxStartFileName = 255;
constexpr const char* kHeaderWords[] = {"seed", "clock", "screen", "daily", "data-dir", "data-file"};

bool isHeaderWord(const std::string& word) {
  for (const char* w : kHeaderWords)
    if (word == w) return true;
  return false;
}

bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty() || text[0] == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

bool parseSeed(const std::string& text, std::optional<unsigned>& out) {
  unsigned long long n = 0;
  if (!parseUnsigned(text, 0xFFFFFFFFull, n)) return false;
  out = static_cast<unsigned>(n);
  return true;
}

bool parseFrame(const std::string& text, ScriptHeader& h) {
  const size_t x = text.find('x');
  unsigned long long w = 0, ht = 0;
  if (x == std::string::npos || !parseUnsigned(text.substr(0, x), kMaxFrameSide, w) ||
      !parseUnsigned(text.substr(x + 1), kMaxFrameSide, ht) || w == 0 || ht == 0)
    return false;
  h.frameWidth = static_cast<int>(w);
  h.frameHeight = static_cast<int>(ht);
  return true;
}

}  // namespace

bool isStartFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStartFileName || name.front() == '/' || name.back() == '/') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '#') return false;
  }
  std::string part;
  std::istringstream parts(name);
  bool first = true;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
    if (engine::isTemporaryFileName(part)) return false;
    if (first && part == engine::kDataDirLockFile && name == part) return false;
    first = false;
  }
  return true;
}

std::variant<ScriptWithHeader, std::string> takeScriptHeader(const std::string& text) {
  ScriptWithHeader out;
  ScriptHeader& h = out.header;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool inHeader = true;
  while (std::getline(in, raw)) {
    ++lineNo;
    auto fail = [&](const std::string& what) { return "script:" + std::to_string(lineNo) + ": " + what; };
    std::string content = raw.substr(0, raw.find('#'));
    std::istringstream words(content);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || !isHeaderWord(w[0])) {
      if (!w.empty()) inHeader = false;
      out.commands += raw + "\n";
      continue;
    }
    if (!inHeader) return fail("'" + w[0] + "' belongs to the header, before the first input");
    const std::string& word = w[0];
    if (word == "seed") {
      if (h.seed || h.clockSeed) return fail("a second seed");
      if (w.size() != 2 || !parseSeed(w[1], h.seed)) return fail("expected 'seed N', N from 0 to 4294967295");
    } else if (word == "clock") {
      if (h.seed || h.clockSeed) return fail("a second seed");
      if (w.size() != 3 || !parseSeed(w[1], h.clockSeed) || !parseSeed(w[2], h.randomSeed))
        return fail("expected 'clock N M', each from 0 to 4294967295");
    } else if (word == "screen") {
      if (h.frameWidth) return fail("a second screen");
      if (w.size() != 2 || !parseFrame(w[1], h)) return fail("expected 'screen WxH', each side from 1 to 8192");
    } else if (word == "daily") {
      if (w.size() != 1) return fail("'daily' takes nothing");
      h.daily = true;
    } else if (word == "data-dir") {
      if (w.size() != 2 || w[1] != "empty") return fail("expected 'data-dir empty'");
      if (h.startFilesGiven) return fail("'data-dir empty' with other lines about the data dir");
      h.startFilesGiven = true;
    } else {  // data-file
      if (w.size() != 2 && w.size() != 3) return fail("expected 'data-file NAME BASE64'");
      if (h.startFilesGiven && h.startFiles.empty()) return fail("a data file after 'data-dir empty'");
      if (!isStartFileName(w[1]))
        return fail("'" + w[1] + "' is not a file name inside the data dir that a replay may write");
      for (const StartFile& f : h.startFiles)
        if (f.name == w[1]) return fail("a second data file '" + w[1] + "'");
      if (h.startFiles.size() >= kMaxStartFiles)
        return fail("more than " + std::to_string(kMaxStartFiles) + " data files");
      std::optional<std::string> bytes = core::base64Decode(w.size() == 3 ? w[2] : "");
      if (!bytes) return fail("the data file '" + w[1] + "' is not Base64");
      if (bytes->size() > kMaxStartFileBytes) return fail("the data file '" + w[1] + "' is larger than 1 MiB");
      h.startFilesGiven = true;
      h.startFiles.push_back({w[1], std::move(*bytes)});
    }
    out.commands += "\n";  // the line's number stays taken
  }
  return out;
}

std::string formatScriptHeader(const ScriptHeader& h) {
  std::string out;
  if (h.seed) out += "seed " + std::to_string(*h.seed) + "\n";
  if (h.clockSeed && h.randomSeed)
    out += "clock " + std::to_string(*h.clockSeed) + " " + std::to_string(*h.randomSeed) + "\n";
  if (h.frameWidth && h.frameHeight)
    out += "screen " + std::to_string(*h.frameWidth) + "x" + std::to_string(*h.frameHeight) + "\n";
  if (h.daily) out += "daily\n";
  if (h.startFilesGiven && h.startFiles.empty()) out += "data-dir empty\n";
  for (const StartFile& f : h.startFiles) out += "data-file " + f.name + " " + core::base64Encode(f.bytes) + "\n";
  return out;
}
