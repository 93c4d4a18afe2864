#pragma once
// How far apart two colours look to the eye: the relative luminance of an sRGB colour and the
// contrast ratio of two, as the web's accessibility guidelines define them (1 : 1 for the same
// colour up to 21 : 1 for black on white). The board's looks are checked with them.
#include "core/palette.h"

namespace core {

// 0 for black to 1 for white.
double relativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): the same whichever colour comes first.
double contrastRatio(Rgb a, Rgb b);

}  // namespace core
