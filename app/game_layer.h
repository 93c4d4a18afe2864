#pragma once
// What the application asks of the game screen's layer (tag 101 in its scene) when the app
// leaves the foreground and comes back.
class GameLayer {
 public:
  static constexpr int kTag = 101;
  virtual ~GameLayer() = default;
  virtual void saveGameData() = 0;
  virtual void backFromBackground() = 0;
};
