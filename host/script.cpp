/*
 * Parses the text of a headless script into a list of commands, or stops at the first bad line
 * with a message that carries its number. parseScript strips comments, splits each line into words
 * and handles `key` by its own name table; the other commands are looked up in kShapes, which says
 * how many numbers or whether a file name must follow. The limits on waits, drags and finger ids
 * are applied here, so the returned commands already keep them.
 */
#include "host/script.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace {

// The whole word must be a number: "12px" parses as 12 but leaves `end` short, so it is refused.
// from_chars also reads "inf" and "nan", and a NaN would slip past the range checks below because
// its comparisons are false, hence isfinite.
bool parseNumber(const std::string& word, double& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// A word of the script as an error message shows it: in quotes, every byte that is not printable
// ASCII (a NUL, a terminal's escape, a stray byte of another encoding) and the backslash written
// as an escape, so the message is whole and says exactly what the line holds.
std::string quoted(std::string_view word) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "'";
  for (const char c : word) {
    // Where char is signed, a byte such as 0xc3 is negative and would index kHex out of bounds; as
    // unsigned it gives "\xc3".
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7f) {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    } else {
      text += c;
    }
  }
  return text + "'";
}

// The limit is cast to a whole number because to_string of a double would print "86400.000000".
std::string tooLong(const char* what) {
  return std::string(what) + " longer than a day (at most " + std::to_string(static_cast<long>(kMaxWaitSeconds)) +
         " s a line)";
}

// How many numbers a command takes, or that it takes one file name instead; with takesFile set the
// counts are not looked at.
struct Shape {
  const char* name;
  ScriptCommand::Kind kind;
  int minNumbers, maxNumbers;
  bool takesFile;
};

// maxNumbers may not exceed the five places of ScriptCommand::numbers, since parseScript fills
// them with no other bound. A maximum of 3 also means that the third number is a finger id. `key`
// is absent because its argument is a word.
constexpr Shape kShapes[] = {
    {"wait", ScriptCommand::Kind::Wait, 1, 1, false},
    {"down", ScriptCommand::Kind::Down, 2, 3, false},
    {"move", ScriptCommand::Kind::Move, 2, 3, false},
    {"up", ScriptCommand::Kind::Up, 2, 3, false},
    {"tap", ScriptCommand::Kind::Tap, 2, 2, false},
    {"drag", ScriptCommand::Kind::Drag, 4, 5, false},
    {"background", ScriptCommand::Kind::Background, 0, 0, false},
    {"foreground", ScriptCommand::Kind::Foreground, 0, 0, false},
    {"screenshot", ScriptCommand::Kind::Screenshot, 0, 0, true},
    {"dump", ScriptCommand::Kind::Dump, 0, 0, true},
    {"quit", ScriptCommand::Kind::Quit, 0, 0, false},
};

}  // namespace

// The first match wins, so the order of kScriptKeyNames matters: KEY_BACK gives "back", not
// "escape".
const char* scriptKeyName(engine::KeyCode code) {
  for (const ScriptKeyName& k : kScriptKeyNames)
    if (k.code == code) return k.name;
  return nullptr;
}

std::variant<std::vector<ScriptCommand>, std::string> parseScript(const std::string& text) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // The cut is made before the split into words, so a '#' inside a file name starts a comment
    // too. Lines left empty are skipped but still counted.
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) { return "script:" + std::to_string(lineNo) + ": " + what; };

    ScriptCommand cmd{};
    cmd.line = lineNo;
    // A missing or extra word leaves `named` null, so it gets the same message as an unknown key,
    // with every valid name listed.
    if (w[0] == "key") {
      const ScriptKeyName* named = nullptr;
      if (w.size() == 2)
        for (const ScriptKeyName& k : kScriptKeyNames)
          if (w[1] == k.name) named = &k;
      if (!named) {
        std::string names;
        for (const ScriptKeyName& k : kScriptKeyNames) names += std::string(names.empty() ? "" : ", ") + k.name;
        return fail("expected 'key NAME', NAME one of " + names);
      }
      cmd.kind = ScriptCommand::Kind::Key;
      cmd.key = named->code;
      commands.push_back(cmd);
      continue;
    }
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
      if (w[0] == s.name) shape = &s;
    if (!shape) return fail("unknown command " + quoted(w[0]));
    cmd.kind = shape->kind;
    const int args = static_cast<int>(w.size()) - 1;
    if (shape->takesFile) {
      if (args != 1) return fail(std::string("'") + shape->name + "' needs one file name");
      // The name is handed to the system as a C string, which a NUL would cut short: another file.
      if (w[1].find('\0') != std::string::npos) return fail("a file name cannot hold a NUL: " + quoted(w[1]));
      cmd.file = w[1];
    } else {
      // Checked before any number is stored. `down 5` fails with "'down' takes 2-3 numbers, got
      // 1"; a command with a fixed count shows just that count.
      if (args < shape->minNumbers || args > shape->maxNumbers) {
        return fail(std::string("'") + shape->name + "' takes " + std::to_string(shape->minNumbers) +
                    (shape->maxNumbers != shape->minNumbers ? '-' + std::to_string(shape->maxNumbers) : "") +
                    " numbers, got " + std::to_string(args));
      }
      for (int i = 0; i < args; ++i)
        if (!parseNumber(w[i + 1], cmd.numbers[i])) return fail("not a number: " + quoted(w[i + 1]));
      if (cmd.kind == ScriptCommand::Kind::Wait && cmd.numbers[0] < 0) return fail("negative wait");
      if (cmd.kind == ScriptCommand::Kind::Wait && cmd.numbers[0] > kMaxWaitSeconds) return fail(tooLong("wait"));
      // Only down, move and up can get here with three numbers. The id is checked as a double
      // first, because converting one outside the range of int is undefined; 2.5 fails the floor
      // test. Without a third number the finger stays 0.
      if (args == 3 && shape->maxNumbers == 3) {
        const double id = cmd.numbers[2];
        if (id != std::floor(id) || id < 0 || id > kMaxFingerId)
          return fail("finger id must be a whole number from 0 to " + std::to_string(kMaxFingerId));
        cmd.finger = static_cast<int>(id);
      }
      if (cmd.kind == ScriptCommand::Kind::Drag) {
        // Only a missing time gets the default; a written 0 stays 0. `drag 0 0 10 10` ends with
        // 0.2 in numbers[4].
        if (args == 4) cmd.numbers[4] = kDefaultDragSeconds;
        if (cmd.numbers[4] < 0) return fail("negative drag time");
        if (cmd.numbers[4] > kMaxWaitSeconds) return fail(tooLong("drag"));
      }
    }
    commands.push_back(cmd);
  }
  return commands;
}
