/*
 * Keeps up to three images and an optional title as child nodes and turns a claimed touch into
 * reports to the button's handlers. The constructor registers a touch listener tied to the node. A
 * touch that begins inside sets tracking_, and the later phases do nothing unless it is set. Image
 * changes go through setImages, which sizes the button before centring its children and choosing
 * the visible one. The enabled and highlighted flags decide that choice, so code that changes
 * either calls showCurrent afterwards.
 */
#include "engine/button.h"

#include "engine/context.h"
#include "engine/event_dispatcher.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace engine {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};
// The title draws over the images.
constexpr int kTitleZ = 1;

std::unique_ptr<Node> imageNamed(const std::string& name, TextureResType type) {
  if (name.empty()) return nullptr;
  if (type == TextureResType::PLIST) return Sprite::createWithSpriteFrameName(name);
  return Sprite::create(name);
}
}  // namespace

// Without a current context no listener is registered, so a button made then gets no touches even
// if a context appears later.
Button::Button() {
  setAnchorPoint(kCentre);
  if (Context* c = Context::current()) {
    auto listener = EventListenerTouchOneByOne::create();
    // The dispatcher reads the swallow flag after a claim, so it is set here from the button's
    // current choice; the listener is alive while its own handler runs.
    listener->onTouchBegan = [this, self = listener.get()](Touch* t) {
      self->swallowTouches = swallow_;
      return onTouchBegan(t);
    };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    c->events().addListenerForNode(std::move(listener), this);
  }
}

Button::~Button() = default;

std::unique_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, TextureResType type) {
  auto button = std::make_unique<Button>();
  button->loadTextures(normal, pressed, disabled, type);
  return button;
}

std::unique_ptr<Button> Button::create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed,
                                       std::unique_ptr<Node> disabled) {
  auto button = std::make_unique<Button>();
  button->setImages(std::move(normal), std::move(pressed), std::move(disabled));
  return button;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
  setImages(imageNamed(normal, type), imageNamed(pressed, type), imageNamed(disabled, type));
}

// The node tree owns the images and the members only point at them, so the caller must store the
// returned pointer over the old one. A null image empties the slot.
Node* Button::replace(Node* old, std::unique_ptr<Node> image) {
  if (old) old->removeFromParent();
  if (!image) return nullptr;
  image->setAnchorPoint(kCentre);
  return addChild(std::move(image));
}

void Button::setImages(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed, std::unique_ptr<Node> disabled) {
  normal_ = replace(normal_, std::move(normal));
  pressed_ = replace(pressed_, std::move(pressed));
  disabled_ = replace(disabled_, std::move(disabled));
  // The normal image alone sets the size, and layout() reads that size, so this comes first.
  // Without a normal image the size is zero.
  setContentSize(normal_ ? normal_->getContentSize() : Size{});
  layout();
  showCurrent();
}

// A 100 by 40 button puts its images and title at (50, 20); their centre anchors make that their
// middle.
void Button::layout() {
  const Vec2 centre{getContentSize().width / 2, getContentSize().height / 2};
  for (Node* n : {normal_, pressed_, disabled_, static_cast<Node*>(title_)})
    if (n) n->setPosition(centre);
}

// A missing disabled or pressed image falls back to the normal one. Disabled wins over
// highlighted.
void Button::showCurrent() {
  Node* shown = normal_;
  if (!enabled_) {
    if (disabled_) shown = disabled_;
  } else if (highlighted_ && pressed_) {
    shown = pressed_;
  }
  for (Node* n : {normal_, pressed_, disabled_})
    if (n) n->setVisible(n == shown);
}

// Disabling during a touch leaves tracking_ set, so the handler still gets its closing report:
// CANCELED if the button is still disabled when the finger lifts.
void Button::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) highlighted_ = false;
  showCurrent();
}

// Takes effect from the next touch that begins, when the listener copies the flag.
void Button::setSwallowTouches(bool swallow) { swallow_ = swallow; }

// The edges count as inside.
bool Button::hitTest(Vec2 worldPoint) const {
  const Vec2 p = convertToNodeSpace(worldPoint);
  const Size s = getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// The label starts with the stored font and size, so those setters need not create it; setting
// text or colour does.
Label* Button::title() {
  if (!title_) {
    title_ = addChild(Label::createWithTTF("", titleFont_, titleSize_), kTitleZ);
    layout();
  }
  return title_;
}

void Button::setTitleText(const std::string& text) { title()->setString(text); }

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string{}; }

void Button::setTitleFontName(const std::string& fontFile) {
  titleFont_ = fontFile;
  if (title_) title_->setFontFile(fontFile);
}

void Button::setTitleFontSize(float size) {
  titleSize_ = size;
  if (title_) title_->setFontSize(size);
}

float Button::getTitleFontSize() const { return titleSize_; }

void Button::setTitleColor(Color3B color) { title()->setColor(color); }

void Button::report(TouchEventType type) {
  if (!touchCallback_) return;
  // A copy: the handler may replace it or remove the button.
  TouchCallback callback = touchCallback_;
  callback(this, type);
}

// Returning true claims the touch. Clearing tracking_ first means a refused touch leaves nothing
// for the later phases to act on.
bool Button::onTouchBegan(Touch* touch) {
  tracking_ = false;
  if (!enabled_ || !touchEnabled_ || !isShownOnScreen(this) || !hitTest(touch->getLocation())) return false;
  tracking_ = true;
  highlighted_ = true;
  showCurrent();
  report(TouchEventType::BEGAN);
  return true;
}

void Button::onTouchMoved(Touch* touch) {
  if (!tracking_) return;
  const bool inside = hitTest(touch->getLocation());
  if (inside != highlighted_) {
    // While disabled the highlight stays off even with the finger inside, though MOVED is still
    // reported.
    highlighted_ = inside && enabled_;
    showCurrent();
  }
  report(TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch) {
  if (!tracking_) return;
  // The touch state and image are reset before any report, so a handler already sees the button
  // released.
  tracking_ = false;
  const bool inside = hitTest(touch->getLocation());
  highlighted_ = false;
  showCurrent();
  if (inside && enabled_) {
    report(TouchEventType::ENDED);
    if (clickCallback_) {
      ClickCallback callback = clickCallback_;
      callback(this);
    }
  } else {
    report(TouchEventType::CANCELED);
  }
}

void Button::onTouchCancelled(Touch* /*touch*/) {
  if (!tracking_) return;
  tracking_ = false;
  highlighted_ = false;
  showCurrent();
  report(TouchEventType::CANCELED);
}

}  // namespace engine
