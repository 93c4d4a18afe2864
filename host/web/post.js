// Appended to the generated ninefold.js: the state dump for tests and players' bug reports.
// Module.ninefoldState() returns the same JSON text as the desktop's --dump-state.
Module['ninefoldState'] = function() {
  return UTF8ToString(Module['_ninefold_state']());
};
