// Appended to the generated ninefold.js: the state dump for tests and players' bug reports.
// Module.ninefoldState() returns the same JSON text as the desktop's --dump-state (while the
// code is still downloading, an object saying so).
Module['ninefoldState'] = function() {
  if (!runtimeInitialized) return '{"loading": true}\n';
  return UTF8ToString(Module['_ninefold_state']());
};

// Module.ninefoldGameCode(): the game on screen as a code (its seed and drops), which
// `ninefold --verify CODE` checks; else the code kept with the saved or last finished game;
// null when there is none.
Module['ninefoldGameCode'] = function() {
  if (!runtimeInitialized) return null;
  var state = JSON.parse(Module['ninefoldState']());
  if (state.game && state.game.code) return state.game.code;
  var kept = state.settings && state.settings['ninefold_game_code'];
  return kept ? kept : null;
};

// Module.ninefoldRecording(): this page's session from its load as a script that
// `ninefold --headless --data-dir EMPTY_DIR --script FILE` replays to the state the page has now
// (the F8 key downloads it).
Module['ninefoldRecording'] = function() {
  if (!runtimeInitialized) return null;
  return UTF8ToString(Module['_ninefold_recording'](0));
};
