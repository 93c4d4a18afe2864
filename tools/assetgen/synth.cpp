#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeFade = 0.004;  // s of fade at both ends, so no sound starts or stops with a click

// Pitches in Hz.
constexpr double C4 = 261.63, E4 = 329.63, G4 = 392.0;
constexpr double G5 = 783.99, B5 = 987.77, D6 = 1174.66, G6 = 1567.98, B6 = 1975.53;
constexpr double C6 = 1046.5, E6 = 1318.51, C7 = 2093.0, E7 = 2637.02;

struct Tone {
  double start = 0;     // s
  double length = 0.2;  // s
  double freq = 440;    // Hz at the start
  double freqEnd = 0;   // Hz at the end of the glide (0: no glide)
  double glide = 0.05;  // s the glide takes
  double amp = 1.0;
  double attack = 0.004;            // s
  double decay = 0.1;               // s, time constant of the exponential decay
  double vibrato = 0;               // relative depth (0.005 is half a percent)
  double harmonics[3] = {0, 0, 0};  // amplitudes of partials 2, 3, 4
};

class Buffer {
 public:
  explicit Buffer(double seconds) : s_(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}

  void tone(const Tone& t) {
    double phase = 0;
    const size_t first = static_cast<size_t>(t.start * kSampleRate);
    const size_t count = static_cast<size_t>(t.length * kSampleRate);
    for (size_t i = 0; i < count && first + i < s_.size(); ++i) {
      const double time = i / double(kSampleRate);
      double f = t.freq;
      if (t.freqEnd > 0) {
        const double k = std::min(time / t.glide, 1.0);
        f = t.freq * std::pow(t.freqEnd / t.freq, k);
      }
      if (t.vibrato > 0) f *= 1.0 + t.vibrato * std::sin(2 * kPi * 5.5 * time);
      phase += 2 * kPi * f / kSampleRate;
      double v = std::sin(phase);
      for (int h = 0; h < 3; ++h) v += t.harmonics[h] * std::sin((h + 2) * phase);
      const double env = std::min(time / t.attack, 1.0) * std::exp(-time / t.decay);
      s_[first + i] += static_cast<float>(t.amp * env * v);
    }
  }

  // A burst of noise through a one-pole low-pass filter.
  void noise(double start, double length, double amp, double decay, double cutoffHz, std::uint32_t seed) {
    std::mt19937 rng(seed);
    const double a = 1.0 - std::exp(-2 * kPi * cutoffHz / kSampleRate);
    double y = 0;
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    for (size_t i = 0; i < count && first + i < s_.size(); ++i) {
      // The raw engine output is fixed by the standard, unlike the distributions.
      const double white = rng() / 2147483648.0 - 1.0;
      y += a * (white - y);
      const double time = i / double(kSampleRate);
      s_[first + i] += static_cast<float>(amp * std::exp(-time / decay) * y);
    }
  }

  // Scales to the given peak and fades the ends.
  std::vector<float> finish(float peak) {
    const size_t fade = static_cast<size_t>(kEdgeFade * kSampleRate);
    for (size_t i = 0; i < fade && i < s_.size(); ++i) {
      const float g = float(i) / float(fade);
      s_[i] *= g;
      s_[s_.size() - 1 - i] *= g;
    }
    const float p = peakOf(s_);
    if (p > 0)
      for (float& v : s_) v *= peak / p;
    return s_;
  }

 private:
  std::vector<float> s_;
};

Tone bell(double start, double freq, double decay, double amp) {
  Tone t;
  t.start = start;
  t.length = std::min(decay * 6, 1.2 - start);
  t.freq = freq;
  t.amp = amp;
  t.attack = 0.003;
  t.decay = decay;
  t.harmonics[0] = 0.3;
  t.harmonics[1] = 0.08;
  return t;
}

// A celebration chime: a quick rising major arpeggio that rings out.
std::vector<float> chime() {
  Buffer b(0.9);
  const double notes[4] = {C6, E6, G6, C7};
  for (int i = 0; i < 4; ++i) b.tone(bell(0.075 * i, notes[i], i == 3 ? 0.22 : 0.12, 0.8));
  b.tone(bell(0.3, E7, 0.16, 0.25));
  return b.finish(0.5f);
}

// The button click: a tiny pitched tick.
std::vector<float> click() {
  Buffer b(0.1);
  Tone t;
  t.freq = 1500;
  t.freqEnd = 700;
  t.glide = 0.03;
  t.length = 0.1;
  t.decay = 0.016;
  t.attack = 0.001;
  b.tone(t);
  b.noise(0, 0.01, 0.35, 0.003, 4000, 2);
  return b.finish(0.4f);
}

// A piece set down: a soft wooden knock.
std::vector<float> knock() {
  Buffer b(0.16);
  Tone body;
  body.freq = 190;
  body.freqEnd = 110;
  body.glide = 0.06;
  body.length = 0.16;
  body.decay = 0.045;
  body.attack = 0.002;
  body.harmonics[0] = 0.25;
  b.tone(body);
  Tone top;
  top.freq = 560;
  top.freqEnd = 430;
  top.length = 0.08;
  top.decay = 0.02;
  top.amp = 0.45;
  top.attack = 0.001;
  b.tone(top);
  b.noise(0, 0.03, 0.5, 0.008, 2500, 3);
  return b.finish(0.6f);
}

// A refused drop or a tap: two low, muted notes stepping down.
std::vector<float> refuse() {
  Buffer b(0.26);
  for (int i = 0; i < 2; ++i) {
    Tone t;
    t.start = 0.09 * i;
    t.freq = i == 0 ? 300 : 225;
    t.freqEnd = t.freq * 0.94;
    t.glide = 0.08;
    t.length = i == 0 ? 0.09 : 0.17;
    t.decay = i == 0 ? 0.05 : 0.07;
    t.attack = 0.006;
    t.harmonics[1] = 0.18;
    b.tone(t);
  }
  return b.finish(0.45f);
}

// A new best or a big clear: a bright run up into a shimmering chord, over a rising swoosh.
std::vector<float> fanfare() {
  Buffer b(1.1);
  const double run[5] = {G5, B5, D6, G6, B6};
  for (int i = 0; i < 5; ++i) b.tone(bell(0.055 * i, run[i], 0.1, 0.55));
  for (double f : {G5, B5, D6, G6}) {
    Tone t;
    t.start = 0.28;
    t.length = 0.82;
    t.freq = f;
    t.amp = 0.32;
    t.attack = 0.05;
    t.decay = 0.3;
    t.vibrato = 0.004;
    t.harmonics[0] = 0.2;
    b.tone(t);
  }
  b.noise(0, 0.4, 0.12, 0.15, 6000, 5);
  return b.finish(0.6f);
}

// Game over: three soft notes falling, the last one held and sinking.
std::vector<float> gameOver() {
  Buffer b(1.2);
  const double notes[3] = {G4, E4, C4};
  for (int i = 0; i < 3; ++i) {
    Tone t;
    t.start = 0.22 * i;
    t.length = i == 2 ? 1.2 - t.start : 0.3;
    t.freq = notes[i];
    if (i == 2) {
      t.freqEnd = notes[i] * 0.96;
      t.glide = 0.5;
      t.vibrato = 0.006;
    }
    t.amp = 0.8;
    t.attack = 0.012;
    t.decay = i == 2 ? 0.28 : 0.12;
    t.harmonics[0] = 0.3;
    t.harmonics[1] = 0.1;
    b.tone(t);
  }
  return b.finish(0.5f);
}

// One cleared cell: a small rising plip. Nine of them play 0.03 s apart, so it is quiet.
std::vector<float> plip() {
  Buffer b(0.11);
  Tone t;
  t.freq = 700;
  t.freqEnd = 1400;
  t.glide = 0.04;
  t.length = 0.11;
  t.decay = 0.03;
  t.attack = 0.002;
  t.harmonics[0] = 0.2;
  b.tone(t);
  return b.finish(0.22f);
}
}  // namespace

float peakOf(const std::vector<float>& samples) {
  float p = 0;
  for (float v : samples) p = std::max(p, std::fabs(v));
  return p;
}

std::vector<Sound> synthesiseSounds() {
  return {
      {"sfx_001", "celebration (new best label, end of the tutorial)", chime()},
      {"sfx_002", "button click", click()},
      {"sfx_003", "piece placed", knock()},
      {"sfx_004", "refused drop or tap", refuse()},
      {"sfx_005", "new best score, wow praise", fanfare()},
      {"sfx_006", "game over", gameOver()},
      {"sfx_007", "a cleared cell", plip()},
  };
}

void writeWav(const std::string& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float v : samples) {
    const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace assetgen
