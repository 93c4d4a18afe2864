#pragma once
// A library's functions looked up at run time (SDL_LoadObject), for the libraries the desktop
// program loads when it first needs them instead of at exec.
#include <SDL.h>

#include <optional>
#include <string>

namespace engine::sdl {

// Sets `function` to the library's function of that name; false when it has none.
template <typename Function>
bool findFunction(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
  return function != nullptr;
}

// Opens the shared library `libraryName` and fills a Table from it with `fill(library, table)`,
// which finds each function (findFunction) and says whether it found them all. None, with the
// library closed again, when it cannot be opened or lacks a function; the library stays open
// while its functions are in use, that is for the process.
template <typename Table, typename Fill>
std::optional<Table> openLibrary(const char* libraryName, Fill fill) {
  void* library = SDL_LoadObject(libraryName);
  if (!library) return std::nullopt;
  Table table{};
  if (!fill(library, table)) {
    SDL_UnloadObject(library);
    return std::nullopt;
  }
  return table;
}

// The table `load` fills, made by the first call (a caller on another thread meanwhile waits
// for it) and kept for the process; null when it cannot be made, with SDL's reason in `whyNot`.
template <typename Table, std::optional<Table> (*load)()>
const Table* loadOnce(std::string* whyNot) {
  static std::string failure;
  static const std::optional<Table> table = [] {
    std::optional<Table> loaded = load();
    if (!loaded) failure = SDL_GetError();
    return loaded;
  }();
  if (!table && whyNot) *whyNot = failure;
  return table ? &*table : nullptr;
}

}  // namespace engine::sdl
