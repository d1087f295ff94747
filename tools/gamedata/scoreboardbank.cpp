// Bank 100 "scoreboard.bmc": the score card and records pages, the footer and the buttons, each
// at the place the scoreboard draws it. Cells the game writes into with SRCAND are light paper;
// the top band and the totals, written with SRCPAINT, are dark.
#include <string>

#include "tools/gamedata/bankart.h"
#include "tools/gamedata/screenbanks.h"

namespace gamedata {
namespace {

using gfxlib::Image;

const uint8_t kPaper = kWhite;
const uint8_t kRule = Ramp(kGreys, 0.75f);
const uint8_t kShade = Ramp(kGreys, 0.92f);

// Card rows: baselines of holes 1-9 (and 10-18); a row spans baseline - 17 to baseline + 3.
constexpr int kBaselines[9] = {92, 113, 133, 154, 176, 197, 218, 239, 258};

// The dark band with the page tabs: the current page raised, the other one a face to tap.
void TopBand(Image& img, const BankFonts& f, bool recordsPage) {
  FillArea(img, 0, 0, 240, 75, kPanelDark);
  for (int y = 0; y < 75; ++y) FillArea(img, 0, y, 240, y + 1, Ramp(kCloth[kClothNavy], 0.12f + 0.12f * y / 75.0f));
  // Score card tab over (15, 3)-(82, 22), records tab over (134, 3)-(198, 22).
  FaceRect(img, 14, 2, 83, 23, recordsPage ? Face::kNormal : Face::kLit);
  f.small.DrawCentred(img, 14, 2, 83, 23, "SCORE CARD", kWhite, kInk);
  FaceRect(img, 133, 2, 199, 23, recordsPage ? Face::kLit : Face::kNormal);
  f.small.DrawCentred(img, 133, 2, 199, 23, "RECORDS", kWhite, kInk);
  FillArea(img, 0, 74, 240, 75, kPanelLight);
}

// A flag on its pin, for the page corners.
void Flag(Image& img, int x, int y) {
  FillArea(img, x, y, x + 1, y + 22, kWhite);
  for (int k = 0; k < 7; ++k) FillArea(img, x + 1, y + k, x + 12 - k, y + k + 1, kRed);
  FillOval(img, float(x), float(y + 22), 7, 2, Ramp(kGrass, 0.7f));
}

Image CardPicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  TopBand(img, f, false);
  // The paper of the grid and its column heads.
  FillArea(img, 4, 52, 236, 264, kPaper);
  FrameArea(img, 4, 52, 236, 264, kRule, kInk);
  FillArea(img, 5, 53, 235, 72, Ramp(kGrass, 0.55f));
  struct Head {
    int x0, x1;
    const char* text;
  };
  const Head heads[6] = {{6, 46, "HOLE"}, {46, 65, "PAR"}, {70, 104, "SCORE"},
                         {118, 156, "HOLE"}, {154, 182, "PAR"}, {182, 222, "SCORE"}};
  for (const Head& h : heads) f.small.DrawCentred(img, h.x0, 53, h.x1, 72, h.text, kWhite, kInk);
  for (int row = 0; row < 9; ++row) {
    const int top = kBaselines[row] - 17, bottom = kBaselines[row] + 3;
    if (row % 2) FillArea(img, 5, top, 235, bottom, kShade);
    f.label.DrawCentred(img, 6, top, 46, bottom, std::to_string(row + 1), Ramp(kGrass, 0.25f));
    f.label.DrawCentred(img, 118, top, 156, bottom, std::to_string(row + 10), Ramp(kGrass, 0.25f));
    FillArea(img, 5, bottom, 235, bottom + 1, kRule);
  }
  // Column rules between the halves and beside the score cells.
  for (int x : {46, 66, 116, 156, 181}) FillArea(img, x, 72, x + 1, 261, kRule);
  FillArea(img, 114, 53, 118, 263, Ramp(kGrass, 0.55f));
  // The totals box: par and score of the holes played, written white.
  FaceRect(img, 92, 265, 224, 287, Face::kNormal);
  FillArea(img, 157, 267, 220, 285, kInk);
  f.small.DrawCentred(img, 92, 265, 157, 287, "TOTAL", kYellow, kInk);
  return img;
}

Image RecordsPicture(const BankFonts& f) {
  Image img = BlankImage(240, 320, kInk);
  TopBand(img, f, true);
  f.title.DrawCentred(img, 0, 24, 240, 50, "Course Records", kYellow, kInk);
  Flag(img, 20, 30);
  // Best rounds at 67-147, longest hits at 171-251, both on paper (written with SRCAND).
  struct Section {
    int top;
    const char* title;
    const char* unit;
  };
  const Section sections[2] = {{67, "BEST ROUNDS", "TO PAR"}, {171, "LONGEST HITS", "YARDS"}};
  for (const Section& s : sections) {
    FaceRect(img, 4, s.top - 18, 236, s.top, Face::kNormal);
    f.small.Draw(img, 12, s.top - 5, s.title, kWhite, kInk);
    f.small.Draw(img, 200 - f.small.Width(s.unit), s.top - 5, s.unit, kYellow, kInk);
    FillArea(img, 4, s.top, 236, s.top + 80, kPaper);
    for (int i = 0; i < 4; ++i) {
      if (i % 2) FillArea(img, 5, s.top + 20 * i, 235, s.top + 20 * (i + 1), kShade);
      f.small.Draw(img, 8, s.top + 20 * i + 14, std::to_string(i + 1), Ramp(kGrass, 0.25f));
    }
    FrameArea(img, 4, s.top, 236, s.top + 80, kRule, kInk);
  }
  return img;
}

// The strip under both pages: the game's name between two balls.
Image Footer(const BankFonts& f) {
  Image img = BlankImage(180, 24, kInk);
  f.label.DrawCentred(img, 0, 0, 180, 24, "Ulmex 3D Golf", Ramp(kGrass, 0.8f), kInk);
  for (float cx : {14.0f, 166.0f}) {
    FillOval(img, cx, 12, 7, 7, Ramp(kGreys, 0.95f));
    FillOval(img, cx - 2, 10, 2, 2, kWhite);
  }
  return img;
}

Image Arrow(int w, int h, bool right, bool lit) {
  Image img = BlankImage(w, h, kInk);
  FaceRect(img, 0, 0, w, h, lit ? Face::kLit : Face::kNormal);
  const int half = h / 2 - 2;
  for (int k = 0; k <= half; ++k) {
    const int x = right ? w / 2 - half / 2 + k : w / 2 + half / 2 - k;
    FillArea(img, x, h / 2 - (half - k), x + 1, h / 2 + (half - k) + 1, lit ? kWhite : kYellow);
  }
  return img;
}

void Add(std::vector<BankPicture>* p, uint16_t id, Image img) { p->push_back({id, 0, std::move(img)}); }

void AddPair(std::vector<BankPicture>* p, uint16_t offId, int w, int h, const std::string& label, const LabelFont& font) {
  Add(p, offId, LabelButton(w, h, label, Face::kNormal, font));
  Add(p, uint16_t(offId + 1), LabelButton(w, h, label, Face::kLit, font));
}

}  // namespace

bool ScoreboardBankPictures(std::vector<BankPicture>* out, std::string* error) {
  const BankFonts f;
  if (!BankFontsReady(f, error)) return false;
  out->clear();
  Add(out, 2000, CardPicture(f));
  Add(out, 2020, RecordsPicture(f));
  Add(out, 2025, Footer(f));
  Add(out, 2001, Arrow(21, 15, false, false));
  Add(out, 2002, Arrow(21, 15, false, true));
  Add(out, 2003, Arrow(22, 15, true, false));
  Add(out, 2004, Arrow(22, 15, true, true));
  AddPair(out, 2007, 66, 16, "CLOSE", f.small);      // from the menu, score card page
  AddPair(out, 2005, 66, 16, "CONTINUE", f.small);   // between holes, score card page
  AddPair(out, 2021, 67, 18, "CONTINUE", f.small);   // between holes, records page
  AddPair(out, 2023, 67, 18, "CLOSE", f.small);      // from the menu, records page
  return true;
}

}  // namespace gamedata
