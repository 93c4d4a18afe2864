#pragma once
// Writes a window session's inputs as a headless script: every touch (with its finger), key
// (the back key, the keys that play: a gamepad's buttons arrive as keys) and trip to the background, each preceded by
// the wait that brings a replay to the game time at which the input reached the game. Replayed with the same seed,
// screen and starting data directory, `--headless --script FILE` plays the same game. The lines go, as the session
// goes, into a temporary file beside the one named, which takes its name when the recording is
// closed whole: a recording cut short (a full disk, the file size limit) leaves no partial file
// claiming to be the session, and a crash leaves the inputs up to it in the temporary file. A
// device or a pipe (/dev/stdout) is written in place.
#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/math.h"

class InputRecorder {
 public:
  // `frameInterval` is the game's fixed step; `header` goes first, as comment lines.
  InputRecorder(double frameInterval, std::string header) : frameInterval_(frameInterval), header_(std::move(header)) {}
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Starts the recording; false, with *why (the reason), when it cannot.
  bool open(const std::string& path, std::string* why);

  // Each input is recorded at the game time before the frame that dispatches it. An input that
  // runs a frame (touch, key) must be the only one of its frame, as in a replay.
  void touch(engine::Director::TouchPhase phase, int finger, engine::Vec2 location, double gameTime);
  void key(engine::KeyCode code, double gameTime);
  void background(double gameTime);
  void foreground(double gameTime);

  // Flushes and closes, and gives the file its name; false, with *why, when any line could not
  // be written (nothing is then left under the name, nor in a temporary file).
  bool close(std::string* why);

 private:
  // Writes the wait that takes a replay from where it is to `gameTime`.
  void catchUp(double gameTime);
  void line(const std::string& text);

  const double frameInterval_;
  const std::string header_;
  std::FILE* out_ = nullptr;
  std::string path_;
  std::string tempPath_;   // empty when writing in place
  std::string error_;      // why the first line that failed did
  long replayFrames_ = 0;  // frames a replay has run after the lines written so far
  bool failed_ = false;
};
