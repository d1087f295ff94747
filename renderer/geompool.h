// The global geometry pools (vertices, faces, face planes, texture coordinates, face
// corners, sprites), the model records that index into them, and their appenders.
#pragma once

#include <cstdint>

#include "renderer/math3d.h"

struct CFaceGrid;

// The counts block of the OBJB header and of the terrain: ten little-endian i32.
struct GeometryCounts {
  int32_t byteEstimate;  // 0
  int32_t vertices;      // 1
  int32_t texCoords;     // 2
  int32_t faces;         // 3
  int32_t faceGroups;    // 4
  int32_t faceVertices;  // 5 (face corners)
  int32_t textGroups;    // 6
  int32_t textures;      // 7
  int32_t spriteGroups;  // 8
  int32_t sprites;       // 9
};
static_assert(sizeof(GeometryCounts) == 40);
constexpr int32_t GEOMETRY_COUNTS_SIZE = 40;
// Decodes the 40-byte file form.
void GeometryCountsDecode(GeometryCounts* out, const uint8_t bytes[GEOMETRY_COUNTS_SIZE]);
void GeometryCountsEncode(const GeometryCounts* in, uint8_t bytes[GEOMETRY_COUNTS_SIZE]);

struct Face {
  int32_t plane;        // index into g_FacePlanePool
  int32_t firstVertex;  // first corner, index into g_FaceVertexPool
  int32_t vertexCount;  // corner count
  float radiusSq;       // largest squared 3D distance from the centre to a vertex
  Vec3 center;          // average of the vertices
};
static_assert(sizeof(Face) == 28);

struct FaceVertex {
  int32_t vertex;    // index into g_VertexPool
  int32_t texCoord;  // index into g_TexCoordPool
};
static_assert(sizeof(FaceVertex) == 8);

struct TexCoord {
  float u, v;
};
static_assert(sizeof(TexCoord) == 8);

struct Sprite {
  Vec3 position;
  float width, height;
};
static_assert(sizeof(Sprite) == 20);

constexpr uint32_t FACEGROUP_HIDDEN = 1;

struct FaceGroup {
  int32_t firstFace;
  int32_t faceCount;
  int32_t color;     // drawn without a texture: 15-bit colour or palette value
  int32_t texture;   // texture table index or -1
  uint32_t nameHash;
  int32_t kind;      // terrain groups: their lie; 0 in the object bank
  int32_t reserved;
  uint32_t flags;    // FACEGROUP_HIDDEN
};
static_assert(sizeof(FaceGroup) == 32);

constexpr uint32_t SPRITEGROUP_HIDDEN = 1;
constexpr uint32_t SPRITEGROUP_OWN_DRAW = 2;  // drawn by its owner, not the model drawer

struct SpriteGroup {
  int32_t firstSprite;
  int32_t spriteCount;
  int32_t baseTexture;
  int32_t frameCount;
  int32_t currentFrame;  // the texture drawn is baseTexture + currentFrame
  int32_t reserved;
  uint32_t nameHash;
  uint32_t flags;
  int32_t unused[12];
};
static_assert(sizeof(SpriteGroup) == 80);

struct Model {
  int32_t reserved;
  int32_t firstFace;
  int32_t faceCount;
  int32_t firstVertex;
  int32_t vertexCount;
  int32_t firstSprite;
  int32_t spriteCount;
  FaceGroup* groups;
  int32_t groupCount;
  SpriteGroup* spriteGroups;
  int32_t spriteGroupCount;
  SpriteGroup* listSpriteGroups;  // groups made from a sprite list file
  int32_t listSpriteGroupCount;
  CFaceGrid* grid;
  Box3 bounds;
};

// The appenders' context while a model is read.
struct ModelLoadState {
  int32_t texture;  // current texture index, -1 at start
  int32_t reserved;
  int32_t vertexBase;
  int32_t texCoordBase;
  int32_t r, g, b;  // 255 at start
  float spriteWidth, spriteHeight;
  Box3 bounds;  // running bounds; start at the origin
  int32_t reserved2;
};

// Largest face a model may hold and the clipper takes; loaders refuse larger ones.
constexpr int32_t GEO_FACE_CORNERS_MAX = 30;

extern Vec3* g_VertexPool;
extern int32_t g_VertexCount;
extern Face* g_FacePool;
extern int32_t g_FaceCount;
extern Plane* g_FacePlanePool;
extern int32_t g_FacePlaneCount;
extern TexCoord* g_TexCoordPool;
extern int32_t g_TexCoordCount;
extern FaceVertex* g_FaceVertexPool;
extern int32_t g_FaceVertexCount;
extern Sprite* g_SpritePool;
extern int32_t g_SpriteCount;

// Elements each pool was allocated for; the appenders and loaders never pass them.
struct GeoPoolCapacity {
  int32_t vertices, faces, texCoords, faceVertices, sprites;
};
extern GeoPoolCapacity g_PoolCapacity;

// Allocates the six pools from words 1, 3, 3, 2, 5 and 9. 1, or 0 with "Can't alloc" to the
// error sink when a non-empty pool cannot be had (or a count is negative); the caller then
// frees the pools and fails its load.
int32_t GeoAllocPools(const GeometryCounts* counts);
void GeoFreePools();
void GeoPoolsReset();
// Enlarges each pool by the given counts, keeping the contents; 1, or 0 on failure.
int32_t GeoPoolsGrow(const GeometryCounts* counts);

// Silent: a refused face shows no box (host-side tools and fuzzing). Off at start.
void GeoSetSilent(int32_t silent);

void ModelLoadStateInit(ModelLoadState* state);
// 1, or 0 when the corner pool is full.
int32_t GeoAppendFaceVertex(int32_t vertex, int32_t texCoord);
int32_t GeoAddFacePlane(int32_t firstCorner);
// Appends one face of n corners; 1, or 0 when refused (fewer than 3 corners: message box;
// a full pool or a vertex that is not in the pool: error sink). Nothing is appended then.
int32_t GeoAddFace(int32_t n, const int16_t* vertices, const int16_t* texCoords, ModelLoadState* state);
// Index of the new sprite, or -1 when the sprite pool is full.
int32_t GeoAddSprite(const Vec3* position, const ModelLoadState* state);
int32_t GeoFaceNormal(Vec3* normal, int32_t face);
int32_t GeoPolygonNormal(Vec3* normal, int32_t face, const Face* faces, const Vec3* vertices,
                         const FaceVertex* faceVertices);
void GeoFaceBounds(int32_t face, Vec3* min, Vec3* max);
void GeoFaceCenterRadius(int32_t face);

void ModelClear(Model* model);
void GroupBounds(const FaceGroup* group, Box3* box);
void ModelComputeBounds(Model* model);
void ModelFree(Model* model);
