// Shared set-up of the pipeline tests: a render context over a frame of its own, and geometry
// pools swapped in for a test and put back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/rendercontext.h"

// A 240 x 296 game view drawing into an 8-bit frame.
class GameViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rc.SetViewport(240, 296);
    rc.SetAspect(1.0f);
    frame.assign(240 * 296, 0);
    rc.SetFrameBuffer(frame.data(), 8);
  }
  CRenderContext rc;
  std::vector<uint8_t> frame;
};

// The face pools pointed at the given arrays until Restore (or destruction).
class PoolSwap {
 public:
  void Install(Vec3* vertices, Face* faces, Plane* planes, TexCoord* texCoords,
               FaceVertex* corners) {
    v_ = g_VertexPool;
    f_ = g_FacePool;
    p_ = g_FacePlanePool;
    t_ = g_TexCoordPool;
    c_ = g_FaceVertexPool;
    installed_ = true;
    g_VertexPool = vertices;
    g_FacePool = faces;
    g_FacePlanePool = planes;
    g_TexCoordPool = texCoords;
    g_FaceVertexPool = corners;
  }
  void Restore() {
    if (!installed_) return;
    g_VertexPool = v_;
    g_FacePool = f_;
    g_FacePlanePool = p_;
    g_TexCoordPool = t_;
    g_FaceVertexPool = c_;
    installed_ = false;
  }
  ~PoolSwap() { Restore(); }

 private:
  Vec3* v_ = nullptr;
  Face* f_ = nullptr;
  Plane* p_ = nullptr;
  TexCoord* t_ = nullptr;
  FaceVertex* c_ = nullptr;
  bool installed_ = false;
};
