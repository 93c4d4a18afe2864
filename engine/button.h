#pragma once
// A touch-reporting button: normal, pressed and disabled images and an optional title label.
// It claims a touch that begins on it and reports every phase to its handler: BEGAN, MOVED,
// and ENDED when the finger is lifted on the button or CANCELED when it is lifted elsewhere or
// the touch is cancelled. The pressed image shows while the finger is on the button. Like menu
// items, it passes its colour and opacity on to its images and title.
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

class Label;
struct Touch;

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
// Where image names are looked up: image files through the search paths, or frames of the
// sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

class Button : public Node {
 public:
  using TouchCallback = std::function<void(Button*, TouchEventType)>;
  using ClickCallback = std::function<void(Button*)>;

  Button();
  ~Button() override;
  static std::unique_ptr<Button> create() { return std::make_unique<Button>(); }
  // Empty names leave that image out; the normal image then stands in for it.
  static std::unique_ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                                        const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
  static std::unique_ptr<Button> create(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed = nullptr,
                                        std::unique_ptr<Node> disabled = nullptr);

  void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureResType type = TextureResType::LOCAL);
  void setImages(std::unique_ptr<Node> normal, std::unique_ptr<Node> pressed, std::unique_ptr<Node> disabled);
  Node* getNormalImage() const { return normal_; }
  Node* getPressedImage() const { return pressed_; }
  Node* getDisabledImage() const { return disabled_; }

  void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
  // Called once the finger is lifted on the button, after the ENDED report.
  void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

  // A disabled button shows its disabled image and takes no touches.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // A button that does not take touches still looks enabled.
  void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
  void setSwallowTouches(bool swallow);
  bool isHighlighted() const { return highlighted_; }
  // Whether a point of the scene's design space lies on the button.
  bool hitTest(Vec2 worldPoint) const;

  // The title is a label centred on the button, made on first use.
  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  void setTitleFontName(const std::string& fontFile);
  void setTitleFontSize(float size);
  float getTitleFontSize() const;
  void setTitleColor(Color3B color);
  Label* getTitleLabel() const { return title_; }

 protected:
  bool cascadesOpacity() const override { return true; }
  bool cascadesColor() const override { return true; }

 private:
  Node* replace(Node* old, std::unique_ptr<Node> image);
  void layout();
  void showCurrent();
  Label* title();
  void report(TouchEventType type);
  bool onTouchBegan(Touch* touch);
  void onTouchMoved(Touch* touch);
  void onTouchEnded(Touch* touch);
  void onTouchCancelled(Touch* touch);

  Node* normal_ = nullptr;
  Node* pressed_ = nullptr;
  Node* disabled_ = nullptr;
  Label* title_ = nullptr;
  std::string titleFont_ = "OpenSans.ttf";
  float titleSize_ = 24;
  TouchCallback touchCallback_;
  ClickCallback clickCallback_;
  bool swallow_ = true;
  bool enabled_ = true;
  bool touchEnabled_ = true;
  bool highlighted_ = false;
  bool tracking_ = false;
};

}  // namespace engine
