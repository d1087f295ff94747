// A render context over a 240 x 296 frame with a small texture table of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"

class DrawTest : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 240, kH = 296;
  static constexpr uint8_t kBack = 0xEE;

  void SetUp() override {
    saved = {g_TextureTable, g_TextureCount, g_TextureCapacity};
    // Texture 0: 8 x 8, texel 0 (the key) 0, others 0x40 + column + 8 x row.
    // Texture 1: 8 x 8 of 0x21 with the key 0x20 first.
    for (int32_t i = 0; i < 64; ++i) tex0[i] = i == 0 ? 0 : static_cast<uint8_t>(0x40 + i);
    std::memset(tex1, 0x21, sizeof(tex1));
    tex1[0] = 0x20;
    entries[0] = {1u, 0, 8, 8, 3, nullptr, tex0, TEXTURE_KIND_SHARED};
    entries[1] = {2u, 0, 8, 8, 3, nullptr, tex1, TEXTURE_KIND_SHARED};
    g_TextureTable = entries;
    g_TextureCount = 2;
    g_TextureCapacity = 2;
    frame.assign(static_cast<size_t>(kW) * kH, kBack);
    rc.SetViewport(kW, kH);
    rc.SetAspect(1.0f);
    rc.SetFrameBuffer(frame.data(), 8);
    rc.AllocZBuffer();
    rc.ClearZBuffer();
    rc.UpdateProjection();
    Mat34Identity(&g_ModelViewMatrix);  // camera space = world: the eye at 0 looks along -z
  }
  void TearDown() override {
    rc.SetRenderType(RENDER_PORTRAIT);  // turns the textures back while they exist
    g_TextureTable = saved.table;
    g_TextureCount = saved.count;
    g_TextureCapacity = saved.capacity;
  }

  uint8_t At(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * kW + x]; }
  float Z(int32_t x, int32_t y) const { return rc.zBuffer[static_cast<size_t>(y) * kW + x]; }
  int32_t Drawn() const {
    int32_t n = 0;
    for (uint8_t p : frame) n += p != kBack;
    return n;
  }
  void Clear() {
    std::fill(frame.begin(), frame.end(), kBack);
    rc.ClearZBuffer();
  }

  CRenderContext rc;
  std::vector<uint8_t> frame;
  uint8_t tex0[64], tex1[64];
  TextureEntry entries[2];
  struct {
    TextureEntry* table;
    int32_t count, capacity;
  } saved;
};
