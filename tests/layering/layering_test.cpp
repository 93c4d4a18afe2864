// The layers hold in the source tree: no file includes a header of a layer above its own, the
// engine's internal headers stay inside the engine, SDL's headers appear only in engine/sdl/, and
// core/ uses nothing but the standard library, and no headers include each other. The build refuses
// most upward includes on its own (each layer's include root holds only its folder); this test also
// catches what an include path cannot refuse: relative includes, a system-wide SDL or library
// header, engine/detail/, and include loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layering/include_rules.h"

namespace {

namespace fs = std::filesystem;
using layering::IncludedHeader;
using layering::IncludeLine;
using layering::includeLines;
using layering::includeViolation;

// The top folders that hold our C and C++ code.
const char* const kCodeFolders[] = {"core", "engine", "services", "app",   "scenes",
                                    "host", "tests",  "bench",    "tools", "fuzz"};

bool isCodeFile(const fs::path& p) {
  static const char* const kExtensions[] = {".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx"};
  for (const char* e : kExtensions)
    if (p.extension() == e) return true;
  return false;
}

// What an include line names: relative to the including file when such a file exists (the
// compiler's first lookup for "header"), else one of our headers when it starts with our folder,
// else an outside header.
IncludedHeader resolve(const fs::path& root, const std::string& file, const IncludeLine& include) {
  auto inTree = [](const fs::path& p) { return !p.empty() && *p.begin() != ".."; };
  if (!include.angled) {
    const fs::path beside = (fs::path(file).parent_path() / include.header).lexically_normal();
    if (inTree(beside) && fs::is_regular_file(root / beside)) return {beside.generic_string(), true};
  }
  const fs::path named = fs::path(include.header).lexically_normal();
  if (inTree(named) && !layering::layerOf(named.generic_string()).empty()) return {named.generic_string(), true};
  return {include.header, false};
}

struct TreeReport {
  int files = 0;
  int includes = 0;
  std::vector<std::string> violations;  // "file:line: what is wrong"
};

bool isHeader(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".inl";
}

// One of our headers including another, at a line.
struct HeaderEdge {
  std::string to;
  int line = 0;
};
using HeaderGraph = std::map<std::string, std::vector<HeaderEdge>>;

// Headers that include each other, directly or round a longer loop: each loop once, named at the
// include that closes it as seen from its first header in path order.
void reportIncludeLoops(const HeaderGraph& graph, std::vector<std::string>& violations) {
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::pair<std::string, int>> path;  // header, line of its include of the next one
  std::set<std::set<std::string>> reported;
  std::function<void(const std::string&)> visit = [&](const std::string& header) {
    marks[header] = Mark::OnPath;
    const auto edges = graph.find(header);
    if (edges != graph.end()) {
      for (const HeaderEdge& e : edges->second) {
        path.emplace_back(header, e.line);
        if (marks[e.to] == Mark::OnPath) {
          auto start = std::find_if(path.begin(), path.end(), [&](const auto& p) { return p.first == e.to; });
          std::set<std::string> members;
          std::string loop;
          for (auto p = start; p != path.end(); ++p) {
            members.insert(p->first);
            loop += p->first + " -> ";
          }
          if (reported.insert(members).second)
            violations.push_back(start->first + ":" + std::to_string(start->second) +
                                 ": is part of an include loop: " + loop + e.to);
        } else if (marks[e.to] == Mark::Unseen) {
          visit(e.to);
        }
        path.pop_back();
      }
    }
    marks[header] = Mark::Done;
  };
  for (const auto& [header, edges] : graph)
    if (marks[header] == Mark::Unseen) visit(header);
}

TreeReport checkTree(const fs::path& root) {
  TreeReport report;
  HeaderGraph headers;
  for (const char* folder : kCodeFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (auto it = fs::recursive_directory_iterator(root / folder); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name.starts_with('.') || name == "node_modules")) {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !isCodeFile(it->path())) continue;
      const std::string file = it->path().lexically_relative(root).generic_string();
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ++report.files;
      for (const IncludeLine& include : includeLines(text.str())) {
        ++report.includes;
        const IncludedHeader header = resolve(root, file, include);
        if (auto why = includeViolation(file, header))
          report.violations.push_back(file + ":" + std::to_string(include.line) + ": " + *why);
        if (isHeader(file) && header.ours && fs::is_regular_file(root / header.path))
          headers[file].push_back({header.path, include.line});
      }
    }
  }
  reportIncludeLoops(headers, report.violations);
  return report;
}

struct RuleCase {
  const char* file;
  const char* header;
  bool ours;
  const char* violation;  // a part of the message, or nullptr when the include is allowed
};

TEST(IncludeRules, EachLayerIncludesOnlyTheLayersBelowIt) {
  const RuleCase cases[] = {
      // core: itself and the standard library
      {"core/board.cpp", "core/shape.h", true, nullptr},
      {"core/board.cpp", "vector", false, nullptr},
      {"core/board.cpp", "cstdint", false, nullptr},
      {"core/board.cpp", "algorithm", false, nullptr},
      {"core/board.cpp", "version", false, nullptr},
      {"core/board.cpp", "ring", false, "core/ uses nothing but the C++ standard library"},
      {"core/board.cpp", "string view", false, "core/ uses nothing but the C++ standard library"},
      {"core/board.cpp", "scenes/game_layout.h", true, "core/ may include only its own headers"},
      {"core/board.cpp", "engine/math.h", true, "core/ may include only its own headers"},
      {"core/board.cpp", "nlohmann/json.hpp", false, "core/ uses nothing but the C++ standard library"},
      {"core/board.cpp", "SDL.h", false, "SDL header <SDL.h>"},
      // the engine: itself, its internals (from its sources only); its SDL backend only from the
      // backend and the host
      {"engine/node.cpp", "engine/detail/plist.h", true, nullptr},
      {"engine/node.h", "engine/render_queue.h", true, nullptr},
      {"engine/node.h", "engine/detail/plist.h", true, "a public engine header may not include engine/detail/"},
      {"engine/sdl/sdl_fonts.h", "engine/detail/plist.h", true, "a public engine header may not include"},
      {"engine/sdl/sdl_fonts.cpp", "engine/detail/plist.h", true, nullptr},
      {"engine/detail/skeleton_pose.h", "engine/detail/skeleton_data.h", true, nullptr},
      {"engine/detail/plist.cpp", "engine/log.h", true, nullptr},
      {"engine/node.cpp", "nlohmann/json.hpp", false, nullptr},
      {"engine/director.cpp", "engine/sdl/sdl_backend.h", true, "engine/ may include only engine/detail/"},
      {"engine/director.cpp", "app/setting.h", true, "engine/ may include only"},
      {"engine/detail/plist.cpp", "core/palette.h", true, "engine/detail/ may include only engine/ and"},
      {"engine/sdl/sdl_backend.cpp", "SDL.h", false, nullptr},
      {"engine/sdl/sdl_texture.cpp", "SDL_image.h", false, nullptr},
      {"engine/sdl/sdl_fonts.h", "engine/font.h", true, nullptr},
      {"engine/sdl/sdl_backend.cpp", "scenes/main_game.h", true, "engine/sdl/ may include only"},
      {"engine/texture_cache.cpp", "SDL2/SDL_image.h", false, "only engine/sdl/ may include"},
      // services: the engine's public headers
      {"services/leader_board.cpp", "engine/jni_helper.h", true, nullptr},
      {"services/leader_board.cpp", "app/score.h", true, "services/ may include only engine/ and its own"},
      {"services/share.cpp", "engine/detail/plist.h", true, "services/ may include only"},
      // app: the engine, core and services
      {"app/score.cpp", "services/leader_board.h", true, nullptr},
      {"app/setting.h", "core/palette.h", true, nullptr},
      {"app/game_application.cpp", "scenes/splash_scene.h", true,
       "app/ may include only engine/, core/, services/ and its own headers"},
      {"app/setting.cpp", "engine/sdl/sdl_audio.h", true, "app/ may include only"},
      // scenes: everything below, no engine internals, no SDL
      {"scenes/main_game.cpp", "app/setting.h", true, nullptr},
      {"scenes/main_game.cpp", "core/clearing.h", true, nullptr},
      {"scenes/main_game.cpp", "services/leader_board.h", true, nullptr},
      {"scenes/main_game.cpp", "host/options.h", true, "scenes/ may include only"},
      {"scenes/main_game.cpp", "engine/detail/text_fields.h", true, "scenes/ may include only"},
      {"scenes/main_game.cpp", "engine/sdl/sdl_backend.h", true, "scenes/ may include only"},
      {"scenes/main_game.cpp", "SDL.h", false, "SDL header"},
      // host: everything, the SDL backend it makes included; no engine internals, no SDL itself
      {"host/host_runner.cpp", "engine/sdl/sdl_backend.h", true, nullptr},
      {"host/host_runner.cpp", "scenes/navigation.h", true, nullptr},
      {"host/host_runner.cpp", "engine/render_queue.h", true, nullptr},
      {"host/host_runner.cpp", "engine/detail/png_stripes.h", true, "host/ may include only"},
      {"host/host_runner.cpp", "SDL.h", false, "SDL header"},
      {"host/web_main.cpp", "emscripten.h", false, nullptr},
      // tests, benchmarks and tools stand outside the layers, but not outside the SDL rule...
      {"tests/engine/plist_test.cpp", "engine/detail/plist.h", true, nullptr},
      {"tests/scenes/game_look_test.cpp", "engine/sdl/sdl_backend.h", true, nullptr},
      {"bench/game_screen.cpp", "engine/detail/png_stripes.h", true, nullptr},
      {"tools/assetgen/canvas.cpp", "cairo.h", false, nullptr},
      {"tests/engine/render_fixture.h", "SDL.h", false, "SDL header"},
      {"bench/startup.cpp", "SDL_image.h", false, "SDL header"},
      // ...except the plain SDL programs the benchmarks measure the game against
      {"bench/programs/minimal_start.cpp", "SDL.h", false, nullptr},
      {"bench/programs/bare_loop.cpp", "SDL_image.h", false, nullptr},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " includes " + c.header);
    const auto why = includeViolation(c.file, {c.header, c.ours});
    if (!c.violation) {
      EXPECT_FALSE(why.has_value()) << *why;
    } else {
      ASSERT_TRUE(why.has_value());
      EXPECT_NE(why->find(c.violation), std::string::npos) << *why;
    }
  }
}

struct LinesCase {
  const char* name;
  const char* text;
  std::vector<std::pair<int, std::string>> expected;  // line and header
};

TEST(IncludeLines, FindsTheDirectivesTheCompilerSees) {
  const LinesCase cases[] = {
      {"plain and spaced",
       "#include \"core/board.h\"\n  #  include <vector>\n#include<map>\n",
       {{1, "core/board.h"}, {2, "vector"}, {3, "map"}}},
      {"line comment", "// #include \"scenes/a.h\"\nint x;  // #include \"scenes/b.h\"\n", {}},
      {"block comment", "/* old:\n#include \"scenes/a.h\"\n*/\n#include \"core/b.h\"\n", {{4, "core/b.h"}}},
      {"directive after a comment",
       "/* note */ #include \"core/a.h\"\n/* long\n */ #include \"core/b.h\"\n",
       {{1, "core/a.h"}, {3, "core/b.h"}}},
      {"comment opener in a string", "const char* s = \"img/*.png\";\n#include \"core/a.h\"\n", {{2, "core/a.h"}}},
      {"quote in a character", "char q = '\"'; /* x\n#include \"scenes/a.h\"\n*/\n", {}},
      {"digit separator", "int n = 1'000; /* x\n#include \"scenes/a.h\"\n*/\n", {}},
      {"raw string", "auto t = R\"x(\n#include \"scenes/a.h\"\n)x\";\n#include \"core/a.h\"\n", {{4, "core/a.h"}}},
      {"not includes", "#if __has_include(\"scenes/a.h\")\n#include_next <b.h>\n#include \"unclosed\n", {}},
      {"no final newline", "#include <string>", {{1, "string"}}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<int, std::string>> found;
    for (const IncludeLine& l : includeLines(c.text)) found.emplace_back(l.line, l.header);
    EXPECT_EQ(found, c.expected);
  }
}

// A small tree with a relative include that climbs into a higher layer, an SDL include outside
// engine/sdl and three headers in a loop: each is reported with its file and line, the allowed
// includes are not.
TEST(SourceTree, ReportsEachOffendingIncludeWithItsFileAndLine) {
  const fs::path root = fs::path(::testing::TempDir()) / "layering_fixture";
  fs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("scenes/game_layout.h", "#pragma once\n");
  write("core/shape.h", "#pragma once\n");
  write("core/board.cpp", "#include \"core/shape.h\"\n\n#include \"../scenes/game_layout.h\"\n");
  write("app/setting.cpp", "#include <vector>\n#include <SDL2/SDL.h>\n");
  write("tests/core/board_test.cpp", "#include \"scenes/game_layout.h\"\n");
  write("engine/node.h", "#pragma once\n#include \"engine/scene.h\"\n");
  write("engine/scene.h", "#pragma once\n#include \"engine/action.h\"\n");
  write("engine/action.h", "#pragma once\n\n#include \"engine/node.h\"\n");

  const TreeReport report = checkTree(root);
  EXPECT_EQ(report.files, 8);
  ASSERT_EQ(report.violations.size(), 3u);
  EXPECT_TRUE(report.violations[0].starts_with("core/board.cpp:3: includes scenes/game_layout.h"))
      << report.violations[0];
  EXPECT_TRUE(report.violations[1].starts_with("app/setting.cpp:2: includes the SDL header <SDL2/SDL.h>"))
      << report.violations[1];
  EXPECT_EQ(report.violations[2],
            "engine/action.h:3: is part of an include loop: engine/action.h -> engine/node.h -> engine/scene.h -> "
            "engine/action.h");
  fs::remove_all(root);
}

TEST(SourceTree, NoFileIncludesAcrossTheLayers) {
  const TreeReport report = checkTree(NINEFOLD_SOURCE_DIR);
  // The scan reads the tree it is meant to: every layer's folder has code with includes.
  for (const char* file : {"core/board.h", "engine/node.h", "engine/sdl/sdl_backend.cpp", "services/share.cpp",
                           "app/setting.h", "scenes/main_game.cpp", "host/main.cpp"}) {
    std::ifstream in(fs::path(NINEFOLD_SOURCE_DIR) / file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(includeLines(text.str()).empty()) << file;
  }
  EXPECT_GT(report.files, 100);
  for (const std::string& v : report.violations) ADD_FAILURE() << v;
}

}  // namespace
