#pragma once
// The fuzz targets' invariant check. A broken invariant prints what broke and aborts, so that
// libFuzzer keeps the input as a crash file; unlike assert() it holds in every build type.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)
