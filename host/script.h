#pragma once
// The headless script language: one command per line, '#' starts a comment. Coordinates are
// design units of the visible area (y up); times are seconds of game time.
#include <string>
#include <variant>
#include <vector>

#include "engine/event_dispatcher.h"

struct ScriptCommand {
  enum class Kind { Wait, Down, Move, Up, Tap, Drag, Key, Background, Foreground, Screenshot, Dump, Quit };
  Kind kind;
  int line = 0;
  double numbers[5] = {0, 0, 0, 0, 0};              // wait: T; down/move/up/tap: X Y; drag: X1 Y1 X2 Y2 T
  int finger = 0;                                   // down/move/up: the touch id (an optional third number)
  std::string file;                                 // screenshot / dump
  engine::KeyCode key = engine::KeyCode::KEY_NONE;  // key: which (pressed and released in one frame)
};

// The words of `key NAME` lines. The first word of a key is the one a recording writes;
// `escape` is the back key too, as on the keyboard.
struct ScriptKeyName {
  const char* name;
  engine::KeyCode code;
};
inline constexpr ScriptKeyName kScriptKeyNames[] = {
    {"back", engine::KeyCode::KEY_BACK},
    {"escape", engine::KeyCode::KEY_BACK},
    {"tab", engine::KeyCode::KEY_TAB},
    {"shift-tab", engine::KeyCode::KEY_BACK_TAB},
    {"enter", engine::KeyCode::KEY_ENTER},
    {"space", engine::KeyCode::KEY_SPACE},
    {"1", engine::KeyCode::KEY_1},
    {"2", engine::KeyCode::KEY_2},
    {"3", engine::KeyCode::KEY_3},
    {"left", engine::KeyCode::KEY_LEFT_ARROW},
    {"right", engine::KeyCode::KEY_RIGHT_ARROW},
    {"up", engine::KeyCode::KEY_UP_ARROW},
    {"down", engine::KeyCode::KEY_DOWN_ARROW},
};

// The word a script names the key by; null for a key without one.
const char* scriptKeyName(engine::KeyCode code);

// The commands, or "script:LINE: what is wrong" for the first bad line.
std::variant<std::vector<ScriptCommand>, std::string> parseScript(const std::string& text);

// Finger ids a script may name: 0 (the default) and up.
inline constexpr int kMaxFingerId = 1000;

// The longest `wait` (and `drag` time) a line may ask for: a day of game time. A longer one
// would keep a run busy for hours (a day of frames takes minutes headless), so it is refused
// as a mistake; longer pauses take several lines.
inline constexpr double kMaxWaitSeconds = 24 * 60 * 60;

// How long a drag lasts when its line gives no time.
inline constexpr double kDefaultDragSeconds = 0.2;
