#include "host/input_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "host/script.h"

InputRecorder::~InputRecorder() {
  if (out_) std::fclose(out_);
}

bool InputRecorder::open(const std::string& path, std::string* why) {
  path_ = path;
  // Without blocking, so that a FIFO nobody reads is refused at once instead of hanging the
  // start; once open, writes block as usual.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(out_ = ::fdopen(fd, "w"))) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (why) *why = error == ENXIO ? "a pipe that nobody reads" : std::strerror(error);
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
  // A replay runs ceil(T / step) frames for `wait T`; a whole number of steps, printed in full
  // precision, gives back exactly that many. A script's wait is at most a day, so a window
  // left idle longer is written as several.
  long longest = static_cast<long>(kMaxWaitSeconds / frameInterval_);
  while (longest > 1 && static_cast<double>(longest) * frameInterval_ > kMaxWaitSeconds) --longest;
  while (frame > replayFrames_) {
    const long frames = std::min(frame - replayFrames_, longest);
    char text[64];
    std::snprintf(text, sizeof text, "wait %.17g", static_cast<double>(frames) * frameInterval_);
    line(text);
    replayFrames_ += frames;
  }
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

void InputRecorder::key(engine::KeyCode code, double gameTime) {
  const char* name = scriptKeyName(code);
  if (!name) return;  // not a key the game plays with, so nothing reached it
  catchUp(gameTime);
  line(std::string("key ") + name);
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
