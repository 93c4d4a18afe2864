// The page side of haptics and gamepads (linked with --js-library; host/web/web_input.h is the
// C++ side).

mergeInto(LibraryManager.library, {
  // Plays a vibration pattern (milliseconds on, off, on, ...) where the browser can; elsewhere
  // (desktop browsers, iOS) nothing.
  ninefold_vibrate: function(pattern, count) {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
    var ms = [];
    for (var i = 0; i < count; i++) ms.push(HEAP32[(pattern >> 2) + i]);
    try {
      navigator.vibrate(ms);
    } catch (e) {
      // A browser that refuses (no user gesture yet) leaves the game as it is.
    }
  },

  // Reads the Gamepad API's pads while one is connected, once a frame, and hands each button
  // that went down to the game (_ninefold_gamepad_button, with the button's index in the
  // standard layout). The game's own frame loop stops while nothing moves, so the pads are read
  // here, on frames of their own.
  ninefold_watch_gamepads: function() {
    if (typeof navigator === 'undefined' || typeof navigator.getGamepads !== 'function') return;
    var held = {};  // pad index -> the buttons down at the last look
    var looking = false;
    function look() {
      var pads = navigator.getGamepads() || [];
      var any = false;
      for (var p = 0; p < pads.length; p++) {
        var pad = pads[p];
        if (!pad || !pad.connected) {
          delete held[p];
          continue;
        }
        any = true;
        var before = held[p] || [];
        var now = [];
        for (var b = 0; b < pad.buttons.length; b++) {
          var button = pad.buttons[b];
          now[b] = !!(button && (button.pressed || button.value > 0.5));
          if (now[b] && !before[b] && Module._ninefold_gamepad_button) Module._ninefold_gamepad_button(b);
        }
        held[p] = now;
      }
      looking = any;
      if (looking) requestAnimationFrame(look);
    }
    function start() {
      if (looking) return;
      looking = true;
      requestAnimationFrame(look);
    }
    window.addEventListener('gamepadconnected', start);
    start();  // a pad already known to the page
  },
});
