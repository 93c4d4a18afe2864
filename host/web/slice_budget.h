#pragma once
// How long a browser frame may go on decoding an image in slices (the page has no threads),
// once its own work is done: what the frame's budget leaves. The browser counts a task over
// 50 ms as a long one (input waits behind it), and a frame that shows something new costs the
// browser more after it returns (the canvas is composited; a software compositor reads the
// whole canvas back), which the page cannot time. So a frame that drew nothing new while
// nothing moves on screen and nobody plays yet (the splash waiting for the atlas) may fill up
// to kStillFrame, which leaves a margin under the long-task line, and the atlas comes in a
// frame or two; every other frame fills up to kMovingFrame, what a 60 Hz display frame of
// 16.7 ms leaves the browser for its own share.
namespace slice_budget {

inline constexpr double kStillFrame = 0.040;
inline constexpr double kMovingFrame = 0.010;
// However busy the frames, a decode goes on (a few rows a frame at least).
inline constexpr double kLeastSlice = 0.002;

// The slice for a frame that has worked `frameSoFar` seconds; `still` as above.
double sliceSeconds(bool still, double frameSoFar);

}  // namespace slice_budget
