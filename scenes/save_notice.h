#pragma once
// Whether the game's saves reach the disk, and the line on the game screen that tells the
// player when they do not: one small line at the foot of the screen, below the tray and clear of
// the board, shown from the first save that fails until the next one that goes through. The
// state is the game's, not the screen's, so a new or rebuilt game screen shows it too.
#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {
class Label;
}

namespace save_status {

// A save, or a move's store, is on disk.
void saved();
// One could not be written; `reason` says why in a few words ("No space left on device").
// True when this is news: the first failure after a good save, or another reason than before.
bool failed(const std::string& reason);
// The few words of a failure message of the file layer ("cannot create PATH: Permission
// denied" gives "Permission denied").
std::string shortReason(const std::string& why);
// The line the game screen shows; empty while saves go through.
std::string noticeText();

}  // namespace save_status

class SaveNotice : public engine::Node {
 public:
  SaveNotice();
  ~SaveNotice() override;
  static std::unique_ptr<SaveNotice> create();

  void onEnter() override;
  void onExit() override;
  // Shows the current state (save_status calls it when that changes).
  void refresh();
  // The line on show; empty when hidden.
  std::string shownText() const;

 private:
  engine::Label* label_ = nullptr;
};
