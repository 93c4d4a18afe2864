/*
 * Writes tagged lines to standard error unless the shared flag is off; logf formats its text
 * first, then passes it to log.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace engine {

namespace {
bool g_enabled = true;
}

void setLogEnabled(bool enabled) { g_enabled = enabled; }

void log(std::string_view tag, std::string_view message) {
  if (!g_enabled) return;
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()),
               message.data());
}

void logf(std::string_view tag, const char* format, ...) {
  if (!g_enabled) return;
  // Longer text is cut to 1023 characters plus the terminator.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  log(tag, buffer);
}

}  // namespace engine
