#include "host/input_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/files.h"
#include "host/script.h"

InputRecorder::~InputRecorder() {
  if (!out_) return;
  // Not closed: the recording did not end, so it does not take the name.
  std::fclose(out_);
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool InputRecorder::open(const std::string& path, std::string* why) {
  path_ = path;
  struct stat info {};
  int fd = -1;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      if (why) *why = std::strerror(EISDIR);
      return false;
    }
    // Without blocking, so that a FIFO nobody reads is refused at once instead of hanging the
    // start; once open, writes block as usual.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const int flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      if (why) *why = error == ENXIO ? "a pipe that nobody reads" : std::strerror(error);
      return false;
    }
  } else {
    fd = engine::createTemporaryFile(path, &tempPath_);
    if (fd < 0) {
      if (why) *why = std::strerror(errno);
      tempPath_.clear();
      return false;
    }
  }
  if (!(out_ = ::fdopen(fd, "w"))) {
    const int error = errno;
    ::close(fd);
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    if (why) *why = std::strerror(error);
    return false;
  }
  for (size_t start = 0; start <= header_.size();) {
    const size_t end = header_.find('\n', start);
    const std::string part = header_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) line("# " + part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (failed_ && why) *why = error_;
  return !failed_;
}

void InputRecorder::line(const std::string& text) {
  if (!out_ || failed_) return;
  // Flushed line by line: the file is what a bug report needs even if the game then crashes.
  if (std::fputs((text + "\n").c_str(), out_) == EOF || std::fflush(out_) != 0) {
    failed_ = true;
    error_ = std::strerror(errno);
  }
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
  if (!closed && !failed_) error_ = std::strerror(errno);
  out_ = nullptr;
  std::string failure;
  if (failed_ || !closed) {
    failure = "cannot write " + path_ + ": " + error_;
  } else if (!tempPath_.empty() && std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    failure = "cannot rename " + tempPath_ + " to " + path_ + ": " + std::strerror(errno);
  }
  if (failure.empty()) {
    tempPath_.clear();
    return true;
  }
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  if (why) *why = failure;
  return false;
}
