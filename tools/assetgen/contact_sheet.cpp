/*
 * Renders the artwork once into an Art store and composes it into PNG sheets for looking at: a
 * grid of frames, mock game screens, praise words and single pictures, with day and night versions
 * side by side or in rows. The mock screens are laid out in design units with y up; Screen turns
 * those into sheet pixels with y down and clips drawing to its own rectangle. The store has to be
 * filled before a sheet is written, because pictures are looked up by name and a missing name
 * throws.
 */
#include "tools/assetgen/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/theme.h"
#include "tools/assetgen/art_sizes.h"
#include "tools/assetgen/atlas_packer.h"
#include "tools/assetgen/cards.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/frames.h"
#include "tools/assetgen/praise_effect.h"

namespace assetgen {

namespace {
// The themes as the game paints them.
struct Theme {
  // Decides more than the colours: the screens also read it to choose icons, the strength of the
  // dimming, the high-score colour and the tutorial step.
  bool night = false;
  Rgba background, label, board, zoneEven, zoneOdd, scorePanel;
};
const Theme kDay{false,
                 rgb255(249, 245, 244),
                 rgb255(40, 40, 40),
                 rgb255(225, 225, 225),
                 rgb255(235, 235, 235),
                 rgb255(225, 225, 225),
                 rgb255(225, 225, 225)};
const Theme kNight{true,
                   rgb255(24, 0, 36),
                   rgb255(240, 240, 240),
                   rgb255(70, 70, 70),
                   rgb255(70, 70, 70),
                   rgb255(40, 40, 40),
                   rgb255(57, 36, 67)};
const Rgba kPalette[9] = {rgb255(107, 120, 204), rgb255(222, 81, 111), rgb255(253, 187, 49),
                          rgb255(230, 131, 59),  rgb255(209, 78, 68),  rgb255(76, 195, 115),
                          rgb255(78, 177, 221),  rgb255(137, 216, 68), rgb255(67, 206, 160)};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kResultPanel = rgb255(73, 189, 145, 222 / 255.0);
constexpr Rgba kHighScore = rgb255(255, 127, 5);
constexpr Rgba kHighScoreDay = rgb255(219, 69, 3);

// A screen of W x H design units drawn at k sheet pixels per unit, y up like the game's.
class Screen {
 public:
  // The cairo context and the fonts are borrowed and must outlive the Screen. left and top are in
  // sheet pixels, w and h in design units.
  Screen(cairo_t* cr, const Fonts& fonts, double left, double top, double w, double h, double k)
      : cr_(cr), fonts_(fonts), left_(left), top_(top), w_(w), h_(h), k_(k) {}
  double W() const { return w_; }
  double H() const { return h_; }

  // A translucent colour is blended over what is already there, which is how the pause and end
  // screens darken the game beneath them.
  void fill(Rgba c) { rect(0, 0, w_, h_, c); }
  void rect(double x, double y, double w, double h, Rgba c) {
    cairo_save(cr_);
    clipToScreen();
    // cairo wants the top edge, which is y + h here. With top_ = 12, h_ = 1136 and k_ = 0.5, a
    // rect at y = 100 that is 50 high starts at 12 + (1136 - 150) * 0.5 = 505 and is 25 px tall.
    cairo_rectangle(cr_, sx(x), sy(y + h), w * k_, h * k_);
    setColor(cr_, c);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
  // An image of the given pixel size shown at `scale`; (ax, ay) is its anchor, y up.
  void sprite(const Canvas& img, double x, double y, double scale = 1, Rgba tint = kWhite, double ax = 0.5,
              double ay = 0.5) {
    // The size is needed in units because the anchor is a fraction of it. Anchor (0, 0) puts the
    // image's bottom-left corner on (x, y); ay = 1 makes the image hang down from the point.
    const double wu = img.width() / double(kPixelsPerUnit) * scale;
    const double hu = img.height() / double(kPixelsPerUnit) * scale;
    cairo_save(cr_);
    clipToScreen();
    blitTinted(cr_, img.surface(), sx(x - ax * wu), sy(y + (1 - ay) * hu), tint, scale * k_ / kPixelsPerUnit);
    cairo_restore(cr_);
  }
  // A nine-slice panel cut at the thirds of the image, centred on (x, y).
  void nineSlice(const Canvas& img, double x, double y, double w, double h, Rgba tint) {
    // Tinted once at full opacity on a canvas of its own. The tint's alpha comes in only when the
    // pieces are painted, otherwise it would count twice.
    Canvas tinted(img.width(), img.height());
    blitTinted(tinted.cr(), img.surface(), 0, 0, Rgba{tint.r, tint.g, tint.b, 1});
    const double sw = img.width(), sh = img.height();
    // Corners keep their natural size and the pieces between them stretch. The panel must be
    // larger than two corners each way, or the middle would have no positive size to scale into.
    const double cu = sw / 3 / kPixelsPerUnit, cv = sh / 3 / kPixelsPerUnit;  // corner size in units
    const double srcX[4] = {0, sw / 3, 2 * sw / 3, sw}, srcY[4] = {0, sh / 3, 2 * sh / 3, sh};
    const double left = x - w / 2, top = y + h / 2;
    const double dstX[4] = {left, left + cu, left + w - cu, left + w};
    // Listed from the top down to match the image rows in srcY, so these values fall while their
    // sheet positions grow.
    const double dstY[4] = {top, top - cv, top - h + cv, top - h};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        cairo_save(cr_);
        clipToScreen();
        // Whole pixels, so neighbouring pieces neither overlap nor leave a seam.
        const double dx = std::round(sx(dstX[j])), dy = std::round(sy(dstY[i]));
        // The size is the difference of two rounded edges, not a rounded size. Edges at 10.4, 20.6
        // and 30.7 become 10, 21 and 31, giving pieces 11 and 10 px wide that meet exactly.
        const double dw = std::round(sx(dstX[j + 1])) - dx, dh = std::round(sy(dstY[i + 1])) - dy;
        cairo_rectangle(cr_, dx, dy, dw, dh);
        cairo_clip(cr_);
        cairo_translate(cr_, dx, dy);
        cairo_scale(cr_, dw / (srcX[j + 1] - srcX[j]), dh / (srcY[i + 1] - srcY[i]));
        // After the translate and scale this offset counts in image pixels and brings the slice's
        // corner to (dx, dy). The clip, set before the scaling, hides the rest of the image.
        cairo_set_source_surface(cr_, tinted.surface(), -srcX[j], -srcY[i]);
        cairo_paint_with_alpha(cr_, tint.a);
        cairo_restore(cr_);
      }
  }
  void label(const std::string& text, double size, double x, double y, Rgba c) {
    cairo_save(cr_);
    clipToScreen();
    // The font must be current before the text path is built, as the path call is not given one.
    // Multiplying by k_ turns the size from units into sheet pixels.
    useFont(cr_, fonts_, Weight::Bold, size * k_);
    textPathCentred(cr_, text, sx(x), sy(y));
    setColor(cr_, c);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }

 private:
  double sx(double x) const { return left_ + x * k_; }
  double sy(double y) const { return top_ + (h_ - y) * k_; }
  // cairo_clip can only narrow the region and it discards the current path. Call this between a
  // save and a restore, and before building the path to be drawn.
  void clipToScreen() {
    cairo_rectangle(cr_, left_, top_, w_ * k_, h_ * k_);
    cairo_clip(cr_);
  }
  cairo_t* cr_;
  const Fonts& fonts_;
  double left_, top_, w_, h_, k_;
};

// Canvas has no default constructor, so the single pictures start at 1 x 1 and are replaced by
// move assignment in writeContactSheets.
struct Art {
  std::map<std::string, Canvas> frames;
  Canvas play{1, 1}, hint2{1, 1}, hint3{1, 1};
  std::map<std::string, Canvas> words;
  // Throws std::out_of_range for an unknown name, so a renamed frame stops the run instead of
  // leaving a gap in a sheet.
  const Canvas& f(const std::string& name) const { return frames.at(name); }
};

// Integer division groups the cells into 3 x 3 zones that alternate like a chequerboard: cell (4,
// 4) gives 1 + 1 = 2, even, and cell (0, 4) gives 0 + 1 = 1, odd.
Rgba zone(const Theme& t, int r, int c) { return ((r / 3 + c / 3) % 2 == 0) ? t.zoneEven : t.zoneOdd; }

// The board with a few pieces on it; filled[r][c] is a palette index or -1.
void drawBoard(Screen& s, const Art& art, const Theme& t, double x0, double y0, bool tutorial, const int (*filled)[9]) {
  const Theme& look = tutorial ? kNight : t;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      // A null array means an empty board. Cells are 58 units apart, so nine take 522, which is
      // why callers pass W / 2 - 261 to centre the board.
      const int v = filled ? filled[r][c] : -1;
      s.sprite(art.f("square_board.png"), x0 + 58 * c, y0 + 58 * r, kBoardScale,
               v >= 0 ? kPalette[v] : zone(look, r, c), 0, 0);
    }
}

void drawPiece(Screen& s, const Art& art, double x, double y, std::vector<std::pair<int, int>> cells, int color,
               double scale, double opacity = 1) {
  // Counts the cells in the fullest row, not the span of columns, so a row with a gap would come
  // out too narrow.
  int widest = 0;
  std::map<int, int> rowCount;
  for (auto [r, c] : cells) widest = std::max(widest, ++rowCount[r]);
  // Shifts left by 15 units for each cell of the widest row, whatever the scale. At scale 0.55 a
  // cell is 31.9 units wide, so three cells shift by 45 where exact centring would need 47.85.
  const double left = x - widest / 10.0 * 150;
  Rgba tint = kPalette[color];
  tint.a = opacity;
  for (auto [r, c] : cells)
    s.sprite(art.f("square.png"), left + 58 * c * scale, y + 58 * r * scale, kBoardScale * scale, tint, 0, 0);
}

// The first row listed is row 0, which drawBoard puts at the bottom, so the table reads upside
// down compared with the picture.
const int kSampleBoard[9][9] = {
    {0, 0, 5, 5, 5, -1, -1, 2, 2},     {0, -1, -1, 5, -1, -1, -1, 2, 2},  {0, -1, -1, -1, -1, -1, 6, 6, 6},
    {-1, -1, 1, 1, -1, -1, -1, -1, 6}, {-1, -1, 1, 1, -1, 3, -1, -1, -1}, {-1, -1, -1, -1, 3, 3, 3, -1, -1},
    {8, 8, -1, -1, -1, -1, -1, 4, -1}, {8, -1, -1, -1, 7, 7, -1, 4, -1},  {-1, -1, -1, -1, 7, 7, -1, 4, 4}};

void drawGame(Screen& s, const Art& art, const Theme& t, const std::string& praise) {
  const double W = s.W(), H = s.H();
  s.fill(t.background);
  s.sprite(art.f("btn_pause.png"), W - kPauseIconUnits / 2 - 10, H / 2 + 515, 1.5, t.label);
  s.sprite(art.f(t.night ? "icon_sun.png" : "icon_moon.png"), 24 + 30, H / 2 + 515, 1.25, t.label);
  s.nineSlice(art.f("shape.png"), W / 2, 0.95 * H, 0.3 * W, 60, t.scorePanel);
  s.label("1280", 30, W / 2, 0.95 * H, t.label);
  Rgba faded = t.label;
  faded.a = 204 / 255.0;
  s.label("356", 60, W / 2, 0.95 * H - 70, faded);
  drawBoard(s, art, t, W / 2 - 261, H / 2 - 200, false, kSampleBoard);
  const double trayY = H / 2 - 390;
  drawPiece(s, art, W / 2 - 220, trayY, {{0, 0}, {1, 0}, {1, 1}}, 2, 0.55);
  drawPiece(s, art, W / 2, trayY, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 6, 0.55);
  drawPiece(s, art, W / 2 + 220, trayY, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 1, 0.55);
  // The key is the word plus its theme suffix, such as "great_light"; an empty string means no
  // word is shown.
  if (!praise.empty()) s.sprite(art.words.at(praise), W / 2, H / 2 + 70, 0.75);
  if (praise.rfind("wow", 0) == 0) {
    // The new-best celebration half-way through: the label risen, sparkles flying out.
    const double panelX = W / 2, panelY = 0.95 * H, pw = 0.3 * W, ph = 60;
    s.label("NEW HIGHSCORE!", 60, panelX, panelY + 15 - 150 + 50, t.night ? kHighScore : kHighScoreDay);
    const double sparks[7][3] = {{-0.1, 0.6, 0.3},  {-0.25, 0.7, 0.22}, {-0.35, 0.25, 0.18}, {1.3, 0.78, 0.3},
                                 {1.05, 0.45, 0.2}, {1.2, 1.2, 0.26},   {1.25, 0.1, 0.16}};
    // Each entry holds x and y as fractions of the score panel, measured from its bottom-left
    // corner, then the scale. On a 640 x 1136 screen the panel is 192 x 60, so {1.3, 0.78, 0.3}
    // lands at x = 224 + 249.6 = 473.6, y = 1049.2 + 46.8 = 1096.
    for (const auto& sp : sparks)
      s.sprite(art.f("plus.png"), panelX - pw / 2 + sp[0] * pw, panelY - ph / 2 + sp[1] * ph, sp[2]);
  }
}

void drawMenu(Screen& s, const Art& art, const Theme& t) {
  const double W = s.W(), H = s.H(), m = 140;
  s.fill(t.background);
  s.label("BEST", 40, W / 2, H - m - 30, t.label);
  s.nineSlice(art.f("shape.png"), W / 2, H - m - 110, 350, 80, t.board);
  s.label("1280", 60, W / 2, H - m - 110, t.label);
  s.sprite(art.play, W / 2, H / 2 + 10);
  // x0 is the centre of the first button, one step left of the middle, so the second falls exactly
  // on W / 2.
  const double w = kSmallButtonUnits, step = w + 20, x0 = (W - 2 * step) / 2;
  const char* row[3] = {"btn_leaderboard.png", "btn_rate.png", "btn_tutorial.png"};
  for (int i = 0; i < 3; ++i) s.sprite(art.f(row[i]), x0 + i * step, m + w / 2);
}

void drawPause(Screen& s, const Art& art, const Theme& t) {
  drawGame(s, art, t, "");
  const double W = s.W(), H = s.H();
  s.fill(Rgba{0, 0, 0, 180 / 255.0});
  const double cw = kGridButtonUnits;
  // A two by two grid with gaps of 10. The centres are 1.1 * cw + 10 apart; the lower buttons hang
  // from yLow by their top edge and the upper ones stand on yHigh by their bottom edge.
  const double xL = (W - 1.1 * cw - 10) / 2, xR = (W + 1.1 * cw + 10) / 2;
  const double yLow = H / 2 - 5 - 30, yHigh = H / 2 + 5 - 30;
  s.sprite(art.f("btn_home.png"), xL, yLow, 1.1, kWhite, 0.5, 1.0);
  s.sprite(art.f("btn_replay.png"), xR, yLow, 1.1, kWhite, 0.5, 1.0);
  s.sprite(art.f("btn_resume.png"), xR, yHigh, 1.1, kWhite, 0.5, 0.0);
  // Tied to the theme so that the two pause screens between them show both states of the button.
  s.sprite(art.f(t.night ? "btn_sound_off.png" : "btn_sound_on.png"), xL, yHigh, 1.1, kWhite, 0.5, 0.0);
}

void drawCard(Screen& s, const Art& art, const Theme& t) {
  drawGame(s, art, t, "");
  s.fill(Rgba{0, 0, 0, (t.night ? 180 : 210) / 255.0});
  // The factors multiply to about 1.098, so the card appears a little larger than its own size in
  // units.
  s.sprite(art.f("popup_nomoves.png"), s.W() / 2, 0.55 * s.H() - 25, 1.318 * 0.818 * 1.018);
}

void drawOver(Screen& s, const Art& art, const Theme& t) {
  drawGame(s, art, t, "");
  const double W = s.W(), H = s.H();
  s.fill(Rgba{0, 0, 0, (t.night ? 180 : 210) / 255.0});
  const double px0 = W / 2, py0 = 0.7 * H + 63, pw = 0.85 * W, ph = 350;
  s.nineSlice(art.f("popup.png"), px0, py0, pw, ph, kResultPanel);
  // The texts are placed from the panel's bottom-left corner. With H = 1136, py0 is 858.2 and
  // bottom 683.2, which puts the title at 983.2.
  const double left = px0 - pw / 2, bottom = py0 - ph / 2;
  s.label("NO MORE MOVES!", 55, left + pw / 2, bottom + 300, kWhite);
  Rgba box = t.board;
  box.a = 180 / 255.0;
  s.nineSlice(art.f("shape.png"), left + pw / 2, bottom + 185, 350, 80, box);
  s.label("356", 60, left + pw / 2, bottom + 185, kWhite);
  s.label("BEST", 25, left + pw / 2, bottom + 120, kWhite);
  s.label("1280", 45, left + pw / 2, bottom + 70, kWhite);
  s.sprite(art.f("btn_replay_big.png"), px0, py0 - 300);
  // The spacing uses the full button width although the buttons are drawn at 0.75, so the visible
  // gap is a quarter of cw plus 7.
  const double cw = kSmallButtonUnits, yb = 220 + cw / 2;
  s.sprite(art.f("btn_leaderboard.png"), W / 2 - cw - 7, yb, 0.75);
  s.sprite(art.f("btn_rate.png"), W / 2, yb, 0.75);
  s.sprite(art.f("btn_review.png"), W / 2 + cw + 7, yb, 0.75);
}

// Row 0 is the bottom row. Cells (4, 4), (4, 5) and (5, 5) are the only gaps in rows 4 and 5 and
// in columns 4 and 5, so the piece shown by the hint completes two rows and two columns. Changes
// to the table have to keep that.
const int kTutorialStep1[9][9] = {
    {-1, -1, -1, -1, 8, 8, -1, -1, -1}, {-1, -1, -1, -1, 8, 8, -1, -1, -1}, {-1, -1, -1, -1, 8, 8, -1, -1, -1},
    {-1, -1, -1, -1, 8, 8, -1, -1, -1}, {2, 2, 3, 4, -1, -1, 1, 1, 1},      {2, 2, 0, 4, 4, -1, 1, 8, 8},
    {-1, -1, -1, -1, 2, 5, -1, -1, -1}, {-1, -1, -1, -1, 0, 5, -1, -1, -1}, {-1, -1, -1, -1, 7, 7, -1, -1, -1}};

void drawTutorial(Screen& s, const Art& art, const Theme& t, int step) {
  const double W = s.W(), H = s.H();
  s.fill(Rgba{0, 0, 0, 1});
  s.fill(Rgba{0, 0, 0, 235 / 255.0});
  const double bx = W / 2 - 261, by = H / 2 - 200;
  drawBoard(s, art, t, bx, by, true, step == 1 ? kTutorialStep1 : nullptr);
  const double trayY = H / 2 - 390;
  if (step == 1) {
    // The -1 and -2 repeat the offsets of tutorialHintStep1, and the -5 and -4 below those of
    // tutorialHintStep2. The margins inside the images are computed from those offsets, so unequal
    // values would shift the hint against the board's cells.
    s.sprite(art.hint2, bx + 58 * 4 - 1, by + 58 * 4 - 2, kBoardScale, kWhite, 0, 0);
    // The two pieces that are not to be dragged are faded to about a fifth; the third has the same
    // cells and colour as the hint.
    drawPiece(s, art, W / 2 - 220, trayY, {{0, 0}, {0, 1}, {0, 2}}, 3, 0.6, 50 / 255.0);
    drawPiece(s, art, W / 2, trayY, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1, 0.6, 50 / 255.0);
    drawPiece(s, art, W / 2 + 220, trayY, {{0, 0}, {0, 1}, {1, 1}}, 5, 0.6);
    // The anchor is the one drawPointer builds its fingertip on, so the tip touches the
    // bottom-left corner of cell (4, 4).
    s.sprite(art.f("point.png"), bx + 58 * 4, by + 58 * 4, 1, kWhite, 0.228, 0.944);
  } else {
    s.sprite(art.hint3, bx + 58 * 3 - 5, by + 58 * 3 - 4, kBoardScale, kWhite, 0, 0);
    drawPiece(s, art, W / 2 - 220, trayY, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 6, 0.6);
    s.sprite(art.f("point.png"), W / 2 - 220, trayY, 1, kWhite, 0.228, 0.944);
  }
  Rgba skip{1, 1, 1, 150 / 255.0};
  s.label("SKIP", 30, 0.9 * W, 0.965 * H, skip);
}

void writeFramesSheet(const std::string& path, const Fonts& fonts, const Art& art) {
  // Every frame at its own pixel size, on the day background left and the night one right.
  constexpr int kSide = 1500, kGap = 24, kCaption = 30;
  struct Item {
    std::string name;
    // Points into art, which must outlive the list.
    const Canvas* img;
    bool tintLabel;  // HUD glyphs take the label colour; cells and panels are shown in samples
  };
  std::vector<Item> items;
  for (const auto& [name, c] : art.frames)
    items.push_back({name, &c, name == "btn_pause.png" || name.rfind("icon_", 0) == 0});
  items.push_back({"btn_play.png", &art.play, false});
  items.push_back({"tutorial_2.png", &art.hint2, false});
  items.push_back({"tutorial_3.png", &art.hint3, false});
  // Lay out once to know the height.
  auto layout = [&](cairo_t* cr, double left, const Theme* t) {
    double x = kGap, y = kGap, rowH = 0;
    // Runs once without a context to measure and then once for each side, so the measured height
    // fits what is drawn. The theme may be null only when the context is null.
    for (const auto& it : items) {
      const double w = it.img->width(), h = it.img->height();
      // Starts a new row when the image would cross the right margin. Three images 600 px wide go
      // at x = 24 and 648, and the third, which would start at 1272, wraps.
      if (x + w + kGap > kSide) {
        x = kGap;
        y += rowH + kCaption + kGap;
        rowH = 0;
      }
      if (cr) {
        Rgba tint = kWhite;
        // Most frames keep their own colours. The ones named here get a sample tint, because the
        // mock screens also colour them as they draw them.
        if (it.tintLabel) tint = t->label;
        if (it.name == "shape.png") tint = t->scorePanel;
        if (it.name == "popup.png") tint = kResultPanel;
        if (it.name == "square_board.png") tint = t->zoneEven;
        if (it.name == "square.png") tint = kPalette[0];
        blitTinted(cr, it.img->surface(), left + x, y, tint);
        useFont(cr, fonts, Weight::Bold, 18);
        cairo_move_to(cr, left + x, y + h + 22);
        setColor(cr, t->label);
        cairo_show_text(cr, it.name.c_str());
      }
      // A narrow image still takes 190 px, to give its caption room.
      x += std::max(w, 190.0) + kGap;
      rowH = std::max(rowH, h);
    }
    return y + rowH + kCaption + kGap;
  };
  const int height = static_cast<int>(layout(nullptr, 0, nullptr));
  Canvas sheet(2 * kSide, height);
  cairo_t* cr = sheet.cr();
  for (int side = 0; side < 2; ++side) {
    const Theme& t = side ? kNight : kDay;
    cairo_rectangle(cr, side * kSide, 0, kSide, height);
    setColor(cr, t.background);
    cairo_fill(cr);
    layout(cr, side * kSide, &t);
  }
  sheet.writePng(path);
}

// Each picture alone, on the day background left and the night one right, at its own size.
void writeSingles(const std::string& dir, const Art& art) {
  std::vector<std::pair<std::string, const Canvas*>> all;
  for (const auto& [name, c] : art.frames) all.push_back({name, &c});
  all.push_back({"btn_play.png", &art.play});
  all.push_back({"tutorial_2.png", &art.hint2});
  all.push_back({"tutorial_3.png", &art.hint3});
  // Frame names already end in .png, word keys do not. The names become file names in one
  // directory, so they have to differ.
  for (const auto& [name, c] : art.words) all.push_back({name + ".png", &c});
  for (const auto& [name, c] : all) {
    const bool glyph = name == "btn_pause.png" || name.rfind("icon_", 0) == 0;
    // Each side is the picture with 16 px around it: a 100 x 80 image makes a 264 x 112 file.
    const int pad = 16, w = c->width() + 2 * pad, h = c->height() + 2 * pad;
    Canvas pair(2 * w, h);
    for (int side = 0; side < 2; ++side) {
      const Theme& t = side ? kNight : kDay;
      cairo_rectangle(pair.cr(), side * w, 0, w, h);
      setColor(pair.cr(), t.background);
      cairo_fill(pair.cr());
      blitTinted(pair.cr(), c->surface(), side * w + pad, pad, glyph ? t.label : kWhite);
    }
    pair.writePng(dir + "/" + name);
  }
}

void drawScreen(Screen& s, const Art& art, const Theme& t, int i) {
  // Must equal the theme suffixes used for the keys of art.words, or the lookup in drawGame
  // throws.
  const std::string suffix = t.night ? "_night" : "_light";
  switch (i) {
    case 0: drawMenu(s, art, t); break;
    case 1: drawGame(s, art, t, "great" + suffix); break;
    case 2: drawGame(s, art, t, "wow" + suffix); break;
    case 3: drawPause(s, art, t); break;
    case 4: drawCard(s, art, t); break;
    case 5: drawOver(s, art, t); break;
    // The tutorial looks the same in both themes, so the day row shows its first step and the
    // night row its second.
    case 6: drawTutorial(s, art, t, t.night ? 2 : 1); break;
  }
}

void writeScreensSheet(const std::string& path, const Fonts& fonts, const Art& art) {
  constexpr double kW = 640, kH = 1136, kK = 0.5, kGap = 12;
  // Must match the cases in drawScreen; a higher index would leave its slot grey.
  constexpr int kScreens = 7;
  // Each slot is 320 px plus a gap of 12, so the sheet is 7 * 332 + 12 = 2336 px wide; its height
  // is 2 * 580 + 12 = 1172.
  const int w = static_cast<int>(kScreens * (kW * kK + kGap) + kGap);
  const int h = static_cast<int>(2 * (kH * kK + kGap) + kGap);
  Canvas sheet(w, h);
  cairo_set_source_rgb(sheet.cr(), 0.5, 0.5, 0.5);
  cairo_paint(sheet.cr());
  for (int row = 0; row < 2; ++row) {
    const Theme& t = row ? kNight : kDay;
    for (int i = 0; i < kScreens; ++i) {
      Screen s(sheet.cr(), fonts, kGap + i * (kW * kK + kGap), kGap + row * (kH * kK + kGap), kW, kH, kK);
      drawScreen(s, art, t, i);
    }
  }
  sheet.writePng(path);
  // Each screen alone at full artwork resolution, for a close look.
  const std::string dir = std::filesystem::path(path).parent_path().string() + "/single";
  // This is the directory writeSingles also fills. It is made here because the screens are saved
  // into it first.
  std::filesystem::create_directories(dir);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < kScreens; ++i) {
      Canvas one(static_cast<int>(kW), static_cast<int>(kH));
      // With a scale of 1 each design unit is one pixel, so the image is 640 x 1136.
      Screen s(one.cr(), fonts, 0, 0, kW, kH, 1.0);
      drawScreen(s, art, row ? kNight : kDay, i);
      one.writePng(dir + "/screen_" + std::to_string(i) + (row ? "_night" : "_light") + ".png");
    }
}

void writeWordsSheet(const std::string& path, const Fonts& fonts, const Art& art) {
  // Each word at the scale the game shows it (0.75), one design unit per pixel, on its theme.
  constexpr double kCellW = 640, kCellH = 260;
  const auto& words = praiseWords();
  // One row for each word, with the day version on the left and the night version on the right.
  Canvas sheet(static_cast<int>(2 * kCellW), static_cast<int>(words.size() * kCellH));
  for (size_t i = 0; i < words.size(); ++i)
    for (int side = 0; side < 2; ++side) {
      const Theme& t = side ? kNight : kDay;
      Screen s(sheet.cr(), fonts, side * kCellW, i * kCellH, kCellW, kCellH, 1.0);
      s.fill(t.background);
      s.sprite(art.words.at(words[i].word + (side ? "_night" : "_light")), kCellW / 2, kCellH / 2, 0.75);
    }
  sheet.writePng(path);
}
}  // namespace

// The first sheet is written straight into dir before a directory is created, so dir must already
// exist. A file that cannot be written ends the run with the exception from writePng.
void writeContactSheets(const std::string& dir, const Fonts& fonts) {
  Art art;
  // Canvas cannot be copied, so each picture is moved out of the returned list. If a name came
  // twice, emplace would keep the first.
  for (auto& f : drawAtlasFrames(fonts)) art.frames.emplace(f.name, std::move(f.canvas));
  art.play = drawPlayButton();
  art.hint2 = drawTutorialHint(tutorialHintStep1());
  art.hint3 = drawTutorialHint(tutorialHintStep2());
  // Words are drawn separately for each theme rather than tinted, and stored under word plus
  // suffix, the form that drawScreen and writeWordsSheet look up.
  for (const auto& w : praiseWords())
    for (const core::Theme& theme : core::kThemes)
      art.words.emplace(w.word + theme.animationSuffix, drawPraiseWord(fonts, w, theme.dark));
  writeFramesSheet(dir + "/frames.png", fonts, art);
  writeScreensSheet(dir + "/screens.png", fonts, art);
  writeWordsSheet(dir + "/words.png", fonts, art);
  std::filesystem::create_directories(dir + "/single");
  writeSingles(dir + "/single", art);
}

}  // namespace assetgen
