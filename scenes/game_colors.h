#pragma once
// Conversions between the rules' colour types and the engine's, for the game screen.
#include "core/palette.h"
#include "engine/math.h"

inline engine::Color3B toColor3B(core::Rgb c) { return {c.r, c.g, c.b}; }
inline engine::Color3B toColor3B(core::Rgba c) { return {c.r, c.g, c.b}; }
inline engine::Color4B toColor4B(core::Rgba c) { return {c.r, c.g, c.b, c.a}; }
inline core::Rgb toRgb(engine::Color3B c) { return {c.r, c.g, c.b}; }
