// The headless script from any text: either commands or one "script:LINE: ..." message naming a
// line of the text; commands carry finite numbers, a wait or drag time from 0 to a day, a finger
// id in range, a file name where one is needed; written back as script text, they read the same.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/script.h"

namespace {

using Kind = ScriptCommand::Kind;

// One row ties a command kind to the word that opens its script line and to how many entries of
// the command's numbers follow it. A finger, file or key isn't counted here, since write() adds
// those by kind.
struct Form {
  Kind kind;
  const char* word;
  int numbers;
};
constexpr Form kForms[] = {{Kind::Wait, "wait", 1},
                           {Kind::Down, "down", 2},
                           {Kind::Move, "move", 2},
                           {Kind::Up, "up", 2},
                           {Kind::Tap, "tap", 2},
                           {Kind::Drag, "drag", 5},
                           {Kind::Key, "key", 0},
                           {Kind::Background, "background", 0},
                           {Kind::Foreground, "foreground", 0},
                           {Kind::Screenshot, "screenshot", 0},
                           {Kind::Dump, "dump", 0},
                           {Kind::Quit, "quit", 0}};

// Gives null for a kind without a row in kForms. write() dereferences the result unchecked, so the
// fuzz entry checks each parsed command's form first.
const Form* formOf(Kind kind) {
  for (const Form& f : kForms)
    if (f.kind == kind) return &f;
  return nullptr;
}

// Without a precision, to_chars gives the shortest text that reads back as exactly the same
// double, which is what lets the reread numbers be compared with ==. Such text is far shorter than
// the buffer.
std::string number(double v) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  FUZZ_CHECK(ec == std::errc());
  return std::string(text, end);
}

std::string write(const std::vector<ScriptCommand>& commands) {
  std::string out;
  for (const ScriptCommand& c : commands) {
    const Form* form = formOf(c.kind);
    out += form->word;
    for (int i = 0; i < form->numbers; ++i) out += " " + number(c.numbers[i]);
    if (c.kind == Kind::Down || c.kind == Kind::Move || c.kind == Kind::Up) out += " " + std::to_string(c.finger);
    if (c.kind == Kind::Screenshot || c.kind == Kind::Dump) out += " " + c.file;
    if (c.kind == Kind::Key) out += std::string(" ") + scriptKeyName(c.key);
    out += "\n";
  }
  return out;
}

// Counts newlines, plus one for a last line that lacks its own: "a\nb" has 2 lines, "a\n" has 1
// and empty text has 0.
std::size_t lineCount(std::string_view text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parseScript(text);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    FUZZ_CHECK(error->starts_with("script:"));
    // 7 is the length of "script:", so the search starts where the line number does: in
    // "script:12: ..." the colon is found at 9 and the digits are 7 and 8.
    const std::size_t colon = error->find(':', 7);
    FUZZ_CHECK(colon != std::string::npos);
    long line = 0;
    const auto [end, ec] = std::from_chars(error->data() + 7, error->data() + colon, line);
    // The number must fill the whole space up to the colon, so "script:12x:" fails even though
    // from_chars reads 12 from it.
    FUZZ_CHECK(ec == std::errc() && end == error->data() + colon);
    FUZZ_CHECK(line >= 1 && static_cast<std::size_t>(line) <= lineCount(text));
    // The line's words are quoted escaped: a message is whole printable text however odd the line.
    for (const char c : *error) FUZZ_CHECK(c >= 0x20 && c < 0x7f);
    return 0;
  }
  const auto& commands = std::get<std::vector<ScriptCommand>>(parsed);
  int previousLine = 0;
  for (const ScriptCommand& c : commands) {
    const Form* form = formOf(c.kind);
    FUZZ_CHECK(form != nullptr);
    // Strictly rising line numbers mean at most one command a line, in the text's order.
    FUZZ_CHECK(c.line > previousLine && static_cast<std::size_t>(c.line) <= lineCount(text));
    previousLine = c.line;
    for (double n : c.numbers) FUZZ_CHECK(std::isfinite(n));
    if (c.kind == Kind::Wait) FUZZ_CHECK(c.numbers[0] >= 0 && c.numbers[0] <= kMaxWaitSeconds);
    if (c.kind == Kind::Drag) FUZZ_CHECK(c.numbers[4] >= 0 && c.numbers[4] <= kMaxWaitSeconds);
    FUZZ_CHECK(c.finger >= 0 && c.finger <= kMaxFingerId);
    const bool takesFile = c.kind == Kind::Screenshot || c.kind == Kind::Dump;
    // Both ways at once: a screenshot or dump must name a file, and other kinds must leave it
    // empty.
    FUZZ_CHECK(takesFile != c.file.empty());
    FUZZ_CHECK(c.file.find_first_of(" \t\n\r\v\f#") == std::string::npos);
    FUZZ_CHECK((c.kind == Kind::Key) == (c.key != engine::KeyCode::KEY_NONE));
    // write() appends this name to a string, which a null pointer would make undefined.
    if (c.kind == Kind::Key) FUZZ_CHECK(scriptKeyName(c.key) != nullptr);
  }
  // The source line isn't compared below: write() puts commands on consecutive lines, so gaps in
  // the first text move them.
  const auto again = parseScript(write(commands));
  FUZZ_CHECK(std::holds_alternative<std::vector<ScriptCommand>>(again));
  const auto& reread = std::get<std::vector<ScriptCommand>>(again);
  FUZZ_CHECK(reread.size() == commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    FUZZ_CHECK(reread[i].kind == commands[i].kind && reread[i].file == commands[i].file &&
               reread[i].finger == commands[i].finger && reread[i].key == commands[i].key);
    // Exact equality is sound here, as the numbers were checked finite above and NaN would never
    // equal itself.
    for (int k = 0; k < 5; ++k) FUZZ_CHECK(reread[i].numbers[k] == commands[i].numbers[k]);
  }
  return 0;
}
