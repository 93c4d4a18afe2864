// Appended to the generated ninefold.js: the state dump for tests and players' bug reports.
// Module.ninefoldState() returns the same JSON text as the desktop's --dump-state (while the
// code is still downloading, an object saying so).
Module['ninefoldState'] = function() {
  if (!runtimeInitialized) return '{"loading": true}\n';
  return UTF8ToString(Module['_ninefold_state']());
};
