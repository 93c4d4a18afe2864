# How the project's own targets are made: their warnings and the include roots that hold the layers
# apart (design.md §1, README "Layers in the build").

option(NINEFOLD_WERROR "Treat the project's warnings as errors (on in CI)" OFF)

# The warnings every target of ours is compiled with. They are PRIVATE to the target, so they never
# reach the code of another project through a link. Flags GCC knows and Clang does not (the web build
# compiles with Clang) are given to GCC only.
function(nf_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
      -Wcast-align -Wformat=2 -Wmissing-declarations -Wimplicit-fallthrough>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wduplicated-cond -Wlogical-op>
    $<$<BOOL:${NINEFOLD_WERROR}>:-Werror>
    # GCC 12 at -O2 and above reports a -Wrestrict overlap inside libstdc++ when a one-character string
    # literal is prepended to a temporary string ("'" + std::string(key)): GCC bug 105329. It stays a
    # warning there, so that it is seen (write '\'' + ... instead) without failing a build.
    $<$<AND:$<BOOL:${NINEFOLD_WERROR}>,$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-error=restrict>
    # The sanitizers' instrumentation makes GCC's -Wmaybe-uninitialized misfire (in libstdc++'s
    # std::function inside std::regex, for one); GCC's manual advises against -Werror with them. It
    # stays an error in the uninstrumented builds.
    $<$<AND:$<BOOL:${NINEFOLD_WERROR}>,$<BOOL:${NINEFOLD_SANITIZE}>,$<CXX_COMPILER_ID:GNU>>:-Wno-error=maybe-uninitialized>)
endfunction()

# Our headers are included as "folder/file.h" (core/board.h, engine/node.h). The project root is on
# no target's include path; instead each layer has an include root of its own in the build tree that
# holds a single symbolic link, <folder> -> the source folder. A layer gives its root with `scope`
# (PUBLIC for a library), so a target sees exactly the folders of the libraries it links: core links
# nothing and sees only core/, and an include of a higher layer's header does not compile.
function(nf_include_root target scope folder)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A layer's static library: its sources (listed explicitly), the include root of its folder, our
# warnings, and its links to the layers below as cmake/layers.txt gives them. Links to other
# projects' libraries are the caller's.
function(nf_layer_library target folder)
  add_library(${target} STATIC ${ARGN})
  nf_include_root(${target} PUBLIC ${folder})
  nf_warnings(${target})
  nf_layer_links(${target})
endfunction()

# The layers and what each may include (cmake/layers.txt), read once: the links below and the
# layering test both take the rules from that table.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt NF_LAYER_ROWS REGEX "^[^# \t]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/layers.txt)

# Links a layer's library PUBLIC to the libraries of every folder the table lets its folders
# include, so that its include root, and those of the layers it uses, are all it sees.
function(nf_layer_links target)
  set(libraries)
  foreach(row IN LISTS NF_LAYER_ROWS)
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(GET fields 1 library)
    if(NOT library STREQUAL target)
      continue()
    endif()
    set(allowed)
    list(LENGTH fields count)
    if(count GREATER 2)
      list(SUBLIST fields 2 -1 allowed)
    endif()
    foreach(folder IN LISTS allowed)
      foreach(other IN LISTS NF_LAYER_ROWS)
        string(REGEX REPLACE "[ \t]+" ";" otherFields "${other}")
        list(GET otherFields 0 otherFolder)
        list(GET otherFields 1 otherLibrary)
        if(otherFolder STREQUAL folder AND NOT otherLibrary STREQUAL "-" AND NOT otherLibrary STREQUAL target)
          list(APPEND libraries ${otherLibrary})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  if(libraries)
    target_link_libraries(${target} PUBLIC ${libraries})
  endif()
endfunction()
