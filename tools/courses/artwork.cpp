// Course logos and the desert course's own textures, drawn from code in the game's palette.
#include "tools/courses/artwork.h"

#include <algorithm>
#include <cmath>

#include "tools/gamedata/font.h"

namespace courses {
namespace {

using assetlib::PaletteRgb;

// Channels run on the 0..255 scale but are not clamped; the quantiser only measures distances, so
// values slightly outside are fine.
struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
  // Clamping lets callers pass open-ended ramps: (y - horizon) * 3 reaches 1 a third of the
  // picture below the horizon, and from there on the colour stays flat.
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Repeatable noise in 0..1, both ends included: the same position and salt give the same value on
// each run, so the artwork does not change between builds. Different salts give a texture separate
// patterns. The arithmetic is unsigned because it relies on wrapping.
float Hash(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

constexpr Rgb kKey = {255, 0, 255};  // drawn as index 0, the sprites' colour key

// Nearest palette entry by weighted squared distance, ties to the lower index; entry 0 is
// kept for the colour key.
class Quantiser {
 public:
  explicit Quantiser(const std::vector<PaletteRgb>& palette) : palette_(palette) {}
  uint8_t operator()(Rgb c) const {
    // Exact comparison works because the drawing functions return kKey unmixed.
    if (c.r == kKey.r && c.g == kKey.g && c.b == kKey.b) return 0;
    // Also the answer when the palette has no entry beyond 0. The index is returned as a byte, so
    // the palette may have at most 256 entries.
    int best = 1;
    float bestD = 1e30f;
    for (size_t i = 1; i < palette_.size(); ++i) {
      const float dr = c.r - palette_[i].red, dg = c.g - palette_[i].green, db = c.b - palette_[i].blue;
      // An error of 10 costs 59 in green, 30 in red and 11 in blue, so green is matched most
      // closely.
      const float d = dr * dr * 0.3f + dg * dg * 0.59f + db * db * 0.11f;
      if (d < bestD) bestD = d, best = int(i);
    }
    return uint8_t(best);
  }

 private:
  // Held by reference: the palette must outlive the quantiser.
  const std::vector<PaletteRgb>& palette_;
};

// What a logo shows, in 0..1 picture coordinates (y down).
Rgb LogoPixel(Look look, float x, float y, int px, int py) {
  // Grain of -6..6, taken from pixel positions so that it stays one pixel fine at both logo sizes.
  // Only the ground at the end uses it. The tests below run from front to back, and the first
  // shape that covers the point returns its colour.
  const float noise = Hash(px, py, 7) * 12 - 6;
  Rgb sky, ground;
  float horizon = 0.62f + 0.05f * std::sin(x * 6.0f);
  switch (look) {
    case Look::kParkland:
      sky = Mix({120, 170, 230}, {200, 225, 250}, y / horizon);
      ground = Mix({40, 140, 50}, {20, 90, 30}, (y - horizon) * 3);
      break;
    case Look::kLinks:
      sky = Mix({90, 140, 200}, {210, 220, 230}, y / horizon);
      // Changed after the sky is blended, so the sky's gradient still follows the first horizon
      // while the ground and the later tests follow this one.
      horizon = 0.55f + 0.08f * std::sin(x * 9.0f + 1.0f) * std::sin(x * 3.0f);
      ground = Mix({170, 160, 90}, {110, 140, 60}, (y - horizon) * 3);
      // The sea on the horizon.
      if (y > 0.5f && y < horizon) return Mix({30, 90, 160}, {60, 130, 190}, (y - 0.5f) * 8);
      break;
    case Look::kDesert:
      sky = Mix({230, 130, 60}, {250, 210, 140}, y / horizon);
      ground = Mix({210, 160, 100}, {170, 110, 60}, (y - horizon) * 3);
      break;
  }
  // The sun.
  if (std::hypot(x - 0.25f, y - 0.25f) < 0.09f) return {255, 235, 120};
  // The green and the flag.
  const float gx = (x - 0.62f) / 0.22f, gy = (y - 0.8f) / 0.07f;
  // Inside the ellipse gy runs from -1 to 1, which this maps to a 0..1 blend from back to front.
  if (gx * gx + gy * gy < 1) return Mix({70, 190, 70}, {40, 150, 50}, gy * 0.5f + 0.5f);
  if (std::fabs(x - 0.62f) < 0.008f && y > 0.35f && y < 0.8f) return {240, 240, 240};
  // The lower edge climbs from 0.47 at the pole to 0.414 at the tip, so the flag tapers.
  if (x > 0.62f && x < 0.76f && y > 0.35f && y < 0.47f - (x - 0.62f) * 0.4f) return {220, 30, 30};
  // A mesa on the desert's horizon.
  if (look == Look::kDesert && y < horizon && y > 0.38f && x > 0.72f && x < 0.95f - (0.62f - y) * 0.4f)
    return {160, 70, 40};
  if (y < horizon) return sky;
  Rgb g = ground;
  // Mowing stripes across the foreground.
  if (look != Look::kDesert && int((x + y * 0.3f) * 12) % 2 == 0) g = Mix(g, {255, 255, 255}, 0.08f);
  return {g.r + noise, g.g + noise, g.b + noise};
}

gfxlib::Image Picture(int w, int h, const std::vector<PaletteRgb>& palette) {
  gfxlib::Image img = gfxlib::MakeImage(w, h, 8);
  // Refilled in the palette's own order, because pixels hold the quantiser's indices into that
  // palette. Each entry is packed as 0xRRGGBB.
  img.palette.clear();
  for (const PaletteRgb& c : palette) img.palette.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
  return img;
}

// Desert textures: 64 x 64 terrain tiles and sprites whose first texel is the colour key.
constexpr int kSide = 64;

Rgb DesertFairway(int x, int y) {
  const float n = Hash(x, y, 1);
  // Bands are 8 texels high, so a light and dark pair takes 16 and four pairs fill the 64 rows;
  // the stripes continue across a tile's edge.
  const bool stripe = ((y / 8) & 1) != 0;
  Rgb c = stripe ? Rgb{120, 160, 60} : Rgb{105, 145, 50};
  return Mix(c, {150, 150, 70}, n * 0.25f);
}
Rgb DesertRough(int x, int y) {
  const float n = Hash(x, y, 2);
  // The thresholds give roughly a quarter scrub, 35 percent dry grass and 40 percent sand.
  return n > 0.75f ? Rgb{110, 120, 50} : n > 0.4f ? Rgb{160, 140, 80} : Rgb{185, 160, 100};
}
Rgb DesertWaste(int x, int y) {
  // m is constant over 4 x 4 blocks and makes broad patches; n varies per texel and adds the fine
  // grain and the pebbles.
  const float n = Hash(x, y, 3), m = Hash(x / 4, y / 4, 4);
  if (n > 0.96f) return {120, 90, 70};  // pebbles
  return Mix({215, 175, 120}, {195, 145, 95}, m * 0.7f + n * 0.3f);
}
Rgb DesertGrove(int x, int y) {  // the oasis floor under the palms: tufts on sand
  const float n = Hash(x, y, 5), m = Hash(x / 3, y / 3, 6);
  // m is shared by a 3 x 3 block, so tufts come in clumps, while n picks the shade of each texel.
  if (m > 0.55f) return n > 0.5f ? Rgb{90, 120, 40} : Rgb{70, 100, 35};
  return Mix({200, 165, 110}, {160, 130, 80}, n);
}
Rgb Palm(int x, int y) {
  const float fx = (x + 0.5f) / kSide, fy = (y + 0.5f) / kSide;
  const float trunkX = 0.5f + 0.08f * std::sin(fy * 4);
  // Tested before the fronds, so the trunk wins where they overlap.
  if (fy > 0.3f && std::fabs(fx - trunkX) < 0.035f) return ((y / 3) & 1) ? Rgb{120, 80, 40} : Rgb{95, 60, 30};
  // Fronds: arcs out of the crown.
  for (int k = 0; k < 6; ++k) {
    // Six fronds 1.05 radians apart go almost exactly once round the crown.
    const float ang = -2.6f + float(k) * 1.05f;
    for (float t = 0; t < 1; t += 0.05f) {
      // The t * t term pulls a frond down as it goes out, by 0.25 at its tip, which makes it
      // droop.
      const float px = 0.5f + std::cos(ang) * 0.4f * t, py = 0.3f + std::sin(ang) * 0.25f * t + 0.25f * t * t;
      // Each step is a disc that shrinks from 0.042 at the crown outwards; the steps are short
      // enough for the discs to overlap into a line.
      if (std::hypot(fx - px, fy - py) < 0.035f * (1.2f - t)) return k % 2 ? Rgb{40, 130, 40} : Rgb{60, 160, 50};
    }
  }
  return kKey;
}
Rgb Cactus(int x, int y) {
  const float fx = (x + 0.5f) / kSide, fy = (y + 0.5f) / kSide;
  const bool trunk = std::fabs(fx - 0.5f) < 0.09f && fy > 0.1f;
  // Each arm is an upright piece plus a bar that overlaps it and reaches the trunk, so no gap
  // shows at the joints.
  const bool leftArm = (std::fabs(fx - 0.27f) < 0.06f && fy > 0.3f && fy < 0.6f) ||
                       (fx > 0.27f && fx < 0.5f && std::fabs(fy - 0.57f) < 0.05f);
  const bool rightArm = (std::fabs(fx - 0.73f) < 0.06f && fy > 0.2f && fy < 0.48f) ||
                        (fx > 0.5f && fx < 0.73f && std::fabs(fy - 0.45f) < 0.05f);
  if (!(trunk || leftArm || rightArm)) return kKey;
  return (x % 5 == 0) ? Rgb{40, 100, 40} : Rgb{70, 140, 60};
}
Rgb Rock(int x, int y) {
  const float fx = (x + 0.5f) / kSide, fy = (y + 0.5f) / kSide;
  // y grows downwards, so the last term, 0 in the middle and 0.25 at the sides, lowers the
  // shoulders; the sine makes the outline uneven.
  const float top = 0.35f + 0.1f * std::sin(fx * 9) + 0.25f * std::fabs(fx - 0.5f) * 2;
  if (fy < top || fx < 0.05f || fx > 0.95f) return kKey;
  // Light falls from the left: shade grows with fx, and the block noise roughens it.
  const float shade = (fx - 0.5f) * 0.8f + Hash(x / 3, y / 3, 9) * 0.3f;
  return Mix({175, 95, 60}, {100, 50, 35}, shade + 0.3f);
}

assetlib::Texture8 Draw(const std::string& name, Rgb (*texel)(int, int), const Quantiser& q) {
  assetlib::Texture8 t;
  t.name = name;
  t.width = t.height = kSide;
  t.pixels.resize(size_t(kSide) * kSide);
  // One call per texel, row after row, in the order Texture8 stores its pixels.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) t.pixels[size_t(y) * kSide + x] = q(texel(x, y));
  return t;
}

}  // namespace

// Order matters for the large logo: scene, darkened band, frame, then the name on top, and only
// then the encoding to BMP.
CourseLogos MakeLogos(Look look, const std::string& name, const std::vector<PaletteRgb>& palette) {
  const Quantiser q(palette);
  CourseLogos out;
  gfxlib::Image big = Picture(kLogoWidth, kLogoHeight, palette);
  constexpr int kBandTop = kLogoHeight - 30;
  for (int y = 0; y < kLogoHeight; ++y)
    for (int x = 0; x < kLogoWidth; ++x) {
      const bool frame = x < 2 || y < 2 || x >= kLogoWidth - 2 || y >= kLogoHeight - 2;
      Rgb c = LogoPixel(look, (x + 0.5f) / kLogoWidth, (y + 0.5f) / kLogoHeight, x, y);
      if (y >= kBandTop) c = Mix(c, {20, 30, 40}, 0.6f);
      big.At(x, y) = frame ? q({250, 250, 250}) : q(c);
    }
  const gamedata::LabelFont font(true, 18);
  if (font.ok())
    font.DrawCentred(big, 2, kBandTop, kLogoWidth - 2, kLogoHeight - 2, name, q({255, 255, 255}), q({24, 24, 24}));
  out.logo = gfxlib::WriteBmp(big);

  // The small logo: the same scene in a round badge; the mask is black where it shows.
  gfxlib::Image small = Picture(kSmallLogoSide, kSmallLogoSide, palette);
  gfxlib::Image mask = Picture(kSmallLogoSide, kSmallLogoSide, palette);
  // Entry 0 is reserved, so even black maps to the nearest entry from 1 up.
  const uint8_t black = q({0, 0, 0}), white = q({255, 255, 255});
  for (int y = 0; y < kSmallLogoSide; ++y)
    for (int x = 0; x < kSmallLogoSide; ++x) {
      const float fx = (x + 0.5f) / kSmallLogoSide, fy = (y + 0.5f) / kSmallLogoSide;
      // Distance from the centre as a fraction of the side: the white ring from 0.43 to 0.48 is
      // about 2.4 pixels wide.
      const float r = std::hypot(fx - 0.5f, fy - 0.5f);
      const bool inside = r < 0.48f;
      small.At(x, y) = !inside ? black : r > 0.43f ? white : q(LogoPixel(look, fx, fy, x, y));
      // Uses the same test as the logo above, so picture and mask share one outline.
      mask.At(x, y) = inside ? black : white;
    }
  out.smallLogo = gfxlib::WriteBmp(small);
  out.smallLogoMask = gfxlib::WriteBmp(mask);
  return out;
}

assetlib::PackedTextureImage DesertTextures(const std::vector<PaletteRgb>& palette) {
  // Refers to the caller's palette; the copy stored in the image has the same order, so the
  // indices fit both.
  const Quantiser q(palette);
  assetlib::PackedTextureImage image;
  image.kind = assetlib::kPackedShared;
  image.palette = palette;  // the same palette: loading the image replaces the game's
  // Four of the pack's terrain textures take the desert's colours; three sprites are new.
  image.textures = {Draw("t_fair", DesertFairway, q), Draw("t_rough", DesertRough, q),
                    Draw("t_wild", DesertWaste, q),   Draw("t_forest", DesertGrove, q),
                    Draw("palm", Palm, q),
                    Draw("cactus", Cactus, q),        Draw("rock", Rock, q)};
  return image;
}

}  // namespace courses
