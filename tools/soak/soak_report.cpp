// soak_report: the one-page report of a soak run. Reads the summaries and per-game results that
// ninefold_soak processes wrote into a folder, draws histograms of the final scores and the game
// lengths (placements per game) with cairo into histograms.png, and writes report.md beside it.
//
//   soak_report DIR "COMMAND" WALL_SECONDS
//
// DIR holds seed-*.json (summaries) and seed-*.csv (seed, game, player, placements, score).
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// --- the picture ------------------------------------------------------------------------------
constexpr int kImageWidth = 1000;
// Two panels are stacked, so the image is 680 high. Less the margins, a panel's plot area is 910
// by 250.
constexpr int kPanelHeight = 340;
constexpr int kMarginLeft = 70, kMarginRight = 20, kMarginTop = 40, kMarginBottom = 50;
// An upper limit: drawPanel uses fewer bins when the values need fewer.
constexpr int kBins = 30;
constexpr double kTitleSize = 16, kLabelSize = 12;
struct Rgb {
  double r, g, b;
};
constexpr Rgb kGreedyColour{0.16, 0.45, 0.75};
constexpr Rgb kRandomColour{0.90, 0.55, 0.15};
constexpr Rgb kInk{0.15, 0.15, 0.18};
constexpr Rgb kGrid{0.85, 0.85, 0.88};

// player must stay the first member, since readGames sets it with Game g{player}.
struct Game {
  std::string player;
  long placements = 0;
  long score = 0;
};

// The whole text must be a number: "12x" and an empty field are refused. Because "12x" still
// stores 12 in out, the caller must go by the result and not by out.
bool number(const std::string& s, long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// A line with fewer than five fields is skipped, and so is a row of column names, as its text
// fails number(). A file that cannot be opened gives no games.
std::vector<Game> readGames(const fs::path& file) {
  std::vector<Game> games;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    std::string seed, index, player, placements, score;
    if (!std::getline(fields, seed, ',') || !std::getline(fields, index, ',') || !std::getline(fields, player, ',') ||
        !std::getline(fields, placements, ',') || !std::getline(fields, score))
      continue;
    Game g{player};
    // A torn last line of a killed process is skipped.
    if (number(placements, g.placements) && number(score, g.score)) games.push_back(g);
  }
  return games;
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that is at least `raw`, so bins have round edges.
double niceStep(double raw) {
  // Starts at 1, so a smaller raw still gives a whole step. For 12 the first round fails at 5,
  // step becomes 10, and 20 is returned.
  double step = 1;
  while (true) {
    for (double m : {1.0, 2.0, 5.0})
      if (m * step >= raw) return m * step;
    step *= 10;
  }
}

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// alignX is the share of the text's width that lies left of x: 0 starts at x, 0.5 centres on it
// and 1 ends there. y is the baseline. The font face comes from drawHistograms.
void text(cairo_t* cr, double x, double y, const std::string& s, double size, double alignX = 0) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, x - e.x_advance * alignX, y);
  cairo_show_text(cr, s.c_str());
}

// One histogram panel at vertical offset `top`, greedy and random games stacked per bin.
void drawPanel(cairo_t* cr, int top, const std::string& title, const std::string& axis, const std::vector<Game>& games,
               long Game::*value) {
  const double x0 = kMarginLeft, x1 = kImageWidth - kMarginRight;
  // Cairo's y grows downwards, so y0, the foot of the bars, is the larger: 290 against 40 for the
  // top panel.
  const double y0 = top + kPanelHeight - kMarginBottom, y1 = top + kMarginTop;
  // Starting at 1 keeps the axis usable when there are no games or all values are 0.
  long maxValue = 1;
  for (const Game& g : games) maxValue = std::max(maxValue, g.*value);
  // The + 1 makes room for the largest value itself. A maximum of 300 gives 301 / 30, about 10.03,
  // so a width of 20 and 16 bins; a width of 10 would need a 31st bin.
  const double binWidth = niceStep(static_cast<double>(maxValue + 1) / kBins);
  const int bins = std::min(kBins, static_cast<int>(maxValue / binWidth) + 1);
  std::vector<int> greedy(bins), random(bins);
  for (const Game& g : games) {
    const int bin = std::min(bins - 1, static_cast<int>(g.*value / binWidth));
    // Any player other than "greedy" is counted as random here, whereas the table in main matches
    // both names exactly.
    ++(g.player == "greedy" ? greedy : random)[bin];
  }
  // Starts at 1 because the bar heights are divided by it.
  int tallest = 1;
  for (int b = 0; b < bins; ++b) tallest = std::max(tallest, greedy[b] + random[b]);

  setColour(cr, kInk);
  text(cr, x0, top + 24, title, kTitleSize);
  // Grid lines at quarter heights, with their counts.
  for (int q = 0; q <= 4; ++q) {
    const double y = y0 - (y0 - y1) * q / 4;
    setColour(cr, kGrid);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    cairo_stroke(cr);
    setColour(cr, kInk);
    // Integer division rounds the labels down: with a tallest bin of 10 the lines read 0, 2, 5, 7
    // and 10.
    text(cr, x0 - 8, y + 4, std::to_string(tallest * q / 4), kLabelSize, 1);
  }
  const double barWidth = (x1 - x0) / bins;
  for (int b = 0; b < bins; ++b) {
    // Both parts share one scale, and the random bar starts where the greedy one ends. With a
    // tallest bin of 10, 6 greedy and 4 random games give 150 and 100 pixels, filling the plot
    // height.
    const double hg = (y0 - y1) * greedy[b] / tallest, hr = (y0 - y1) * random[b] / tallest;
    setColour(cr, kGreedyColour);
    cairo_rectangle(cr, x0 + b * barWidth + 1, y0 - hg, barWidth - 2, hg);
    cairo_fill(cr);
    setColour(cr, kRandomColour);
    cairo_rectangle(cr, x0 + b * barWidth + 1, y0 - hg - hr, barWidth - 2, hr);
    cairo_fill(cr);
  }
  setColour(cr, kInk);
  // Thins the labels so they don't run together. With 23 bins of width 200, bins 0, 5, 10, 15 and
  // 20 are marked 0, 1000, 2000, 3000 and 4000, at their left edges.
  const int labelEvery = bins > 15 ? 5 : bins > 6 ? 2 : 1;
  for (int b = 0; b <= bins; b += labelEvery)
    text(cr, x0 + b * barWidth, y0 + 16, std::to_string(static_cast<long>(b * binWidth)), kLabelSize, 0.5);
  text(cr, (x0 + x1) / 2, y0 + 36, axis, kLabelSize, 0.5);
  // Legend.
  const double lx = x1 - 160;
  setColour(cr, kGreedyColour);
  cairo_rectangle(cr, lx, top + 12, 12, 12);
  cairo_fill(cr);
  setColour(cr, kInk);
  text(cr, lx + 18, top + 22, "greedy", kLabelSize);
  setColour(cr, kRandomColour);
  cairo_rectangle(cr, lx + 80, top + 12, 12, 12);
  cairo_fill(cr);
  setColour(cr, kInk);
  text(cr, lx + 98, top + 22, "random", kLabelSize);
}

// No step is checked on its own: cairo hands back an object in an error state instead of null, and
// drawing on it does nothing, so a failure shows up in the status of the PNG write.
bool drawHistograms(const fs::path& png, const std::vector<Game>& games) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageWidth, 2 * kPanelHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The font face and line width stay set in the context, so both panels share them.
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_line_width(cr, 1);
  drawPanel(cr, 0, "Final scores", "score at game over", games, &Game::score);
  drawPanel(cr, kPanelHeight, "Game lengths", "placements per game", games, &Game::placements);
  cairo_destroy(cr);
  // The surface holds the pixels and must outlive this write; the context is no longer needed by
  // then.
  const bool ok = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// --- the page -------------------------------------------------------------------------------
struct Spread {
  long count = 0, min = 0, median = 0, max = 0;
  double mean = 0;
};

// Takes its own copy, because sorting would reorder the caller's list. An empty list returns all
// zeros before the division by its size. For an even count the median is the upper middle value:
// 10, 20, 30, 40 gives 30.
Spread spreadOf(std::vector<long> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.count = static_cast<long>(values.size());
  s.min = values.front(), s.max = values.back(), s.median = values[values.size() / 2];
  for (long v : values) s.mean += static_cast<double>(v);
  s.mean /= static_cast<double>(values.size());
  return s;
}

std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

// Exits with 2 for wrong arguments and with 1 when there are no summaries, the picture can't be
// written or a summary records a failure. In that last case the report is still written.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: soak_report DIR COMMAND WALL_SECONDS\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const std::string command = argv[2];
  // Text that is not a number becomes 0, and the rate per wall second is then shown as "-".
  const double wall = std::atof(argv[3]);
  std::vector<nlohmann::json> summaries;
  std::vector<Game> games;
  std::error_code ec;
  // With ec given, a folder that can't be opened yields an empty loop instead of an exception, and
  // the test after the loop reports it.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() == ".json") {
      std::ifstream in(p);
      // The false turns parse exceptions off: broken JSON gives a discarded value, which is not an
      // object and so is left out.
      nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_object()) summaries.push_back(j);
    } else if (p.extension() == ".csv") {
      const std::vector<Game> some = readGames(p);
      games.insert(games.end(), some.begin(), some.end());
    }
  }
  if (ec || summaries.empty()) {
    std::fprintf(stderr, "soak_report: no summaries in %s\n", dir.c_str());
    return 1;
  }
  // Directory order is unspecified, so sorting gives the failure list and the seed table a stable
  // order.
  std::sort(summaries.begin(), summaries.end(), [](const auto& a, const auto& b) { return a["seed"] < b["seed"]; });

  long placements = 0, releases = 0, gameCount = 0;
  double cpu = 0;
  std::vector<std::string> failures;
  for (const auto& s : summaries) {
    // A missing key adds 0 to the total.
    placements += s.value("placements", 0L);
    releases += s.value("releases", 0L);
    gameCount += s.value("games", 0L);
    cpu += s.value("cpu_seconds", 0.0);
    if (const std::string f = s.value("failure", ""); !f.empty()) failures.push_back(f);
  }
  // Drawn before the page is opened, so a failure here returns without writing a report that links
  // to a missing picture.
  if (!drawHistograms(dir / "histograms.png", games)) {
    std::fprintf(stderr, "soak_report: cannot write %s\n", (dir / "histograms.png").c_str());
    return 1;
  }

  std::ofstream md(dir / "report.md");
  md << "# Soak run\n\n";
  md << "`" << command << "`: " << summaries.size() << " processes in parallel, one seed each.\n\n";
  md << (failures.empty() ? "**Every invariant held after every release.**\n\n" : "**Invariants broke:**\n\n");
  for (const std::string& f : failures) md << "- " << f << "\n";
  if (!failures.empty()) md << "\n";
  md << "| | |\n|---|---|\n";
  md << "| placements | " << placements << " |\n";
  md << "| releases (placements, refused drops, junk) | " << releases << " |\n";
  md << "| games finished | " << gameCount << " |\n";
  md << "| wall time | " << fixed(wall, 1) << " s |\n";
  md << "| CPU time, all processes | " << fixed(cpu, 1) << " s |\n";
  // The test avoids dividing by zero when no CPU time was recorded; 120000 placements in 40 s
  // would show 3000.
  md << "| placements per CPU second | " << (cpu > 0 ? fixed(placements / cpu, 0) : "-") << " |\n";
  md << "| placements per wall second, all processes | " << (wall > 0 ? fixed(placements / wall, 0) : "-") << " |\n\n";

  md << "| player | games | mean score | median | max | mean placements per game | median | max |\n";
  md << "|---|---|---|---|---|---|---|---|\n";
  // A player without games still gets a row, filled with the zeros of an empty Spread.
  for (const char* player : {"greedy", "random"}) {
    std::vector<long> scores, lengths;
    for (const Game& g : games)
      if (g.player == player) scores.push_back(g.score), lengths.push_back(g.placements);
    // Scores and lengths are sorted apart, so the two medians in a row may belong to different
    // games.
    const Spread s = spreadOf(scores), l = spreadOf(lengths);
    md << "| " << player << " | " << s.count << " | " << fixed(s.mean, 1) << " | " << s.median << " | " << s.max
       << " | " << fixed(l.mean, 1) << " | " << l.median << " | " << l.max << " |\n";
  }
  md << "\n![Final scores and game lengths](histograms.png)\n\n";

  md << "| seed | screen | placements | releases | junk | games | pauses | background | continued | CPU s | wall s |\n";
  md << "|---|---|---|---|---|---|---|---|---|---|---|\n";
  // The screen is fetched as a plain string, because streaming the JSON value itself would print
  // its quotes.
  for (const auto& s : summaries)
    md << "| " << s["seed"] << " | " << s.value("screen", "") << " | " << s["placements"] << " | " << s["releases"]
       << " | " << s["junk"] << " | " << s["games"] << " | " << s["pauses"] << " | " << s["backgrounds"] << " | "
       << s["continues"] << " | " << fixed(s.value("cpu_seconds", 0.0), 1) << " | "
       << fixed(s.value("wall_seconds", 0.0), 1) << " |\n";
  md << "\nA game that ends counts in the histograms; the game each process was playing when it reached "
        "its share of placements does not.\n";
  std::printf("soak: report in %s\n", (dir / "report.md").c_str());
  return failures.empty() ? 0 : 1;
}
