// Menus: which touches they claim, the pressed look, firing on release, toggles, and colour and
// opacity passed on to the images.
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;
using engine::Director;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemImage;
using engine::MenuItemToggle;
using engine::Sprite;
using Phase = engine::Director::TouchPhase;

// Runs menus through the whole touch path, from the director's queue to an item's callback. The
// items are built from one white texture, so they can be told apart on screen only by opacity and
// colour.
class MenuTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    white_ = solidTexture("white", 40, 40, {255, 255, 255, 255});  // 20 x 20 units
  }
  // The opacity marks which image is showing: the tests use 255 for the normal one and mostly 150
  // for the pressed one.
  std::unique_ptr<Sprite> image(uint8_t opacity = 255) {
    auto s = Sprite::createWithTexture(white_);
    s->setOpacity(opacity);
    return s;
  }
  // An item of 20 x 20 units centred at (x, y), counting its firings.
  MenuItemImage* addItem(Menu* menu, float x, float y, int& fired) {
    auto* item = menu->addChild(MenuItemImage::create(image(), image(150), [&fired](MenuItem*) { ++fired; }));
    item->setPosition(x, y);
    return item;
  }
  void touch(Phase phase, float x, float y) {
    director().queueTouch(phase, 0, {x, y});
    step(1);
  }
  // Press and release arrive in separate frames.
  void tap(float x, float y) {
    touch(Phase::Began, x, y);
    touch(Phase::Ended, x, y);
  }

  engine::Texture* white_ = nullptr;
};

TEST_F(MenuTest, PressShowsThePressedImageAndReleaseOnTheItemFires) {
  auto* menu = scene()->addChild(Menu::create());
  // With the menu at the origin, an item's position is also its place in the scene, so touches can
  // use the same numbers.
  EXPECT_EQ(menu->getPosition(), (engine::Vec2{0, 0}));
  int fired = 0;
  MenuItem* sender = nullptr;
  auto* item = menu->addChild(MenuItemImage::create(image(), image(150), [&](MenuItem* s) {
    ++fired;
    sender = s;
  }));
  item->setPosition(50, 50);
  EXPECT_EQ(item->getContentSize(), (engine::Size{20, 20}));

  touch(Phase::Began, 55, 45);
  EXPECT_TRUE(item->isSelected());
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  EXPECT_EQ(fired, 0);
  render();
  // White at opacity 150 over black comes out as 150 in each colour channel; the normal image
  // would give 255.
  EXPECT_TRUE(near(probe(50, 50), {150, 150, 150, 255}));  // the faded pressed image

  // The release point differs from the press point; it only has to be on the same item.
  touch(Phase::Ended, 58, 42);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sender, item);
  EXPECT_FALSE(item->isSelected());
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  EXPECT_FALSE(item->getSelectedImage()->isVisible());
}

// Paths of one touch over an item at (50, 50) and whether the item fires.
TEST_F(MenuTest, FiresOnlyWhenTheTouchEndsOnTheItemItBeganOn) {
  struct Step {
    Phase phase;
    float x, y;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int fired;
  } cases[] = {
      {"down and up inside", {{Phase::Began, 50, 50}, {Phase::Ended, 50, 50}}, 1},
      {"down inside, up outside", {{Phase::Began, 50, 50}, {Phase::Ended, 70, 50}}, 0},
      {"slides off and back",
       {{Phase::Began, 50, 50}, {Phase::Moved, 90, 50}, {Phase::Moved, 45, 55}, {Phase::Ended, 45, 55}},
       1},
      {"slides onto the other item", {{Phase::Began, 50, 50}, {Phase::Moved, 100, 50}, {Phase::Ended, 100, 50}}, 0},
      {"cancelled", {{Phase::Began, 50, 50}, {Phase::Cancelled, 50, 50}}, 0},
      {"down outside, up inside", {{Phase::Began, 70, 50}, {Phase::Ended, 50, 50}}, 0},
      {"on the edge", {{Phase::Began, 60, 60}, {Phase::Ended, 60, 60}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a new menu, so no pressed state is carried over from the touch before.
    scene()->removeAllChildren();
    auto* menu = scene()->addChild(Menu::create());
    int fired = 0, other = 0;
    MenuItemImage* item = addItem(menu, 50, 50, fired);
    addItem(menu, 100, 50, other);
    for (const Step& s : c.steps) touch(s.phase, s.x, s.y);
    EXPECT_EQ(fired, c.fired);
    // The neighbour must stay silent in all the cases, also when the touch is lifted on it.
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(item->isSelected());
  }
}

// The menu takes a touch only on an item that can fire; everything else reaches the layer below,
// and a touch it takes does not.
TEST_F(MenuTest, ClaimsOnlyTouchesThatBeginOnAnEnabledVisibleItem) {
  std::vector<std::string> below;
  // The layer lies under the menu and logs the x of each touch the menu lets through.
  engine::Node* layer = scene()->addChild(engine::Node::create(), -1);
  auto l = engine::EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](engine::Touch* t) {
    below.push_back(std::to_string(static_cast<int>(t->getLocation().x)));
    return true;
  };
  engine::ctx().events().addListenerForNode(std::move(l), layer);

  auto* menu = scene()->addChild(Menu::create());
  int a = 0, b = 0, c = 0;
  addItem(menu, 50, 50, a);
  addItem(menu, 100, 50, b)->setEnabled(false);
  addItem(menu, 150, 50, c)->setVisible(false);
  tap(50, 50);
  tap(100, 50);
  tap(150, 50);
  // This tap is at the first item's x but far above it, on no item. It accounts for the "50" in
  // the expected list; the tap at (50, 50) was claimed and is not there.
  tap(50, 150);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(below, (std::vector<std::string>{"100", "150", "50"}));

  // A hidden or disabled menu, or one inside a hidden parent, takes nothing.
  below.clear();
  // The tap at (50, 50) fired above, so hiding or disabling the menu is the only thing that can
  // stop it here.
  menu->setVisible(false);
  tap(50, 50);
  menu->setVisible(true);
  menu->setEnabled(false);
  tap(50, 50);
  menu->setEnabled(true);
  // This menu and its item are visible and enabled; only the parent is hidden. The first menu
  // works again by now but has nothing at (50, 120), since its items reach up to 60.
  engine::Node* parent = scene()->addChild(engine::Node::create());
  parent->setVisible(false);
  int d = 0;
  addItem(parent->addChild(Menu::create()), 50, 120, d);
  tap(50, 120);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(d, 0);
  // One entry for each of the three taps, so the layer below received all of them.
  EXPECT_EQ(below.size(), 3u);
}

TEST_F(MenuTest, DisabledItemShowsItsDisabledImage) {
  auto* menu = scene()->addChild(Menu::create());
  auto* item = menu->addChild(MenuItemImage::create(image(), image(150), image(60), nullptr));
  // The look changes with the call itself; no frame is run between the setter and the checks.
  item->setEnabled(false);
  EXPECT_TRUE(item->getDisabledImage()->isVisible());
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  item->setEnabled(true);
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  EXPECT_FALSE(item->getDisabledImage()->isVisible());
}

// The handler reads the index itself, so seen holds what a handler finds when it asks. From 0,
// three taps give 1, 0, 1: the index wraps after the last item and has already moved when the
// handler runs.
TEST_F(MenuTest, ToggleMovesItsIndexBeforeTheHandlerRuns) {
  auto* menu = scene()->addChild(Menu::create());
  std::vector<int> seen;
  auto* toggle = menu->addChild(MenuItemToggle::createWithCallback(
      [&](MenuItem* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
      MenuItemImage::create(image(), image(150), nullptr), MenuItemImage::create(image(), image(150), nullptr)));
  toggle->setPosition(50, 50);
  auto items = toggle->getSubItems();
  // Stops the test here if the count is wrong, because items[0] and items[1] are used below.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->isVisible());
  EXPECT_FALSE(items[1]->isVisible());

  touch(Phase::Began, 50, 50);
  // While pressed, the shown item shows its pressed image.
  EXPECT_TRUE(static_cast<MenuItemImage*>(items[0])->getSelectedImage()->isVisible());
  touch(Phase::Ended, 50, 50);
  tap(50, 50);
  tap(50, 50);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  EXPECT_FALSE(items[0]->isVisible());
  EXPECT_TRUE(items[1]->isVisible());
  // The third tap pressed item 0 and then switched to item 1; the item left behind must not stay
  // pressed while hidden.
  EXPECT_FALSE(items[0]->isSelected());

  // Setting the index shows that item and fires nothing; an index out of range is ignored.
  toggle->setSelectedIndex(0);
  EXPECT_TRUE(items[0]->isVisible());
  // With two items the valid indices are 0 and 1, so these are the first values past each end.
  toggle->setSelectedIndex(2);
  toggle->setSelectedIndex(-1);
  EXPECT_EQ(toggle->getSelectedIndex(), 0);
  EXPECT_EQ(seen.size(), 3u);
}

// Colours multiply and opacities scale on the way down from menu to image, so a pixel shows
// whether each level passed its share on.
TEST_F(MenuTest, MenusAndItemsPassColourAndOpacityToTheirImages) {
  auto* menu = scene()->addChild(Menu::create());
  int fired = 0;
  auto* item = addItem(menu, 40, 50, fired);
  item->setColor({255, 0, 0});
  auto* toggle = menu->addChild(MenuItemToggle::createWithCallback(
      nullptr, MenuItemImage::create(image(), image(150), nullptr), MenuItemImage::create(image(), image(), nullptr)));
  toggle->setPosition(100, 50);
  // Set on the shown sub-item and not on the toggle, so the menu's values have to pass through the
  // toggle as well to reach the image.
  toggle->getSubItems()[0]->setColor({0, 0, 255});
  menu->setOpacity(128);
  render();
  // White times red at opacity 128 over black leaves 128 in red; the blue toggle gives the same in
  // its own channel.
  EXPECT_TRUE(near(probe(40, 50), {128, 0, 0, 255}));
  EXPECT_TRUE(near(probe(100, 50), {0, 0, 128, 255}));
  menu->setColor({0, 255, 255});
  menu->setOpacity(255);
  render();
  // Red times cyan (0, 255, 255) leaves nothing, while blue times cyan stays full blue.
  EXPECT_TRUE(near(probe(40, 50), {0, 0, 0, 255}));
  EXPECT_TRUE(near(probe(100, 50), {0, 0, 255, 255}));
}

// A handler may remove the menu that fired it (a screen leaving); nothing breaks.
TEST_F(MenuTest, HandlerMayRemoveItsOwnMenu) {
  auto* menu = scene()->addChild(Menu::create());
  int fired = 0;
  auto* item = menu->addChild(MenuItemImage::create(image(), image(150), [&](MenuItem*) {
    // Counted before the removal because this closure belongs to an item of the menu being
    // removed; after the next line it should touch nothing it has captured.
    ++fired;
    menu->removeFromParent();
  }));
  item->setPosition(50, 50);
  tap(50, 50);
  // The second tap finds no menu, so the count stays at 1.
  tap(50, 50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

}  // namespace
