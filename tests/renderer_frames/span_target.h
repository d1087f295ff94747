// A frame, z-buffer, texture and tint table of a test's own, bound to a render context for the
// span fillers, and the checksum a golden test stores of what they drew.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "renderer/rendercontext.h"

// FNV-1a over the bytes, on from h.
inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

struct SpanTarget {
  SpanTarget(int32_t w, int32_t h, int32_t texLog2, const std::function<uint8_t(size_t)>& texel,
             const std::function<uint8_t(int32_t)>& tintOf)
      : frame(size_t(w) * h, 0), zbuf(size_t(w) * h, 0.0f), texture(size_t(1) << (2 * texLog2)), tint(256) {
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = texel(i);
    for (int32_t i = 0; i < 256; ++i) tint[i] = tintOf(i);
    rc.drawTarget = frame.data();
    rc.pitch = w;
    rc.bufferHeight = h;
    rc.zBuffer = zbuf.data();
    rc.zBufferCapacity = zbuf.size() * sizeof(float);
    rc.texels = texture.data();
    rc.textureLog2 = texLog2;
    rc.textureMask = (1u << (2 * texLog2)) - 1;
    rc.tintTable = tint.data();
  }
  ~SpanTarget() {  // the context does not own the buffers
    rc.drawTarget = nullptr;
    rc.zBuffer = nullptr;
    rc.texels = nullptr;
    rc.tintTable = nullptr;
  }
  int32_t Drawn() const {
    int32_t n = 0;
    for (uint8_t c : frame) n += c != 0;
    return n;
  }
  // The frame's bytes, then the z-buffer's.
  uint64_t Checksum() const {
    return Fnv(Fnv(kFnvStart, frame.data(), frame.size()), zbuf.data(), zbuf.size() * sizeof(float));
  }
  std::vector<uint8_t> frame;
  std::vector<float> zbuf;
  std::vector<uint8_t> texture, tint;
  CRenderContext rc;
};
