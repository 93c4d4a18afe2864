#pragma once
// Strict field parsing shared by the text resource formats (frame lists, atlases): a field
// either is exactly what it should be, or it is rejected; nothing is read past the given text.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace engine::parse {

inline std::string_view trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// toFloat for a standard library without floating-point from_chars (libc++ before 17, as in the
// browser build): strtof on a copy, held to the same rules: decimal only (no hexadecimal, no
// infinity or NaN spelled out), no leading blank or sign other than one minus.
inline std::optional<float> toFloatWithStrtof(std::string_view s) {
  if (s.empty() || s.size() > 64) return std::nullopt;
  const size_t digits = s.front() == '-' ? 1 : 0;
  if (digits >= s.size()) return std::nullopt;
  const char first = s[digits];
  if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  char text[65];
  s.copy(text, s.size());
  text[s.size()] = '\0';
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(text, &end);
  if (end != text + s.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A finite decimal number that fills the whole of `s` (surrounding blanks allowed).
inline std::optional<float> toFloat(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);  // from_chars refuses a leading plus
#if defined(__cpp_lib_to_chars)
  float value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
#else
  return toFloatWithStrtof(s);
#endif
}

// A whole number that fills the whole of `s`.
inline std::optional<int> toInt(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  int value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Splits on commas; "1, 2,3" gives three parts. An empty text gives one empty part.
inline std::vector<std::string_view> splitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t comma = s.find(',');
    parts.push_back(trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return parts;
}

// Exactly `count` comma-separated whole numbers.
inline std::optional<std::vector<int>> toInts(std::string_view s, size_t count) {
  auto parts = splitCommas(s);
  if (parts.size() != count) return std::nullopt;
  std::vector<int> out;
  out.reserve(count);
  for (auto p : parts) {
    auto v = toInt(p);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

// A file name written inside a resource file (a texture page, an image) may only name a file
// at or below the resource's own folder: no absolute path, no "..", no backslash or NUL.
inline bool isSafeRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  for (;;) {
    const size_t slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    if (part == "..") return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

}  // namespace engine::parse
