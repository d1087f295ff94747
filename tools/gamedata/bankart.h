// The look shared by every bank the tools make: navy faces shaded top to bottom, a light bevel
// above and an ink edge below, labels in the condensed bold face, white or yellow with an ink
// outline; highlighted and pressed faces turn orange.
#pragma once

#include <string>

#include "tools/gamedata/font.h"
#include "tools/gamedata/palette.h"
#include "tools/gfxlib/bmpwrite.h"

namespace gamedata {

struct BankFonts {
  LabelFont label{true, 11}, small{true, 9}, title{true, 14}, big{true, 20}, text{false, 10};
  bool ok() const { return label.ok() && small.ok() && title.ok() && big.ok() && text.ok(); }
};
// False with the message naming the missing font package.
bool BankFontsReady(const BankFonts& f, std::string* error);

// An 8-bit image in the game palette filled with one entry.
gfxlib::Image BlankImage(int w, int h, uint8_t fill);
void FillArea(gfxlib::Image& img, int x0, int y0, int x1, int y1, uint8_t c);
// A one-pixel frame: light top and left, dark bottom and right.
void FrameArea(gfxlib::Image& img, int x0, int y0, int x1, int y1, uint8_t light, uint8_t dark);
void FillOval(gfxlib::Image& img, float cx, float cy, float rx, float ry, uint8_t c);

enum class Face { kNormal, kLit, kLight };
// A bevelled face over the rectangle.
void FaceRect(gfxlib::Image& img, int x0, int y0, int x1, int y1, Face face);
// A face with a centred label.
gfxlib::Image LabelButton(int w, int h, const std::string& label, Face face, const LabelFont& font);

}  // namespace gamedata
