/*
 * Draws the plain parts that buttons and panels are built from, straight into 8-bit images whose
 * pixels are palette entries. BlankImage supplies an image with the game palette, FillArea does
 * the clipping for FrameArea and FaceRect, and LabelButton puts a label on a face. Later drawing
 * covers earlier drawing, so the order of calls matters.
 */
#include "tools/gamedata/bankart.h"

#include <algorithm>

namespace gamedata {

bool BankFontsReady(const BankFonts& f, std::string* error) {
  if (f.ok()) return true;
  *error = "the game's font files are missing (DejaVuSansCondensed, DejaVuSansCondensed-Bold); install fonts-dejavu-extra";
  return false;
}

gfxlib::Image BlankImage(int w, int h, uint8_t fill) {
  gfxlib::Image img = gfxlib::MakeImage(w, h, 8, fill);
  // The palette is rebuilt in GamePalette order so that a pixel value means the same entry in
  // both; each colour is packed as 0xRRGGBB.
  img.palette.clear();
  for (const PaletteRgb& c : GamePalette()) img.palette.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
  return img;
}

void FillArea(gfxlib::Image& img, int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) img.At(x, y) = c;
}

void FrameArea(gfxlib::Image& img, int x0, int y0, int x1, int y1, uint8_t light, uint8_t dark) {
  FillArea(img, x0, y0, x1, y0 + 1, light);
  FillArea(img, x0, y0, x0 + 1, y1, light);
  // Dark goes on after light, so the top right and bottom left corners end up dark.
  FillArea(img, x0, y1 - 1, x1, y1, dark);
  FillArea(img, x1 - 1, y0, x1, y1, dark);
}

void FillOval(gfxlib::Image& img, float cx, float cy, float rx, float ry, uint8_t c) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = std::max(0, int(cy - ry)); y <= std::min(img.height - 1, int(cy + ry)); ++y)
    for (int x = std::max(0, int(cx - rx)); x <= std::min(img.width - 1, int(cx + rx)); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) img.At(x, y) = c;
    }
}

void FaceRect(gfxlib::Image& img, int x0, int y0, int x1, int y1, Face face) {
  const RampInfo ramp = face == Face::kLit ? kCloth[kClothOrange] : face == Face::kLight ? kGreys : kCloth[kClothNavy];
  for (int y = y0; y < y1; ++y) {
    // t runs from 0 on the top row to 1 on the bottom row; a face one row high takes 0.5, which
    // avoids dividing by zero.
    const float t = y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.5f;
    const float level = face == Face::kLight ? 0.95f - 0.15f * t : 0.62f - 0.35f * t;
    FillArea(img, x0, y, x1, y + 1, Ramp(ramp, level));
  }
  FrameArea(img, x0, y0, x1, y1, face == Face::kLight ? kWhite : kPanelLight, kInk);
}

gfxlib::Image LabelButton(int w, int h, const std::string& label, Face face, const LabelFont& font) {
  gfxlib::Image img = BlankImage(w, h, kInk);
  FaceRect(img, 0, 0, w, h, face);
  font.DrawCentred(img, 0, 0, w, h, label, face == Face::kLit ? kWhite : kYellow, kInk);
  return img;
}

}  // namespace gamedata
