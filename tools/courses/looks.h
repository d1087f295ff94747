// What each look paints with: the texture of every ground kind, the sprites that grow on the
// ground (trees, bushes, cacti), and the sprites of the round that every hole carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/courses/holedesign.h"

namespace courses {

struct SpriteStyle {
  std::string group, texture;
  Ground ground;   // grows only on this ground kind
  float density;   // share of the candidate spots (7 yards apart) it takes
  float halfWidth, height;
};

struct LookStyle {
  std::array<std::string, size_t(Ground::kCount)> ground;  // texture per ground kind
  std::vector<SpriteStyle> sprites;
};

const LookStyle& StyleOf(Look look);

// The terrain object name of a ground kind: the name the round reads the lie from.
const char* GroundObjectName(Ground g);

struct RoundSprite {
  const char* group;
  const char* texture;
  uint32_t frames;
  float halfWidth, height;
  bool atCup;
};
const std::vector<RoundSprite>& RoundSprites();

}  // namespace courses
