/*
 * Holds the fixed tables that the terrain builder paints from, indexed by ground kind or by look.
 * One pair of switches turns a ground kind into an object name and a lie number, and one set of
 * static tables gives a look its textures and growing sprites. The tables are built on first use
 * and handed out by reference, and the texture list is gathered from them.
 */
#include "tools/courses/looks.h"

#include <set>

#include "tools/gamedata/texture_names.h"

namespace courses {

// The three rough kinds share one name, so a hole can hold several objects of the same name with
// different textures. The builder also compares this name with "water" to hold that object back
// until last.
const char* GroundObjectName(Ground g) {
  switch (g) {
    case Ground::kTeeGround: return "tg";
    case Ground::kFairway: return "fair";
    case Ground::kFirstCut:
    case Ground::kRough:
    case Ground::kHeavyRough: return "rough";
    case Ground::kGreen: return "green";
    case Ground::kBunker: return "bunker";
    case Ground::kWater: return "water";
    case Ground::kForest: return "forest";
    case Ground::kWild: return "wild";
    case Ground::kHardpan: return "gr";
    case Ground::kBridge: return "bridge";
    case Ground::kCount: break;
  }
  return "";
}

int32_t GroundLie(Ground g) {
  switch (g) {
    case Ground::kTeeGround: return 13;
    case Ground::kFairway: return 2;
    case Ground::kFirstCut:
    case Ground::kRough:
    case Ground::kHeavyRough: return 6;
    case Ground::kGreen: return 1;
    case Ground::kBunker: return 3;
    case Ground::kWater: return 16;
    case Ground::kForest: return 12;
    case Ground::kWild: return 9;
    case Ground::kHardpan: return 15;
    case Ground::kBridge: return 14;
    case Ground::kCount: break;
  }
  return 0;
}

// Textures are matched to ground kinds by position alone, so a new Ground value needs an entry at
// the same place in each list. The first parkland sprite also takes the hole's single trees.
const LookStyle& StyleOf(Look look) {
  // Ground order: tee ground, fairway, first cut, rough, heavy rough, green, bunker, water,
  // forest, wild, hardpan, bridge.
  static const LookStyle parkland = {
      {"t_tee", "t_fair", "t_fringe", "t_rough", "t_rough_deep", "t_green", "t_sand", "t_water", "t_forest",
       "t_wild", "t_hardpan", "t_bridge"},
      {{"oaks", "tree_oak", Ground::kForest, 0.45f, 4.5f, 13.0f},
       {"pines", "tree_pine", Ground::kForest, 0.35f, 3.0f, 15.0f}}};
  static const LookStyle links = {
      {"t_tee", "t_links_fair", "t_fringe", "t_links_rough", "t_links_deep", "t_green", "t_sand", "t_water",
       "t_forest", "t_dune", "t_hardpan", "t_bridge"},
      {{"gorse", "gorse", Ground::kWild, 0.18f, 1.6f, 1.8f}}};
  // The desert's fairway, rough and waste ground are the course's own textures.
  static const LookStyle desert = {
      {"t_tee", "t_fair", "t_fringe", "t_rough", "t_rough_deep", "t_green", "t_sand", "t_water", "t_forest",
       "t_wild", "t_hardpan", "t_bridge"},
      {{"palms", "palm", Ground::kForest, 0.5f, 3.0f, 11.0f},
       {"cacti", "cactus", Ground::kWild, 0.05f, 1.0f, 3.0f},
       {"rocks", "rock", Ground::kWild, 0.04f, 1.5f, 1.4f}}};
  switch (look) {
    case Look::kParkland: return parkland;
    case Look::kLinks: return links;
    case Look::kDesert: return desert;
  }
  return parkland;
}

const std::vector<RoundSprite>& RoundSprites() {
  // Ball and shadow come out square: the half width 0.4128 doubled equals the height 0.8255.
  static const std::vector<RoundSprite> sprites = {
      {"swing", "swing01", gamedata::kSwingFrames, 2.0f, 4.0f, false},
      {"ball", "ball", 1, 0.165105f * 2.5f, 0.330209f * 2.5f, false},
      {"shadow", "shadow", 1, 0.165105f * 2.5f, 0.330209f * 2.5f, false},
      {"holeflag", "holeflag", 1, 0.6f, 3.0f, true},
      {"holecup", "holecup", 1, 0.25f, 0.1f, true},
  };
  return sprites;
}

std::vector<std::string> LookTextureNames(Look look) {
  const LookStyle& s = StyleOf(look);
  // The set drops a name used twice and leaves the result sorted. A sprite with several frames
  // adds just the name in its table row.
  std::set<std::string> names(s.ground.begin(), s.ground.end());
  for (const SpriteStyle& sp : s.sprites) names.insert(sp.texture);
  for (const RoundSprite& r : RoundSprites()) names.insert(r.texture);
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace courses
