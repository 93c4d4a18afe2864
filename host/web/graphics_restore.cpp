/*
 * Carries the game through the loss and return of the WebGL context. The page's events enter
 * through the exported C functions at the end, which pass them to the one registered watcher. A
 * loss starts a timer; a return stops it and rebuilds the renderer, while a timeout or failed
 * rebuild sends the game to the background until a later return succeeds.
 */
#include "host/web/graphics_restore.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <cassert>
#include <string>
#include <utility>

#include "engine/context.h"
#include "engine/log.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/texture_cache.h"

extern "C" {
// host/web/graphics_restore.js
void ninefold_graphics_watch();
void ninefold_graphics_keep_canvas_handlers();
void ninefold_graphics_put_back_canvas_handlers();
void ninefold_graphics_gone_message(int shown);
}

namespace {
GraphicsRestore* gWatcher = nullptr;
}

GraphicsRestore::GraphicsRestore(engine::SdlBackend& backend, Hooks hooks)
    : backend_(backend), hooks_(std::move(hooks)) {
  assert(!gWatcher && "one watcher of the canvas");
  gWatcher = this;
  ninefold_graphics_watch();
}

GraphicsRestore::~GraphicsRestore() {
  // The timer holds a pointer to this object, so it must not outlive it.
  stopTimer();
  gWatcher = nullptr;
}

void GraphicsRestore::contextLost() {
  // A repeated loss must not start a second timer, whose id would replace the first and leave that
  // one impossible to stop.
  if (lost_) return;
  lost_ = true;
  timer_ = emscripten_set_timeout(giveUpTimer, kGiveUpMs, this);
}

void GraphicsRestore::contextRestored() {
  stopTimer();
  // The old renderer's objects died with the old context: a new renderer makes them again,
  // and the textures with it.
  ninefold_graphics_keep_canvas_handlers();
  std::string error;
  engine::ctx().textures().finishDecodesIntoTextures();
  const bool made = backend_.recreateRenderer(&error);
  ninefold_graphics_put_back_canvas_handlers();
  if (!made) {
    engine::log("web", "the WebGL context is back, but no renderer: " + error);
    // Set again because this path can be reached without a loss recorded first.
    lost_ = true;
    giveUp();
    return;
  }
  lost_ = false;
  // Resume runs only to match an earlier leave; a context back in time skips it.
  if (gaveUp_) {
    gaveUp_ = false;
    ninefold_graphics_gone_message(0);
    hooks_.resume();
  }
  if (hooks_.restored) hooks_.restored();
}

void GraphicsRestore::giveUpTimer(void* self) {
  auto* restore = static_cast<GraphicsRestore*>(self);
  // This timer has fired, so its id is forgotten and stopTimer will not clear it later.
  restore->timer_ = 0;
  restore->giveUp();
}

void GraphicsRestore::giveUp() {
  if (gaveUp_) return;
  gaveUp_ = true;
  engine::log("web", "the WebGL context did not come back");
  ninefold_graphics_gone_message(1);
  hooks_.leave();
}

void GraphicsRestore::stopTimer() {
  if (timer_) emscripten_clear_timeout(timer_);
  timer_ = 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void ninefold_graphics_lost() {
  if (gWatcher) gWatcher->contextLost();
}

EMSCRIPTEN_KEEPALIVE void ninefold_graphics_restored() {
  if (gWatcher) gWatcher->contextRestored();
}

}  // extern "C"
