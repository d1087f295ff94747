// Draws the install library's pictures (a handheld sliding into its cradle) and
// its "device found" chime:
//   ox2inst_art OUTDIR
// writes OUTDIR/101.bmp .. 108.bmp and OUTDIR/110.wav.
//
// The plain pieces are cut from one drawn background (cradle and cable on the
// canvas's light grey), at the places the animation draws them, so that they
// join without seams. Masked pieces: the mask is black where the piece is and
// white elsewhere; the image is black outside the piece.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gfxlib/bmpwrite.h"
#include "tools/gfxlib/wavewrite.h"

namespace {

using gfxlib::Image;

constexpr int kCanvasW = 200, kCanvasH = 312;
constexpr uint32_t kGrey = 0xC0C0C0;  // the light grey stock brush
constexpr int kDeviceW = 120, kDeviceH = 196;
constexpr int kFrontW = 99, kFrontH = 44;

void Fill(Image& im, int x0, int y0, int x1, int y1, uint32_t c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (x >= 0 && y >= 0 && x < im.width && y < im.height) im.At(x, y) = c;
}

// Inside a rectangle with corners rounded by r.
bool InRounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
  if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
  int cx = x < x0 + r ? x0 + r : (x >= x1 - r ? x1 - r - 1 : x);
  int cy = y < y0 + r ? y0 + r : (y >= y1 - r ? y1 - r - 1 : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

void FillRounded(Image& im, int x0, int y0, int x1, int y1, int r, uint32_t c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (InRounded(x, y, x0, y0, x1, y1, r) && x >= 0 && y >= 0 && x < im.width && y < im.height) im.At(x, y) = c;
}

void Disc(Image& im, int cx, int cy, int r, uint32_t c) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < im.width && y < im.height)
        im.At(x, y) = c;
}

// The canvas without the device: the cradle's body, its slot, and the cable
// running from the cradle's back out to the right edge.
Image Background() {
  Image bg = gfxlib::MakeImage(kCanvasW, kCanvasH, 24, kGrey);
  // Shadow on the desk, then the body with a lighter top face and the slot.
  Fill(bg, 8, 296, 196, 302, 0xA8A8A8);
  FillRounded(bg, 4, 230, 196, 298, 10, 0x404858);
  FillRounded(bg, 4, 230, 196, 246, 8, 0x687488);
  Fill(bg, 12, 234, 140, 240, 0x202428);
  // Cable: a thick dark line leaving the cradle's back and bending to the right edge.
  for (int t = 0; t <= 400; ++t) {
    double s = t / 400.0;
    double x = 150 + 50 * s, y = 236 - 56 * std::sin(s * 1.5707963);
    Disc(bg, int(x), int(y), 3, 0x181818);
  }
  // Plug where the cable enters the cradle.
  Fill(bg, 140, 226, 160, 240, 0x303030);
  Fill(bg, 144, 222, 156, 226, 0xB0B0B0);
  return bg;
}

Image Cut(const Image& src, int x, int y, int w, int h) {
  Image out = gfxlib::MakeImage(w, h, 24);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.At(i, j) = src.At(x + i, y + j);
  return out;
}

bool InDevice(int x, int y) { return InRounded(x, y, 0, 0, kDeviceW, kDeviceH, 14); }

// The handheld: body, buttons and a screen that is blank or shows the title.
Image Device(bool title) {
  Image im = gfxlib::MakeImage(kDeviceW, kDeviceH, 24, 0);
  for (int y = 0; y < kDeviceH; ++y)
    for (int x = 0; x < kDeviceW; ++x)
      if (InDevice(x, y)) im.At(x, y) = (x < 4 || y < 4) ? 0x9CA4B4 : 0x6C7484;
  FillRounded(im, 8, 8, kDeviceW - 8, 150, 6, 0x30343C);
  // The screen, 96 x 128.
  const int sx = 12, sy = 14, sw = 96, sh = 128;
  if (!title) {
    Fill(im, sx, sy, sx + sw, sy + sh, 0x5A6A5E);
  } else {
    Fill(im, sx, sy, sx + sw, sy + 70, 0x78B8F0);   // sky
    Fill(im, sx, sy + 70, sx + sw, sy + sh, 0x2E9A3A);  // fairway
    for (int y = sy + 60; y < sy + 90; ++y)        // the green, a flat oval
      for (int x = sx; x < sx + sw; ++x) {
        double dx = (x - (sx + 62)) / 30.0, dy = (y - (sy + 78)) / 9.0;
        if (dx * dx + dy * dy <= 1) im.At(x, y) = 0x52C85A;
      }
    Fill(im, sx + 64, sy + 44, sx + 66, sy + 78, 0xF0F0F0);  // pin
    Fill(im, sx + 66, sy + 44, sx + 80, sy + 52, 0xE02020);  // flag
    Disc(im, sx + 30, sy + 104, 4, 0xFFFFFF);                  // ball
    Fill(im, sx + 8, sy + 10, sx + sw - 8, sy + 30, 0xF8D030);  // title banner
    Fill(im, sx + 12, sy + 14, sx + sw - 12, sy + 26, 0xC03018);
    for (int i = 0; i < 8; ++i) Fill(im, sx + 16 + i * 8, sy + 17, sx + 21 + i * 8, sy + 23, 0xF8F0E0);
  }
  // Four buttons and the pad below the screen.
  for (int x : {16, 36, 84, 104}) Disc(im, x, 172, 7, 0x3C4450);
  Disc(im, kDeviceW / 2, 172, 10, 0x2C3440);
  return im;
}

Image DeviceMask() {
  Image m = gfxlib::MakeImage(kDeviceW, kDeviceH, 24, 0xFFFFFF);
  for (int y = 0; y < kDeviceH; ++y)
    for (int x = 0; x < kDeviceW; ++x)
      if (InDevice(x, y)) m.At(x, y) = 0;
  return m;
}

// The front lip of the cradle that hides the foot of the docked device's
// right side, with the charge light.
bool InFront(int x, int y) {
  if (y < 25 || y >= kFrontH) return false;
  return InRounded(x, y, 0, 25, kFrontW - 4, kFrontH, 6);
}

Image Front(bool mask) {
  Image im = gfxlib::MakeImage(kFrontW, kFrontH, 24, mask ? 0xFFFFFF : 0);
  for (int y = 0; y < kFrontH; ++y)
    for (int x = 0; x < kFrontW; ++x)
      if (InFront(x, y)) im.At(x, y) = mask ? 0 : (y < 29 ? 0x8894A8 : 0x505A6C);
  if (!mask) Disc(im, 70, 35, 3, 0x40F040);
  return im;
}

// A short rising chime, 8-bit mono at 11025 Hz.
gfxlib::Bytes Chime() {
  gfxlib::WaveFormat f;
  const int rate = int(f.samplesPerSec);
  const int n = rate * 4 / 10;
  gfxlib::Bytes s(size_t(n), 128);
  for (int i = 0; i < n; ++i) {
    double t = double(i) / rate;
    double freq = i < n / 2 ? 880.0 : 1318.5;
    double env = std::exp(-6.0 * std::fmod(t, 0.2));
    s[size_t(i)] = uint8_t(128 + 90 * env * std::sin(2 * 3.14159265358979 * freq * t));
  }
  return gfxlib::WriteWave(f, s);
}

bool Save(const std::string& path, const gfxlib::Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ox2inst_art OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  Image bg = Background();
  struct Piece {
    int id;
    Image image;
  } pieces[] = {
      {101, Device(true)},
      {102, Cut(bg, 101, 168, 99, 41)},  // cable
      {103, Front(false)},
      {104, Front(true)},
      {105, Cut(bg, 101, 209, 99, 20)},  // cable end
      {106, Device(false)},
      {107, DeviceMask()},
      {108, Cut(bg, 0, 165, kCanvasW, kCanvasH - 165)},  // cradle base
  };
  for (const Piece& p : pieces)
    if (!Save(dir + "/" + std::to_string(p.id) + ".bmp", gfxlib::WriteBmp(p.image))) {
      std::fprintf(stderr, "ox2inst_art: cannot write %s/%d.bmp\n", dir.c_str(), p.id);
      return 1;
    }
  if (!Save(dir + "/110.wav", Chime())) {
    std::fprintf(stderr, "ox2inst_art: cannot write %s/110.wav\n", dir.c_str());
    return 1;
  }
  return 0;
}
