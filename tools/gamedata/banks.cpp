/*
 * Paints the pictures of two bitmap banks in code and packs such pictures into a bank block.
 * ControlBankPictures and ChatBankPictures check the fonts, then fill a list of ids, mask ids and
 * images made by the small painters, which lay lower layers first. WriteBankBlock takes a list,
 * checks ids, sizes and masks, and turns it into bytes. The ids and the cell widths of the strips
 * are fixed here, so whoever reads the bank must use the same numbers.
 */
#include "tools/gamedata/banks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "tools/gamedata/bankart.h"

namespace gamedata {
namespace {

using gfxlib::Image;

using Fonts = BankFonts;

Image Blank(int w, int h, uint8_t fill) { return BlankImage(w, h, fill); }
void Fill(Image& img, int x0, int y0, int x1, int y1, uint8_t c) { FillArea(img, x0, y0, x1, y1, c); }
void Frame(Image& img, int x0, int y0, int x1, int y1, uint8_t light, uint8_t dark) {
  FrameArea(img, x0, y0, x1, y1, light, dark);
}
Image Button(int w, int h, const std::string& label, Face face, const LabelFont& font) {
  return LabelButton(w, h, label, face, font);
}

// A strip of cells, each with one text centred, ink on white (drawn with SRCAND).
Image InkStrip(const std::vector<std::pair<int, std::string>>& cells, int height, const LabelFont& font) {
  // The image needs its full width up front, so the cells are summed first: four cells of 38 make
  // 152 pixels. The widths alone fix where a reader must cut the strip.
  int w = 0;
  for (const auto& c : cells) w += c.first;
  Image img = Blank(w, height, kWhite);
  int x = 0;
  for (const auto& c : cells) {
    font.DrawCentred(img, x, 0, x + c.first, height, c.second, kInk);
    x += c.first;
  }
  return img;
}

Image DigitStrip(int cellW, int h, const LabelFont& font, uint8_t ink, uint8_t paper, uint8_t outline = 0) {
  Image img = Blank(cellW * 10, h, paper);
  // Digit d fills the columns from d * cellW up to, but not including, (d + 1) * cellW: with
  // 19-pixel cells, 7 lies in columns 133 to 151.
  for (int d = 0; d < 10; ++d) font.DrawCentred(img, d * cellW, 0, (d + 1) * cellW, h, std::string(1, char('0' + d)), ink, outline);
  return img;
}

// Club pictures for the category button: a head at the end of a shaft.
void ClubPicture(Image& img, int category, int x0, int y0, int x1, int y1) {
  const uint8_t shaft = Ramp(kGreys, 0.75f), head = category == 0 ? Ramp(kBark, 0.35f) : Ramp(kGreys, 0.55f);
  const int cx = (x0 + x1) / 2;
  for (int y = y0; y < y1 - 8; ++y) {  // shaft leaning left
    // The shaft moves one pixel left every three rows. In the category button's box, (4, 30) to
    // (55, 66), cx is 29, so it starts at x 39 and has come to x 30 where the head sits, at row
    // 58.
    const int x = cx + 10 - (y - y0) / 3;
    Fill(img, x, y, x + 2, y + 1, shaft);
  }
  // The shaft's own formula taken at row y1 - 8, which puts the head where the shaft ends; a new
  // slope has to go into both.
  const int hx = cx + 10 - (y1 - 8 - y0) / 3, hy = y1 - 8;
  switch (category) {
    case 0:  // wood: a round head
      // An ellipse centred three pixels left of the shaft's end, with radii 7 and 5. Its pixels
      // are written here without a bounds test, so the box must leave ten pixels left of hx and
      // five rows below hy.
      for (int y = -5; y <= 5; ++y)
        for (int x = -10; x <= 4; ++x)
          if ((x + 3) * (x + 3) / 49.0f + y * y / 25.0f <= 1.0f) img.At(hx + x, hy + y) = head;
      Fill(img, hx - 9, hy + 4, hx + 3, hy + 5, kInk);
      break;
    case 1:  // iron: a slanted blade
      // The left edge moves from hx - 7 in the top row to hx - 12 in the bottom one while the
      // right edge stays put, which gives the slant.
      for (int y = -5; y <= 5; ++y) Fill(img, hx - 12 + (5 - y) / 2, hy + y, hx + 2, hy + y + 1, head);
      Fill(img, hx - 10, hy - 2, hx, hy - 1, Ramp(kGreys, 0.85f));
      break;
    case 2:  // putter: a flat block
      Fill(img, hx - 12, hy - 2, hx + 3, hy + 5, head);
      Fill(img, hx - 12, hy - 2, hx + 3, hy - 1, Ramp(kGreys, 0.9f));
      break;
    default:  // wedge: a deep blade
      for (int y = -6; y <= 5; ++y) Fill(img, hx - 11 + (6 - y) / 3, hy + y, hx + 2, hy + y + 1, head);
      for (int g = -4; g <= 3; g += 2) Fill(img, hx - 8, hy + g, hx, hy + g + 1, Ramp(kGreys, 0.35f));
      break;
  }
}

// The category button: a light label area above (the panel draws the club name, index and
// carry into it with SRCAND) and the club below.
Image CategoryButton(int category, bool lit) {
  Image img = Blank(59, 68, kInk);
  FaceRect(img, 0, 0, 59, 68, lit ? Face::kLit : Face::kNormal);
  // Drawn over the outer face. It ends above row 27 and the club's box starts at row 30, so the
  // club does not run into the label area.
  FaceRect(img, 3, 1, 56, 27, Face::kLight);
  ClubPicture(img, category, 4, 30, 55, 66);
  return img;
}

// Shot-type button: the ball's flight drawn as a curve, and the name of the shot.
Image ShotTypeButton(int type, bool lit, const LabelFont& font) {
  static const char* kNames[4] = {"NORMAL", "RUN", "LOW", "SPIN"};
  Image img = Blank(44, 39, kInk);
  FaceRect(img, 0, 0, 44, 39, lit ? Face::kLit : Face::kNormal);
  // apex is the height of the flight in pixels and land the column where the ball comes down. RUN
  // lands earliest, which leaves room for its roll; SPIN flies highest and furthest.
  const float apex = type == 2 ? 6.0f : type == 3 ? 17.0f : 13.0f;
  const float land = type == 1 ? 30.0f : type == 3 ? 36.0f : 34.0f;
  for (int x = 4; x <= 40; ++x) {
    float y;
    // The flight is a parabola that starts and ends on row 24 with its top at t = 0.5: NORMAL at x
    // 19 gives 24 - 13 = row 11. Even SPIN tops out at row 7, so the write below, which has no
    // bounds test, stays inside the image.
    const float t = (x - 4) / (land - 4);
    if (x <= land) y = 24 - apex * 4 * t * (1 - t);
    else y = 24 - (type == 3 ? 2.0f * (x - land) / 4 : 0.0f);
    if (type == 3 && x > land) y = 24;
    img.At(x, int(std::lround(y))) = kWhite;
    if (type == 1 && x > land) img.At(x, 24) = kYellow;  // the run out
  }
  Fill(img, 3, 25, 41, 26, Ramp(kGrass, 0.6f));
  font.DrawCentred(img, 0, 26, 44, 38, kNames[type], lit ? kWhite : kYellow, kInk);
  return img;
}

Image SignButton(int w, int h, bool plus) {
  Image img = Blank(w, h, kInk);
  FaceRect(img, 0, 0, w, h, Face::kNormal);
  const int cx = w / 2, cy = h / 2;
  Fill(img, cx - 5, cy - 1, cx + 5, cy + 1, kYellow);
  if (plus) Fill(img, cx - 1, cy - 5, cx + 1, cy + 5, kYellow);
  return img;
}

// Collapse (pointing left, into the corner) and expand (pointing right) tabs.
Image TabButton(bool expand) {
  Image img = Blank(16, 39, kInk);
  FaceRect(img, 0, 0, 16, 39, Face::kNormal);
  for (int k = 0; k < 5; ++k) {
    // The columns shrink from nine rows at k = 0 to one at k = 4, centred on row 19 of 39.
    // Counting x up puts the tip on the right, at 9; counting down puts it on the left, at 6.
    const int x = expand ? 5 + k : 10 - k;
    Fill(img, x, 19 - (4 - k), x + 1, 20 + (4 - k), kYellow);
  }
  return img;
}

// Small menu icons on the menu's grey.
Image MenuIcon(int kind) {
  const uint8_t grey = Ramp(kGreys, 0.8f);  // (192, 192, 192)
  Image img = Blank(16, 16, grey);
  auto px = [&](int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < 16 && y < 16) img.At(x, y) = c;
  };
  const uint8_t navy = Ramp(kCloth[kClothNavy], 0.45f);
  switch (kind) {
    case 0:  // save: a disk
      Fill(img, 2, 2, 14, 14, navy);
      Fill(img, 4, 2, 12, 6, kWhite);
      Fill(img, 5, 9, 11, 14, Ramp(kGreys, 0.6f));
      break;
    case 1:  // load: an open folder
      Fill(img, 1, 4, 7, 6, Ramp(kCloth[kClothGold], 0.4f));
      Fill(img, 1, 6, 14, 13, Ramp(kCloth[kClothGold], 0.6f));
      Fill(img, 3, 8, 15, 13, Ramp(kCloth[kClothGold], 0.8f));
      break;
    case 2:  // sound: a speaker and waves
      Fill(img, 2, 6, 5, 10, kInk);
      for (int k = 0; k < 4; ++k) Fill(img, 5 + k, 6 - k, 6 + k, 10 + k, kInk);
      for (int y = 4; y < 12; ++y) px(11 + (y == 4 || y == 11), y, navy), px(13 + (y < 6 || y > 9), y, navy);
      break;
    case 3:  // about: an "i" in a circle
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          if ((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f) <= 49) px(x, y, navy);
      Fill(img, 7, 3, 9, 5, kWhite);
      Fill(img, 7, 6, 9, 13, kWhite);
      break;
    case 4:  // exit: a door and an arrow
      Fill(img, 2, 1, 9, 15, Ramp(kBark, 0.5f));
      Fill(img, 7, 8, 8, 9, kYellow);
      Fill(img, 9, 7, 14, 9, kRed);
      Fill(img, 12, 5, 13, 11, kRed);
      break;
    case 5:  // scores: a card with lines
      Fill(img, 2, 1, 14, 15, kWhite);
      Frame(img, 2, 1, 14, 15, kInk, kInk);
      for (int y = 4; y < 14; y += 3) Fill(img, 4, y, 12, y + 1, navy);
      break;
    default:  // restart: a flag on a pin
      Fill(img, 4, 1, 5, 15, kInk);
      // Each row loses two pixels, 8, 6, 4, 2, and the fifth is empty because its start and end
      // meet, so the flag tapers to a point.
      for (int k = 0; k < 5; ++k) Fill(img, 5, 1 + k, 13 - k * 2, 2 + k, kRed);
      Fill(img, 2, 14, 10, 15, Ramp(kGrass, 0.5f));
      break;
  }
  return img;
}

Image CheckMark() {
  Image img = Blank(12, 12, Ramp(kGreys, 0.8f));
  for (int k = 0; k < 4; ++k) Fill(img, 1 + k, 5 + k, 3 + k, 7 + k, kInk);
  for (int k = 0; k < 6; ++k) Fill(img, 5 + k, 7 - k, 7 + k, 9 - k, kInk);
  return img;
}

// A golf ball on a tee, on black; its mask is black where the picture is.
void BallOnTee(Image* img, Image* mask) {
  const int w = 22, h = 21;
  *img = Blank(w, h, kKey);
  *mask = Blank(w, h, kWhite);
  // Writing both images in one step makes the mask match the picture pixel for pixel; the rest
  // keeps the key in one and white in the other.
  auto put = [&](int x, int y, uint8_t c) {
    img->At(x, y) = c;
    mask->At(x, y) = kKey;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The centre lies between columns 10 and 11, so dx is never zero. The ball's radius is about
      // 6.5; below it the tee is eight pixels wide in row 14 and two in rows 15 to 19.
      const float dx = x - 10.5f, dy = y - 7.0f;
      if (dx * dx + dy * dy <= 42) put(x, y, dx + dy < -3 ? uint8_t(kWhite) : Ramp(kGreys, 0.8f));
      else if (y > 13 && y < 20 && std::fabs(dx) <= (y < 15 ? 4 : 1)) put(x, y, Ramp(kCloth[kClothGold], 0.6f));
    }
  // Five dimples, three in row 5 and two in row 7, drawn after the loop because the ball's shading
  // would cover them.
  for (int k = 0; k < 5; ++k) put(7 + 2 * (k % 3), 5 + 2 * (k / 3), Ramp(kGreys, 0.6f));
}

Image AboutPicture(const Fonts& f) {
  Image img = Blank(160, 196, kPanelDark);
  // Sky, a fairway running to a green, the flag.
  for (int y = 0; y < 96; ++y) Fill(img, 0, y, 160, y + 1, Ramp(kSky, 0.15f + 0.75f * y / 96.0f));
  for (int y = 96; y < 150; ++y) {
    Fill(img, 0, y, 160, y + 1, Ramp(kLeaf, 0.35f + 0.2f * (y - 96) / 54.0f));
    // The half width grows from 4 at row 96 to 62 at row 149, so the fairway widens towards the
    // viewer. The grass shade changes every six rows.
    const int half = 4 + (y - 96) * 10 / 9;
    Fill(img, 80 - half, y, 80 + half, y + 1, Ramp(kGrass, ((y - 96) / 6) % 2 ? 0.55f : 0.68f));
  }
  for (int y = 92; y < 100; ++y) Fill(img, 66, y, 94, y + 1, Ramp(kGrass, 0.8f));
  Fill(img, 80, 76, 81, 96, kWhite);
  for (int k = 0; k < 6; ++k) Fill(img, 81, 76 + k, 90 - k, 77 + k, kRed);
  for (int x = 0; x < 160; ++x) {  // tree line
    // Two sine waves of different lengths make an uneven tree top. Their sum stays within 7 of
    // zero, so the trees are at most 13 pixels high, standing on the horizon at row 96.
    const int h = 6 + int(4 * std::sin(x * 0.3f) + 3 * std::sin(x * 0.11f));
    Fill(img, x, 96 - h, x + 1, 96, Ramp(kLeaf, 0.2f));
  }
  f.big.DrawCentred(img, 0, 8, 160, 34, "Ulmex 3D Golf", kYellow, kInk);
  f.label.DrawCentred(img, 0, 36, 160, 50, "Zentrik,inc.", kWhite, kInk);
  FaceRect(img, 0, 150, 160, 196, Face::kNormal);
  f.text.Draw(img, 8, 164, "Version 1.01", kWhite);
  f.text.Draw(img, 8, 191, "Build", kWhite);
  // The frame comes last, because the sky and grass bands run the full width and would cover its
  // sides.
  Frame(img, 0, 0, 160, 196, kPanelLight, kInk);
  return img;
}

// The status strip's banner (drawn at (1, 1) of the 25-pixel strip).
Image StatusBanner(const Fonts& f) {
  Image img = Blank(120, 23, Ramp(kGreys, 0.8f));
  FaceRect(img, 0, 0, 120, 23, Face::kNormal);
  f.title.DrawCentred(img, 0, 0, 120, 23, "Ulmex 3D Golf", kYellow, kInk);
  return img;
}

Image PanelBackground(bool numbers, const Fonts& f) {
  Image img = Blank(59, 58, kInk);
  FaceRect(img, 0, 0, 59, 58, Face::kNormal);
  if (numbers) {
    f.small.Draw(img, 30, 9, "PAR", kWhite);
    f.small.Draw(img, 3, 20, "LEN", kWhite);
    f.small.Draw(img, 3, 32, "SHOT", kWhite);
    f.small.Draw(img, 3, 43, "TO PIN", kWhite);
  }
  return img;
}

Image ChatBackground(const Fonts& f) {
  Image img = Blank(200, 90, kInk);
  FaceRect(img, 0, 0, 200, 90, Face::kNormal);
  f.label.Draw(img, 15, 18, "Chat Message", kYellow, kInk);
  // The white field is one pixel smaller on each side, which leaves an ink border and still shows
  // a pixel of white around the edit box.
  Fill(img, 13, 25, 177, 51, kInk);  // the edit box sits at (15, 27), 160 x 22
  Fill(img, 14, 26, 176, 50, kWhite);
  return img;
}

bool FontsReady(const Fonts& f, std::string* error) { return BankFontsReady(f, error); }

}  // namespace

// Replaces the contents of the list. The fonts are checked before the clear, so a failed call
// leaves the caller's list as it was.
bool ControlBankPictures(std::vector<BankPicture>* out, std::string* error) {
  const Fonts f;
  if (!FontsReady(f, error)) return false;
  std::vector<BankPicture>& p = *out;
  p.clear();
  auto add = [&](uint16_t id, Image img, uint16_t mask = 0) { p.push_back({id, mask, std::move(img)}); };
  // The picture panel's digits and strips.
  add(100, DigitStrip(19, 22, f.big, kYellow, kPanelDark, kInk));
  add(101, DigitStrip(8, 9, f.small, kInk, kWhite));
  add(102, InkStrip({{38, "PAR"}, {38, "HOLE"}, {38, "YARD"}, {38, "SHOT"}}, 12, f.small));
  add(103, InkStrip({{22, "W"}, {22, "I"}, {22, "PT"}, {22, "WG"}}, 12, f.small));
  add(104, DigitStrip(8, 9, f.small, kYellow, kPanelDark));
  // The club category button's labels and digits (drawn with SRCAND: ink on white).
  add(105, DigitStrip(8, 9, f.small, kInk, kWhite));
  add(106, InkStrip({{11, "I"}, {11, "W"}, {15, "PT"}, {20, "PW"}, {19, "SW"}, {19, "LW"}}, 8, f.small));
  add(107, DigitStrip(5, 9, f.small, kInk, kWhite));
  add(108, InkStrip({{6, "y"}}, 9, f.small));
  // Shot types and their highlighted faces.
  const uint16_t shotIds[4][2] = {{109, 110}, {111, 112}, {113, 114}, {150, 151}};
  // In each pair the plain face comes first and the highlighted one second. SPIN's pair stands
  // apart at 150 and 151, as the ids from 115 on belong to other buttons.
  for (int t = 0; t < 4; ++t) {
    add(shotIds[t][0], ShotTypeButton(t, false, f.small));
    add(shotIds[t][1], ShotTypeButton(t, true, f.small));
  }
  add(115, SignButton(29, 14, true));
  add(116, SignButton(30, 14, false));
  add(117, TabButton(false));
  add(118, TabButton(true));
  add(119, PanelBackground(true, f));
  for (int c = 0; c < 4; ++c) {
    add(uint16_t(120 + 2 * c), CategoryButton(c, false));
    add(uint16_t(121 + 2 * c), CategoryButton(c, true));
  }
  add(129, Button(60, 25, "MENU", Face::kNormal, f.title));
  // Menu entry icons: save, load, sound, about, exit, scores, restart; the check mark.
  add(130, MenuIcon(0));
  add(132, MenuIcon(1));
  add(134, MenuIcon(2));
  add(136, MenuIcon(3));
  add(138, MenuIcon(4));
  add(140, MenuIcon(5));
  add(142, CheckMark());
  add(144, PanelBackground(false, f));
  add(145, AboutPicture(f));
  add(146, Button(38, 22, "OK", Face::kNormal, f.label));
  add(147, Button(38, 22, "OK", Face::kLit, f.label));
  add(148, MenuIcon(6));
  // Swing-mode buttons: open the gauge, hold the power, close the gauge.
  add(1000, Button(42, 25, "SWING", Face::kNormal, f.small));
  add(1001, Button(42, 25, "HOLD", Face::kLit, f.small));
  add(1002, Button(42, 25, "CLOSE", Face::kNormal, f.small));
  add(1003, StatusBanner(f));
  Image ball, mask;
  BallOnTee(&ball, &mask);
  add(1004, std::move(ball), 1005);
  add(1005, std::move(mask));
  return true;
}

bool ChatBankPictures(std::vector<BankPicture>* out, std::string* error) {
  const Fonts f;
  if (!FontsReady(f, error)) return false;
  out->clear();
  out->push_back({100, 0, ChatBackground(f)});
  out->push_back({110, 0, Button(60, 22, "Cancel", Face::kNormal, f.label)});
  out->push_back({120, 0, Button(60, 22, "Cancel", Face::kLit, f.label)});
  out->push_back({130, 0, Button(60, 22, "OK", Face::kNormal, f.label)});
  out->push_back({140, 0, Button(60, 22, "OK", Face::kLit, f.label)});
  return true;
}

bool WriteBankBlock(const std::vector<BankPicture>& pictures, gfxlib::Bytes* out, std::string* error) {
  std::map<uint16_t, const BankPicture*> byId;
  for (const BankPicture& p : pictures) {
    if (p.image.width <= 0 || p.image.height <= 0 || p.image.bits != 8 ||
        p.image.pixels.size() != size_t(p.image.width) * size_t(p.image.height)) {
      *error = "bitmap " + std::to_string(p.id) + " is empty or not an 8-bit image";
      return false;
    }
    // emplace keeps the first entry and reports false when the id is already there.
    if (!byId.emplace(p.id, &p).second) {
      *error = "bitmap id " + std::to_string(p.id) + " is used twice";
      return false;
    }
  }
  std::vector<gfxlib::BankImage> images;
  // A second pass, because a picture may name a mask that comes later in the list, as 1004 does
  // with 1005.
  for (const BankPicture& p : pictures) {
    if (p.maskId != 0) {
      auto it = byId.find(p.maskId);
      // A mask may not have a mask of its own. This also stops a picture from being its own mask,
      // since its maskId is not zero.
      if (it == byId.end() || it->second->maskId != 0) {
        *error = "bitmap " + std::to_string(p.id) + " names the mask " + std::to_string(p.maskId) + ", which is no plain bitmap of the bank";
        return false;
      }
      if (it->second->image.width != p.image.width || it->second->image.height != p.image.height) {
        *error = "bitmap " + std::to_string(p.id) + " and its mask differ in size";
        return false;
      }
    }
    images.push_back({p.id, p.maskId, gfxlib::WriteBmp(p.image), false});
  }
  *out = gfxlib::WriteBank(images);
  // The block is written after all the checks have passed, so a failed call leaves *out untouched.
  return true;
}

}  // namespace gamedata
