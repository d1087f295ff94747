// Object banks of any content load or fail without reading or writing outside the pools.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/mmfile.h"
#include "renderer/geompool.h"
#include "renderer/objb.h"
#include "renderer/texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GeoSetSilent(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GeometryCounts counts = {};
  counts.vertices = 300;
  counts.texCoords = 100;
  counts.faces = 200;
  counts.faceVertices = 600;
  counts.sprites = 50;
  if (!GeoAllocPools(&counts)) return 0;
  TxiAllocTable(4);
  TxiNewSlot(0x1234);
  // Half the inputs start behind a little geometry already in the pools.
  if (size & 1) g_VertexPool[g_VertexCount++] = Vec3{1, 2, 3};
  // The magic is implied, so that every input reaches the counts and the groups.
  std::vector<uint8_t> file(size + 4);
  std::memcpy(file.data(), "OBJB", 4);
  if (size) std::memcpy(file.data() + 4, data, size);
  if (MMFILE* s = mmopenmem(file.data(), static_cast<DWORD>(file.size()), "r")) {
    const int32_t accept = size > 0 && (data[size - 1] & 1);
    if (Model* m = ModelLoadObjbStream(s, accept)) {
      // Every range the model hands out lies inside the pools.
      for (int32_t g = 0; g < m->groupCount; ++g) {
        const FaceGroup& grp = m->groups[g];
        for (int32_t f = 0; f < grp.faceCount; ++f) {
          const Face& face = g_FacePool[grp.firstFace + f];
          for (int32_t k = 0; k < face.vertexCount; ++k) {
            const FaceVertex& fv = g_FaceVertexPool[face.firstVertex + k];
            if (fv.vertex < 0 || fv.vertex >= g_VertexCount) __builtin_trap();
          }
        }
      }
      ModelFree(m);
    }
    mmclose(s);
  }
  GeoFreePools();
  TxiFreeAll();
  return 0;
}
