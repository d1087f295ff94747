#include "tools/gamedata/popupbanks.h"

#include <algorithm>
#include <cmath>

#include "tools/gamedata/bankart.h"

namespace gamedata {
namespace {

using gfxlib::Image;

// Confetti over the top of the picture: small slanted strips in the cloth colours, placed by a
// fixed sequence so that every build draws the same picture.
void Confetti(Image& img, int y0, int y1, int count) {
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  for (int i = 0; i < count; ++i) {
    const int x = next(img.width), y = y0 + next(y1 - y0);
    const uint8_t c = Ramp(kCloth[next(7)], 0.55f + 0.1f * float(next(4)));
    const int len = 3 + next(3);
    const bool slant = next(2) != 0;
    for (int k = 0; k < len; ++k) FillArea(img, x + (slant ? k : 0), y + k, x + (slant ? k : 0) + 2, y + k + 1, c);
  }
}

// A cup on a stem and a foot, its top centre at (cx, top).
void Trophy(Image& img, int cx, int top) {
  const uint8_t gold = Ramp(kCloth[kClothGold], 0.7f), shade = Ramp(kCloth[kClothGold], 0.4f);
  FillOval(img, float(cx), float(top + 6), 11, 9, gold);
  FillArea(img, cx - 11, top, cx + 12, top + 6, gold);
  FillArea(img, cx - 2, top + 14, cx + 3, top + 20, shade);
  FillArea(img, cx - 8, top + 20, cx + 9, top + 24, gold);
  FillOval(img, float(cx - 12), float(top + 6), 3, 5, shade);  // handles
  FillOval(img, float(cx + 12), float(top + 6), 3, 5, shade);
  FillArea(img, cx - 6, top + 2, cx - 3, top + 11, Ramp(kCloth[kClothGold], 0.95f));  // shine
}

// A podium block with its place number.
void Block(Image& img, int x0, int top, int x1, int bottom, RampInfo ramp, const std::string& place, const LabelFont& font) {
  for (int y = top; y < bottom; ++y)
    FillArea(img, x0, y, x1, y + 1, Ramp(ramp, 0.75f - 0.3f * float(y - top) / float(bottom - top)));
  FrameArea(img, x0, top, x1, bottom, Ramp(ramp, 0.95f), kInk);
  font.DrawCentred(img, x0, top + 2, x1, std::min(bottom, top + 22), place, kWhite, kInk);
}

// The ranking's background: confetti over a night sky and the title, the dark panel the names
// are painted on (winner at y 90, the others from y 130), and a podium on the lawn below.
Image CongratulationsPicture(const BankFonts& f) {
  Image img = BlankImage(240, 294, kInk);
  for (int y = 0; y < 232; ++y) FillArea(img, 0, y, 240, y + 1, Ramp(kSky, 0.05f + 0.35f * y / 232.0f));
  Confetti(img, 0, 80, 70);
  f.big.DrawCentred(img, 0, 10, 240, 42, "Congratulations!", kYellow, kInk);
  f.label.DrawCentred(img, 0, 48, 240, 64, "The final ranking", kWhite, kInk);
  FillArea(img, 4, 80, 236, 226, kKey);
  FrameArea(img, 4, 80, 236, 226, kPanelLight, kPanelMid);
  FrameArea(img, 5, 81, 235, 225, kPanelMid, kPanelDark);
  FillArea(img, 24, 124, 216, 125, Ramp(kCloth[kClothGold], 0.6f));  // under the winner
  for (int y = 226; y < 294; ++y) FillArea(img, 0, y, 240, y + 1, Ramp(kGrass, ((y - 226) / 6) % 2 ? 0.5f : 0.6f));
  Block(img, 22, 262, 82, 294, kGreys, "2", f.title);
  Block(img, 82, 250, 142, 294, kCloth[kClothGold], "1", f.title);
  Block(img, 142, 272, 196, 294, kCloth[kClothOrange], "3", f.title);
  Trophy(img, 112, 226);
  return img;
}

// The ending: the sun going down behind the last green, the flag still up.
Image EndingPicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  const int horizon = 176;
  for (int y = 0; y < horizon; ++y) {
    const float t = float(y) / horizon;
    const uint8_t c = t < 0.55f ? Ramp(kSky, 0.05f + 0.6f * t / 0.55f) : Ramp(kCloth[kClothOrange], 0.4f + 0.55f * (t - 0.55f) / 0.45f);
    FillArea(img, 0, y, 240, y + 1, c);
  }
  FillOval(img, 150, float(horizon), 30, 30, Ramp(kCloth[kClothGold], 0.95f));
  FillOval(img, 150, float(horizon), 22, 22, kYellow);
  for (int x = 0; x < 240; ++x) {  // hills and the tree line against the sun
    const int h = 14 + int(8 * std::sin(x * 0.035f + 0.6f) + 4 * std::sin(x * 0.23f) + 2 * std::sin(x * 0.9f));
    FillArea(img, x, horizon - h, x + 1, horizon + 1, Ramp(kLeaf, 0.06f));
  }
  for (int y = horizon; y < 320; ++y) {
    const float t = float(y - horizon) / float(320 - horizon);
    FillArea(img, 0, y, 240, y + 1, Ramp(kLeaf, 0.12f + 0.2f * t));
    const int half = 8 + int(t * 120), mid = 100 - int(t * 40);
    FillArea(img, mid - half, y, mid + half, y + 1, Ramp(kGrass, 0.2f + 0.25f * t));
  }
  FillOval(img, 102, float(horizon + 10), 34, 7, Ramp(kGrass, 0.45f));  // the green
  FillArea(img, 110, horizon - 16, 111, horizon + 9, Ramp(kGreys, 0.9f));
  for (int k = 0; k < 7; ++k) FillArea(img, 111, horizon - 16 + k, 121 - k, horizon - 15 + k, kRed);
  FillOval(img, 110, float(horizon + 9), 2.5f, 1.2f, kInk);  // the cup
  f.big.DrawCentred(img, 0, 30, 240, 62, "THE END", kYellow, kInk);
  f.label.DrawCentred(img, 0, 66, 240, 82, "Thank you for playing", kWhite, kInk);
  f.title.DrawCentred(img, 0, 286, 240, 312, "Ulmex 3D Golf", kYellow, kInk);
  return img;
}

}  // namespace

bool CongratulationsBankPictures(std::vector<BankPicture>* out, std::string* error) {
  const BankFonts f;
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  out->push_back({6000, 0, CongratulationsPicture(f)});
  out->push_back({6001, 0, LabelButton(38, 22, "OK", Face::kNormal, f.label)});
  out->push_back({6002, 0, LabelButton(38, 22, "OK", Face::kLit, f.label)});
  return true;
}

bool EndingBankPictures(std::vector<BankPicture>* out, std::string* error) {
  const BankFonts f;
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  out->push_back({10000, 0, EndingPicture(f)});
  return true;
}

}  // namespace gamedata
