// Questions asked of the loaded geometry: the face and height under a point, ray and
// segment hits, point-in-polygon; name hashes and lookups by hash; the face grid.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "renderer/geompool.h"

struct TextureEntry;

// Result and hint of the ground searches.
struct FaceHit {
  int32_t group;  // index into the model's face groups
  int32_t face;   // index into g_FacePool
  Vec3 point;     // the point on the face
};

struct PolyCrossState {
  int32_t curX, curY;
  int32_t nextX, nextY;
  int32_t testX, testY;
  int32_t onRow;
  int32_t direction;
};

// A line or ray: direction, then a point on it.
struct Line3 {
  Vec3 direction;
  Vec3 point;
};

// One entry of a 256-colour palette.
struct PaletteEntry {
  uint8_t blue, green, red, reserved;
};
static_assert(sizeof(PaletteEntry) == 4);

// An x/z index of faces: cell (i, j) is j * cellsX + i; its faces are the list entries from
// its start to the next cell's start.
struct CFaceGrid {
  uint16_t* faceList;
  uint16_t* cellStart;
  int32_t used;
  int32_t cellCount;
  int32_t capacity;
  int32_t cellsX;
  int32_t cellsZ;
  float cellSizeX;
  float cellSizeZ;
  float originX;
  float originZ;

  CFaceGrid();
  ~CFaceGrid();
  CFaceGrid(const CFaceGrid&) = delete;
  CFaceGrid& operator=(const CFaceGrid&) = delete;
  int32_t Alloc(int32_t cellsInX, int32_t cellsInZ, int32_t listCapacity);
  void Free();
  // The cell of p; -1 when p lies outside the grid.
  int32_t CellIndex(const Vec3* p) const;
  int32_t CellFaceCount(int32_t cell) const;
  int32_t Build(const Model* model);
};

// Names and lookups.
uint32_t HashName(const char* name);
int32_t ModelFindGroupByHash(const Model* model, uint32_t hash);
int32_t ModelFindGroupOfFace(const Model* model, int32_t face);
SpriteGroup* ModelFindSpriteGroup(const Model* model, uint32_t hash);
void ModelShowGroups(Model* model, const int32_t* kinds, int32_t kindCount, int32_t alsoSprites, int32_t hide);
// Index of the entry with the key, else a new entry appended; -1 when the table is full.
int32_t TexTableFindOrAdd(TextureEntry* table, int32_t* count, int32_t capacity, uint32_t key);

// Face tests.
int32_t GeoPointInFace(int32_t face, const Vec3* p);
int32_t GeoPointInFaceRec(const Face* face, const Vec3* p);
void GeoSolvePlaneAxis(const Vec3* n, Vec3* p);
void GeoFaceSolveAxis(int32_t face, Vec3* p);
void GeoFaceProjectPoint(int32_t face, Vec3* p);
int32_t GeoPointOnFace(int32_t face, const Vec3* p);
int32_t GeoPointOnFaceInPlace(int32_t face, Vec3* p);
int32_t FaceCoversXZ(int32_t face, const Vec3* p);
// min and max are (x, z) pairs of the cell rectangle.
int32_t FaceTouchesCell(int32_t face, const float min[2], const float max[2]);

// Searches.
int32_t GeoFindFaceUnder(const Model* model, const Vec3* p, Vec3* out);
int32_t GeoFindGroundFace(const Model* model, const Vec3* p, FaceHit* hit);
int32_t GeoFindGroundFaceGrid(const Model* model, const Vec3* p, FaceHit* hit, const CFaceGrid* grid);
int32_t GeoFindHighestFace(const Model* model, const Vec3* p, FaceHit* hit);
int32_t GeoFindGroundFaceAny(const Model* model, const Vec3* p, FaceHit* hit);
int32_t GeoRecheckHit(const Model* model, const Vec3* p, const FaceHit* hit);
int32_t GeoFindFaceBelow(const Model* model, const Vec3* p);
int32_t GeoIntersectHorizontalPlane(Vec3* out, const Plane* plane, const Line3* line);
int32_t GeoSegmentPlaneHit(Vec3* out, const Vec3* a, const Vec3* b, const Plane* plane);
int32_t GeoRayCast(const Model* model, const Vec3* origin, const Vec3* direction, FaceHit* hit);

// Polygons and the rest.
void PolyCrossReset(PolyCrossState* state);
int32_t PointInPolygon16(PolyCrossState* state, int32_t n, const int16_t* vertices, int32_t x, int32_t y);
int32_t PaletteNearest(const PaletteEntry* palette, int32_t r, int32_t g, int32_t b);
int32_t StrToIntA(const char* text);
float StrToFloatA(const char* text);
int32_t StrWidenA(WCHAR* dst, const char* text);
void BoxCopy(const Box3* src, Box3* dst);
void BoxCorners(const Box3* box, Vec3 out[8]);
int32_t BoxContainsXZ(const Vec3* p, const Box3* box);
void SpriteCorners(int32_t sprite, Vec3 out[4]);
