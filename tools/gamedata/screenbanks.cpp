/*
 * Paints the bitmaps of the title, course select and player setup screens in code, and builds the
 * whole set of screen banks. A bank function checks its fonts, clears its output and appends
 * pictures under fixed ids. BuildScreenBanks runs such functions from a table, turns each result
 * into a block and stops at the first failure. Later paint covers earlier paint, so a picture
 * starts with its background, then takes its faces and figures, and its text goes on top of them.
 */
#include "tools/gamedata/screenbanks.h"

#include <cmath>

#include "tools/gamedata/bankart.h"
#include "tools/gamedata/loadsavebanks.h"
#include "tools/gamedata/popupbanks.h"

namespace gamedata {
namespace {

using gfxlib::Image;

// A landscape under the screens: sky, a tree line, a fairway running to a green with its flag.
void Landscape(Image& img, int horizon, int bottom) {
  // The divisor is a float, so the shade climbs smoothly from 0.1 to just under 0.9: with horizon
  // 120, row 60 gets 0.5.
  for (int y = 0; y < horizon; ++y) FillArea(img, 0, y, img.width, y + 1, Ramp(kSky, 0.1f + 0.8f * y / float(horizon)));
  for (int x = 0; x < img.width; ++x) {
    // The two sines add up to at most 9 either way, so the trees stand 1 to 19 pixels high and no
    // column is left bare.
    const int h = 10 + int(5 * std::sin(x * 0.21f) + 4 * std::sin(x * 0.07f + 1.3f));
    FillArea(img, x, horizon - h, x + 1, horizon, Ramp(kLeaf, 0.18f + 0.05f * std::sin(x * 0.9f)));
  }
  // The green lies 30 pixels right of the centre; in a picture 240 wide, cx is 150. The flag, the
  // sand and the far end of the fairway are all placed from it.
  const int cx = img.width / 2 + 30;
  for (int y = horizon; y < bottom; ++y) {
    const float t = float(y - horizon) / float(bottom - horizon);
    FillArea(img, 0, y, img.width, y + 1, Ramp(kLeaf, 0.32f + 0.25f * t));
    // Perspective: towards the bottom the fairway widens and its middle drifts left. With horizon
    // 120 and bottom 294, row 207 has t = 0.5, so half is 61, mid is 120 and the strip runs from
    // 59 to 181.
    const int half = 6 + int(t * 110);
    const int mid = cx - int(t * 60);
    // The integer division by 7 makes mowing stripes seven rows deep that alternate between two
    // shades.
    FillArea(img, mid - half, y, mid + half, y + 1, Ramp(kGrass, ((y - horizon) / 7) % 2 ? 0.55f : 0.68f));
  }
  FillOval(img, float(cx), float(horizon + 4), 22, 5, Ramp(kGrass, 0.82f));
  FillArea(img, cx, horizon - 18, cx + 1, horizon + 3, kWhite);
  // The flag tapers as it goes down: its first row is 9 pixels wide, its sixth 4.
  for (int k = 0; k < 6; ++k) FillArea(img, cx + 1, horizon - 18 + k, cx + 10 - k, horizon - 17 + k, kRed);
  FillOval(img, float(cx - 70), float(horizon + 40), 18, 6, Ramp(kSand, 0.75f));
}

// The title: the landscape, the game's name and the four button rows' panel.
Image TitlePicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  // The landscape stops at row 294, so the rows below it keep the ink of the blank image.
  Landscape(img, 120, 294);
  f.big.DrawCentred(img, 0, 22, 240, 52, "Ulmex 3D Golf", kYellow, kInk);
  f.label.DrawCentred(img, 0, 54, 240, 70, "Zentrik,inc.", kWhite, kInk);
  // Only the panel behind the buttons is painted here. The four 79 by 19 buttons are separate
  // pictures of the bank, so each can be swapped for its lit form.
  FaceRect(img, 9, 172, 100, 275, Face::kNormal);
  f.text.Draw(img, 112, 288, "Version 1.01", kWhite, kInk);
  return img;
}

// An arrow button pointing left or right.
Image ArrowButton(bool right, bool lit) {
  Image img = BlankImage(39, 39, kInk);
  FaceRect(img, 0, 0, 39, 39, lit ? Face::kLit : Face::kNormal);
  // Twelve columns form a triangle centred on row 19. Column k covers rows 8 + k to 30 - k, so it
  // shrinks from 23 pixels to 1; k moves x right or left, which puts the tip at x 24 or x 14.
  for (int k = 0; k < 12; ++k) {
    const int x = right ? 13 + k : 25 - k;
    FillArea(img, x, 19 - (11 - k), x + 1, 20 + (11 - k), lit ? kWhite : kYellow);
  }
  return img;
}

Image CourseSelectPicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  Landscape(img, 60, 320);
  FaceRect(img, 0, 0, 240, 22, Face::kNormal);
  f.title.Draw(img, 6, 16, "Select Course", kYellow, kInk);
  // The frame the logo sits in (logos start at y 90, centred).
  FaceRect(img, 4, 82, 236, 266, Face::kNormal);
  // The dark area is inset by 4 pixels on each side, which leaves the face visible as a border.
  FillArea(img, 8, 86, 232, 262, kInk);
  return img;
}

Image CourseBand(const BankFonts& f) {
  Image img = BlankImage(121, 26, kInk);
  FaceRect(img, 0, 0, 121, 26, Face::kNormal);
  f.small.DrawCentred(img, 0, 0, 121, 26, "< Browse courses >", kWhite, kInk);
  return img;
}

// A golfer standing at address, in the golfer's shirt colour.
void Golfer(Image& img, int x0, int w, int h, int golfer, bool small) {
  // golfer indexes this table and must be 0 to 3; it also lightens the trousers in steps of 0.1.
  const ClothHue hues[4] = {kClothRed, kClothTeal, kClothGold, kClothPurple};
  const uint8_t shirt = Ramp(kCloth[hues[golfer]], 0.55f), shirtDark = Ramp(kCloth[hues[golfer]], 0.3f);
  const uint8_t skin = Ramp(kSkin, 0.6f), trousers = Ramp(kCloth[kClothNavy], 0.3f + 0.1f * golfer);
  // All body measures below are multiplied by s. The shoes end at 10 + 124 = 134 at full size,
  // inside the 140 rows of a portrait, and at about 53 when small, inside the 56 rows of a slot.
  const float cx = x0 + w / 2.0f, s = small ? 0.4f : 1.0f, top = small ? 4.0f : 10.0f;
  FillOval(img, cx, top + 14 * s, 10 * s, 12 * s, skin);                       // head
  FillArea(img, int(cx - 11 * s), int(top + 2 * s), int(cx + 11 * s), int(top + 7 * s), shirtDark);  // cap
  FillOval(img, cx, top + 52 * s, 20 * s, 26 * s, shirt);                      // body
  FillArea(img, int(cx - 15 * s), int(top + 74 * s), int(cx - 3 * s), int(top + 120 * s), trousers);
  FillArea(img, int(cx + 3 * s), int(top + 74 * s), int(cx + 15 * s), int(top + 120 * s), trousers);
  FillArea(img, int(cx - 18 * s), int(top + 118 * s), int(cx - 2 * s), int(top + 124 * s), kInk);
  FillArea(img, int(cx + 2 * s), int(top + 118 * s), int(cx + 18 * s), int(top + 124 * s), kInk);
  // The shaft leans 0.45 pixel to the right per row, so 20 rows down it has moved 9 pixels.
  for (int k = 0; k < int(60 * s); ++k)  // the club, down to the ground on the right
    FillArea(img, int(cx + 6 * s + k * 0.45f), int(top + 62 * s + k), int(cx + 8 * s + k * 0.45f), int(top + 63 * s + k),
             Ramp(kGreys, 0.75f));
  (void)h;
}

Image Portraits(const BankFonts& f) {
  const int cw = 104, h = 140;
  Image img = BlankImage(cw * 4, h, kInk);
  static const char* kNames[4] = {"ALEX", "BRYN", "COLE", "DANA"};
  for (int g = 0; g < 4; ++g) {
    FaceRect(img, g * cw, 0, (g + 1) * cw, h, Face::kNormal);
    Golfer(img, g * cw, cw, h, g, false);
    // The name must follow the golfer: its box starts at row 124 and the shoes begin at row 128,
    // so the two overlap.
    f.label.DrawCentred(img, g * cw, h - 16, (g + 1) * cw, h - 2, kNames[g], kYellow, kInk);
  }
  return img;
}

Image GolferSlots(const BankFonts& f) {
  const int cw = 45, h = 56;
  Image img = BlankImage(cw * 4, h, kInk);
  for (int g = 0; g < 4; ++g) {
    // The inset of 2 pixels on both sides leaves a dark gap of 4 pixels between neighbouring
    // slots.
    FaceRect(img, g * cw + 2, 2, (g + 1) * cw - 2, h - 2, Face::kLight);
    Golfer(img, g * cw, cw, h, g, true);
    f.small.DrawCentred(img, g * cw, h - 14, (g + 1) * cw, h - 3, std::string(1, char('1' + g)), kInk);
  }
  return img;
}

// Tabs of the four players: the raised back of the current tab and the number cells.
Image TabBacks() {
  Image img = BlankImage(27 * 4, 25, kInk);
  // Cells are 27 pixels apart but the faces 26 wide, so one dark column separates them. The number
  // cells use the same scheme with 23 and 22.
  for (int i = 0; i < 4; ++i) FaceRect(img, 27 * i, 0, 27 * i + 26, 25, Face::kLit);
  return img;
}

Image TabNumbers(const BankFonts& f) {
  Image img = BlankImage(23 * 4, 22, kInk);
  for (int i = 0; i < 4; ++i) {
    FaceRect(img, 23 * i, 0, 23 * i + 22, 22, Face::kNormal);
    f.title.DrawCentred(img, 23 * i, 0, 23 * i + 22, 22, std::string(1, char('1' + i)), kWhite, kInk);
  }
  return img;
}

// The human and computer toggles: a head, or a screen.
Image KindButton(bool computer, bool on) {
  Image img = BlankImage(28, 39, kInk);
  FaceRect(img, 0, 0, 28, 39, on ? Face::kLit : Face::kNormal);
  const uint8_t ink = on ? kWhite : kYellow;
  if (computer) {
    FrameArea(img, 5, 7, 23, 23, ink, ink);
    FillArea(img, 7, 9, 21, 21, Ramp(kSky, 0.4f));
    FillArea(img, 12, 23, 16, 27, ink);
    FillArea(img, 8, 27, 20, 29, ink);
  } else {
    FillOval(img, 14, 12, 5, 6, ink);
    FillOval(img, 14, 28, 9, 8, ink);
  }
  return img;
}

Image SetupPicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  // With the horizon at 40 the flagpole starts at row 22, the first row below the title bar
  // painted next.
  Landscape(img, 40, 269);
  FaceRect(img, 0, 0, 240, 22, Face::kNormal);
  f.title.Draw(img, 6, 16, "Player Setup", kYellow, kInk);
  FaceRect(img, 4, 92, 126, 152, Face::kNormal);
  f.small.Draw(img, 8, 110, "POWER", kWhite, kInk);
  f.small.Draw(img, 8, 127, "CONTROL", kWhite, kInk);
  f.small.Draw(img, 8, 145, "SWING", kWhite, kInk);
  f.small.Draw(img, 10, 224, "NAME", kWhite, kInk);
  f.small.Draw(img, 168, 224, "HUMAN/CPU", kWhite, kInk);
  f.small.Draw(img, 8, 170, "GOLFER", kWhite, kInk);
  return img;
}

using Pictures = std::vector<BankPicture>;

void Add(Pictures* p, uint16_t id, Image img) { p->push_back({id, 0, std::move(img)}); }

// Both ids are passed because the lit picture is not always the next number: 5001 pairs with 5002,
// but 3010 with 3012.
void AddPair(Pictures* p, uint16_t offId, uint16_t onId, int w, int h, const std::string& label, const LabelFont& font) {
  Add(p, offId, LabelButton(w, h, label, Face::kNormal, font));
  Add(p, onId, LabelButton(w, h, label, Face::kLit, font));
}

}  // namespace

bool StartBankPictures(Pictures* out, std::string* error) {
  const BankFonts f;
  // The fonts are checked before the clear, so a failure here leaves the caller's pictures
  // untouched. The other two bank functions below do the same.
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  Add(out, 5000, TitlePicture(f));
  AddPair(out, 5001, 5002, 79, 19, "START", f.label);
  AddPair(out, 5003, 5004, 79, 19, "NETWORK", f.label);
  AddPair(out, 5005, 5006, 79, 19, "EXIT", f.label);
  AddPair(out, 5007, 5008, 79, 19, "TUTORIAL", f.label);
  return true;
}

bool CourseSelectBankPictures(Pictures* out, std::string* error) {
  const BankFonts f;
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  Add(out, 4000, CourseSelectPicture(f));
  Add(out, 4001, ArrowButton(true, false));
  Add(out, 4002, ArrowButton(true, true));
  Add(out, 4003, ArrowButton(false, false));
  Add(out, 4004, ArrowButton(false, true));
  Add(out, 4005, CourseBand(f));
  AddPair(out, 4006, 4007, 113, 22, "OK", f.title);
  AddPair(out, 4008, 4009, 51, 20, "BACK", f.label);
  return true;
}

bool PlayerSetupBankPictures(Pictures* out, std::string* error) {
  const BankFonts f;
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  Add(out, 3000, SetupPicture(f));
  Add(out, 3002, TabBacks());
  Add(out, 3004, TabNumbers(f));
  Add(out, 3006, KindButton(true, false));
  Add(out, 3007, KindButton(true, true));
  Add(out, 3008, KindButton(false, false));
  Add(out, 3009, KindButton(false, true));
  AddPair(out, 3010, 3012, 50, 22, "REMOVE", f.small);
  AddPair(out, 3014, 3016, 36, 22, "ADD", f.small);
  AddPair(out, 3018, 3020, 40, 22, "START", f.small);
  Add(out, 3022, Portraits(f));
  Add(out, 3024, GolferSlots(f));
  AddPair(out, 3027, 3028, 51, 20, "BACK", f.label);
  return true;
}

// On failure, out keeps the banks finished before the failing one, so the result must be used only
// when this returns true.
bool BuildScreenBanks(std::vector<ScreenBank>* out, std::string* error) {
  out->clear();
  struct Maker {
    const char* file;
    bool (*make)(Pictures*, std::string*);
  };
  // The table order is the order of the banks in out. A new bank needs a function of this
  // signature and a row here.
  const Maker makers[] = {{"start.bmc", StartBankPictures},
                          {"csel.bmc", CourseSelectBankPictures},
                          {"psel.bmc", PlayerSetupBankPictures},
                          {"loadgame.bmc", LoadGameBankPictures},
                          {"savegame.bmc", SaveGameBankPictures},
                          {"scoreboard.bmc", ScoreboardBankPictures},
                          {"congrat.bmc", CongratulationsBankPictures},
                          {"ending.bmc", EndingBankPictures}};
  for (const Maker& m : makers) {
    // The file pointer refers to a string literal, so it stays valid after this table is gone.
    ScreenBank bank{m.file, {}, {}};
    if (!m.make(&bank.pictures, error)) return false;
    if (!WriteBankBlock(bank.pictures, &bank.block, error)) return false;
    out->push_back(std::move(bank));
  }
  return true;
}

}  // namespace gamedata
