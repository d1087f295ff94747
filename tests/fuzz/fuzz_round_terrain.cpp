// Hole chunks of any content load or fail without reading or writing outside the pools.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/geompool.h"
#include "renderer/texture.h"
#include "round/objy10.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GeoSetSilent(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TxiAllocTable(4);
  // The table and this slot are rebuilt for each input, as the end of the function frees them.
  TxiNewSlot(0x1234);
  // The magic and the header size are implied, so that every input reaches the body.
  std::vector<uint8_t> chunk(size + 10);
  std::memcpy(chunk.data(), "OBJY10", 6);
  // Bytes 7 to 9 stay zero from the vector's construction.
  chunk[6] = 80;
  // An empty input may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (size) std::memcpy(chunk.data() + 10, data, size);
  GeometryCounts add = {};
  add.vertices = 3;
  add.faces = 2;
  HoleHeader header = {};
  // The parity of the size picks the extra counts: 7 input bytes pass add, 8 pass null.
  if (Model* m = Objy10Load(chunk.data(), uint32_t(chunk.size()), &header, (size & 1) ? &add : nullptr)) {
    for (int32_t g = 0; g < m->groupCount; ++g) {
      const FaceGroup& grp = m->groups[g];
      // The sum is one past the group's last face, so it may equal g_FaceCount.
      if (grp.firstFace < 0 || grp.firstFace + grp.faceCount > g_FaceCount) __builtin_trap();
      for (int32_t f = 0; f < grp.faceCount; ++f) {
        const Face& face = g_FacePool[grp.firstFace + f];
        if (face.vertexCount > OBJY10_FACE_CORNERS_MAX) __builtin_trap();
        for (int32_t k = 0; k < face.vertexCount; ++k) {
          const FaceVertex& fv = g_FaceVertexPool[face.firstVertex + k];
          if (fv.vertex < 0 || fv.vertex >= g_VertexCount) __builtin_trap();
          // A group with a negative texture index has its texture coordinates left unchecked.
          if (grp.texture >= 0 && (fv.texCoord < 0 || fv.texCoord >= g_TexCoordCount)) __builtin_trap();
        }
      }
    }
    for (int32_t g = 0; g < m->spriteGroupCount; ++g) {
      const SpriteGroup& s = m->spriteGroups[g];
      if (s.firstSprite < 0 || s.firstSprite + s.spriteCount > g_SpriteCount) __builtin_trap();
    }
    // The volatile sum forces the reads, so a count larger than its array shows up as a bad
    // access.
    volatile float sink = 0;
    for (uint32_t i = 0; i < header.stored.routePointCount; ++i) sink = sink + header.routePoints[i].x;
    for (uint32_t i = 0; i < header.stored.obPointCount; ++i) sink = sink + header.obPolygon[i].x;
    HoleHeaderFree(&header);
    ModelFree(m);
  } else if (g_VertexPool || g_VertexCount || g_FaceCount || g_SpriteCount) {
    // A failed load must leave the pools empty.
    __builtin_trap();
  }
  GeoFreePools();
  TxiFreeAll();
  return 0;
}
