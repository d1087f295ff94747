/*
 * Synthesises the game's sound effects from sine tones and filtered noise. Each recipe starts from
 * a silent float buffer and mixes layers into it with Add, at offsets in seconds. Pack then scales
 * the result to a common peak, so the amplitudes inside a recipe matter only relative to each
 * other. GameSounds pairs every packed wave with its id and a description. Noise seeds are fixed
 * numbers, so repeated runs give the same noise.
 */
#include "tools/gamedata/sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/gfxlib/wavewrite.h"

namespace gamedata {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRate = float(kSoundRate);

using Samples = std::vector<float>;

// A small deterministic noise source.
class Noise {
 public:
  // The + 1 keeps seed 0 from producing state 0, which the xorshift below could never leave.
  explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 1) {}
  float operator()() {
    s_ ^= s_ << 13, s_ ^= s_ >> 17, s_ ^= s_ << 5;
    // The low 16 bits map onto -1 to 1: 0 gives -1 and 65535 gives 2 - 1 = 1.
    return float(s_ & 0xFFFF) / 32767.5f - 1.0f;
  }

 private:
  uint32_t s_;
};

Samples Silence(float seconds) { return Samples(size_t(seconds * kRate), 0.0f); }

// Adds f(t) for t in [start, start + length) seconds.
void Add(Samples& s, float start, float length, const std::function<float(float)>& f) {
  // The end is clipped to the buffer, so a layer that runs too long is cut off. start must not be
  // negative, since it is converted to an unsigned index.
  const size_t a = size_t(start * kRate), b = std::min(s.size(), size_t((start + length) * kRate));
  // f gets the time since the layer's own start, once per sample and in order. The filters in the
  // callers keep state between calls and depend on that.
  for (size_t i = a; i < b; ++i) s[i] += f(float(i - a) / kRate);
}

float Decay(float t, float tau) { return std::exp(-t / tau); }
// Rises in a straight line from 0, so a tone does not begin with a click.
float Attack(float t, float rise) { return std::min(1.0f, t / rise); }

// A tone whose frequency glides from f0 to f1.
std::function<float(float)> Glide(float f0, float f1, float length, float amp, float tau) {
  return [=](float t) {
    const float k = (f1 - f0) / length;
    // The phase is the integral of the frequency f0 + k * t, hence the factor 0.5; without it the
    // glide would go twice as far. From 1400 to 2100 over 0.25 s, k is 2800.
    const float phase = 2 * kPi * (f0 * t + 0.5f * k * t * t);
    return amp * std::sin(phase) * Decay(t, tau) * Attack(t, 0.003f);
  };
}

// Noise through a one-pole low-pass (cut 0..1) and high-pass (cut 0..1), shaped by env.
void AddNoise(Samples& s, float start, float length, float low, float high, uint32_t seed,
              const std::function<float(float)>& env) {
  Noise n(seed);
  float lp = 0, hpIn = 0, hpOut = 0;
  Add(s, start, length, [&](float t) {
    // A larger low lets more treble through; 1 would pass the noise unchanged.
    lp += low * (n() - lp);
    // hpIn still holds the previous input here, so it may be updated only after this line. A high
    // close to 1 keeps more of the bass.
    hpOut = high * (hpOut + lp - hpIn);
    hpIn = lp;
    return hpOut * env(t);
  });
}

Samples ClubHit(float crack, float ring, uint32_t seed) {
  Samples s = Silence(0.45f);
  // The 140 Hz body below has a fixed strength, so crack and ring set the character: small values
  // leave mostly the thud, large ones a sharp hit.
  AddNoise(s, 0, 0.03f, 0.9f, 0.9f, seed, [&](float t) { return crack * Decay(t, 0.006f); });
  Add(s, 0, 0.4f, [=](float t) { return ring * std::sin(2 * kPi * 2300 * t) * Decay(t, 0.05f); });
  Add(s, 0, 0.4f, [=](float t) { return 0.5f * ring * std::sin(2 * kPi * 3450 * t) * Decay(t, 0.03f); });
  Add(s, 0, 0.2f, [=](float t) { return 0.5f * std::sin(2 * kPi * 140 * t) * Decay(t, 0.03f); });
  return s;
}

Samples Swoosh() {
  Samples s = Silence(0.5f);
  Noise n(12);
  float lp = 0;
  Add(s, 0, 0.5f, [&](float t) {
    // The filter opens from 0.05 to 0.55 and closes again along a half sine, in step with the
    // loudness. Both peak at 0.25 s, where the ring sets in.
    const float cut = 0.05f + 0.5f * std::sin(kPi * t / 0.5f);
    lp += cut * (n() - lp);
    return 0.9f * lp * std::sin(kPi * t / 0.5f);
  });
  Add(s, 0.25f, 0.25f, Glide(1400, 2100, 0.25f, 0.25f, 0.12f));
  return s;
}

Samples Thud(float f, float amp, float length) {
  Samples s = Silence(length);
  // The bracket makes the pitch sink: the frequency at t is f * (1 - 0.6 * t / length), so 180 Hz
  // ends at 72 Hz.
  Add(s, 0, length, [=](float t) { return amp * std::sin(2 * kPi * f * t * (1 - 0.3f * t / length)) * Decay(t, length / 5); });
  AddNoise(s, 0, 0.02f, 0.3f, 0.95f, 5, [=](float t) { return amp * 0.4f * Decay(t, 0.005f); });
  return s;
}

Samples CupDrop() {
  Samples s = Silence(0.7f);
  // Start time and strength of each hit. The gaps shrink from 0.16 to 0.11 to 0.07 s as the
  // strength falls, like a ball coming to rest.
  const float hits[4][2] = {{0.0f, 0.9f}, {0.16f, 0.6f}, {0.27f, 0.45f}, {0.34f, 0.3f}};
  for (const auto& h : hits) {
    const float amp = h[1];
    Add(s, h[0], 0.3f, [=](float t) { return amp * std::sin(2 * kPi * 620 * t) * Decay(t, 0.04f); });
    Add(s, h[0], 0.3f, [=](float t) { return amp * 0.6f * std::sin(2 * kPi * 1540 * t) * Decay(t, 0.02f); });
  }
  return s;
}

Samples Splash() {
  Samples s = Silence(1.1f);
  AddNoise(s, 0, 1.1f, 0.35f, 0.97f, 3, [](float t) { return 1.2f * Attack(t, 0.01f) * Decay(t, 0.22f); });
  for (int k = 0; k < 6; ++k) {  // bubbles: short rising tones
    // The remainder scatters the pitches instead of raising them steadily: 500, 680, 860, 590, 770
    // and 500 Hz.
    const float at = 0.25f + 0.1f * k, f = 500 + 90.0f * ((k * 7) % 5);
    Add(s, at, 0.08f, Glide(f, f * 1.8f, 0.08f, 0.25f, 0.03f));
  }
  return s;
}

Samples SandHit() {
  Samples s = Silence(0.5f);
  // Compared with the splash, the higher low-pass and lower high-pass values shift the noise
  // towards treble, and it dies away sooner.
  AddNoise(s, 0, 0.5f, 0.8f, 0.7f, 4, [](float t) { return 0.9f * Attack(t, 0.01f) * Decay(t, 0.08f); });
  return s;
}

Samples Putt() {
  Samples s = Silence(0.25f);
  Add(s, 0, 0.25f, [](float t) { return 0.8f * std::sin(2 * kPi * 1250 * t) * Decay(t, 0.018f); });
  Add(s, 0, 0.25f, [](float t) { return 0.3f * std::sin(2 * kPi * 420 * t) * Decay(t, 0.03f); });
  return s;
}

// Bird calls: chirps of rising or falling glides.
Samples Birds(int kind) {
  Samples s = Silence(1.3f);
  if (kind == 0) {
    for (int k = 0; k < 2; ++k) Add(s, 0.05f + 0.22f * k, 0.12f, Glide(2600, 3900, 0.12f, 0.5f, 0.08f));
  } else if (kind == 1) {
    // Chirps of 0.05 s start every 0.07 s, so a short silence separates them.
    for (int k = 0; k < 9; ++k) Add(s, 0.05f + 0.07f * k, 0.05f, Glide(4200, 3300, 0.05f, 0.4f, 0.03f));
  } else {
    Add(s, 0.05f, 0.3f, [](float t) { return 0.5f * std::sin(2 * kPi * 660 * t) * Attack(t, 0.02f) * Decay(t, 0.15f); });
    Add(s, 0.45f, 0.45f, [](float t) { return 0.5f * std::sin(2 * kPi * 525 * t) * Attack(t, 0.02f) * Decay(t, 0.2f); });
  }
  return s;
}

Samples Wind() {
  Samples s = Silence(1.8f);
  Noise n(9);
  float lp1 = 0, lp2 = 0;
  Add(s, 0, 1.8f, [&](float t) {
    // The cut swings between 0.02 and 0.05 at 0.9 Hz, which makes the gusts. Two such low-pass
    // stages leave little signal, so the output is multiplied by 6.
    const float cut = 0.02f + 0.03f * (0.5f + 0.5f * std::sin(2 * kPi * t * 0.9f));
    lp1 += cut * (n() - lp1);
    lp2 += cut * (lp1 - lp2);
    return 6.0f * lp2 * std::sin(kPi * t / 1.8f);
  });
  return s;
}

Samples Notes(const std::vector<std::pair<float, float>>& notes, float step, float amp) {
  // step is the distance between note starts, not their length, so notes overlap. Three notes at
  // step 0.12 give 0.66 s; the last starts at 0.24 and could ring for 0.55 s, so Add cuts its
  // tail.
  Samples s = Silence(step * float(notes.size()) + 0.3f);
  float at = 0;
  for (const auto& n : notes) {
    const float f = n.first, len = n.second;
    Add(s, at, len + 0.25f, [=](float t) {
      return amp * (std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t)) * Attack(t, 0.004f) * Decay(t, len);
    });
    at += step;
  }
  return s;
}

Samples Click() {
  Samples s = Silence(0.04f);
  Add(s, 0, 0.04f, [](float t) { return 0.7f * std::sin(2 * kPi * 3000 * t) * Decay(t, 0.004f); });
  return s;
}

Samples Refusal() {
  Samples s = Silence(0.42f);
  for (int k = 0; k < 2; ++k)
    Add(s, 0.2f * k, 0.15f, [](float t) {
      // A buzz of the first odd harmonics: a softened square.
      float v = 0;
      for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * 150 * h * t) / float(h);
      return 0.35f * v * (t < 0.14f ? 1.0f : 0.0f);
    });
  return s;
}

Samples Applause() {
  Samples s = Silence(2.4f);
  Noise pick(31);
  for (int k = 0; k < 160; ++k) {  // many hands, each clap a short noise burst
    // Each pick() is mapped to 0 to 1. Multiplying two of them crowds the claps towards the start
    // and thins them out later; the latest possible start is 2.02 s, well inside the buffer.
    const float at = 0.02f + 2.0f * (0.5f + 0.5f * pick()) * (0.5f + 0.5f * (0.5f + 0.5f * pick()));
    const float amp = 0.25f + 0.2f * pick();
    // Each clap has its own seed; with a shared one all bursts would have the same waveform.
    AddNoise(s, at, 0.03f, 0.7f, 0.8f, uint32_t(100 + k), [=](float t) { return amp * Decay(t, 0.006f); });
  }
  return s;
}

// Normalises to a peak of `level`, fades the last 10 ms and packs 16-bit samples.
gfxlib::Bytes Pack(Samples s, float level = 0.85f) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // An all-silent buffer gets factor 0, which avoids a division by zero.
  const float k = peak > 0 ? level / peak : 0;
  const size_t fade = std::min(s.size(), size_t(kRate / 100));
  gfxlib::Bytes data;
  for (size_t i = 0; i < s.size(); ++i) {
    float v = s[i] * k;
    // Falls from 1 at the first faded sample to 1 / fade at the last. The peak was measured before
    // this, so a peak inside the fade comes out lower than level.
    if (i + fade >= s.size()) v *= float(s.size() - i) / float(fade);
    // Level 0.85 gives a peak of 27852. The clamp keeps a level above 1 from overflowing 16 bits.
    const int16_t q = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    // Wave samples are stored low byte first.
    data.push_back(uint8_t(q & 0xFF));
    data.push_back(uint8_t((uint16_t(q) >> 8) & 0xFF));
  }
  gfxlib::WaveFormat format;
  format.samplesPerSec = kSoundRate;
  format.bitsPerSample = 16;
  return gfxlib::WriteWave(format, data);
}

}  // namespace

// Every call synthesises all sounds again, so callers should keep the result. The refusal is
// packed at level 0.6 and so peaks lower than the others.
std::vector<GameSound> GameSounds() {
  return {
      {110, "device connected: rising three-note chime", Pack(Notes({{784, 0.15f}, {988, 0.15f}, {1175, 0.3f}}, 0.12f, 0.5f))},
      {112, "ball drops into the cup: hollow rattle", Pack(CupDrop())},
      {119, "ball lands in water: splash and bubbles", Pack(Splash())},
      {120, "weak club hit: dull thud", Pack(ClubHit(0.3f, 0.15f, 1))},
      {122, "straight shot: swoosh with a rising ring", Pack(Swoosh())},
      {123, "ball lands in a bunker: sandy thump", Pack(SandHit())},
      {128, "club hit: sharp crack and ring", Pack(ClubHit(1.0f, 0.6f, 2))},
      {129, "ball bounces: short thud", Pack(Thud(180, 0.8f, 0.15f))},
      {130, "putt: soft tock", Pack(Putt())},
      {137, "idle: two bird chirps", Pack(Birds(0))},
      {138, "idle: bird trill", Pack(Birds(1))},
      {139, "idle: two falling calls", Pack(Birds(2))},
      {140, "message line arrives: two-note chime", Pack(Notes({{1320, 0.08f}, {1760, 0.15f}}, 0.09f, 0.5f))},
      {141, "strong wind: gusting noise", Pack(Wind())},
      {142, "OK and close: bright rising blip", Pack(Notes({{880, 0.04f}, {1320, 0.07f}}, 0.05f, 0.5f))},
      {143, "cancel: falling blip", Pack(Notes({{1320, 0.04f}, {880, 0.07f}}, 0.05f, 0.5f))},
      {144, "click: short tick", Pack(Click())},
      {145, "refusal: two low buzzes", Pack(Refusal(), 0.6f)},
      {149, "under par: applause", Pack(Applause())},
  };
}

}  // namespace gamedata
