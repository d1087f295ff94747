// The game's three courses: a parkland course (the default), a links course by the sea and a
// desert course. Holes are built from a few shapes (par 3, straight or bending par 4, par 5)
// and then given their own hazards.
#include <cmath>

#include "tools/courses/holedesign.h"

namespace courses {
namespace {

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

void GreenBunkers(HoleDesign* h, float left, float right, float front) {
  const float gx = h->green.rx;
  if (left > 0) h->bunkers.push_back({Cup(-2, -(gx + 5)), 4.5f, left});
  if (right > 0) h->bunkers.push_back({Cup(-2, gx + 5), 4.5f, right});
  if (front > 0) h->bunkers.push_back({Cup(-(h->green.rz + 6), -5), 9, front});
}

// Style of the look: fairway width and start, tree lines and bounds.
void Dress(HoleDesign* h, Look look) {
  switch (look) {
    case Look::kParkland:
      h->fairwayHalfWidth = 17;
      h->treesLeft = h->treesRight = 40;
      h->boundsLeft = h->boundsRight = 58;
      break;
    case Look::kLinks:
      h->fairwayHalfWidth = 19;
      h->boundsLeft = h->boundsRight = 70;
      break;
    case Look::kDesert:
      h->fairwayHalfWidth = 16;
      h->boundsLeft = h->boundsRight = 62;
      break;
  }
}

HoleDesign Par3(Look look, float yards, float pin) {
  HoleDesign h;
  h.par = 3;
  Dress(&h, look);
  h.legs = {{yards, 0}};
  h.fairwayStart = yards - 45;
  h.green = {Cup(2, -pin * 0.5f), 13, 14};
  return h;
}

// A par 4: a drive, then the approach after a turn (positive bends right).
HoleDesign Par4(Look look, float drive, float turn, float approach) {
  HoleDesign h;
  h.par = 4;
  Dress(&h, look);
  h.legs = {{drive, 0}, {approach, turn}};
  h.fairwayStart = look == Look::kDesert ? 130 : 50;
  h.green = {Cup(2, 0), 12, 15};
  if (turn != 0) {
    // The bunker on the outside of the bend catches the drive run through it; a tree on the
    // inside guards the short cut.
    const float out = -Sign(turn);
    h.bunkers.push_back({Tee(drive + 15, out * 24), 7, 12});
    if (look == Look::kParkland) h.trees.push_back(Tee(drive - 40, -out * 30));
  } else {
    h.bunkers.push_back({Tee(drive + 5, 24), 7, 13});
  }
  return h;
}

HoleDesign Par5(Look look, std::vector<Leg> legs) {
  HoleDesign h;
  h.par = 5;
  Dress(&h, look);
  h.legs = std::move(legs);
  h.fairwayStart = look == Look::kDesert ? 140 : 50;
  h.green = {Cup(3, 0), 12, 14};
  return h;
}

CourseDesign NewCourse(const char* file, const char16_t* longName, const char16_t* shortName, Look look,
                       uint32_t serial, int32_t release) {
  CourseDesign c;
  c.file = file;
  c.longName = longName;
  c.shortName = shortName;
  c.look = look;
  c.serial = serial;
  c.release = release;
  return c;
}

// ---------------------------------------------------------------------------------------
CourseDesign Parkland() {
  const Look L = Look::kParkland;
  CourseDesign c = NewCourse("oxdefault.crs", u"Ostrilan Park", u"oxpark", L, 1001, 3);
  std::vector<HoleDesign>& H = c.holes;

  {  // 1: a gentle opener, bending right round a stand of trees
    HoleDesign h = Par4(L, 250, 22, 130);
    h.stands.push_back({Tee(200, 40), 14, 22});
    GreenBunkers(&h, 8, 0, 0);
    h.greenGrade = 2.0f;
    H.push_back(h);
  }
  {  // 2: long par 5 with a creek in front of the green: lay up or carry it
    HoleDesign h = Par5(L, {{260, 0}, {200, -12}, {80, 8}});
    h.creeks.push_back({-55, 10, 0.1f});
    h.bridges.push_back({Cup(-55, 0), 20, 2});
    h.bunkers.push_back({Tee(265, 26), 8, 14});
    GreenBunkers(&h, 7, 7, 0);
    h.greenBreak = 0.35f;
    H.push_back(h);
  }
  {  // 3: par 3 over a pond
    HoleDesign h = Par3(L, 165, 0);
    h.ponds.push_back({Tee(95, 0), 34, 30});
    h.bridges.push_back({Tee(95, -24), 30, 1.6f});
    GreenBunkers(&h, 7, 0, 0);
    h.bunkers.push_back({Cup(12, 14), 6, 5});
    H.push_back(h);
  }
  {  // 4: dogleg left, pond short right of the green
    HoleDesign h = Par4(L, 245, -25, 150);
    h.ponds.push_back({Cup(-35, 26), 16, 20});
    GreenBunkers(&h, 7, 0, 0);
    h.greenUphillDegrees = 30;
    H.push_back(h);
  }
  {  // 5: straight and tight between the trees
    HoleDesign h = Par4(L, 255, 0, 130);
    h.treesLeft = h.treesRight = 34;
    h.stands.push_back({Tee(330, -30), 10, 14});
    GreenBunkers(&h, 7, 7, 0);
    H.push_back(h);
  }
  {  // 6: short par 3 to a kidney green ringed by sand
    HoleDesign h = Par3(L, 140, 4);
    h.greenLobe = {Cup(-4, 8), 8, 8};
    GreenBunkers(&h, 6, 6, 8);
    h.greenGrade = 2.5f;
    H.push_back(h);
  }
  {  // 7: dogleg right over a creek at the corner
    HoleDesign h = Par4(L, 240, 28, 150);
    h.creeks.push_back({180, 9, -0.15f});
    h.bridges.push_back({Tee(180, 0), 20, 2});
    GreenBunkers(&h, 0, 8, 0);
    H.push_back(h);
  }
  {  // 8: long par 5 bending left twice
    HoleDesign h = Par5(L, {{265, 0}, {190, -18}, {95, -10}});
    h.stands.push_back({Tee(360, -38), 14, 26});
    h.bunkers.push_back({Tee(430, 22), 7, 12});
    GreenBunkers(&h, 6, 6, 0);
    h.greenBreak = 0.3f;
    H.push_back(h);
  }
  {  // 9: home to the house, a pond left of the fairway
    HoleDesign h = Par4(L, 260, 0, 150);
    h.ponds.push_back({Tee(275, -36), 14, 40});
    GreenBunkers(&h, 0, 8, 0);
    H.push_back(h);
  }
  {  // 10: dogleg left with a tree at the corner
    HoleDesign h = Par4(L, 240, -30, 140);
    h.trees.push_back(Tee(225, -22));
    GreenBunkers(&h, 0, 7, 0);
    h.greenUphillDegrees = -20;
    H.push_back(h);
  }
  {  // 11: long par 3 with bunkers both sides
    HoleDesign h = Par3(L, 195, -4);
    GreenBunkers(&h, 8, 8, 0);
    h.greenGrade = 1.5f;
    H.push_back(h);
  }
  {  // 12: par 5 with a creek crossing the second landing zone
    HoleDesign h = Par5(L, {{255, 0}, {215, 12}, {60, 0}});
    h.creeks.push_back({395, 10, 0.05f});
    h.bridges.push_back({Tee(395, 0), 20, 2});
    h.bunkers.push_back({Tee(250, -25), 8, 14});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 13: dogleg right, trees on the inside
    HoleDesign h = Par4(L, 235, 30, 135);
    h.stands.push_back({Tee(215, 40), 12, 20});
    GreenBunkers(&h, 7, 0, 8);
    H.push_back(h);
  }
  {  // 14: long straight par 4 with cross bunkers
    HoleDesign h = Par4(L, 265, 0, 160);
    h.bunkers.push_back({Tee(300, -8), 12, 5});
    GreenBunkers(&h, 7, 7, 0);
    h.greenBreak = 0.4f;
    H.push_back(h);
  }
  {  // 15: par 3 over the lake to a green with water right
    HoleDesign h = Par3(L, 185, 2);
    h.ponds.push_back({Tee(110, 8), 38, 34});
    h.bridges.push_back({Tee(110, -22), 30, 1.6f});
    GreenBunkers(&h, 7, 0, 0);
    H.push_back(h);
  }
  {  // 16: gentle dogleg left
    HoleDesign h = Par4(L, 250, -18, 140);
    GreenBunkers(&h, 7, 7, 0);
    h.greenUphillDegrees = 45;
    H.push_back(h);
  }
  {  // 17: the longest hole, water all along the right of the second shot
    HoleDesign h = Par5(L, {{265, 0}, {205, 10}, {75, -5}});
    h.ponds.push_back({Tee(380, 42), 14, 60});
    h.bunkers.push_back({Tee(275, -26), 7, 12});
    GreenBunkers(&h, 7, 0, 8);
    H.push_back(h);
  }
  {  // 18: dogleg right home over the creek
    HoleDesign h = Par4(L, 255, 20, 150);
    h.creeks.push_back({-60, 9, 0.0f});
    h.bridges.push_back({Cup(-60, 0), 19, 2});
    GreenBunkers(&h, 7, 7, 0);
    h.greenBreak = 0.3f;
    H.push_back(h);
  }
  return c;
}

// ---------------------------------------------------------------------------------------
// Small deep pot bunkers of the links.
void Pots(HoleDesign* h, std::initializer_list<Anchor> at) {
  for (const Anchor& a : at) h->bunkers.push_back({a, 4.5f, 4.5f});
}

CourseDesign Links() {
  const Look L = Look::kLinks;
  CourseDesign c = NewCourse("saltmere.crs", u"Saltmere Links", u"saltmere", L, 1002, 2);
  std::vector<HoleDesign>& H = c.holes;

  {  // 1: out along the shore, pots at the landing
    HoleDesign h = Par4(L, 250, 10, 145);
    Pots(&h, {Tee(240, -20), Tee(260, 21), Cup(-10, -16)});
    H.push_back(h);
  }
  {  // 2: dogleg left through the dunes
    HoleDesign h = Par4(L, 240, -22, 150);
    Pots(&h, {Cup(-4, 17), Cup(-20, -12)});
    h.greenGrade = 2.5f;
    H.push_back(h);
  }
  {  // 3: par 3 over the burn
    HoleDesign h = Par3(L, 170, 0);
    h.creeks.push_back({95, 14, 0.05f});
    h.bridges.push_back({Tee(95, -30), 24, 1.6f});
    Pots(&h, {Cup(-2, -18), Cup(-2, 18)});
    H.push_back(h);
  }
  {  // 4: long par 5 into the wind, pots all the way
    HoleDesign h = Par5(L, {{260, 0}, {220, 12}, {75, -8}});
    Pots(&h, {Tee(250, 22), Tee(420, -18), Tee(440, 15), Cup(-14, -16), Cup(-4, 18)});
    h.greenBreak = 0.35f;
    H.push_back(h);
  }
  {  // 5: dogleg right
    HoleDesign h = Par4(L, 245, 25, 140);
    Pots(&h, {Cup(-8, -17), Cup(6, 16)});
    H.push_back(h);
  }
  {  // 6: straight, a pond in the dunes right
    HoleDesign h = Par4(L, 255, 0, 160);
    h.ponds.push_back({Tee(230, 42), 12, 22});
    Pots(&h, {Cup(-18, 0)});
    H.push_back(h);
  }
  {  // 7: short par 3 to a plateau green
    HoleDesign h = Par3(L, 135, 3);
    Pots(&h, {Cup(-16, -8), Cup(-16, 8), Cup(10, 0)});
    h.greenGrade = 3.0f;
    H.push_back(h);
  }
  {  // 8: dogleg left round the big dune
    HoleDesign h = Par4(L, 235, -30, 155);
    Pots(&h, {Tee(250, 22), Cup(-6, 16)});
    H.push_back(h);
  }
  {  // 9: long par 4 back to the clubhouse, over the burn
    HoleDesign h = Par4(L, 265, 0, 170);
    h.creeks.push_back({-50, 10, 0.0f});
    h.bridges.push_back({Cup(-50, 0), 20, 2});
    Pots(&h, {Tee(265, -24), Cup(-4, 17)});
    H.push_back(h);
  }
  {  // 10: dogleg right along the beach
    HoleDesign h = Par4(L, 245, 18, 150);
    Pots(&h, {Tee(255, -22), Cup(-14, -14)});
    h.greenUphillDegrees = 90;
    H.push_back(h);
  }
  {  // 11: par 5 with the burn before the green
    HoleDesign h = Par5(L, {{255, 0}, {215, -10}, {70, 5}});
    h.creeks.push_back({-45, 10, -0.1f});
    h.bridges.push_back({Cup(-45, 0), 20, 2});
    Pots(&h, {Tee(250, 22), Tee(400, -18), Cup(-2, 17)});
    H.push_back(h);
  }
  {  // 12: straight and open
    HoleDesign h = Par4(L, 250, 0, 120);
    Pots(&h, {Tee(230, -21), Tee(240, 22), Cup(-12, 0)});
    H.push_back(h);
  }
  {  // 13: par 3 over a pond in the hollow
    HoleDesign h = Par3(L, 190, -3);
    h.ponds.push_back({Tee(105, 0), 30, 28});
    Pots(&h, {Cup(-2, 18), Cup(10, -10)});
    H.push_back(h);
  }
  {  // 14: dogleg left
    HoleDesign h = Par4(L, 240, -20, 160);
    Pots(&h, {Tee(255, 22), Cup(-10, -16)});
    h.greenBreak = 0.35f;
    H.push_back(h);
  }
  {  // 15: dogleg right, pots in the corner
    HoleDesign h = Par4(L, 250, 24, 155);
    Pots(&h, {Tee(215, 18), Tee(225, 24), Cup(-2, -17)});
    H.push_back(h);
  }
  {  // 16: the long one, bending right then left
    HoleDesign h = Par5(L, {{265, 0}, {205, 15}, {90, -15}});
    Pots(&h, {Tee(270, -22), Tee(470, 20), Cup(-16, 0)});
    h.greenGrade = 2.5f;
    H.push_back(h);
  }
  {  // 17: long par 3 along the shore
    HoleDesign h = Par3(L, 210, 0);
    Pots(&h, {Cup(-14, -16), Cup(-2, 18), Cup(-22, 8)});
    H.push_back(h);
  }
  {  // 18: home over the burn
    HoleDesign h = Par4(L, 255, -12, 165);
    h.creeks.push_back({165, 9, 0.1f});
    h.bridges.push_back({Tee(165, 0), 19, 2});
    Pots(&h, {Cup(-4, 17), Cup(-4, -17)});
    H.push_back(h);
  }
  return c;
}

// ---------------------------------------------------------------------------------------
CourseDesign Desert() {
  const Look L = Look::kDesert;
  CourseDesign c = NewCourse("mirage.crs", u"Mirage Canyon", u"mirage", L, 1003, 1);
  std::vector<HoleDesign>& H = c.holes;

  {  // 1: carry the waste to the fairway island, bending left
    HoleDesign h = Par4(L, 250, -15, 150);
    h.stands.push_back({Cup(12, 28), 10, 10});
    GreenBunkers(&h, 0, 7, 0);
    H.push_back(h);
  }
  {  // 2: dogleg right round the rocks
    HoleDesign h = Par4(L, 240, 28, 145);
    GreenBunkers(&h, 7, 0, 0);
    h.greenUphillDegrees = -30;
    H.push_back(h);
  }
  {  // 3: long par 5 past the oasis
    HoleDesign h = Par5(L, {{260, 0}, {215, 10}, {75, 0}});
    h.ponds.push_back({Tee(390, -34), 16, 30});
    h.stands.push_back({Tee(390, -62), 8, 16});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 4: par 3 over the oasis
    HoleDesign h = Par3(L, 175, 0);
    h.ponds.push_back({Tee(100, 0), 32, 32});
    h.bridges.push_back({Tee(100, 26), 30, 1.6f});
    h.stands.push_back({Tee(100, -48), 9, 14});
    GreenBunkers(&h, 7, 0, 0);
    H.push_back(h);
  }
  {  // 5: straight, sand down the right
    HoleDesign h = Par4(L, 255, 0, 150);
    h.bunkers.push_back({Tee(320, 22), 6, 28});
    GreenBunkers(&h, 7, 0, 0);
    H.push_back(h);
  }
  {  // 6: dogleg left over a dry wash
    HoleDesign h = Par4(L, 245, -24, 150);
    GreenBunkers(&h, 0, 7, 8);
    h.greenBreak = 0.35f;
    H.push_back(h);
  }
  {  // 7: short par 3 to a green in the palms
    HoleDesign h = Par3(L, 150, 3);
    h.stands.push_back({Cup(26, 0), 22, 7});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 8: dogleg right
    HoleDesign h = Par4(L, 250, 22, 140);
    GreenBunkers(&h, 7, 0, 0);
    H.push_back(h);
  }
  {  // 9: par 5 with a canal before the green
    HoleDesign h = Par5(L, {{260, 0}, {210, -12}, {70, 0}});
    h.creeks.push_back({-48, 9, 0.0f});
    h.bridges.push_back({Cup(-48, 0), 19, 2});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 10: straight downhill
    HoleDesign h = Par4(L, 260, 0, 130);
    GreenBunkers(&h, 7, 7, 0);
    h.greenGrade = 2.5f;
    H.push_back(h);
  }
  {  // 11: long par 3 over waste
    HoleDesign h = Par3(L, 200, -3);
    h.fairwayStart = 200 - 40;
    GreenBunkers(&h, 8, 0, 0);
    H.push_back(h);
  }
  {  // 12: dogleg left
    HoleDesign h = Par4(L, 240, -28, 150);
    h.stands.push_back({Tee(190, -40), 10, 16});
    GreenBunkers(&h, 0, 7, 0);
    H.push_back(h);
  }
  {  // 13: par 5 round the oasis, going for it means a carry over water
    HoleDesign h = Par5(L, {{255, 0}, {200, 20}, {85, 10}});
    h.ponds.push_back({Cup(-45, -10), 22, 18});
    GreenBunkers(&h, 0, 7, 0);
    h.greenBreak = 0.3f;
    H.push_back(h);
  }
  {  // 14: dogleg right
    HoleDesign h = Par4(L, 245, 20, 145);
    GreenBunkers(&h, 7, 0, 0);
    H.push_back(h);
  }
  {  // 15: straight, a bunker in the middle
    HoleDesign h = Par4(L, 235, 0, 135);
    h.bunkers.push_back({Tee(290, 0), 8, 6});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 16: par 3 over the oasis, which wraps round the front of the green
    HoleDesign h = Par3(L, 145, 0);
    h.ponds.push_back({Cup(-22, 0), 30, 20});
    h.bridges.push_back({Cup(-22, 22), 34, 1.6f});
    h.green = {Cup(1, 0), 11, 12};
    h.fairwayStart = 145;
    H.push_back(h);
  }
  {  // 17: the long par 5 home stretch
    HoleDesign h = Par5(L, {{265, 0}, {220, -10}, {75, 12}});
    h.bunkers.push_back({Tee(270, 24), 7, 14});
    GreenBunkers(&h, 6, 6, 0);
    H.push_back(h);
  }
  {  // 18: dogleg left home
    HoleDesign h = Par4(L, 255, -22, 150);
    h.stands.push_back({Cup(18, -30), 10, 10});
    GreenBunkers(&h, 7, 7, 0);
    H.push_back(h);
  }
  return c;
}

}  // namespace

const std::vector<CourseDesign>& AllCourses() {
  static const std::vector<CourseDesign> courses = {Parkland(), Links(), Desert()};
  return courses;
}

}  // namespace courses

namespace courses {

std::vector<HoleDesign::Mark> DesignMarks(const HoleDesign& hole) {
  std::vector<HoleDesign::Mark> marks = {{"tee", Tee(0, 0), Ground::kTeeGround}};
  float along = 0;
  for (size_t k = 0; k + 1 < hole.legs.size(); ++k) {
    along += hole.legs[k].length;
    marks.push_back({"landing " + std::to_string(k + 1), Tee(along, 0), Ground::kFairway});
  }
  marks.push_back({"green", hole.green.at, Ground::kGreen});
  marks.push_back({"cup", Cup(0, 0), Ground::kGreen});
  if (!hole.bunkers.empty()) marks.push_back({"bunker", hole.bunkers.front().at, Ground::kBunker});
  if (!hole.ponds.empty()) marks.push_back({"pond", hole.ponds.front().at, Ground::kWater});
  if (!hole.creeks.empty()) {
    const float a = hole.creeks.front().along;
    marks.push_back({"creek", a < 0 ? Cup(a, 6) : Tee(a, 6), Ground::kWater});
  }
  if (!hole.bridges.empty()) marks.push_back({"bridge", hole.bridges.front().at, Ground::kBridge});
  if (!hole.stands.empty()) marks.push_back({"wood", hole.stands.front().at, Ground::kForest});
  if (!hole.trees.empty()) marks.push_back({"tree", hole.trees.front(), Ground::kForest});
  marks.insert(marks.end(), hole.marks.begin(), hole.marks.end());
  return marks;
}

}  // namespace courses
