// The page side of a lost WebGL context (linked with --js-library; host/web/graphics_restore.h
// is the C++ side).

mergeInto(LibraryManager.library, {
  // Listens on the canvas for the loss and the return of its WebGL context. The loss is
  // cancelled: without that the browser never gives the context back.
  // Module.ninefoldGraphics counts them, with the time the last return took to make the
  // renderer and the textures again (their pixels follow in the next frame).
  ninefold_graphics_watch: function() {
    var canvas = Module.canvas;
    var figures = Module.ninefoldGraphics = { losses: 0, returns: 0, rendererMs: 0 };
    canvas.addEventListener('webglcontextlost', function(e) {
      e.preventDefault();
      figures.losses++;
      console.warn('ninefold: the WebGL context was lost');
      Module._ninefold_graphics_lost();
    }, false);
    canvas.addEventListener('webglcontextrestored', function() {
      var start = performance.now();
      figures.returns++;
      Module._ninefold_graphics_restored();
      figures.rendererMs = performance.now() - start;
      console.info('ninefold: the WebGL context is back');
    }, false);
  },

  // Deleting a GL context (as making the renderer again does) removes every event handler the
  // program registered on its canvas, SDL's touch and mouse input among them; the canvas stays,
  // so they are kept here before and put back after.
  ninefold_graphics_keep_canvas_handlers__deps: ['$JSEvents'],
  ninefold_graphics_keep_canvas_handlers: function() {
    var canvas = Module.canvas;
    Module.ninefoldKeptHandlers = JSEvents.eventHandlers.filter(function(h) { return h.target === canvas; });
  },
  ninefold_graphics_put_back_canvas_handlers__deps: ['$JSEvents'],
  ninefold_graphics_put_back_canvas_handlers: function() {
    (Module.ninefoldKeptHandlers || []).forEach(function(h) {
      if (JSEvents.eventHandlers.indexOf(h) >= 0) return;
      h.target.addEventListener(h.eventTypeString, h.eventListenerFunc, h.useCapture);
      JSEvents.eventHandlers.push(h);
    });
    Module.ninefoldKeptHandlers = null;
  },

  // The page's message that the graphics are gone (see index.html), shown or taken away.
  ninefold_graphics_gone_message: function(shown) {
    if (shown) {
      if (Module.ninefoldNotice) Module.ninefoldNotice('graphics');
    } else if (Module.ninefoldNoticeEnd) {
      Module.ninefoldNoticeEnd('graphics');
    }
  },
});
