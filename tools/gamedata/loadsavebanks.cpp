/*
 * Paints the background pictures of the load and save dialogs, one 240 by 320 picture per bank.
 * Both public functions go through Make, which checks the fonts and has DialogPicture paint the
 * layers from back to front: the landscape, the title band with its small picture, then the hint
 * strip. The two dialogs differ only in texts, title picture and picture number.
 */
#include "tools/gamedata/loadsavebanks.h"

#include <cmath>

#include "tools/gamedata/bankart.h"

namespace gamedata {
namespace {

using gfxlib::Image;

// The rows between which the slots lie; the title band and the hint strip are placed from these,
// so a change here moves both.
constexpr int kSlotsTop = 35, kSlotsBottom = 270;

// An evening course: a warm sky over rolling fairways, a flag on the far green.
void EveningCourse(Image& img) {
  const int horizon = 150;
  // The top 90 rows run up the sky ramp from 0.15 to about 0.69; from row 90, where t reaches 0.6,
  // orange takes over.
  for (int y = 0; y < horizon; ++y) {
    const float t = float(y) / float(horizon);
    FillArea(img, 0, y, img.width, y + 1, t < 0.6f ? Ramp(kSky, 0.15f + 0.9f * t) : Ramp(kCloth[kClothOrange], 0.5f + 0.6f * (t - 0.6f)));
  }
  FillOval(img, 60, float(horizon - 6), 16, 16, Ramp(kCloth[kClothGold], 0.9f));  // the setting sun
  // The two waves add up to less than 7 either way, so each column of the tree line is at least 1
  // pixel high. It is drawn after the sun and hides part of it.
  for (int x = 0; x < img.width; ++x) {
    const int h = 8 + int(4 * std::sin(x * 0.17f) + 3 * std::sin(x * 0.05f + 0.7f));
    FillArea(img, x, horizon - h, x + 1, horizon, Ramp(kLeaf, 0.12f + 0.04f * std::sin(x * 1.3f)));
  }
  for (int y = horizon; y < img.height; ++y) {
    const float t = float(y - horizon) / float(img.height - horizon);
    for (int x = 0; x < img.width; ++x) {
      const float wave = 10 * std::sin(x * 0.03f + t * 6.0f);
      // The half width grows from 12 at the horizon to nearly 82 at the bottom, while the centre
      // drifts left by up to 80, which gives the look of distance. The mowing stripes below change
      // every 9 rows.
      const bool fairway = std::fabs(x - 150 + t * 80 + wave) < 12 + t * 70;
      img.At(x, y) = fairway ? Ramp(kGrass, ((y - horizon) / 9) % 2 ? 0.5f : 0.62f) : Ramp(kLeaf, 0.3f + 0.25f * t);
    }
  }
  FillOval(img, 168, float(horizon + 5), 18, 4, Ramp(kGrass, 0.8f));
  FillArea(img, 168, horizon - 14, 169, horizon + 5, kWhite);
  // Each row is one pixel shorter than the one above, from 8 down to 4, so the flag tapers.
  for (int k = 0; k < 5; ++k) FillArea(img, 169, horizon - 14 + k, 177 - k, horizon - 13 + k, kRed);
}

// The title band over the slots, with a small picture at its left.
void TitleBand(Image& img, const BankFonts& f, const char* title) {
  FaceRect(img, 0, 0, img.width, kSlotsTop - 4, Face::kNormal);
  f.title.Draw(img, 34, 22, title, kYellow, kInk);
}

// A golf ball on a tee, for the load dialog's title.
void BallOnTee(Image& img, int x, int y) {
  FillArea(img, x - 1, y + 6, x + 2, y + 12, Ramp(kBark, 0.75f));
  FillArea(img, x - 4, y + 5, x + 5, y + 7, Ramp(kBark, 0.85f));
  FillOval(img, float(x) + 0.5f, float(y), 7, 7, kWhite);
  // Four grey dimples, 2 pixels apart, alternately 2 rows above and 1 row below the centre.
  for (int k = 0; k < 4; ++k) img.At(x - 3 + 2 * k, y - 2 + (k % 2) * 3) = Ramp(kGreys, 0.7f);
}

// A score card with a pencil, for the save dialog's title.
void CardAndPencil(Image& img, int x, int y) {
  FillArea(img, x, y, x + 16, y + 20, kWhite);
  FrameArea(img, x, y, x + 16, y + 20, kWhite, Ramp(kGreys, 0.5f));
  for (int r = 0; r < 4; ++r) FillArea(img, x + 2, y + 4 + 4 * r, x + 14, y + 5 + 4 * r, Ramp(kSky, 0.35f));
  // The pencil climbs one row per step to the right; the first two steps are partly inked over as
  // its point.
  for (int k = 0; k < 14; ++k) {
    FillArea(img, x + 8 + k, y + 18 - k, x + 11 + k, y + 19 - k, Ramp(kCloth[kClothGold], 0.8f));
    if (k < 2) FillArea(img, x + 8 + k, y + 18 - k, x + 10 + k, y + 19 - k, kInk);
  }
}

// The strip under the slots, beside the Cancel button.
void HintStrip(Image& img, const BankFonts& f, const char* hint) {
  FillArea(img, 0, kSlotsBottom, img.width, img.height, kInk);
  FaceRect(img, 4, kSlotsBottom + 2, 160, kSlotsBottom + 21, Face::kNormal);
  f.small.DrawCentred(img, 4, kSlotsBottom + 2, 160, kSlotsBottom + 21, hint, kWhite, kInk);
}

Image DialogPicture(const BankFonts& f, bool save) {
  // The landscape covers the whole picture, so it has to be painted before the band and the strip.
  Image img = BlankImage(240, 320, kInk);
  EveningCourse(img);
  TitleBand(img, f, save ? "Save Game" : "Load Game");
  if (save)
    CardAndPencil(img, 8, 6);
  else
    BallOnTee(img, 17, 11);
  HintStrip(img, f, save ? "Tap a slot to keep your round" : "Tap a saved round to play on");
  return img;
}

bool Make(std::vector<BankPicture>* out, std::string* error, bool save) {
  const BankFonts f;
  // Checked before the list is cleared, so a missing font leaves the caller's list unchanged.
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  out->push_back({uint16_t(save ? 8000 : 7000), 0, DialogPicture(f, save)});
  return true;
}

}  // namespace

bool LoadGameBankPictures(std::vector<BankPicture>* out, std::string* error) { return Make(out, error, false); }
bool SaveGameBankPictures(std::vector<BankPicture>* out, std::string* error) { return Make(out, error, true); }

}  // namespace gamedata
