#include "renderer/geompool.h"

#include <cstdlib>
#include <cstring>

#include "renderer/util.h"

Vec3* g_VertexPool = nullptr;
int32_t g_VertexCount = 0;
Face* g_FacePool = nullptr;
int32_t g_FaceCount = 0;
Plane* g_FacePlanePool = nullptr;
int32_t g_FacePlaneCount = 0;
TexCoord* g_TexCoordPool = nullptr;
int32_t g_TexCoordCount = 0;
FaceVertex* g_FaceVertexPool = nullptr;
int32_t g_FaceVertexCount = 0;
Sprite* g_SpritePool = nullptr;
int32_t g_SpriteCount = 0;
GeoPoolCapacity g_PoolCapacity = {};

static int32_t g_silent = 0;

void GeoSetSilent(int32_t silent) { g_silent = silent; }

namespace {

// No pool of a hole comes near this; a larger request is bad data.
constexpr int32_t kPoolMax = 1 << 22;

int32_t GetLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutLE32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}

// A new block of count + extra elements holding the first count of the old one; the old
// block is freed. False (old block kept) when the new one cannot be had.
template <typename T>
bool PoolRealloc(T** pool, int32_t count, int32_t extra) {
  if (count < 0 || extra < 0 || count > kPoolMax || extra > kPoolMax - count) return false;
  const int32_t total = count + extra;
  if (total == 0) return true;
  T* block = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(total)));
  if (!block) return false;
  if (*pool && count > 0) std::memcpy(block, *pool, sizeof(T) * static_cast<size_t>(count));
  std::free(*pool);
  *pool = block;
  return true;
}

template <typename T>
bool PoolAlloc(T** pool, int32_t count) {
  *pool = nullptr;
  if (count < 0 || count > kPoolMax) return false;
  if (count == 0) return true;
  *pool = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
  return *pool != nullptr;
}

const Vec3& CornerVertex(int32_t corner) { return g_VertexPool[g_FaceVertexPool[corner].vertex]; }

// Grows a box to take in the box from min to max.
void Widen(Box3* box, const Vec3& min, const Vec3& max) {
  Vec3Min(&box->min, &box->min, &min);
  Vec3Max(&box->max, &box->max, &max);
}

// The result of a pool allocation: 1, or 0 with the error reported.
int32_t AllocResult(bool ok) {
  if (!ok) {
    UtilErrorSink("Can't alloc");
    return 0;
  }
  return 1;
}

}  // namespace

void GeometryCountsDecode(GeometryCounts* out, const uint8_t bytes[GEOMETRY_COUNTS_SIZE]) {
  int32_t* words = &out->byteEstimate;
  for (int i = 0; i < 10; ++i) words[i] = GetLE32(bytes + 4 * i);
}

void GeometryCountsEncode(const GeometryCounts* in, uint8_t bytes[GEOMETRY_COUNTS_SIZE]) {
  const int32_t* words = &in->byteEstimate;
  for (int i = 0; i < 10; ++i) PutLE32(bytes + 4 * i, words[i]);
}

int32_t GeoAllocPools(const GeometryCounts* counts) {
  bool ok = PoolAlloc(&g_VertexPool, counts->vertices);
  ok = PoolAlloc(&g_FacePool, counts->faces) && ok;
  ok = PoolAlloc(&g_FacePlanePool, counts->faces) && ok;
  ok = PoolAlloc(&g_TexCoordPool, counts->texCoords) && ok;
  ok = PoolAlloc(&g_FaceVertexPool, counts->faceVertices) && ok;
  ok = PoolAlloc(&g_SpritePool, counts->sprites) && ok;
  g_PoolCapacity.vertices = g_VertexPool ? counts->vertices : 0;
  g_PoolCapacity.faces = g_FacePool && g_FacePlanePool ? counts->faces : 0;
  g_PoolCapacity.texCoords = g_TexCoordPool ? counts->texCoords : 0;
  g_PoolCapacity.faceVertices = g_FaceVertexPool ? counts->faceVertices : 0;
  g_PoolCapacity.sprites = g_SpritePool ? counts->sprites : 0;
  return AllocResult(ok);
}

void GeoFreePools() {
  std::free(g_VertexPool);
  std::free(g_FacePool);
  std::free(g_FacePlanePool);
  std::free(g_TexCoordPool);
  std::free(g_FaceVertexPool);
  std::free(g_SpritePool);
  GeoPoolsReset();
}

void GeoPoolsReset() {
  g_VertexPool = nullptr;
  g_VertexCount = 0;
  g_FacePool = nullptr;
  g_FaceCount = 0;
  g_FacePlanePool = nullptr;
  g_FacePlaneCount = 0;
  g_TexCoordPool = nullptr;
  g_TexCoordCount = 0;
  g_FaceVertexPool = nullptr;
  g_FaceVertexCount = 0;
  g_SpritePool = nullptr;
  g_SpriteCount = 0;
  g_PoolCapacity = {};
}

int32_t GeoPoolsGrow(const GeometryCounts* counts) {
  bool ok = true;
  auto grow = [&ok](auto** pool, int32_t* capacity, int32_t extra) {
    if (PoolRealloc(pool, *capacity, extra))
      *capacity += extra;
    else
      ok = false;
  };
  grow(&g_VertexPool, &g_PoolCapacity.vertices, counts->vertices);
  // Faces and their planes grow in step; the capacity is raised only when both did.
  const int32_t faces = g_PoolCapacity.faces;
  const bool facesOk = PoolRealloc(&g_FacePool, faces, counts->faces);
  if (facesOk && PoolRealloc(&g_FacePlanePool, faces, counts->faces))
    g_PoolCapacity.faces += counts->faces;
  else
    ok = false;
  grow(&g_TexCoordPool, &g_PoolCapacity.texCoords, counts->texCoords);
  grow(&g_FaceVertexPool, &g_PoolCapacity.faceVertices, counts->faceVertices);
  grow(&g_SpritePool, &g_PoolCapacity.sprites, counts->sprites);
  return AllocResult(ok);
}

void ModelLoadStateInit(ModelLoadState* state) {
  std::memset(state, 0, sizeof(*state));
  state->texture = -1;
  state->vertexBase = g_VertexCount;
  state->texCoordBase = g_TexCoordCount;
  state->r = state->g = state->b = 255;
}

int32_t GeoAppendFaceVertex(int32_t vertex, int32_t texCoord) {
  if (g_FaceVertexCount >= g_PoolCapacity.faceVertices) return 0;
  g_FaceVertexPool[g_FaceVertexCount++] = FaceVertex{vertex, texCoord};
  return 1;
}

int32_t GeoAddFacePlane(int32_t firstCorner) {
  Plane plane;
  if (!GeoFaceNormal(&plane.normal, g_FacePlaneCount)) UtilErrorSink("Troubled Face Normal");
  plane.d = Vec3Dot(&plane.normal, &CornerVertex(firstCorner));
  g_FacePlanePool[g_FacePlaneCount] = plane;
  return g_FacePlaneCount++;
}

int32_t GeoAddFace(int32_t n, const int16_t* vertices, const int16_t* texCoords, ModelLoadState* state) {
  if (n < 3) {
    char text[64];
    StrFormatA(text, "[%d] face has [%d] vertices", g_FaceCount, n);
    if (!g_silent) UtilMessageBoxA(nullptr, text, "");
    return 0;
  }
  if (g_FaceCount >= g_PoolCapacity.faces || g_FacePlaneCount >= g_PoolCapacity.faces ||
      n > g_PoolCapacity.faceVertices - g_FaceVertexCount) {
    UtilErrorSink("Geometry pool full");
    return 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = state->vertexBase + vertices[k];
    if (v < 0 || v >= g_VertexCount) {
      UtilErrorSink("Face vertex out of range");
      return 0;
    }
  }
  Face* face = &g_FacePool[g_FaceCount];
  face->firstVertex = g_FaceVertexCount;
  for (int32_t k = 0; k < n; ++k) GeoAppendFaceVertex(state->vertexBase + vertices[k], state->texCoordBase + texCoords[k]);
  face->vertexCount = n;
  face->plane = GeoAddFacePlane(face->firstVertex);
  Vec3 min, max;
  GeoFaceBounds(g_FaceCount, &min, &max);
  Widen(&state->bounds, min, max);
  GeoFaceCenterRadius(g_FaceCount);
  ++g_FaceCount;
  return 1;
}

int32_t GeoAddSprite(const Vec3* position, const ModelLoadState* state) {
  if (g_SpriteCount >= g_PoolCapacity.sprites) {
    UtilErrorSink("Geometry pool full");
    return -1;
  }
  g_SpritePool[g_SpriteCount] = Sprite{*position, state->spriteWidth, state->spriteHeight};
  return g_SpriteCount++;
}

int32_t GeoFaceNormal(Vec3* normal, int32_t face) {
  return GeoPolygonNormal(normal, face, g_FacePool, g_VertexPool, g_FaceVertexPool);
}

int32_t GeoPolygonNormal(Vec3* normal, int32_t face, const Face* faces, const Vec3* vertices,
                         const FaceVertex* faceVertices) {
  const Face& f = faces[face];
  const int32_t taken = f.vertexCount > 10 ? 9 : f.vertexCount;
  Vec3 e1 = {0, 0, 0}, e2 = {0, 0, 0};
  int32_t found = 0;
  for (int32_t k = 0; k < taken - 2; ++k) {
    const Vec3& a = vertices[faceVertices[f.firstVertex + k].vertex];
    const Vec3& b = vertices[faceVertices[f.firstVertex + k + 1].vertex];
    const Vec3& c = vertices[faceVertices[f.firstVertex + k + 2].vertex];
    Vec3Sub(&e1, &b, &a);
    Vec3Normalize(&e1);
    Vec3Sub(&e2, &c, &b);
    Vec3Normalize(&e2);
    const float dot = Vec3Dot(&e1, &e2);
    if (dot > -0.999f && dot < 0.999f) {
      found = 1;
      break;
    }
  }
  Vec3Cross(normal, &e1, &e2);
  Vec3Normalize(normal);
  return found;
}

void GeoFaceBounds(int32_t face, Vec3* min, Vec3* max) {
  const Face& f = g_FacePool[face];
  *min = *max = CornerVertex(f.firstVertex);
  for (int32_t k = 1; k < f.vertexCount; ++k) {
    const Vec3& v = CornerVertex(f.firstVertex + k);
    Vec3Min(min, min, &v);
    Vec3Max(max, max, &v);
  }
}

void GeoFaceCenterRadius(int32_t face) {
  Face& f = g_FacePool[face];
  Vec3 sum = {0, 0, 0};
  for (int32_t k = 0; k < f.vertexCount; ++k) Vec3AddTo(&sum, &CornerVertex(f.firstVertex + k));
  Vec3ScaleTo(&f.center, &sum, 1.0f / static_cast<float>(f.vertexCount));
  float best = 0.0f;
  for (int32_t k = 0; k < f.vertexCount; ++k) {
    const float d = Vec3DistanceSq(&f.center, &CornerVertex(f.firstVertex + k));
    if (d > best) best = d;
  }
  f.radiusSq = best;
}

void ModelClear(Model* model) { std::memset(model, 0, sizeof(*model)); }

void GroupBounds(const FaceGroup* group, Box3* box) {
  bool any = false;
  for (int32_t i = 0; i < group->faceCount; ++i) {
    const int32_t face = group->firstFace + i;
    if (face < 0 || face >= g_FaceCount) continue;
    Vec3 min, max;
    GeoFaceBounds(face, &min, &max);
    if (!any) {
      box->min = min;
      box->max = max;
      any = true;
    } else {
      Widen(box, min, max);
    }
  }
}

void ModelComputeBounds(Model* model) {
  if (model->groupCount <= 0 || !model->groups) return;
  Box3 box = model->bounds;
  GroupBounds(&model->groups[0], &box);
  for (int32_t g = 1; g < model->groupCount; ++g) {
    Box3 b = box;
    GroupBounds(&model->groups[g], &b);
    Widen(&box, b.min, b.max);
  }
  model->bounds = box;
}

void ModelFree(Model* model) {
  if (!model) return;
  std::free(model->listSpriteGroups);
  std::free(model->spriteGroups);
  std::free(model->groups);
  std::free(model);
}
