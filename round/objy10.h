// The hole terrain reader: one OBJY10 hole chunk of a course file turned into a model in
// the geometry pools, with the hole's route, out-of-bounds polygon and play area.
#pragma once

#include <cstdint>

#include "renderer/geompool.h"

struct MMFILE;

constexpr char OBJY10_MAGIC[6] = {'O', 'B', 'J', 'Y', '1', '0'};
constexpr int32_t OBJY10_MAGIC_SIZE = 6;
constexpr int32_t HOLE_HEADER_SIZE = 80;

// Stored sizes of the chunk's parts.
constexpr int32_t OBJY10_ROUTE_POINT_SIZE = 12;   // f32 x, y, z
constexpr int32_t OBJY10_OB_POINT_SIZE = 4;       // i16 x, z
constexpr int32_t OBJY10_SPRITE_GROUP_HEAD = 24;  // name, texture, frames, count, width, height

// Object record flags.
constexpr int32_t OBJY10_FACE_CORNERS_MAX = 16;  // the reader's corner arrays
constexpr uint16_t OBJY10_TEXTURED = 1;        // texture hash and texture-coordinate indices
constexpr uint16_t OBJY10_COLOUR_BYTES = 2;    // r, g, b
constexpr uint16_t OBJY10_PALETTE_COLOUR = 8;  // u32 colour word

// Ground kinds under the ball.
enum LieType : int32_t {
  LIE_NONE = 0,
  LIE_GREEN = 1,
  LIE_FAIRWAY = 2,
  LIE_BUNKER1 = 3,
  LIE_BUNKER2 = 4,
  LIE_BUNKER3 = 5,
  LIE_ROUGH1 = 6,
  LIE_ROUGH2 = 7,
  LIE_ROUGH3 = 8,
  LIE_WILD1 = 9,
  LIE_WILD2 = 10,
  LIE_WILD3 = 11,
  LIE_FOREST = 12,
  LIE_TEE_GROUND = 13,
  LIE_BRIDGE = 14,
  LIE_GR = 15,
  LIE_WATER = 16,
  LIE_IN_CUP = 18,
  LIE_TEE = 19,
  LIE_OUT_OF_BOUNDS = 20,
};

// One point of the out-of-bounds polygon, in whole world units.
struct HoleObPoint {
  int16_t x, z;
};
static_assert(sizeof(HoleObPoint) == 4);

// The 80-byte stored header, fields at their stored offsets. Words 64 and 68 (where the
// game once kept its array addresses) are kept as stored and mean nothing.
struct HoleHeaderRecord {
  uint32_t headerSize;       // 0: 80
  uint8_t unused0[36];       // 4
  uint32_t routePointCount;  // 40
  uint32_t obPointCount;     // 44
  float playArea[4];         // 48: z max, x min, z min, x max
  uint32_t routePointsWord;  // 64
  uint32_t obPolygonWord;    // 68
  uint8_t unused1[8];        // 72
};
static_assert(sizeof(HoleHeaderRecord) == HOLE_HEADER_SIZE);

// The header as the course view keeps it: the stored record and the two arrays, each a new[]
// buffer the holder owns (HoleHeaderFree).
struct HoleHeader {
  HoleHeaderRecord stored;
  Vec3* routePoints;        // routePointCount points, tee first, cup last
  HoleObPoint* obPolygon;   // obPointCount points in order
};

// Decodes the stored header (little-endian).
void HoleHeaderDecode(HoleHeaderRecord* out, const uint8_t bytes[HOLE_HEADER_SIZE]);
// Deletes the arrays and clears the header.
void HoleHeaderFree(HoleHeader* header);

// Replaces the geometry pools with ones that hold the chunk's counts (plus add, when given,
// which then receives the sum) and reads the chunk into them. Returns a new model (ModelFree),
// or NULL with the pools freed and reset, header and add untouched, when the chunk is not a
// sound OBJY10 chunk or memory runs out. The caller keeps the bytes. Group textures are
// looked up in the loaded texture table.
Model* Objy10Load(const void* chunk, uint32_t size, HoleHeader* header, GeometryCounts* add);
// The same over a read stream (left open); reads from its position to its end.
Model* Objy10Parse(MMFILE* stream, HoleHeader* header, GeometryCounts* add);

// Moves the first "water" group among all but the last to the end, then gives every group
// the lie of its name (LIE_NONE for other names).
void TerrainKindToLie(Model* model);
// The lie of an object name hash.
int32_t TerrainLieOfHash(uint32_t nameHash);

void FaceGroupSwap(FaceGroup* a, FaceGroup* b);
// Adds every word of from into into (wrapping).
void GeometryCountsAdd(GeometryCounts* into, const GeometryCounts* from);
