#pragma once
// A tagged log line on standard error. The host may silence it (tests, benchmarks).
#include <string_view>

namespace engine {

void log(std::string_view tag, std::string_view message);
// printf-style convenience.
void logf(std::string_view tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setLogEnabled(bool enabled);

}  // namespace engine
