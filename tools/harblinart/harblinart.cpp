// Draws the Course Manager's bitmaps: the toolbar strips (20 x 20 images on
// red, the transparent colour; normal and hot), the check boxes, the progress
// dialogs' picture, the Go Online pictures and the program icon.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gfxlib/bmpwrite.h"

namespace {
// Writes the image as DIR/id.bmp. The directory must exist already, as opening the stream does not
// create it; a failed open is reported as false.
bool Save(const std::string& dir, int id, const gfxlib::Image& img) {
  gfxlib::Bytes b = gfxlib::WriteBmp(img);
  std::ofstream out(dir + "/" + std::to_string(id) + ".bmp", std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

// Symbol s of the toolbar strips: 0 down arrow (update), 1 cross (uninstall),
// 2 globe (go online), 3 question mark (help).
bool InSymbol(int s, int x, int y) {
  // Shapes are tested relative to (10, 10), so dx and dy run from -10 to 9 in a 20 x 20 cell.
  int dx = x - 10, dy = y - 10;
  switch (s) {
    case 0:
      // The shaft is 5 pixels wide; the head's half-width is 8 - dy, so it shrinks from 5 at dy 3
      // to 0 at the tip, dy 8.
      return (dx >= -2 && dx <= 2 && dy >= -8 && dy <= 2) || (dy > 2 && dy <= 8 && dx * dx <= (8 - dy) * (8 - dy));
    case 1:
      // Each diagonal is a band where the difference or the sum of dx and dy is at most 2 either
      // way, cut off at 7 columns from the centre.
      return (dx - dy) * (dx - dy) <= 4 && dx >= -7 && dx <= 7 ? true : (dx + dy) * (dx + dy) <= 4 && dx >= -7 && dx <= 7;
    case 2: {
      int r = dx * dx + dy * dy;
      // Inside radius 8, this keeps the rim (squared radius 49 to 64), both axes and an elliptical
      // band that serves as the curved meridians, near dx 4 and -4 around the middle.
      return r <= 64 && (r >= 49 || dx == 0 || dy == 0 || (dx * dx * 4 + dy * dy <= 70 && dx * dx * 4 + dy * dy >= 40));
    }
    default: {
      int r = dx * dx + (dy + 3) * (dy + 3);
      // The hook is a ring centred 3 rows higher with its lower left quarter removed. The stem
      // ends at dy 4 and the dot starts at dy 6, which leaves one blank row.
      return (r >= 12 && r <= 30 && !(dy > -3 && dx < 0)) || (dx >= -1 && dx <= 1 && dy >= 1 && dy <= 4) ||
             (dx >= -1 && dx <= 1 && dy >= 6 && dy <= 8);
    }
  }
}

// The strip holds symbols first to first + count - 1, which must stay within 0 to 3 because they
// index the four colours.
gfxlib::Image Strip(int first, int count, bool hot) {
  const uint32_t colours[4] = {0x006000, 0xA00000, 0x004090, 0x806000};
  gfxlib::Image img = gfxlib::MakeImage(20 * count, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20 * count; ++x) {
      int s = first + x / 20;
      uint32_t c = colours[s];
      // Lightens the symbol by raising its dark channels: 0x006000 becomes 0x406040. The red
      // background is not touched, so it stays the transparent colour.
      if (hot) c |= 0x404040;
      img.At(x, y) = InSymbol(s, x % 20, y) ? c : 0xFF0000;
    }
  return img;
}

gfxlib::Image CheckBox(bool checked) {
  gfxlib::Image img = gfxlib::MakeImage(16, 16, 24, 0xFFFFFF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool border = x == 0 || y == 0 || x == 15 || y == 15;
      // The two strokes must share a column to join: at x 6 both cover y 9 to 11.
      bool tick = checked && ((x >= 3 && x <= 6 && y - x >= 3 && y - x <= 5) || (x >= 6 && x <= 12 && x + y >= 15 && x + y <= 17));
      if (border) img.At(x, y) = 0x404040;
      else if (tick) img.At(x, y) = 0x008000;
    }
  return img;
}

// A handheld beside a desktop screen, joined by an arrow.
gfxlib::Image SyncPicture() {
  gfxlib::Image img = gfxlib::MakeImage(48, 32, 24, 0xC0C0C0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      // Each device is a dark rectangle with a light blue screen inset. The later tests overwrite
      // the earlier ones where shapes overlap.
      if (x >= 4 && x < 16 && y >= 4 && y < 28) img.At(x, y) = (x >= 6 && x < 14 && y >= 7 && y < 20) ? 0x80C0FF : 0x303030;
      if (x >= 28 && x < 46 && y >= 6 && y < 22) img.At(x, y) = (x >= 30 && x < 44 && y >= 8 && y < 20) ? 0x80C0FF : 0x303030;
      if (x >= 34 && x < 40 && y >= 22 && y < 27) img.At(x, y) = 0x303030;
      if (y == 15 && x >= 18 && x < 26) img.At(x, y) = 0x0000FF;
      // The arrow head's half-height is 25 - x, so it narrows from 3 rows either side at x 22 to
      // the single row 15 at x 25.
      if (x >= 22 && x < 26 && y - 15 <= 26 - x - 1 && 15 - y <= 26 - x - 1) img.At(x, y) = 0x0000FF;
    }
  return img;
}

// The pictures of the Go Online dialogs, 48 x 48 on grey: 148 a desktop
// screen with a broken line to a globe, 160 a handheld with a question mark,
// 163 a handheld with a tick, 164 two turning arrows.
gfxlib::Image OnlinePicture(int id) {
  gfxlib::Image img = gfxlib::MakeImage(48, 48, 24, 0xC0C0C0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // A reference into the image, so each assignment paints the pixel and the last one that
      // matches wins.
      uint32_t& c = img.At(x, y);
      bool handheld = x >= 12 && x < 36 && y >= 4 && y < 44;
      bool screen = x >= 15 && x < 33 && y >= 8 && y < 32;
      if (id == 148) {
        if (x >= 2 && x < 22 && y >= 10 && y < 26) c = (x >= 4 && x < 20 && y >= 12 && y < 24) ? 0x80C0FF : 0x303030;
        if (x >= 8 && x < 16 && y >= 26 && y < 30) c = 0x303030;
        int dx = x - 38, dy = y - 18;
        if (dx * dx + dy * dy <= 64) c = (dx == 0 || dy == 0 || dx * dx + dy * dy >= 49) ? 0x004090 : 0x60A0E0;
        // Dashes of two pixels: x 24, 25, 28 and 29 are painted, stopping short of the globe,
        // whose left edge is x 30.
        if (y == 18 && x >= 22 && x < 30 && x % 4 < 2) c = 0xC00000;
      } else if (id == 160 || id == 163) {
        if (handheld) c = screen ? 0xFFFFFF : 0x303030;
        int dx = x - 24, dy = y - 17;
        // The question mark is the ring, stem and dot again, with wider gaps; the tick's strokes
        // meet at x 22, both covering y 23 to 26.
        bool mark = id == 160 ? ((dx * dx + dy * dy >= 16 && dx * dx + dy * dy <= 30 && !(dy > 0 && dx < 0)) ||
                                 (dx >= -1 && dx <= 1 && dy >= 4 && dy <= 8) || (dx >= -1 && dx <= 1 && dy >= 10 && dy <= 12))
                              : ((x >= 17 && x <= 22 && y - x >= 1 && y - x <= 4) || (x >= 22 && x <= 31 && x + y >= 45 && x + y <= 48));
        if (screen && mark) c = id == 160 ? 0x0000C0 : 0x008000;
        if (x >= 21 && x < 27 && y >= 36 && y < 40) c = 0x808080;
      } else {
        // Every id other than the three above ends here.
        int dx = x - 24, dy = y - 24, r = dx * dx + dy * dy;
        // A ring of radius 14 to 18, split into two arcs by gaps right of the top and left of the
        // bottom.
        if (r >= 196 && r <= 324 && !(dx > 0 && dy < 0 && dx < 8) && !(dx < 0 && dy > 0 && dx > -8)) c = 0x008000;
        // The arrow head sits in the top gap, bounded by two slanted edges and cut off at dx 7.
        if (dx >= 0 && dx < 8 && dy >= -22 && dy <= -10 && dx <= dy + 22 && dx <= -10 - dy + 8) c = 0x008000;
      }
    }
  return img;
}

gfxlib::Image Icon() {
  gfxlib::Image img = gfxlib::MakeImage(32, 32, 24, 0x208020);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The ball has radius 4 around (16, 20); the pole ends at y 17 and the flag starts one
      // column to its right.
      int dx = x - 16, dy = y - 20;
      if (dx * dx + dy * dy <= 16) img.At(x, y) = 0xFFFFFF;
      if (x == 20 && y >= 4 && y < 18) img.At(x, y) = 0x000000;
      if (x > 20 && x < 27 && y >= 4 && y < 8) img.At(x, y) = 0xFF0000;
    }
  return img;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: harblin_art DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  // The chain stops at the first failed save, and the loop below then draws nothing more; files
  // already written stay in the directory.
  bool ok = Save(dir, 139, Strip(0, 3, false)) && Save(dir, 137, Strip(0, 3, true)) &&
            Save(dir, 138, Strip(3, 1, false)) && Save(dir, 136, Strip(3, 1, true)) && Save(dir, 142, CheckBox(false)) &&
            Save(dir, 143, CheckBox(true)) && Save(dir, 141, SyncPicture()) && Save(dir, 128, Icon());
  for (int id : {148, 160, 163, 164}) ok = ok && Save(dir, id, OnlinePicture(id));
  return ok ? 0 : 1;
}
