/*
 * Keeps the reason saving fails and shows it as a line near the bottom of the screen. failed() and
 * saved() change the reason in the session's state and refresh the notice on show, if there is
 * one. The notice reads its text from that state at each refresh, so a notice created later shows
 * a failure that is still in force.
 */
#include "scenes/save_notice.h"

#include <algorithm>

#include "app/session.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "scenes/asset_names.h"

namespace {

constexpr const char* kNoticeStart = "The game could not be saved: ";
// Design units: a line above the bottom edge, below the tray's pieces.
constexpr float kNoticeFont = 22;
constexpr float kNoticeAboveBottom = 36;
constexpr float kNoticeWidthFraction = 0.94f;  // of the visible width; a longer line is scaled down
// Reads on the dark and the light background alike.
constexpr engine::Color4B kNoticeColor{235, 96, 80, 255};

// The game's save state, kept for the whole run.
struct SaveState {
  std::string reason;  // empty while saves go through
  // Not owned: set in onEnter, cleared in onExit or the destructor.
  SaveNotice* shown = nullptr;
};

SaveState& state() {
  return session().state<SaveState>([] { return std::make_unique<SaveState>(); });
}

}  // namespace

namespace save_status {

void saved() {
  SaveState& s = state();
  // Only the change from failing to working is logged and redrawn.
  if (s.reason.empty()) return;
  s.reason.clear();
  engine::log("game", "the game is saved again");
  if (s.shown) s.shown->refresh();
}

bool failed(const std::string& reason) {
  SaveState& s = state();
  const std::string said = reason.empty() ? "unknown error" : reason;
  // Repeating the reason in force returns false; after saved() clears it, the same reason counts
  // as new.
  if (s.reason == said) return false;
  s.reason = said;
  if (s.shown) s.shown->refresh();
  return true;
}

std::string shortReason(const std::string& why) {
  const std::size_t colon = why.rfind(": ");
  // Keeps what follows the last ": ", so "save: write: disk full" becomes "disk full".
  return colon == std::string::npos ? why : why.substr(colon + 2);
}

std::string noticeText() {
  const SaveState& s = state();
  return s.reason.empty() ? std::string() : kNoticeStart + s.reason;
}

}  // namespace save_status

SaveNotice::SaveNotice() = default;

SaveNotice::~SaveNotice() {
  // findState is used here because state() would create the entry if it were absent.
  if (Session* session = Session::current())
    if (SaveState* s = session->findState<SaveState>(); s && s->shown == this) s->shown = nullptr;
}

std::unique_ptr<SaveNotice> SaveNotice::create() {
  auto notice = std::make_unique<SaveNotice>();
  auto label = engine::Label::createWithTTF("", asset_names::kFont, kNoticeFont);
  label->setTextColor(kNoticeColor);
  const engine::Size size = engine::ctx().director().getVisibleSize();
  const engine::Vec2 origin = engine::ctx().director().getVisibleOrigin();
  label->setPosition(origin.x + size.width / 2, origin.y + kNoticeAboveBottom);
  notice->label_ = notice->addChild(std::move(label));
  // Needs label_ set first, since refresh() uses it unchecked.
  notice->refresh();
  return notice;
}

void SaveNotice::onEnter() {
  engine::Node::onEnter();
  state().shown = this;
  refresh();
}

void SaveNotice::onExit() {
  // Another notice may have registered since; its entry stays.
  if (state().shown == this) state().shown = nullptr;
  engine::Node::onExit();
}

void SaveNotice::refresh() {
  const std::string text = save_status::noticeText();
  label_->setString(text);
  label_->setVisible(!text.empty());
  const float room = engine::ctx().director().getVisibleSize().width * kNoticeWidthFraction;
  const float width = label_->getContentSize().width;
  // With 600 units of room, a 750-unit line is scaled to 0.8; shorter lines return to full size.
  label_->setScale(width > room ? room / width : 1.0f);
}

std::string SaveNotice::shownText() const { return label_->isVisible() ? label_->getString() : std::string(); }
