/*
 * Splits a replay script into its header settings and its commands, and writes such a header back
 * as text. takeScriptHeader reads the header lines into a ScriptHeader, refusing repeated or
 * conflicting ones, and copies the other lines on with an empty line in place of each header line,
 * so later errors still name the right line. formatScriptHeader produces lines that
 * takeScriptHeader reads back. File names are checked by isStartFileName, which keeps them inside
 * the data dir and writable as one word.
 */
#include "host/script_header.h"

#include <charconv>
#include <string_view>

#include "core/base64.h"
#include "engine/data_dir_lock.h"
#include "engine/files.h"

namespace {

// The message for a bad `screen` line spells this number out, so the two must change together.
constexpr int kMaxFrameSide = 8192;
constexpr std::size_t kMaxStartFileName = 255;
// Each word here needs its own branch in takeScriptHeader, whose last branch takes whatever is
// left as `data-file`.
constexpr const char* kHeaderWords[] = {"seed", "clock", "screen", "daily", "data-dir", "data-file"};

// The pieces of `text` between `separator`s, the last one kept only when it is not empty, as
// std::getline reads them. The page's code holds no streams: these few splits are all the
// game asked of them.
std::vector<std::string_view> splitLines(std::string_view text, char separator) {
  // The pieces are views into `text`, which must outlive them. Empty pieces in the middle are
  // kept, which line numbering relies on: "a\n\nb" gives three.
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t at = text.find(separator);
    out.push_back(text.substr(0, at));
    // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing away.
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return out;
}

// The words of `text`, split at white space as `stream >> word` splits them.
std::vector<std::string> splitWords(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  std::vector<std::string> out;
  for (size_t at = text.find_first_not_of(kSpace); at != std::string_view::npos;
       at = text.find_first_not_of(kSpace, at)) {
    // For the last word `end` is npos; substr clamps the length to what is left, and the next
    // search from npos finds nothing and ends the loop.
    const size_t end = text.find_first_of(kSpace, at);
    out.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

bool isHeaderWord(const std::string& word) {
  for (const char* w : kHeaderWords)
    if (word == w) return true;
  return false;
}

// The whole text must be digits: from_chars takes no minus sign for an unsigned type, and anything
// left over is refused. `out` may hold a value even when the result is false, so callers use it
// only on success.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty() || text[0] == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

// 4294967296 parses but is above the maximum, so it is refused rather than wrapped to 0. `out` is
// set only on success.
bool parseSeed(const std::string& text, std::optional<unsigned>& out) {
  unsigned long long n = 0;
  if (!parseUnsigned(text, 0xFFFFFFFFull, n)) return false;
  out = static_cast<unsigned>(n);
  return true;
}

// "800x600" splits at the first 'x' into 800 and 600; in "800x600x2" the second half is "600x2",
// which fails as a number. Zero passes parseUnsigned and is refused apart. Both sides are stored
// together or not at all.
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
  // The trailing slash needs its own test because splitLines drops an empty last piece, so the
  // loop below would not see it.
  if (name.empty() || name.size() > kMaxStartFileName || name.front() == '/' || name.back() == '/') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A header line is split at white space and cut at '#', so a name holding either could not be
    // read back whole.
    if (byte <= 0x20 || byte == 0x7f || c == '#') return false;
  }
  bool first = true;
  for (const std::string_view part : splitLines(name, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
    if (engine::isTemporaryFileName(std::string(part))) return false;
    // The lock's name is refused only as the entire path; a file of that name in a subfolder
    // passes.
    if (first && part == engine::kDataDirLockFile && name == part) return false;
    first = false;
  }
  return true;
}

// Reads line by line and stops at the first error, returning only the message. Header lines may
// come in any order, with blank and comment lines between them.
std::variant<ScriptWithHeader, std::string> takeScriptHeader(const std::string& text) {
  ScriptWithHeader out;
  ScriptHeader& h = out.header;
  int lineNo = 0;
  bool inHeader = true;
  for (const std::string_view line : splitLines(text, '\n')) {
    const std::string raw(line);
    ++lineNo;
    auto fail = [&](const std::string& what) { return "script:" + std::to_string(lineNo) + ": " + what; };
    const std::vector<std::string> w = splitWords(line.substr(0, line.find('#')));
    // Only a line with a word on it ends the header. Lines passed on keep their comments, and
    // parseScript judges whether their commands exist.
    if (w.empty() || !isHeaderWord(w[0])) {
      if (!w.empty()) inHeader = false;
      out.commands += raw + "\n";
      continue;
    }
    if (!inHeader) return fail("'" + w[0] + "' belongs to the header, before the first input");
    const std::string& word = w[0];
    if (word == "seed") {
      // `seed` and `clock` exclude each other, whichever comes first, so each branch tests both
      // fields.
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
      // startFilesGiven is set by either form: with an empty list it means a data dir stated to be
      // empty, and when false the header says nothing of it. Both this test and the one for a file
      // after 'data-dir empty' rest on that.
      if (h.startFilesGiven) return fail("'data-dir empty' with other lines about the data dir");
      h.startFilesGiven = true;
    } else {  // data-file
      // Two words are accepted because formatScriptHeader writes nothing after the name of a file
      // without bytes.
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
      // The limit applies to the decoded bytes, not to the longer Base64 text.
      if (bytes->size() > kMaxStartFileBytes) return fail("the data file '" + w[1] + "' is larger than 1 MiB");
      h.startFilesGiven = true;
      h.startFiles.push_back({w[1], std::move(*bytes)});
    }
    out.commands += "\n";  // the line's number stays taken
  }
  return out;
}

// Names are written as they stand, so they must already pass isStartFileName to be read back.
// `clock` is written only when both its numbers are set, and 'data-dir empty' only when no files
// follow, since takeScriptHeader refuses the two together.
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
