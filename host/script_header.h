#pragma once
// The lines at the top of a recorded session that say what it started from, so that a replay on
// any host starts from the same place: the seed (or the values a run seeded by the time drew),
// the frame's pixel size, and the data dir's files as they were (Base64), or that it was empty.
//
//   seed N                 the session ran with --seed N / ?seed=N
//   clock N M              the session was seeded by the time: N seeded the deals, M the shared
//                          random engine
//   screen WxH             the frame's pixel size
//   daily                  the session played today's game (its seed is the day's)
//   data-dir empty         the data dir held no files
//   data-file NAME BASE64  a file of the data dir (NAME relative to it, '/' between folders)
//
// They come before the first input; comments and blank lines may stand between them.
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct StartFile {
  std::string name;   // relative to the data dir
  std::string bytes;  // the file's content
  friend bool operator==(const StartFile&, const StartFile&) = default;
};

struct ScriptHeader {
  std::optional<unsigned> seed;
  std::optional<unsigned> clockSeed, randomSeed;  // both or neither, never with `seed`
  std::optional<int> frameWidth, frameHeight;     // both or neither
  bool daily = false;
  bool startFilesGiven = false;  // `data-dir empty` or `data-file` lines: the replay starts from them
  std::vector<StartFile> startFiles;
  friend bool operator==(const ScriptHeader&, const ScriptHeader&) = default;
};

// A file that a recording keeps and a replay writes: at most this large, and at most this many.
inline constexpr std::size_t kMaxStartFileBytes = 1u << 20;
inline constexpr std::size_t kMaxStartFiles = 64;

// Whether `name` may name a starting file: relative, inside the data dir (no empty, "." or ".."
// part, no leading '/'), printable, writable on a script line (no space or '#'), and none of the
// program's own files that no game reads (the lock, temporaries).
bool isStartFileName(const std::string& name);

struct ScriptWithHeader {
  ScriptHeader header;
  // The script with its header lines blanked (line numbers stay), for parseScript.
  std::string commands;
};

// The header and the rest, or "script:LINE: what is wrong".
std::variant<ScriptWithHeader, std::string> takeScriptHeader(const std::string& text);

// The header's lines, each ending with a newline.
std::string formatScriptHeader(const ScriptHeader& header);
