#include "tests/layering/include_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace layering {

namespace {

// Folders named in the rules below, beside the table's.
constexpr std::string_view kCore = "core/";
constexpr std::string_view kEngine = "engine/";
constexpr std::string_view kEngineDetail = "engine/detail/";
constexpr std::string_view kEngineSdl = "engine/sdl/";
// The plain SDL programs the benchmarks measure the game against.
constexpr std::string_view kBenchBaseline = "bench/programs/";

// One line of cmake/layers.txt: a folder and the folders it may include besides its own ("*":
// any of ours, for what stands outside the layers).
struct LayerRow {
  std::string folder;
  std::vector<std::string> allowed;
  bool any = false;
};

std::vector<LayerRow> readLayerTable() {
  const std::string path = std::string(NINEFOLD_SOURCE_DIR) + "/cmake/layers.txt";
  std::ifstream in(path);
  std::vector<LayerRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t') continue;
    std::istringstream words(line);
    LayerRow row;
    std::string library;
    words >> row.folder >> library;
    for (std::string folder; words >> folder;) {
      if (folder == "*")
        row.any = true;
      else
        row.allowed.push_back(folder);
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    std::fprintf(stderr, "layering: no layers read from %s\n", path.c_str());
    std::abort();
  }
  return rows;
}

const std::vector<LayerRow>& layerTable() {
  static const std::vector<LayerRow> rows = readLayerTable();
  return rows;
}

const LayerRow* rowOf(std::string_view folder) {
  for (const LayerRow& row : layerTable())
    if (row.folder == folder) return &row;
  return nullptr;
}

// The headers of the C++20 standard library, the C ones in their <cname> form, and those C++23 adds,
// as one list of names each followed by a space.
constexpr std::string_view kStandardHeaders =
    "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono "
    "cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine "
    "csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime "
    "cuchar cwchar cwctype deque exception execution expected filesystem flat_map flat_set format "
    "forward_list fstream functional future generator initializer_list iomanip ios iosfwd iostream "
    "istream iterator latch limits list locale map mdspan memory memory_resource mutex new numbers "
    "numeric optional ostream print queue random ranges ratio regex scoped_allocator semaphore set "
    "shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token "
    "streambuf string string_view strstream syncstream system_error thread tuple type_traits typeindex "
    "typeinfo unordered_map unordered_set utility valarray variant vector version ";

bool isStandardHeader(std::string_view header) {
  if (header.empty() || header.find(' ') != std::string_view::npos) return false;
  for (std::size_t at = kStandardHeaders.find(header); at != std::string_view::npos;
       at = kStandardHeaders.find(header, at + 1)) {
    if ((at == 0 || kStandardHeaders[at - 1] == ' ') && kStandardHeaders[at + header.size()] == ' ') return true;
  }
  return false;
}

// SDL's headers are SDL.h and SDL_*.h, written bare (with SDL's include directory) or as SDL2/...
bool isSdlHeader(std::string_view header) {
  if (header.starts_with("SDL2/")) header.remove_prefix(5);
  return header.starts_with("SDL") && header.ends_with(".h") && header.find('/') == std::string_view::npos;
}

// "engine/, core/ and its own headers"
std::string allowedText(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) text += folder + ", ";
  if (!text.empty()) text.replace(text.size() - 2, 2, " and ");
  return text + "its own headers";
}

// The part of a line that is code, for the scan: skips a string or character literal starting at i
// (which holds the quote) and returns the index after it; an unclosed one runs to the end of the line.
std::size_t skipLiteral(std::string_view line, std::size_t i) {
  const char quote = line[i];
  for (std::size_t j = i + 1; j < line.size(); ++j) {
    if (line[j] == '\\') {
      ++j;
    } else if (line[j] == quote) {
      return j + 1;
    }
  }
  // A lone apostrophe is a digit separator (1'000), not the start of a character.
  return quote == '\'' ? i + 1 : line.size();
}

// The first index at or after i that is neither a blank nor inside a comment that closes on the line.
std::size_t skipBlank(std::string_view line, std::size_t i) {
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line.substr(i).starts_with("/*") && line.find("*/", i + 2) != std::string_view::npos) {
      i = line.find("*/", i + 2) + 2;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::string_view layerOf(std::string_view path) {
  for (const LayerRow& row : layerTable())
    if (path.starts_with(row.folder)) return row.folder;
  return {};
}

std::vector<IncludeLine> includeLines(std::string_view text) {
  std::vector<IncludeLine> result;
  // What carries over from one line to the next: an open block comment, or an open raw string with
  // its closing sequence.
  bool inBlockComment = false;
  std::string rawStringEnd;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    ++lineNumber;

    std::size_t i = 0;
    // A directive may follow the end of a comment (a comment counts as a space), never the end of a
    // raw string.
    bool mayHoldDirective = rawStringEnd.empty();
    if (inBlockComment || !rawStringEnd.empty()) {
      const std::string_view end = inBlockComment ? std::string_view("*/") : std::string_view(rawStringEnd);
      const std::size_t found = line.find(end);
      if (found == std::string_view::npos) continue;
      i = found + end.size();
      inBlockComment = false;
      rawStringEnd.clear();
    }
    if (mayHoldDirective) {
      // '#' first on the line, then "include", then "header" or <header>.
      std::size_t p = skipBlank(line, i);
      if (p < line.size() && line[p] == '#') {
        p = skipBlank(line, p + 1);
        if (line.substr(p).starts_with("include")) {
          p = skipBlank(line, p + 7);
          if (p < line.size() && (line[p] == '"' || line[p] == '<')) {
            const char close = line[p] == '"' ? '"' : '>';
            const std::size_t end = line.find(close, p + 1);
            if (end != std::string_view::npos)
              result.push_back({lineNumber, std::string(line.substr(p + 1, end - p - 1)), close == '>'});
          }
          continue;  // the rest of an include line is its header name, never code
        }
      }
    }

    // The rest of the line: only what opens a comment or a raw string that outlasts it matters.
    while (i < line.size()) {
      const char c = line[i];
      if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
      if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        const std::size_t end = line.find("*/", i + 2);
        if (end == std::string_view::npos) {
          inBlockComment = true;
          break;
        }
        i = end + 2;
      } else if (c == 'R' && i + 1 < line.size() && line[i + 1] == '"' &&
                 (i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) || line[i - 1] == '_'))) {
        const std::size_t open = line.find('(', i + 2);
        if (open == std::string_view::npos) break;
        const std::string end = ')' + std::string(line.substr(i + 2, open - i - 2)) + "\"";
        const std::size_t close = line.find(end, open + 1);
        if (close == std::string_view::npos) {
          rawStringEnd = end;
          break;
        }
        i = close + end.size();
      } else if (c == '"' || c == '\'') {
        i = skipLiteral(line, i);
      } else {
        ++i;
      }
    }
  }
  return result;
}

std::optional<std::string> includeViolation(std::string_view file, const IncludedHeader& header) {
  const std::string_view from = layerOf(file);
  if (!header.ours) {
    if (isSdlHeader(header.path) && from != kEngineSdl && from != kBenchBaseline)
      return "includes the SDL header <" + header.path + ">, which only engine/sdl/ may include";
    if (from == kCore && !isStandardHeader(header.path))
      return "includes <" + header.path + ">, but core/ uses nothing but the C++ standard library";
    return std::nullopt;
  }
  const std::string_view to = layerOf(header.path);
  // What a host or a port names is public: a public header of the engine or of its backend
  // stands on public headers alone, so including it never brings the internals along.
  if (to == kEngineDetail && (from == kEngine || from == kEngineSdl) && file.ends_with(".h"))
    return "includes " + header.path + ", but a public engine header may not include engine/detail/";
  const LayerRow* row = rowOf(from);
  // A file in no layer folder (the fuzz targets, the root) stands outside the layers too.
  if (to == from || !row || row->any) return std::nullopt;
  if (std::find(row->allowed.begin(), row->allowed.end(), to) != row->allowed.end()) return std::nullopt;
  return "includes " + header.path + ", but " + std::string(from) + " may include only " + allowedText(row->allowed);
}

}  // namespace layering
