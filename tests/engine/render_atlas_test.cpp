// The sprite-frame cache fed from plist frame lists, and the batching of a frame's drawing.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/label.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

using engine::Color4B;
using engine::Sprite;

// Builds one entry of the frames dictionary. The rect is "{{x,y},{w,h}}" with w and h as the
// upright picture has them, even when rotated is true. Strings go in unescaped, so a name holding
// & or < would break the XML.
std::string frameEntry(const std::string& name, const std::string& rect, bool rotated, const std::string& offset,
                       const std::string& source) {
  return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
         offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" +
         source + "</string></dict>";
}

// Wraps entries from frameEntry() into a whole document. textureName matters only when the list is
// loaded with a null texture; otherwise the caller's texture is used.
std::string plist(const std::string& frames, const std::string& textureName = "sheet.png") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
         textureName + "</string></dict></dict></plist>";
}

class AtlasRender : public RenderTest {
 protected:
  // Writes a file under img4x, replacing one of the same name, and points the file lookup there,
  // so a test can then load it by its bare name. The temporary stream closes at the end of its
  // statement, so the text is on disk before anything reads it.
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(tempDir() + "/img4x");
    std::ofstream(tempDir() + "/img4x/" + name) << text;
    context_->files().setAssetsRoot(tempDir());
    context_->files().setSearchPaths({"img4x"});
  }
};

TEST_F(AtlasRender, FrameListRegistersItsFramesWithTheTexture) {
  engine::Texture* t = solidTexture("sheet", 8, 8, {255, 255, 255, 255});
  // Both frames fit the 8 x 8 texture only if rotation swaps the extents: b.png spans x 4 to 6
  // when turned, but upright it would reach 4 + 6 = 10.
  write("frames.plist", plist(frameEntry("a.png", "{{0,0},{4,4}}", false, "{1,-1}", "{8,6}") +
                              frameEntry("b.png", "{{4,0},{6,2}}", true, "{0,0}", "{6,2}")));
  ASSERT_TRUE(context_->frames().addSpriteFramesWithFile("frames.plist", t));
  const engine::SpriteFrame* a = context_->frames().getSpriteFrameByName("a.png");
  const engine::SpriteFrame* b = context_->frames().getSpriteFrameByName("b.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->texture, t);
  EXPECT_EQ(a->rect, (engine::Rect{0, 0, 4, 4}));
  EXPECT_FALSE(a->rotated);
  EXPECT_EQ(a->offset, (engine::Vec2{1, -1}));
  EXPECT_EQ(a->originalSize, (engine::Size{8, 6}));
  EXPECT_TRUE(b->rotated);  // stored 2 wide and 6 high from (4, 0)
  // The size comes from sourceSize, not from the trimmed rect: 8 x 6 pixels over content scale 2
  // is 4 x 3, where the 4 x 4 rect would give 2 x 2.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("a.png")->getContentSize(), (engine::Size{4, 3}));
  // Rotation in the sheet does not show in the sprite's size: 6 x 2 pixels stay upright as 3 x 1
  // units.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("b.png")->getContentSize(), (engine::Size{3, 1}));
}

TEST_F(AtlasRender, FrameListWithoutATextureLoadsTheOneItNames) {
  scene()->addChild(engine::LayerColor::create({10, 20, 30, 255}));
  render();
  // The folder has to exist before the screenshot is saved into it, and write() runs only
  // afterwards.
  std::filesystem::create_directories(tempDir() + "/img4x");
  ASSERT_TRUE(backend_->saveScreenshot(tempDir() + "/img4x/sheet.png"));
  // The frame ends exactly on the 320 x 480 image's corner (300 + 20, 400 + 80), so touching the
  // edge must count as inside.
  write("frames.plist", plist(frameEntry("a.png", "{{300,400},{20,80}}", false, "{0,0}", "{20,80}")));
  ASSERT_TRUE(context_->frames().addSpriteFramesWithFile("frames.plist", nullptr));
  const engine::SpriteFrame* a = context_->frames().getSpriteFrameByName("a.png");
  ASSERT_TRUE(a && a->texture);
  EXPECT_EQ(a->texture->pixelsWide(), kFrameW);
}

TEST_F(AtlasRender, BadFrameListsAddNothing) {
  engine::Texture* t = solidTexture("sheet", 8, 8, {255, 255, 255, 255});
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"frame past the texture's right edge", plist(frameEntry("a.png", "{{6,0},{4,4}}", false, "{0,0}", "{4,4}"))},
      // Rotated, it covers 2 x 6 texels from (0, 4): past the bottom.
      {"rotated frame past the bottom", plist(frameEntry("a.png", "{{0,4},{6,2}}", true, "{0,0}", "{6,2}"))},
      {"not XML", "{{0,0},{4,4}}"},
      {"malformed rectangle", plist(frameEntry("a.png", "{{0,0},{4}}", false, "{0,0}", "{4,4}"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad.plist", c.text);
    EXPECT_FALSE(context_->frames().addSpriteFramesWithFile("bad.plist", t));
    // The context starts with no frames and every case must leave it so; a frame kept from one
    // case would also fail the later ones.
    EXPECT_EQ(context_->frames().size(), 0u);
  }
  EXPECT_FALSE(context_->frames().addSpriteFramesWithFile("missing.plist", t));
  // The frame itself is valid here; the load fails because no texture is passed and the one named
  // does not exist.
  write("frames.plist", plist(frameEntry("a.png", "{{0,0},{4,4}}", false, "{0,0}", "{4,4}"), "absent.png"));
  EXPECT_FALSE(context_->frames().addSpriteFramesWithFile("frames.plist", nullptr));
}

// One run of the atlas for every sprite however tinted, and one run of the glyph page for the
// four labels drawn after them (a quad per digit).
TEST_F(AtlasRender, HundredAtlasSpritesAndFourLabelsDrawInTwoCalls) {
  if (!installFont()) GTEST_SKIP() << "no OpenSans font installed";
  engine::Texture* atlas = solidTexture("atlas", 64, 64, {255, 255, 255, 255});
  for (int i = 0; i < 4; ++i) {
    engine::SpriteFrame f;
    f.texture = atlas;
    // Four 16-pixel frames side by side, at x = 0, 16, 32 and 48, fill the atlas's width of 64.
    f.rect = {16.0f * i, 0, 16, 16};
    // No plist supplies the untrimmed size here, so it is set by hand to the rect's size.
    f.originalSize = f.rect.size;
    context_->frames().addSpriteFrame('f' + std::to_string(i) + ".png", f);
  }
  engine::Node* board = scene()->addChild(engine::Node::create());
  for (int i = 0; i < 100; ++i) {
    auto* s = board->addChild(Sprite::createWithSpriteFrameName('f' + std::to_string(i % 4) + ".png"));
    s->setPosition(8.0f + 16 * (i % 10), 8.0f + 16 * (i / 10));
    // Every sprite gets its own tint and opacity, so the batch must carry colour per vertex. With
    // i up to 99 the values stay within a byte: at most 198 for red and 254 for opacity, at least
    // 156 for blue.
    s->setColor({static_cast<uint8_t>(i * 2), 100, static_cast<uint8_t>(255 - i)});
    s->setOpacity(static_cast<uint8_t>(155 + i));
    if (i % 7 == 0) s->setScale(0.8f);
  }
  for (int i = 0; i < 4; ++i) {
    // The texts are "0", "1111", "2222" and "3333", which makes 1 + 4 + 4 + 4 glyph quads.
    auto* l = scene()->addChild(engine::Label::createWithTTF(std::to_string(i * 1111), "OpenSans.ttf", 12), 5);
    l->setPosition(40.0f * i + 20, 200);
  }
  const engine::RenderStats stats = render();
  EXPECT_EQ(stats.drawCalls, 2);
  // Two triangles per quad: 2 * (100 + 13) = 226, so nothing was dropped to reach two calls.
  EXPECT_EQ(stats.triangles, 2 * (100 + 1 + 4 + 4 + 4));
}

// The generated atlas: every frame the game names loads, lies in the texture and draws.
TEST_F(AtlasRender, GeneratedAtlasLoadsAsynchronouslyWithEveryFrame) {
  const std::string root = NINEFOLD_TEST_ASSETS;
  if (!std::filesystem::is_regular_file(root + "/img4x/atlas.plist")) GTEST_SKIP() << "assets not generated";
  context_->files().setAssetsRoot(root);
  context_->files().setSearchPaths({"img4x", "9patch", "fonts"});
  engine::Texture* atlas = nullptr;
  context_->textures().addImageAsync("atlas.png", [&](engine::Texture* t) { atlas = t; });
  context_->textures().waitForAsyncLoads();
  // The callback stores into a local by reference, so atlas is read only after the wait and one
  // tick of the director.
  step(1);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(context_->frames().addSpriteFramesWithFile("atlas.plist", atlas));
  for (const char* name :
       {"square.png",       "square_board.png",  "shape.png",          "popup.png",      "btn_pause.png",
        "icon_moon.png",    "icon_sun.png",      "plus.png",           "point.png",      "btn_leaderboard.png",
        "btn_rate.png",     "btn_tutorial.png",  "btn_home.png",       "btn_replay.png", "btn_resume.png",
        "btn_sound_on.png", "btn_sound_off.png", "btn_replay_big.png", "btn_review.png", "popup_nomoves.png"}) {
    SCOPED_TRACE(name);
    // The sprites stay in the scene, so the frame rendered at the end holds all twenty of them.
    auto* s = scene()->addChild(Sprite::createWithSpriteFrameName(name));
    EXPECT_GT(s->getContentSize().width, 0);
    EXPECT_EQ(s->getTexture(), atlas);
  }
  // In design units: at content scale 2 this is a source size of 110 x 110 pixels.
  EXPECT_EQ(Sprite::createWithSpriteFrameName("square.png")->getContentSize(), (engine::Size{55, 55}));
  const engine::RenderStats stats = render();
  // All the sprites share the one atlas texture, so they must merge into a single run.
  EXPECT_EQ(stats.drawCalls, 1);
}

}  // namespace
