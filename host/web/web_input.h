#pragma once
// What the browser host asks of its page for haptics and gamepads (host/web/web_input.js).
extern "C" {
// Vibrates with the pattern (milliseconds on, off, on, ...) where the browser can.
void ninefold_vibrate(const int* patternMs, int count);
// Starts reading the page's gamepads; each button pressed reaches ninefold_gamepad_button.
void ninefold_watch_gamepads();
}
