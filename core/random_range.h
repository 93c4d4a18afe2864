#pragma once
// Whole numbers in a range from the shared Mersenne Twister, by one mapping on every host.
// std::uniform_int_distribution leaves the mapping to the standard library, and two of them
// (libstdc++ and libc++) give different numbers for the same engine state. This is libc++'s:
// draw as many low bits as the range needs and draw again while the number is past the range.
#include <cstdint>
#include <random>

namespace core {

// A number from lo to hi, both included (lo <= hi).
int uniformInt(std::mt19937& engine, int lo, int hi);

}  // namespace core
