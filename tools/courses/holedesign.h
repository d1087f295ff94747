// In-code descriptions of golf holes and courses, and the terrain builder that turns a hole
// into an OBJY10 hole description: a height field over the play area whose faces each carry
// a ground kind, a raised tee box, bridges, trees and the sprite groups of the round.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/coursewriter/holewrite.h"

namespace courses {

enum class Look { kParkland, kLinks, kDesert };

// Ground kinds the builder paints; several share a lie and differ in texture.
enum class Ground {
  kTeeGround,
  kFairway,
  kFirstCut,
  kRough,
  kHeavyRough,
  kGreen,
  kBunker,
  kWater,
  kForest,
  kWild,
  kHardpan,
  kBridge,
  kCount
};

// Where a feature sits: `along` yards down the line of play from the tee (or from the cup),
// `side` yards to the right of the line (negative: left).
struct Anchor {
  float along = 0, side = 0;
  bool fromCup = false;  // along counts back from the cup: -10 is 10 yards short of it
};
constexpr Anchor Tee(float along, float side) { return Anchor{along, side, false}; }
constexpr Anchor Cup(float along, float side) { return Anchor{along, side, true}; }

struct Blob {  // an ellipse: rx across the line of play, rz along it
  Anchor at;
  float rx = 10, rz = 10;
};

struct Creek {  // a band of water across the whole hole, bridged on the line of play
  float along = 0;  // from the tee; negative: yards short of the cup
  float width = 10;
  float skew = 0;  // yards the band drifts down the hole per yard to the right
};

struct Bridge {  // a deck along the line of play, at `at`, crossing water
  Anchor at;
  float length = 20, halfWidth = 2;
};

struct Leg {  // one straight piece of the line of play
  float length;
  float turnDegrees;  // turn before this leg; positive bends right
};

struct HoleDesign {
  int par = 4;
  std::vector<Leg> legs;  // tee to cup; the route has a point at each leg's end
  float fairwayHalfWidth = 16;
  float fairwayStart = 40;  // yards from the tee; for a par 3 the apron's start
  Blob green{Cup(0, 0), 13, 15};  // centred on the cup unless moved
  Blob greenLobe{Cup(0, 0), 0, 0};  // second oval of a kidney green (rx 0: none)
  float greenGrade = 2.0f;       // percent, rising towards greenUphillDegrees
  float greenUphillDegrees = 0;  // 0: rises to the back of the green, 90: to the right
  float greenBreak = 0.2f;       // yards of the green's roll across
  std::vector<Blob> bunkers;
  std::vector<Blob> ponds;
  std::vector<Creek> creeks;
  std::vector<Bridge> bridges;
  std::vector<Blob> stands;       // woods, filled with trees
  std::vector<Anchor> trees;      // single trees
  float treesLeft = 0, treesRight = 0;  // distance of the tree lines from the line; 0 none
  float boundsLeft = 60, boundsRight = 60, boundsBack = 25;  // out of bounds
  // Named points for the data check, with the ground kind the design puts there.
  struct Mark {
    std::string name;
    Anchor at;
    Ground ground;
  };
  std::vector<Mark> marks;
};

struct CourseDesign {
  std::string file;  // "oxdefault.crs"
  std::u16string longName, shortName;
  Look look = Look::kParkland;
  uint32_t serial = 0;
  int32_t release = 1;
  std::vector<HoleDesign> holes;
};

// The three courses of the game.
const std::vector<CourseDesign>& AllCourses();

// The line of play of a hole: route points in x/z from the tee at (0, 0) towards smaller z.
std::vector<std::array<float, 2>> RoutePoints(const HoleDesign& hole);
// Length of the line of play in yards.
float HoleYards(const HoleDesign& hole);
// The x/z point of an anchor.
std::array<float, 2> AnchorPoint(const HoleDesign& hole, const Anchor& at);

// The named points of a hole with the ground its design puts there: the tee, each landing
// zone, the green and the cup, the first bunker, pond, creek, wood and bridge, and the marks
// the hole adds.
std::vector<HoleDesign::Mark> DesignMarks(const HoleDesign& hole);

// The lie the round gives a ground kind.
int32_t GroundLie(Ground g);

struct BuiltHole {
  coursewriter::HoleDesc desc;
  std::vector<std::array<float, 2>> route;
  float yards = 0;
};

// The terrain of a hole; textureOf gives the texture of each ground kind for the look.
BuiltHole BuildHole(const HoleDesign& hole, Look look);

// The textures a look paints with (terrain, trees, markers); every name is in the pack or in
// the course's own textures.
std::vector<std::string> LookTextureNames(Look look);

}  // namespace courses
