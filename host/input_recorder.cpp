#include "host/input_recorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>

InputRecorder::~InputRecorder() {
  if (out_) std::fclose(out_);
}

bool InputRecorder::open(const std::string& path, std::string* why) {
  path_ = path;
  out_ = std::fopen(path.c_str(), "w");
  if (!out_) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  for (size_t start = 0; start <= header_.size();) {
    const size_t end = header_.find('\n', start);
    const std::string part = header_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) line("# " + part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return !failed_;
}

void InputRecorder::line(const std::string& text) {
  if (!out_ || failed_) return;
  // Flushed line by line: the file is what a bug report needs even if the game then crashes.
  if (std::fputs((text + "\n").c_str(), out_) == EOF || std::fflush(out_) != 0) failed_ = true;
}

void InputRecorder::catchUp(double gameTime) {
  const long frame = std::lround(gameTime / frameInterval_);
  if (frame <= replayFrames_) return;
  // A replay runs ceil(T / step) frames for `wait T`; a whole number of steps, printed in full
  // precision, gives back exactly that many.
  char text[64];
  std::snprintf(text, sizeof text, "wait %.17g", static_cast<double>(frame - replayFrames_) * frameInterval_);
  line(text);
  replayFrames_ = frame;
}

void InputRecorder::touch(engine::Director::TouchPhase phase, int finger, engine::Vec2 location, double gameTime) {
  const char* verb = nullptr;
  switch (phase) {
    case engine::Director::TouchPhase::Began: verb = "down"; break;
    case engine::Director::TouchPhase::Moved: verb = "move"; break;
    case engine::Director::TouchPhase::Ended: verb = "up"; break;
    case engine::Director::TouchPhase::Cancelled: return;  // the script has no word for it
  }
  catchUp(gameTime);
  // Nine significant digits give every float back exactly.
  char text[96];
  std::snprintf(text, sizeof text, "%s %.9g %.9g %d", verb, static_cast<double>(location.x),
                static_cast<double>(location.y), finger);
  line(text);
  ++replayFrames_;  // the line runs one frame
}

void InputRecorder::keyBack(double gameTime) {
  catchUp(gameTime);
  line("key back");
  ++replayFrames_;
}

void InputRecorder::background(double gameTime) {
  catchUp(gameTime);
  line("background");
}

void InputRecorder::foreground(double gameTime) {
  catchUp(gameTime);
  line("foreground");
}

bool InputRecorder::close(std::string* why) {
  if (!out_) return !failed_;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (failed_ || !closed) {
    if (why) *why = "cannot write " + path_;
    return false;
  }
  return true;
}
