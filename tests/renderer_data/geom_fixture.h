// Builds small geometry straight into the pools for the query tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "renderer/geompool.h"
#include "renderer/geomquery.h"

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GeoFreePools();
    GeometryCounts c = {};
    c.vertices = 256;
    c.faces = 64;
    c.texCoords = 16;
    c.faceVertices = 256;
    c.sprites = 8;
    ASSERT_EQ(GeoAllocPools(&c), 1);
    ModelLoadStateInit(&state_);
  }
  void TearDown() override { GeoFreePools(); }

  int32_t AddVertex(float x, float y, float z) {
    g_VertexPool[g_VertexCount] = Vec3{x, y, z};
    return g_VertexCount++ - state_.vertexBase;
  }
  // A face over the given corners, as the loaders add it.
  int32_t AddFace(std::initializer_list<Vec3> corners) {
    std::vector<int16_t> v, t;
    for (const Vec3& c : corners) {
      v.push_back(static_cast<int16_t>(AddVertex(c.x, c.y, c.z)));
      t.push_back(0);
    }
    const int32_t face = g_FaceCount;
    return GeoAddFace(static_cast<int32_t>(v.size()), v.data(), t.data(), &state_) ? face : -1;
  }
  // A horizontal square at height y, wound so that its normal points up.
  int32_t AddFlatQuad(float x0, float z0, float x1, float z1, float y) {
    return AddFace({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
  }
  void AddGroup(int32_t firstFace, int32_t count, int32_t kind = 0) {
    FaceGroup g = {};
    g.firstFace = firstFace;
    g.faceCount = count;
    g.texture = -1;
    g.kind = kind;
    groups_.push_back(g);
    model_.groups = groups_.data();
    model_.groupCount = static_cast<int32_t>(groups_.size());
    model_.faceCount = g_FaceCount;
  }

  ModelLoadState state_;
  std::vector<FaceGroup> groups_;
  Model model_ = {};
};
