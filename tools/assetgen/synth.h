#pragma once
// The game's sound effects, synthesised from a few tones and noise bursts so they are soft,
// short and the same on every build. Mono, 16-bit, 44.1 kHz.
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

struct Sound {
  std::string name;  // the file's base name, e.g. "sfx_002"
  std::string role;  // what the game plays it for
  std::vector<float> samples;
  double seconds() const { return samples.size() / double(kSampleRate); }
};

std::vector<Sound> synthesiseSounds();

// Largest absolute sample value.
float peakOf(const std::vector<float>& samples);

// 16-bit PCM WAV; throws when the file cannot be written.
void writeWav(const std::string& path, const std::vector<float>& samples);

}  // namespace assetgen
