/*
 * Removes a layer's input listeners when it exits and clears keyboardListener_ with them, so no
 * pointer to a removed listener is kept.
 */
#include "scenes/listening_layer.h"

#include "engine/context.h"
#include "engine/event_dispatcher.h"

void ListeningLayer::onExit() {
  stopListening();
  engine::Layer::onExit();
}

void ListeningLayer::stopListening() {
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
}

void ListeningLayer::stopKeyboardListener() {
  if (!keyboardListener_) return;
  engine::ctx().events().removeEventListener(keyboardListener_);
  keyboardListener_ = nullptr;
}
