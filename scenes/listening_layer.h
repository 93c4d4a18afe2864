#pragma once
// A screen's layer that listens for touches, keys and events and stops listening when it leaves
// the screen, so a layer fading out or about to be replaced takes no more input. The keyboard
// listener is kept apart, since a layer may stop taking keys before it leaves (a finished game,
// a menu that takes the player away) and the state dump says whether it listens.
#include "engine/scene.h"

namespace engine {
class EventListenerKeyboard;
}

class ListeningLayer : public engine::Layer {
 public:
  void onExit() override;

 protected:
  // Every listener of this layer goes, the keyboard's with them.
  void stopListening();
  // Only the keyboard listener goes, when there is one.
  void stopKeyboardListener();

  engine::EventListenerKeyboard* keyboardListener_ = nullptr;
};
