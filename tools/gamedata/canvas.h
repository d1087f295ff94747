// A small painter's canvas for the game's procedural art: RGB floats with a coverage mask,
// simple shapes, tiling value noise, and conversion into palette indices of the game palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gamedata {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {}, bool opaque = true);
  int width() const { return w_; }
  int height() const { return h_; }
  Rgb At(int x, int y) const { return px_[Index(x, y)]; }
  bool Opaque(int x, int y) const { return cover_[Index(x, y)] != 0; }

  // Pixel centres at (x + 0.5, y + 0.5); shapes cover the pixels whose centres lie inside.
  void Set(int x, int y, Rgb c);
  void Blend(int x, int y, Rgb c, float alpha);  // leaves coverage as it was
  void Clear(int x, int y);                      // back to the colour key
  void FillRect(float x0, float y0, float x1, float y1, Rgb c);
  void FillEllipse(float cx, float cy, float rx, float ry, Rgb c);
  // A stroke of round ends from (x0, y0) to (x1, y1), radius r0 at the start and r1 at the end.
  void Stroke(float x0, float y0, float x1, float y1, float r0, float r1, Rgb c);
  void FillPolygon(const std::vector<float>& xy, Rgb c);  // x, y pairs; even-odd rule

 private:
  size_t Index(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  int w_, h_;
  std::vector<Rgb> px_;
  std::vector<uint8_t> cover_;
};

// Deterministic hash noise in 0..1.
float Hash01(int x, int y, int salt);
// Value noise that repeats every `period` cells; x and y in cells.
float TileNoise(float x, float y, int period, int salt);
// Sum of octaves of TileNoise over a texture of `side` texels, repeating over the texture.
float TileFractal(int x, int y, int side, int baseCells, int octaves, int salt);

// Palette indices of the canvas: each covered pixel the nearest palette entry (never the key),
// with an ordered dither of +/- `dither` levels; uncovered pixels the key.
std::vector<uint8_t> ToIndices(const Canvas& c, float dither);

}  // namespace gamedata
