// Small test holes made with the course writer: flat rectangles of named terrain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "round/ball.h"
#include "round/objy10.h"
#include "tools/coursewriter/holewrite.h"

namespace roundtest {

struct Patch {
  std::string name;  // "green", "fair", "bunker", "water", "rough", "path" (no lie) ...
  float x0, z0, x1, z1, y;
};

// A hole played from (0, 0, 0) towards smaller z, one object per patch (each a quad whose
// normal points up), the cup at cup, the play area given.
inline coursewriter::HoleDesc MakeHole(const std::vector<Patch>& patches, std::array<float, 3> cup,
                                       std::array<float, 4> playArea = {20, -60, -420, 60}) {
  coursewriter::HoleDesc h;
  h.route = {{0, 0, 0}, {0, 0, cup[2] * 0.5f}, cup};
  h.outOfBounds = {{-50, 15}, {50, 15}, {50, -410}, {-50, -410}};
  h.playArea = playArea;
  for (const Patch& p : patches) {
    const int16_t b = int16_t(h.vertices.size());
    h.vertices.push_back({p.x0, p.y, p.z0});
    h.vertices.push_back({p.x0, p.y, p.z1});
    h.vertices.push_back({p.x1, p.y, p.z1});
    h.vertices.push_back({p.x1, p.y, p.z0});
    coursewriter::HoleObject o;
    o.name = p.name;
    o.colour = std::array<uint8_t, 3>{10, 200, 10};
    o.faces.push_back({{b, int16_t(b + 3), int16_t(b + 2), int16_t(b + 1)}, {}});
    h.objects.push_back(o);
  }
  return h;
}

// Loads a hole into the pools and sets the global ball up on it.
class HoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GeoSetSilent(1);
    GeoFreePools();
  }
  void TearDown() override {
    HoleHeaderFree(&header_);
    ModelFree(model_);
    model_ = nullptr;
    GeoFreePools();
    GeoSetSilent(0);
  }
  Model* Load(const coursewriter::HoleDesc& hole) {
    HoleHeaderFree(&header_);
    ModelFree(model_);
    const coursewriter::Bytes chunk = coursewriter::WriteHoleChunk(hole);
    model_ = Objy10Load(chunk.data(), uint32_t(chunk.size()), &header_, nullptr);
    if (!model_) return nullptr;
    ball_ = CBall{};
    BallReset(&ball_);
    BallSetCourse(&ball_, model_, nullptr);
    BallSetPlayArea(&ball_, header_.stored.playArea);
    BallSetCup(&ball_, &header_.routePoints[header_.stored.routePointCount - 1]);
    BallSetTee(&ball_, &header_.routePoints[0]);
    const EnvironmentInfo calm = {0, 0, 0, 0};
    BallSetEnvironment(&ball_, &calm);
    return model_;
  }
  // Steps until rest; the number of steps, or -1 past the limit.
  int StepToRest(CBall* b, int limit = 5000) {
    for (int i = 1; i <= limit; ++i)
      if (!BallStep(b)) return i;
    return -1;
  }
  void Place(float x, float y, float z) {
    const Vec3 p = {x, y, z};
    BallSetPosition(&ball_, &p);
    BallLookupLie(&ball_);
  }
  void Launch(int club, float power, Vec3 dir = {0, 0, -1}, uint32_t flags = 0, int spin = 1, float curve = 0) {
    ShotLaunchInfo s = {power, spin, curve, club, dir, flags};
    BallLaunch(&ball_, &s);
  }
  // A ball falling straight down at speed onto (x, z) from height y.
  void Drop(float x, float y, float z, float speed, int stepsSinceContact = 0) {
    Place(x, y, z);
    ball_.state = BALL_FLYING;
    ball_.velocity = {0, -speed, 0};
    ball_.steps = stepsSinceContact;
    ball_.bounces = 0;
    ball_.shotFlags = 0;
  }

  Model* model_ = nullptr;
  HoleHeader header_ = {};
  CBall ball_ = {};
};

}  // namespace roundtest
