# The browser build's libraries: SDL2 with its image, font and mixer libraries, pugixml,
# nlohmann-json, zlib and libpng, built by scripts/web-deps.sh into a prefix outside the checkout (emscripten's
# own ports would download them). They stand in for what the desktop finds with pkg-config.
if(NOT NINEFOLD_WEB_DEPS OR NOT EXISTS "${NINEFOLD_WEB_DEPS}/.complete")
  # A prefix named by NINEFOLD_WEB_DEPS that is not built yet is built there.
  if(NINEFOLD_WEB_DEPS)
    set(ENV{NINEFOLD_WEB_DEPS} "${NINEFOLD_WEB_DEPS}")
  endif()
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-deps.sh
                  OUTPUT_VARIABLE deps_out RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/web-deps.sh failed; run it on its own to see why")
  endif()
  string(STRIP "${deps_out}" deps_out)
  string(REGEX REPLACE "^.*\n" "" deps_out "${deps_out}")
  set(NINEFOLD_WEB_DEPS "${deps_out}" CACHE PATH "The browser build's library prefix" FORCE)
endif()
if(NOT EXISTS "${NINEFOLD_WEB_DEPS}/.complete")
  message(FATAL_ERROR "no web libraries in '${NINEFOLD_WEB_DEPS}': run scripts/web-deps.sh")
endif()
# A build folder configured against another prefix (older libraries) forgets what it found there.
if(NINEFOLD_WEB_DEPS_SEEN AND NOT NINEFOLD_WEB_DEPS_SEEN STREQUAL NINEFOLD_WEB_DEPS)
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(name IN LISTS cached)
    get_property(value CACHE ${name} PROPERTY VALUE)
    string(FIND "${value}" "${NINEFOLD_WEB_DEPS_SEEN}" at)
    if(at GREATER_EQUAL 0 AND NOT name STREQUAL "NINEFOLD_WEB_DEPS_SEEN")
      unset(${name} CACHE)
    endif()
  endforeach()
endif()
set(NINEFOLD_WEB_DEPS_SEEN "${NINEFOLD_WEB_DEPS}" CACHE INTERNAL "The prefix this build folder found its libraries in")
list(APPEND CMAKE_FIND_ROOT_PATH "${NINEFOLD_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${NINEFOLD_WEB_DEPS}")
# Named outright: emscripten's sysroot holds an SDL2 package of its own, which means its port.
set(SDL2_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/SDL2")
set(SDL2_image_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/SDL2_image")
set(SDL2_ttf_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/SDL2_ttf")
set(SDL2_mixer_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/SDL2_mixer")
set(freetype_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/freetype")
set(pugixml_DIR "${NINEFOLD_WEB_DEPS}/lib/cmake/pugixml")
set(nlohmann_json_DIR "${NINEFOLD_WEB_DEPS}/share/cmake/nlohmann_json")

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image's package asks for libpng even when its bundled stb decoder reads PNG, as here.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)

# The names the engine links on the desktop, where pkg-config finds them.
foreach(lib IN ITEMS PNG:libpng16.a:include/libpng16 ZLIB:libz.a:include)
  string(REPLACE ":" ";" lib "${lib}")
  list(GET lib 0 name)
  list(GET lib 1 archive)
  list(GET lib 2 headers)
  add_library(PkgConfig::${name} STATIC IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES IMPORTED_LOCATION "${NINEFOLD_WEB_DEPS}/lib/${archive}"
                        INTERFACE_INCLUDE_DIRECTORIES "${NINEFOLD_WEB_DEPS}/${headers}")
  set(${name}_FOUND TRUE)
endforeach()
target_link_libraries(PkgConfig::PNG INTERFACE PkgConfig::ZLIB)

# The name the engine's SDL library links on the desktop.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# The game links no SDL_image: it decodes with libpng (only the raw atlas benchmark page uses it).
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_ttf::SDL2_ttf-static SDL2_mixer::SDL2_mixer-static
                      SDL2::SDL2-static)
# Single-threaded: a page without SharedArrayBuffer has no threads.
add_library(Threads::Threads INTERFACE IMPORTED)

# The JNI helper compiles against the JDK's headers and finds no VM at run time.
set(NINEFOLD_JDK_INCLUDE /usr/lib/jvm/default-java/include)
if(NOT EXISTS ${NINEFOLD_JDK_INCLUDE}/jni.h)
  message(FATAL_ERROR "no jni.h in ${NINEFOLD_JDK_INCLUDE}: run scripts/setup.sh")
endif()
set(JNI_INCLUDE_DIRS ${NINEFOLD_JDK_INCLUDE} ${NINEFOLD_JDK_INCLUDE}/linux)

# Exceptions are off by default in emscripten; the code relies on them. Native wasm exceptions:
# emscripten's own kind routes every call that may throw through JavaScript. libpng's error jump
# is built apart, without them (engine/sdl/libpng_guard.h).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Every byte of the wasm is downloaded before the first screen: the code is built for size, and
# optimised as a whole at the link (the libraries are built for size by scripts/web-deps.sh).
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
add_compile_options(-flto)
add_link_options(-flto -Oz)
