// Nine-slice panels drawn at stretched and shrunk sizes: corners keep their size, edges and
// centre stretch.
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;

// A 12 x 12 texel panel: each of its 3 x 3 pieces (4 x 4 texels) in its own colour.
// piece[row][col], row 0 at the top.
constexpr Color4B kPiece[3][3] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    {{255, 255, 0, 255}, {255, 255, 255, 255}, {0, 255, 255, 255}},
    {{255, 0, 255, 255}, {128, 128, 128, 255}, {255, 128, 0, 255}},
};
constexpr Color4B kTL = kPiece[0][0], kTop = kPiece[0][1], kTR = kPiece[0][2], kLeft = kPiece[1][0],
                  kCentre = kPiece[1][1], kRight = kPiece[1][2], kBL = kPiece[2][0], kBottom = kPiece[2][1],
                  kBR = kPiece[2][2];

class Scale9Render : public RenderTest {
 protected:
  engine::SpriteFrame panelFrame() {
    engine::Texture* t = makeTexture("panel", 12, 12, [](int x, int y) { return kPiece[y / 4][x / 4]; });
    return engine::wholeTextureFrame(t);
  }
  engine::Scale9Sprite* addPanel(engine::Size size, engine::Rect insets = {}) {
    auto* panel = scene()->addChild(engine::Scale9Sprite::createWithSpriteFrame(panelFrame(), insets));
    panel->setAnchorPoint({0, 0});
    panel->setPosition(20, 100);
    panel->setContentSize(size);
    return panel;
  }
  struct Probe {
    float x, y;  // from the panel's lower-left corner, design units
    Color4B expected;
  };
  void expectProbes(std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) EXPECT_EQ(probe(20 + p.x, 100 + p.y), p.expected) << "at " << p.x << "," << p.y;
  }
};

TEST_F(Scale9Render, StretchedPanelKeepsItsCornersUnscaled) {
  auto* panel = addPanel({40, 20});
  EXPECT_EQ(panel->getOriginalSize(), (engine::Size{6, 6}));
  const engine::RenderStats stats = render();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 18);
  // The texture's thirds are 2 design units: the corners stay 2 x 2, wherever the panel ends.
  expectProbes({
      {0.25f, 19.75f, kTL},    {1.75f, 18.25f, kTL},      {2.25f, 19.75f, kTop},   {0.25f, 17.75f, kLeft},
      {39.75f, 19.75f, kTR},   {38.25f, 18.25f, kTR},     {37.75f, 19.75f, kTop},  {0.25f, 0.25f, kBL},
      {1.75f, 1.75f, kBL},     {2.25f, 0.25f, kBottom},   {0.25f, 2.25f, kLeft},   {39.75f, 0.25f, kBR},
      {38.25f, 1.75f, kBR},    {37.75f, 0.25f, kBottom},  {39.75f, 2.25f, kRight}, {20, 10, kCentre},
      {2.25f, 2.25f, kCentre}, {37.75f, 17.75f, kCentre}, {20, 19.75f, kTop},      {20, 0.25f, kBottom},
      {0.25f, 10, kLeft},      {39.75f, 10, kRight},
  });
  // Outside the panel nothing is drawn.
  EXPECT_EQ(probe(20 + 40.25f, 110), (Color4B{0, 0, 0, 255}));
  EXPECT_EQ(probe(30, 100 + 20.25f), (Color4B{0, 0, 0, 255}));
}

TEST_F(Scale9Render, PanelSmallerThanItsCornersShrinksThemTogether) {
  addPanel({2, 2});  // room for half of each 2-unit corner
  render();
  expectProbes({{0.25f, 1.75f, kTL}, {1.75f, 1.75f, kTR}, {0.25f, 0.25f, kBL}, {1.75f, 0.25f, kBR}});
  EXPECT_EQ(probe(20 + 2.25f, 101), (Color4B{0, 0, 0, 255}));
}

TEST_F(Scale9Render, CapInsetsChooseTheStretchedPiece) {
  // A centre piece from 2 to 6 units across leaves no right cap: the middle and right thirds
  // stretch together and only the left third keeps its width.
  addPanel({40, 20}, {2, 2, 4, 2});
  render();
  expectProbes(
      {{1.75f, 10, kLeft}, {2.25f, 10, kCentre}, {30, 10, kRight}, {39.75f, 19.75f, kTR}, {39.75f, 18.25f, kTR}});
}

TEST_F(Scale9Render, TintAndOpacityApplyToEveryPiece) {
  auto* panel = addPanel({40, 20});
  panel->setColor({128, 255, 0});
  panel->setOpacity(255);
  render();
  EXPECT_TRUE(near(probe(20 + 20, 110), {128, 255, 0, 255}, 1));
  EXPECT_TRUE(near(probe(20 + 0.5f, 119.5f), {128, 0, 0, 255}, 1));
  panel->setOpacity(0);
  EXPECT_EQ(render().drawCalls, 0);
}

TEST_F(Scale9Render, MissingFrameGivesAnEmptyPanel) {
  auto* panel = scene()->addChild(engine::Scale9Sprite::createWithSpriteFrameName("nothing.png"));
  panel->setContentSize({50, 50});
  EXPECT_EQ(render().drawCalls, 0);
}

}  // namespace
