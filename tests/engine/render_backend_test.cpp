// The headless backend itself: refused frame sizes, and the audio device's recording, its
// opening at the first play and its skipping of effects that cannot be played.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/detail/image_scale.h"
#include "engine/log.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

namespace {

TEST(RenderBackend, RefusesFrameSizesThatAreNoScreen) {
  for (engine::Size size :
       {engine::Size{0, 960}, engine::Size{540, -1}, engine::Size{1e6f, 10}, engine::Size{NAN, 100}}) {
    engine::BackendOptions options;
    options.frameSize = size;
    std::string error;
    EXPECT_EQ(engine::SdlBackend::create(options, &error), nullptr);
    EXPECT_NE(error.find("frame size"), std::string::npos) << error;
  }
}

TEST(RenderBackend, FrameOfAnEmptyQueueIsClearedBlack) {
  engine::BackendOptions options;
  options.frameSize = {8, 6};
  std::string error;
  auto backend = engine::SdlBackend::create(options, &error);
  ASSERT_TRUE(backend) << error;
  EXPECT_EQ(backend->frameSize(), (engine::Size{8, 6}));
  const engine::RenderStats stats = backend->renderFrame(engine::RenderQueue{});
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_EQ(backend->pixelAt(7, 5), (engine::Color4B{0, 0, 0, 255}));
  EXPECT_EQ(backend->pixelAt(8, 0), (engine::Color4B{0, 0, 0, 0}));  // outside
  EXPECT_TRUE(backend->pollEvents().empty());
}

// The window backend draws straight into the window's back buffer, which screenshots read
// before present(); with SDL's dummy video driver it runs anywhere.
TEST(RenderBackend, WindowFrameIsReadBackAndSaved) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::BackendOptions options;
  options.headless = false;
  options.frameSize = {60, 100};
  std::string error;
  auto backend = engine::SdlBackend::create(options, &error);
  ::unsetenv("SDL_VIDEODRIVER");
  if (!backend) GTEST_SKIP() << "no window: " << error;
  engine::RenderQueue queue;
  const engine::Color4B c{0, 200, 100, 255};
  const engine::Vertex quad[4] = {{10, 50, c, 0, 1}, {30, 50, c, 1, 1}, {30, 10, c, 1, 0}, {10, 10, c, 0, 0}};
  queue.addQuad(nullptr, engine::BlendMode::Alpha, quad);
  EXPECT_EQ(backend->renderFrame(queue).drawCalls, 1);
  EXPECT_EQ(backend->pixelAt(20, 20), c);
  EXPECT_EQ(backend->pixelAt(40, 20), (engine::Color4B{0, 0, 0, 255}));
  EXPECT_EQ(backend->frameSize(), (engine::Size{60, 100}));
  const std::string path = (std::filesystem::temp_directory_path() / "nf-window-shot.png").string();
  ASSERT_TRUE(backend->saveScreenshot(path));
  backend->present();
  std::optional<engine::ImageData> image = backend->decodeFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 60);
  EXPECT_EQ(image->rgba[(20 * 60 + 20) * 4 + 1], 200);
}

// An opaque background over the whole frame is drawn as the clear colour; whatever shares its
// run is still drawn, and a background that leaves part of the frame uncovered is drawn as it is.
TEST_F(RenderTest, BackgroundLayerAndWhatFollowsItAreDrawn) {
  auto* bg = scene()->addChild(engine::LayerColor::create({20, 40, 60, 255}));
  auto* dim = scene()->addChild(engine::LayerColor::create({0, 0, 0, 128}, 50, 50));
  dim->setPosition(10, 10);
  engine::RenderStats stats = render();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 4);
  EXPECT_EQ(probe(100, 100), (engine::Color4B{20, 40, 60, 255}));
  EXPECT_TRUE(near(probe(30, 30), {10, 20, 30, 255}));

  bg->setContentSize({100, 240});
  stats = render();
  EXPECT_EQ(stats.triangles, 4);
  EXPECT_EQ(probe(90, 100), (engine::Color4B{20, 40, 60, 255}));
  EXPECT_EQ(probe(110, 100), (engine::Color4B{0, 0, 0, 255}));
  EXPECT_TRUE(near(probe(30, 30), {10, 20, 30, 255}));
}

// A page shrunk while it decodes (row by row) is the page decoded whole and then shrunk.
TEST_F(RenderTest, ShrinkingWhileDecodingMatchesDecodingThenShrinking) {
  for (int i = 0; i < 12; ++i) {
    auto* layer = scene()->addChild(engine::LayerColor::create(
        {static_cast<uint8_t>(20 * i), static_cast<uint8_t>(255 - 20 * i), 90, static_cast<uint8_t>(60 + 15 * i)}, 13,
        200));
    layer->setPosition(13.0f * i, 7.0f * i);
  }
  render();
  const std::string path = tempDir() + "/page.png";
  ASSERT_TRUE(backend_->saveScreenshot(path));
  std::optional<engine::ImageData> whole = backend_->decodeFile(path);
  ASSERT_TRUE(whole);
  for (float scale : {0.845f, 0.5f, 0.37f}) {
    SCOPED_TRACE(scale);
    std::optional<engine::ImageData> shrunk = backend_->decodeFileAtScale(path, scale);
    ASSERT_TRUE(shrunk);
    const engine::ImageData expected = engine::shrinkImage(*whole, static_cast<int>(std::ceil(whole->width * scale)),
                                                           static_cast<int>(std::ceil(whole->height * scale)));
    EXPECT_EQ(shrunk->width, expected.width);
    EXPECT_EQ(shrunk->height, expected.height);
    EXPECT_TRUE(shrunk->rgba == expected.rgba);
  }
}

// A blank texture is transparent all over (it is cleared in bands of rows, so it is made
// taller than two of them); a copy into it shows exactly where it was written.
TEST_F(RenderTest, ABlankTextureIsTransparentUntilPixelsAreCopiedIn) {
  scene()->addChild(engine::LayerColor::create({20, 40, 60, 255}));
  std::shared_ptr<engine::Texture> blank = backend_->createBlankTexture(kFrameW, kFrameH);
  ASSERT_TRUE(blank);
  engine::ImageData red;
  red.width = 20;
  red.height = 10;
  red.rgba.assign(20 * 10 * 4, 0);
  for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
  ASSERT_TRUE(backend_->updateTexture(*blank, 40, 300, red));
  EXPECT_FALSE(backend_->updateTexture(*blank, kFrameW - 10, 0, red));  // does not fit
  engine::Texture* texture = context_->textures().addTexture("blank", blank);
  auto* sprite = scene()->addChild(engine::Sprite::createWithTexture(texture));
  sprite->setAnchorPoint({0, 0});
  render();
  EXPECT_EQ(probe(5, 230), (engine::Color4B{20, 40, 60, 255}));
  EXPECT_EQ(probe(100, 10), (engine::Color4B{20, 40, 60, 255}));
  // Frame pixels (40..59, 300..309), y down: design (20..29.5, 90..85).
  EXPECT_EQ(probe(25, 87), (engine::Color4B{255, 0, 0, 255}));
  EXPECT_EQ(probe(35, 87), (engine::Color4B{20, 40, 60, 255}));
}

// A sound's file is looked up on the search paths once per name: later plays go to the path
// found the first time, without looking again.
TEST_F(RenderTest, ASoundIsLookedUpOncePerName) {
  struct PathRecorder final : engine::Audio {
    std::vector<std::string> paths;
    void devicePreload(const std::string& path) override { paths.push_back(path); }
    void devicePlay(const std::string& path, bool, float, float, float) override { paths.push_back(path); }
  };
  const std::string found = tempDir() + "/sfx_001.mp3";
  std::ofstream(found) << "sound";
  context_->files().setAssetsRoot(tempDir());
  auto recorder = std::make_unique<PathRecorder>();
  PathRecorder& audio = *recorder;
  context_->setAudio(std::move(recorder));
  audio.preloadEffect("sfx_001.mp3");
  std::filesystem::remove(found);  // not looked for again
  audio.playEffect("sfx_001.mp3");
  audio.playEffect("missing.mp3");
  audio.playEffect("missing.mp3");
  const std::vector<std::string> expected = {found, found, "missing.mp3", "missing.mp3"};
  EXPECT_EQ(audio.paths, expected);
  EXPECT_EQ(context_->requests().sounds, (std::vector<std::string>{"sfx_001.mp3", "missing.mp3", "missing.mp3"}));
}

// Muted or not, every effect asked for is recorded; one that cannot be loaded is skipped.
TEST_F(RenderTest, AudioRecordsEffectsAndSkipsOnesItCannotPlay) {
  const std::string root = NINEFOLD_TEST_ASSETS;
  context_->files().setAssetsRoot(root);
  for (bool mute : {true, false}) {
    SCOPED_TRACE(mute);
    context_->requests().clear();
    context_->setAudio(backend_->createAudio(mute));
    engine::Audio& audio = context_->audio();
    audio.preloadEffect("no_such_sound.mp3");
    audio.playEffect("no_such_sound.mp3");
    audio.playEffect("no_such_sound.mp3", false, 1.0f, -1.0f, 0.5f);
    if (std::filesystem::is_regular_file(root + "/sfx_002.mp3"))
      audio.playEffect("sfx_002.mp3", false, 1.0f, 0.3f, 2.0f);
    audio.pauseBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPaused());
    ASSERT_GE(context_->requests().sounds.size(), 2u);
    EXPECT_EQ(context_->requests().sounds[0], "no_such_sound.mp3");
  }
  context_->setAudio(std::make_unique<engine::Audio>());
}

// Start-up does not wait on the audio stack: the device opens, and the preloads asked for
// before are decoded, only when the first effect plays.
TEST_F(RenderTest, AudioDeviceOpensAtTheFirstPlayAndDecodesThePreloadsThen) {
  const std::string root = NINEFOLD_TEST_ASSETS;
  if (!std::filesystem::is_regular_file(root + "/sfx_001.mp3")) GTEST_SKIP() << "no sound assets";
  context_->files().setAssetsRoot(root);
  auto device = engine::sdl::SdlAudio::create(true);
  engine::sdl::SdlAudio& audio = *device;
  context_->setAudio(std::move(device));
  audio.preloadEffect("sfx_001.mp3");
  audio.pauseBackgroundMusic();
  audio.resumeBackgroundMusic();
  EXPECT_FALSE(audio.isDeviceOpen());
  EXPECT_FALSE(audio.isDecoded(root + "/sfx_001.mp3"));
  audio.playEffect("sfx_002.mp3");
  ASSERT_TRUE(audio.isDeviceOpen());
  EXPECT_TRUE(audio.isDecoded(root + "/sfx_001.mp3"));
  EXPECT_TRUE(audio.isDecoded(root + "/sfx_002.mp3"));
  audio.preloadEffect("sfx_003.mp3");  // with the device open, a preload decodes at once
  EXPECT_TRUE(audio.isDecoded(root + "/sfx_003.mp3"));
  context_->setAudio(std::make_unique<engine::Audio>());
}

// The desktop's device opens at start on a thread of its own, which also decodes the preloads:
// a play that comes before they are done waits for them instead of being dropped. Without
// threads (the browser) openDevice() opens the device and decodes the preloads asked for.
TEST_F(RenderTest, AudioOpensInTheBackgroundAndAPlayNeverGoesUnheard) {
  const std::string root = NINEFOLD_TEST_ASSETS;
  if (!std::filesystem::is_regular_file(root + "/sfx_001.mp3")) GTEST_SKIP() << "no sound assets";
  context_->files().setAssetsRoot(root);
  engine::setLogEnabled(true);
  testing::internal::CaptureStderr();
  {
    auto device = engine::sdl::SdlAudio::create(true);
    engine::sdl::SdlAudio& audio = *device;
    context_->setAudio(std::move(device));
    audio.openInBackground();
    for (const char* sound : {"sfx_001.mp3", "sfx_003.mp3", "sfx_004.mp3"}) audio.preloadEffect(sound);
    audio.playEffect("sfx_004.mp3");  // at once: it takes its own decode over if it must
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_TRUE(audio.isDecoded(root + "/sfx_004.mp3"));
    audio.openDevice();  // waits for the rest of the preloads
    EXPECT_TRUE(audio.isDecoded(root + "/sfx_001.mp3"));
    EXPECT_TRUE(audio.isDecoded(root + "/sfx_003.mp3"));
    audio.preloadEffect("sfx_005.mp3");
    audio.playEffect("sfx_005.mp3");
    EXPECT_TRUE(audio.isDecoded(root + "/sfx_005.mp3"));
  }
  {
    auto device = engine::sdl::SdlAudio::create(true);
    engine::sdl::SdlAudio& audio = *device;
    context_->setAudio(std::move(device));
    audio.preloadEffect("sfx_006.mp3");
    EXPECT_FALSE(audio.isDeviceOpen());
    audio.openDevice();
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_TRUE(audio.isDecoded(root + "/sfx_006.mp3"));
    audio.playEffect("sfx_006.mp3");
  }
  context_->setAudio(std::make_unique<engine::Audio>());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("[audio]"), std::string::npos) << log;
}

// The busiest clear asks for a sound per cell of up to nine units at once, beside the
// placement's: none of them is dropped for want of a mixer channel.
TEST_F(RenderTest, TheBusiestClearFindsAChannelForEverySound) {
  const std::string root = NINEFOLD_TEST_ASSETS;
  if (!std::filesystem::is_regular_file(root + "/sfx_007.mp3")) GTEST_SKIP() << "no sound assets";
  context_->files().setAssetsRoot(root);
  engine::setLogEnabled(true);
  testing::internal::CaptureStderr();
  {
    auto device = engine::sdl::SdlAudio::create(true);
    engine::sdl::SdlAudio& audio = *device;
    context_->setAudio(std::move(device));
    audio.playEffect("sfx_003.mp3");
    for (int cell = 0; cell < 9 * 9; ++cell) audio.playEffect("sfx_007.mp3");
    audio.playEffect("sfx_005.mp3");
  }
  context_->setAudio(std::make_unique<engine::Audio>());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("cannot play effect"), std::string::npos) << log;
}

// A muted run opens nothing: its audio is the silent recorder.
TEST_F(RenderTest, AMutedRunOpensNoDevice) {
  std::unique_ptr<engine::Audio> audio = backend_->createAudio(true);
  EXPECT_EQ(dynamic_cast<engine::sdl::SdlAudio*>(audio.get()), nullptr);
  audio->openDevice();
  audio->playEffect("sfx_001.mp3");
  EXPECT_EQ(context_->requests().sounds.back(), "sfx_001.mp3");
}

// A device that cannot open says so once, at the first play, and the run goes on silently,
// still recording every effect.
TEST_F(RenderTest, AudioDeviceThatCannotOpenIsReportedOnceAndPlaysNothing) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = previous ? previous : "";
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  context_->requests().clear();
  auto device = engine::sdl::SdlAudio::create(false);
  engine::sdl::SdlAudio& audio = *device;
  context_->setAudio(std::move(device));
  engine::setLogEnabled(true);
  testing::internal::CaptureStderr();
  audio.preloadEffect("sfx_001.mp3");
  for (int i = 0; i < 3; ++i) audio.playEffect("sfx_002.mp3");
  const std::string log = testing::internal::GetCapturedStderr();
  if (previous)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(audio.isDeviceOpen());
  size_t lines = 0;
  for (size_t at = log.find("[audio]"); at != std::string::npos; at = log.find("[audio]", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_EQ(context_->requests().sounds, (std::vector<std::string>{"sfx_002.mp3", "sfx_002.mp3", "sfx_002.mp3"}));
  context_->setAudio(std::make_unique<engine::Audio>());
}

}  // namespace
