// The touch-reporting button: the phases its handler hears, its pressed and disabled looks and
// its title.
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/event_dispatcher.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Button;
using engine::Sprite;
using engine::TouchEventType;
using Phase = engine::Director::TouchPhase;

// Drives a button through queued touches and records both kinds of callback: the phases in heard_
// and the clicks in clicks_. Both live in the fixture and add up over a test until they are
// cleared.
class ButtonTest : public RenderTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the texture and the frame names below go into the
    // context it creates.
    RenderTest::SetUp();
    white_ = solidTexture("white", 40, 40, {255, 255, 255, 255});  // 20 x 20 units
    for (const char* name : {"normal.png", "pressed.png", "disabled.png"})
      context_->frames().addSpriteFrame(name, engine::wholeTextureFrame(white_));
  }
  // A button of frames centred at (50, 50) that logs what its handler hears.
  Button* addButton() {
    // At 20 x 20 units around (50, 50) the button covers 40 to 60 on both axes; the touch points
    // in the tests are chosen against that.
    auto* b =
        scene()->addChild(Button::create("normal.png", "pressed.png", "disabled.png", engine::TextureResType::PLIST));
    b->setPosition(50, 50);
    b->addTouchEventListener([this](Button* sender, TouchEventType type) {
      EXPECT_NE(sender, nullptr);
      heard_.push_back(type);
    });
    b->addClickEventListener([this](Button*) { ++clicks_; });
    return b;
  }
  // One frame is run for each touch, so its effects can be checked as soon as this returns.
  void touch(Phase phase, float x, float y) {
    director().queueTouch(phase, 0, {x, y});
    step(1);
  }

  engine::Texture* white_ = nullptr;
  std::vector<TouchEventType> heard_;
  int clicks_ = 0;
};

using T = TouchEventType;

// The handler goes on hearing moves after the finger has left the button; only the place of the
// lift decides between ENDED with a click and CANCELED without one. A touch that began outside, at
// x = 70, is not heard at all, even if it ends on the button.
TEST_F(ButtonTest, ReportsEveryPhaseAndEndsOrCancelsByWhereTheFingerLifts) {
  struct Step {
    Phase phase;
    float x, y;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<TouchEventType> heard;
    int clicks;
  } cases[] = {
      {"tap", {{Phase::Began, 50, 50}, {Phase::Ended, 52, 48}}, {T::BEGAN, T::ENDED}, 1},
      {"drag within",
       {{Phase::Began, 50, 50}, {Phase::Moved, 55, 55}, {Phase::Ended, 55, 55}},
       {T::BEGAN, T::MOVED, T::ENDED},
       1},
      {"lifted outside",
       {{Phase::Began, 50, 50}, {Phase::Moved, 90, 90}, {Phase::Ended, 90, 90}},
       {T::BEGAN, T::MOVED, T::CANCELED},
       0},
      {"back inside",
       {{Phase::Began, 50, 50}, {Phase::Moved, 90, 90}, {Phase::Moved, 50, 50}, {Phase::Ended, 50, 50}},
       {T::BEGAN, T::MOVED, T::MOVED, T::ENDED},
       1},
      {"cancelled", {{Phase::Began, 50, 50}, {Phase::Cancelled, 50, 50}}, {T::BEGAN, T::CANCELED}, 0},
      {"began outside", {{Phase::Began, 70, 50}, {Phase::Ended, 50, 50}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case's button must go first, or it would sit at the same place and log into the
    // same heard_.
    scene()->removeAllChildren();
    heard_.clear();
    clicks_ = 0;
    Button* b = addButton();
    for (const Step& s : c.steps) touch(s.phase, s.x, s.y);
    EXPECT_EQ(heard_, c.heard);
    EXPECT_EQ(clicks_, c.clicks);
    // However the touch ended, the button must not be left looking pressed.
    EXPECT_FALSE(b->isHighlighted());
  }
}

TEST_F(ButtonTest, PressedImageShowsWhileTheFingerIsOnTheButton) {
  Button* b = addButton();
  touch(Phase::Began, 50, 50);
  EXPECT_TRUE(b->getPressedImage()->isVisible());
  EXPECT_FALSE(b->getNormalImage()->isVisible());
  // The finger is still down but 30 units past the right edge at 60, so the normal look returns
  // without waiting for the lift.
  touch(Phase::Moved, 90, 50);
  EXPECT_FALSE(b->getPressedImage()->isVisible());
  EXPECT_TRUE(b->getNormalImage()->isVisible());
  touch(Phase::Moved, 50, 50);
  EXPECT_TRUE(b->getPressedImage()->isVisible());
  touch(Phase::Ended, 50, 50);
  EXPECT_TRUE(b->getNormalImage()->isVisible());
}

// Goes through the ways a button can be out of reach: disabled, touch switched off, under a hidden
// parent, and hidden itself. heard_ is checked once at the end, so a single phase from any of
// these taps fails the test.
TEST_F(ButtonTest, DisabledOrHiddenButtonTakesNoTouch) {
  Button* b = addButton();
  b->setEnabled(false);
  EXPECT_TRUE(b->getDisabledImage()->isVisible());
  EXPECT_FALSE(b->getNormalImage()->isVisible());
  touch(Phase::Began, 50, 50);
  touch(Phase::Ended, 50, 50);
  // Enabled again, so that in the next tap only the touch switch can keep the button silent.
  b->setEnabled(true);
  b->setTouchEnabled(false);
  touch(Phase::Began, 50, 50);
  touch(Phase::Ended, 50, 50);
  b->setTouchEnabled(true);
  engine::Node* parent = scene()->addChild(engine::Node::create());
  parent->setVisible(false);
  // This button is itself visible; only its parent is hidden. It lies at the same place as b, so
  // the one tap below tries both.
  auto* hidden = parent->addChild(Button::create("normal.png", "", "", engine::TextureResType::PLIST));
  hidden->setPosition(50, 50);
  hidden->addTouchEventListener([this](Button*, TouchEventType t) { heard_.push_back(t); });
  b->setVisible(false);
  touch(Phase::Began, 50, 50);
  touch(Phase::Ended, 50, 50);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(ButtonTest, SwallowingDecidesWhetherTheLayerBelowHearsTheTouch) {
  int below = 0;
  // Order -1 puts the layer under the button, which therefore gets the touch first.
  engine::Node* layer = scene()->addChild(engine::Node::create(), -1);
  auto l = engine::EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](engine::Touch*) {
    ++below;
    return true;
  };
  engine::ctx().events().addListenerForNode(std::move(l), layer);
  Button* b = addButton();
  touch(Phase::Began, 50, 50);
  touch(Phase::Ended, 50, 50);
  EXPECT_EQ(below, 0);
  // Without swallowing, the same tap reaches both: below goes from 0 to 1, while clicks_ reaches 2
  // because the button fired on both taps.
  b->setSwallowTouches(false);
  touch(Phase::Began, 50, 50);
  touch(Phase::Ended, 50, 50);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, TitleIsCentredAndTakesTheButtonsColour) {
  if (!installFont()) GTEST_SKIP() << "no OpenSans font installed";
  Button* b = addButton();
  b->setTitleFontSize(10);
  b->setTitleText("OK");
  b->setTitleColor({255, 0, 0});
  engine::Label* title = b->getTitleLabel();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(b->getTitleText(), "OK");
  EXPECT_EQ(title->getFontSize(), 10);
  // The position is in the button's own space, where the middle of 20 x 20 units is (10, 10),
  // wherever the button stands in the scene.
  EXPECT_EQ(title->getPosition(), (engine::Vec2{10, 10}));
  EXPECT_GT(title->getContentSize().width, 0);
  b->setOpacity(0);
  EXPECT_EQ(render().drawCalls, 0);  // images and title fade with the button
}

TEST_F(ButtonTest, MissingImagesFallBackToTheNormalOne) {
  auto* b = scene()->addChild(Button::create("normal.png", "", "", engine::TextureResType::PLIST));
  b->setPosition(50, 50);
  // An empty name gives no pressed image at all, so the normal one has to stay visible while the
  // button is held.
  EXPECT_EQ(b->getPressedImage(), nullptr);
  touch(Phase::Began, 50, 50);
  EXPECT_TRUE(b->getNormalImage()->isVisible());
  touch(Phase::Ended, 50, 50);
  // A frame name that was not registered still yields a button, of zero size.
  auto* none = scene()->addChild(Button::create("absent.png", "", "", engine::TextureResType::PLIST));
  EXPECT_EQ(none->getContentSize(), (engine::Size{0, 0}));
}

}  // namespace
