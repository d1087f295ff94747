/*
 * Draws the lobby and new-user dialog pictures as 8-bit images that hold game palette indices.
 * Both entry points load the fonts first and return false with a message, leaving the output list
 * alone, if a font is not ready; otherwise they clear the list and fill it with id and image
 * pairs. Backgrounds are laid down before details and text, because each drawing step overwrites
 * what is beneath it.
 */
#include "tools/netbanks/netbanks.h"

#include <algorithm>

#include "tools/gamedata/font.h"
#include "tools/gamedata/palette.h"

namespace netbanks {
namespace {

using gamedata::BankPicture;
using gamedata::LabelFont;
using gfxlib::Image;
namespace pal = gamedata;

Image Blank(int w, int h, uint8_t fill) {
  Image img = gfxlib::MakeImage(w, h, 8, fill);
  // The palette is copied in game order, so the indices drawn by the helpers below select the same
  // colours in the finished image.
  img.palette.clear();
  for (const pal::PaletteRgb& c : pal::GamePalette())
    img.palette.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
  return img;
}

void Fill(Image& img, int x0, int y0, int x1, int y1, uint8_t c) {
  // The right and bottom bounds are exclusive. Clipping to the image lets callers pass rectangles
  // that overhang it, and an empty or reversed rectangle paints nothing.
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) img.At(x, y) = c;
}

// A vertical shade of a ramp between two levels.
void Shade(Image& img, int x0, int y0, int x1, int y1, pal::RampInfo ramp, float top, float bottom) {
  for (int y = y0; y < y1; ++y) {
    // The first row gets exactly top and the last exactly bottom, hence the division by rows - 1;
    // a single row takes top, which avoids dividing by zero.
    const float t = y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.f;
    Fill(img, x0, y, x1, y + 1, pal::Ramp(ramp, top + (bottom - top) * t));
  }
}

void Edge(Image& img, int x0, int y0, int x1, int y1, uint8_t light, uint8_t dark) {
  // The dark sides are drawn after the light ones, so the top right and bottom left corners end up
  // dark.
  Fill(img, x0, y0, x1, y0 + 1, light);
  Fill(img, x0, y0, x0 + 1, y1, light);
  Fill(img, x0, y1 - 1, x1, y1, dark);
  Fill(img, x1 - 1, y0, x1, y1, dark);
}

// A rounded-off button face: navy (normal) or orange (pressed), label centred.
Image Button(int w, int h, const std::string& label, bool pressed, const LabelFont& font) {
  Image img = Blank(w, h, pal::kKey);
  const pal::RampInfo ramp = pressed ? pal::kCloth[pal::kClothOrange] : pal::kCloth[pal::kClothNavy];
  // The face is inset by one pixel to leave room for the edge. Pressing reverses the direction of
  // the shade, swaps the edge colours and moves the label one pixel down and right, so the button
  // looks sunken.
  Shade(img, 1, 1, w - 1, h - 1, ramp, pressed ? 0.35f : 0.7f, pressed ? 0.7f : 0.3f);
  Edge(img, 0, 0, w, h, pressed ? pal::kInk : pal::kPanelLight, pressed ? pal::kPanelLight : pal::kInk);
  const int shift = pressed ? 1 : 0;
  font.DrawCentred(img, shift, shift, w + shift, h + shift, label, pressed ? pal::kWhite : pal::kYellow, pal::kInk);
  return img;
}

// Adds a pair: the normal face under id and the pressed one under id + 1, so id + 1 must be left
// free by the other pictures in the bank.
void AddButton(std::vector<BankPicture>* out, uint16_t id, int w, int h, const std::string& label,
               const LabelFont& font) {
  out->push_back({id, 0, Button(w, h, label, false, font)});
  out->push_back({uint16_t(id + 1), 0, Button(w, h, label, true, font)});
}

// A flag on a green with a sky above, the lobby's picture.
void Green(Image& img, int x0, int y0, int x1, int y1) {
  // The sky takes the upper two fifths, rounded down: for 37 rows the grass starts 74 / 5 = 14
  // rows below the top.
  const int horizon = y0 + (y1 - y0) * 2 / 5;
  Shade(img, x0, y0, x1, horizon, pal::kSky, 0.45f, 0.85f);
  Shade(img, x0, horizon, x1, y1, pal::kGrass, 0.75f, 0.35f);
  // Marks the horizon with leaf-coloured dashes, 3 pixels on and 3 off.
  for (int x = x0; x < x1; x += 6) Fill(img, x, horizon, x + 3, horizon + 1, pal::Ramp(pal::kLeaf, 0.4f));
}

// A header strip: shaded navy, a light rule below, the title at the left.
Image Header(int w, int h, const std::string& title, const std::string& note, const LabelFont& big,
             const LabelFont& small) {
  Image img = Blank(w, h, pal::kInk);
  // The shade stops 2 rows short of the bottom; the light rule takes the first of them and the
  // last stays ink.
  Shade(img, 0, 0, w, h - 2, pal::kCloth[pal::kClothNavy], 0.75f, 0.35f);
  Fill(img, 0, h - 2, w, h - 1, pal::kPanelLight);
  big.Draw(img, 8, (h - 2 + big.Ascent()) / 2 - 1, title, pal::kWhite, pal::kInk);
  // The note's measured width places its right end 8 pixels from the edge, matching the title's
  // left margin.
  if (!note.empty()) small.Draw(img, w - 8 - small.Width(note), h - 6, note, pal::kYellow, pal::kInk);
  return img;
}

struct Fonts {
  LabelFont label{true, 11}, small{true, 9}, title{true, 16}, big{true, 22}, text{false, 11};
  // All five fonts must be ready, since both banks give up before drawing if any one fails.
  bool ok() const { return label.ok() && small.ok() && title.ok() && big.ok() && text.ok(); }
};

}  // namespace

bool LobbyBankPictures(std::vector<BankPicture>* out, std::string* error) {
  Fonts f;
  // The comma expression stores the message and then yields false, so error must point to a
  // string.
  if (!f.ok()) return *error = "no label font: " + gamedata::GameFontPath(true), false;
  out->clear();
  // 100: the strip under the input line, above the buttons (y 188 to 225 on the screen).
  Image picture = Blank(240, 37, pal::kInk);
  Green(picture, 0, 0, 240, 37);
  Fill(picture, 196, 6, 197, 30, pal::kWhite);  // the flag stick
  // The pennant tapers by 2 pixels a row, from 14 wide at y 6 to 2 at y 12.
  for (int y = 6; y < 13; ++y) Fill(picture, 197, y, 197 + (13 - y) * 2, y + 1, pal::kRed);
  f.title.Draw(picture, 8, 24, "NETWORK LOBBY", pal::kWhite, pal::kInk);
  out->push_back({100, 0, picture});
  AddButton(out, 110, 75, 21, "Create", f.label);
  AddButton(out, 120, 75, 21, "Join", f.label);
  AddButton(out, 130, 77, 21, "Exit", f.label);
  AddButton(out, 140, 69, 21, "Refresh", f.label);
  out->push_back({150, 0, Header(240, 30, "Chat Channels", "select and join", f.title, f.small)});
  out->push_back({170, 0, Header(240, 30, "Tours", "select and enter", f.title, f.small)});
  out->push_back({180, 0, Header(240, 30, "Games", "select and join", f.title, f.small)});
  // 160: the game creation dialog's background.
  Image back = Blank(240, 245, pal::kInk);
  Shade(back, 0, 0, 240, 245, pal::kCloth[pal::kClothNavy], 0.5f, 0.15f);
  // Painted over the lower 55 rows of the shade, so it has to come after it.
  Green(back, 0, 190, 240, 245);
  f.title.Draw(back, 8, 22, "Create Game", pal::kWhite, pal::kInk);
  out->push_back({160, 0, back});
  return true;
}

bool NewUserBankPictures(std::vector<BankPicture>* out, std::string* error) {
  Fonts f;
  if (!f.ok()) return *error = "no label font: " + gamedata::GameFontPath(true), false;
  out->clear();
  // 100: the title over the top 53 rows.
  Image title = Blank(240, 53, pal::kInk);
  // Stops at row 51 to leave two rows for the light rule.
  Green(title, 0, 0, 240, 51);
  Fill(title, 0, 51, 240, 53, pal::kPanelLight);
  f.big.Draw(title, 10, 34, "New User", pal::kWhite, pal::kInk);
  f.small.Draw(title, 12, 47, "register to play on the network", pal::kYellow, pal::kInk);
  out->push_back({100, 0, title});
  // 101 and 102: the pages from screen row 53, each label left of or above its field.
  auto page = [&](const std::vector<std::pair<int, std::string>>& labels, const std::string& step) {
    Image img = Blank(240, 195, pal::kInk);
    Shade(img, 0, 0, 240, 195, pal::kCloth[pal::kClothNavy], 0.45f, 0.12f);
    // Page rows are screen rows less 53. A label beside its field sits 15 rows below the field's
    // top: the user ID field at 79 gives 79 - 53 + 15 = 41.
    for (const auto& l : labels) f.label.Draw(img, 6, l.first, l.second, pal::kWhite, pal::kInk);
    f.small.Draw(img, 6, 192, step, pal::kGreys.base + 12);
    return img;
  };
  // Fields on page 1 at screen rows 79, 136, 193; on page 2 at 54, 90 and the comment at 148.
  out->push_back({101, 0, page({{14, "Choose your user ID"}, {41, "User ID"}, {98, "Password"},
                                {91 + 64, "Again"}}, "Step 1 of 2")});
  // Name and e-mail follow the same sum (54 gives 16, 90 gives 52), but the comment label at 88
  // goes above its field, which starts at page row 95.
  out->push_back({102, 0, page({{16, "Name"}, {52, "E-mail"}, {88, "Comment (optional)"}}, "Step 2 of 2")});
  AddButton(out, 110, 62, 22, "Cancel", f.label);
  AddButton(out, 120, 62, 22, "Back", f.label);
  AddButton(out, 130, 62, 22, "Next", f.label);
  AddButton(out, 140, 72, 20, "Check ID", f.small);
  AddButton(out, 150, 62, 22, "OK", f.label);
  return true;
}

}  // namespace netbanks
