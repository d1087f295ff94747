/*
 * Turns the bytes of one hole chunk into a Model whose vertices, faces and sprites live in the
 * global geometry pools. Objy10Load wraps the bytes in a memory stream and Objy10Parse does the
 * work: ReadHead takes the header, route and polygon, the checked counts size the new pools, and
 * ReadBody fills them. The texture table must be loaded beforehand, because groups resolve their
 * texture hashes while they are read. The header and the caller's counts are written only once the
 * whole chunk has been accepted.
 */
#include "round/objy10.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/mmfile.h"
#include "library/mmreader.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "renderer/util.h"

namespace {

// Smallest stored sizes, to refuse counts the rest of the chunk cannot hold.
constexpr uint64_t kMinObject = 2 + 4 + 2;  // flags, name hash, face count
constexpr uint64_t kMinFace = 1;            // corner count
constexpr uint64_t kMinCorner = 2;          // vertex index
constexpr int32_t kIndexMax = 32767;

// Puts the value together byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Reader : MmReader {
  Vec3 Point() {
    Vec3 v;
    v.x = F32();
    v.y = F32();
    v.z = F32();
    return v;
  }
};

// Fails the load: the text goes to the error sink.
bool Fail(const char* text) {
  UtilErrorSink(text);
  return false;
}

// False when one of the n floats is a NaN or an infinity.
bool Finite(const float* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

// The chunk's counts: the words it uses are not negative and the rest of the chunk can
// hold what they count.
bool CountsFitChunk(const GeometryCounts& c, uint32_t remaining) {
  const int32_t used[] = {c.vertices, c.texCoords, c.faces, c.faceGroups, c.faceVertices, c.spriteGroups, c.sprites};
  for (int32_t w : used)
    if (w < 0) return false;
  // Summed in 64 bits so that large counts cannot wrap. 100 vertices and 50 texture coordinates
  // need at least 1200 + 400 = 1600 bytes. This is a lower bound only, so ReadBody still checks
  // its reads.
  const uint64_t need = uint64_t(c.vertices) * 12 + uint64_t(c.texCoords) * 8 + uint64_t(c.faceGroups) * kMinObject +
                        uint64_t(c.faces) * kMinFace + uint64_t(c.faceVertices) * kMinCorner +
                        uint64_t(c.spriteGroups) * OBJY10_SPRITE_GROUP_HEAD + uint64_t(c.sprites) * 12;
  return need <= remaining;
}

// The pool request: the chunk's counts plus the caller's; false when a pool word of the sum
// is negative or does not fit 32 bits.
bool SumCounts(const GeometryCounts& chunk, const GeometryCounts* add, GeometryCounts* sum) {
  *sum = chunk;
  if (!add) return true;
  GeometryCountsAdd(sum, add);
  const int32_t GeometryCounts::*pools[] = {&GeometryCounts::vertices, &GeometryCounts::texCoords,
                                            &GeometryCounts::faces, &GeometryCounts::faceVertices,
                                            &GeometryCounts::sprites};
  // The 32-bit addition above wraps, so each pool word is added again in 64 bits to see whether
  // its sum is real: 2000000000 + 2000000000 is refused here. On false, sum holds unusable values.
  for (auto w : pools) {
    const int64_t s = int64_t(chunk.*w) + int64_t(add->*w);
    if (s < 0 || s > INT32_MAX) return false;
  }
  return true;
}

int32_t ColourFromBytes(const uint8_t rgb[3]) {
  // Keeps the top five bits of each byte, with red from bit 0, green from bit 5 and blue from bit
  // 10. Bytes 64, 32, 16 give 8 + 128 + 2048 = 2184. The bytes are taken as signed, as they are
  // for the load state in ReadBody.
  const int32_t r = int8_t(rgb[0]), g = int8_t(rgb[1]), b = int8_t(rgb[2]);
  return (r >> 3) + (g & ~7) * 4 + (b & ~7) * 128;
}

struct TerrainName {
  const char* name;
  int32_t lie;
};
constexpr TerrainName kTerrainNames[] = {
    {"green", LIE_GREEN},   {"fair", LIE_FAIRWAY},        {"rough", LIE_ROUGH1}, {"bunker", LIE_BUNKER1},
    {"forest", LIE_FOREST}, {"tg", LIE_TEE_GROUND},       {"bridge", LIE_BRIDGE}, {"water", LIE_WATER},
    {"gr", LIE_GR},         {"wild", LIE_WILD1},
};

// Owns both buffers until Objy10Parse hands them over and nulls the pointers; on an earlier return
// the destructor deletes them.
struct Arrays {
  Vec3* route = nullptr;
  HoleObPoint* polygon = nullptr;
  ~Arrays() {
    delete[] route;
    delete[] polygon;
  }
};

// Header, route and polygon; the arrays are new buffers.
bool ReadHead(Reader* r, HoleHeaderRecord* rec, Arrays* arrays) {
  char magic[OBJY10_MAGIC_SIZE];
  if (!r->Read(magic, OBJY10_MAGIC_SIZE) || std::memcmp(magic, OBJY10_MAGIC, OBJY10_MAGIC_SIZE) != 0)
    return Fail("Not a hole chunk");
  uint8_t bytes[HOLE_HEADER_SIZE];
  if (!r->Read(bytes, HOLE_HEADER_SIZE)) return Fail("Hole chunk ends early");
  HoleHeaderDecode(rec, bytes);
  if (rec->headerSize != uint32_t(HOLE_HEADER_SIZE)) return Fail("Bad hole header size");
  if (!Finite(rec->playArea, 4)) return Fail("Bad hole play area");
  const uint32_t n = rec->routePointCount, m = rec->obPointCount;
  if (n == 0) return Fail("Hole has no route");
  // Tested before allocating, so a huge count cannot ask for memory the chunk could not fill. 3
  // route points and 10 polygon points need 36 + 40 = 76 bytes.
  if (uint64_t(n) * OBJY10_ROUTE_POINT_SIZE + uint64_t(m) * OBJY10_OB_POINT_SIZE > r->Remaining())
    return Fail("Hole chunk ends early");
  arrays->route = new (std::nothrow) Vec3[n];
  // A hole without polygon points still gets a buffer of one, so a null pointer below can only
  // mean that memory ran out.
  arrays->polygon = new (std::nothrow) HoleObPoint[m ? m : 1];
  if (!arrays->route || !arrays->polygon) return Fail("Can't alloc");
  for (uint32_t i = 0; i < n; ++i) arrays->route[i] = r->Point();
  for (uint32_t i = 0; i < m; ++i) {
    arrays->polygon[i].x = int16_t(r->U16());
    arrays->polygon[i].z = int16_t(r->U16());
  }
  return r->ok || Fail("Bad hole route");
}

// Everything behind the counts block, into freshly allocated pools.
bool ReadBody(Reader* r, const GeometryCounts& c, Model* model, ModelLoadState* state) {
  if (c.faceGroups > 0) {
    // The memory must start zeroed, because the faceCount of each group is counted up from 0
    // below.
    model->groups = static_cast<FaceGroup*>(std::calloc(size_t(c.faceGroups), sizeof(FaceGroup)));
    if (!model->groups) return Fail("Can't alloc");
  }
  model->groupCount = c.faceGroups;
  if (c.spriteGroups > 0) {
    model->spriteGroups = static_cast<SpriteGroup*>(std::calloc(size_t(c.spriteGroups), sizeof(SpriteGroup)));
    if (!model->spriteGroups) return Fail("Can't alloc");
  }
  model->spriteGroupCount = c.spriteGroups;

  for (int32_t i = 0; i < c.vertices; ++i) {
    const Vec3 v = r->Point();
    // Tested before the pool count rises, so a half-read point never enters the pool.
    if (!r->ok) return Fail("Bad hole vertices");
    g_VertexPool[g_VertexCount++] = v;
  }
  for (int32_t i = 0; i < c.texCoords; ++i) {
    TexCoord t;
    t.u = r->F32();
    t.v = r->F32();
    if (!r->ok) return Fail("Bad hole texture coordinates");
    g_TexCoordPool[g_TexCoordCount++] = t;
  }

  // Colour bytes, texture hash and texture-coordinate indices carry over from object to
  // object and face to face; before any object supplies them: white, no texture, index 0.
  uint8_t colour[3] = {255, 255, 255};
  bool haveTexture = false;
  uint32_t textureHash = 0;
  static_assert(OBJY10_FACE_CORNERS_MAX <= GEO_FACE_CORNERS_MAX);
  int16_t vertIdx[OBJY10_FACE_CORNERS_MAX] = {};
  int16_t texIdx[OBJY10_FACE_CORNERS_MAX] = {};
  int32_t facesRead = 0, cornersRead = 0;
  for (int32_t k = 0; k < c.faceGroups; ++k) {
    const uint16_t flags = r->U16();
    const uint32_t nameHash = r->U32();
    if (flags & OBJY10_COLOUR_BYTES) r->Read(colour, 3);
    const uint32_t palette = (flags & OBJY10_PALETTE_COLOUR) ? r->U32() : 0;
    if (flags & OBJY10_TEXTURED) {
      textureHash = r->U32();
      haveTexture = true;
    }
    // Read as signed 16 bits, so stored values above 32767 come out negative and are refused. The
    // second bound below keeps the running total within c.faces, which the pools were sized for.
    const int32_t faceCount = int16_t(r->U16());
    if (!r->ok) return Fail("Hole chunk ends early");
    if (faceCount < 0 || faceCount > c.faces - facesRead) return Fail("Bad hole face count");
    const int32_t texture = haveTexture ? TxiFindTexture(textureHash) : -1;
    // A textured group reads texture coordinates; without any it would read past the pool.
    if (texture >= 0 && faceCount > 0 && c.texCoords == 0) return Fail("Bad hole texture coordinates");
    state->texture = texture;
    state->r = int8_t(colour[0]);
    state->g = int8_t(colour[1]);
    state->b = int8_t(colour[2]);
    FaceGroup& group = model->groups[k];
    // Faces are appended to the pool group by group, so a start index and a count are enough to
    // describe a group.
    group.firstFace = g_FaceCount;
    // The palette word wins when a group carries both it and colour bytes.
    group.color = (flags & OBJY10_PALETTE_COLOUR) ? int32_t(palette) : ColourFromBytes(colour);
    group.texture = texture;
    group.nameHash = nameHash;
    for (int32_t f = 0; f < faceCount; ++f) {
      const int32_t n = r->U8();
      if (!r->ok) return Fail("Hole chunk ends early");
      if (n > OBJY10_FACE_CORNERS_MAX) return Fail("Hole face has too many corners");
      if (n > c.faceVertices - cornersRead) return Fail("Bad hole corner count");
      // A corner takes 2 bytes, or 4 when textured. An untextured group leaves texIdx alone, so
      // whatever the last textured face stored there is passed on to GeoAddFace.
      for (int32_t i = 0; i < n; ++i) {
        vertIdx[i] = int16_t(r->U16());
        if (flags & OBJY10_TEXTURED) texIdx[i] = int16_t(r->U16());
        if (!r->ok) return Fail("Hole chunk ends early");
        if (vertIdx[i] < 0 || vertIdx[i] >= c.vertices) return Fail("Hole vertex index out of range");
        if ((flags & OBJY10_TEXTURED) && (texIdx[i] < 0 || texIdx[i] >= c.texCoords))
          return Fail("Hole texture coordinate index out of range");
      }
      ++facesRead;
      cornersRead += n;
      // Such a face still uses up facesRead and cornersRead, since the chunk's totals include it,
      // but group.faceCount stays as it is and loading goes on.
      if (n < 3) {
        GeoAddFace(n, vertIdx, texIdx, state);  // refused with its message box; not counted
        continue;
      }
      if (!GeoAddFace(n, vertIdx, texIdx, state)) return false;
      ++group.faceCount;
    }
  }

  int32_t spritesRead = 0;
  for (int32_t k = 0; k < c.spriteGroups; ++k) {
    const uint32_t nameHash = r->U32();
    const uint32_t textureHash2 = r->U32();
    const uint32_t frames = r->U32();
    const uint32_t count = r->U32();
    const float width = r->F32();
    const float height = r->F32();
    if (!r->ok) return Fail("Bad hole sprite group");
    // spritesRead never exceeds c.sprites, so the difference is not negative and the cast is
    // exact. With 10 announced and 7 read, a group of 4 is refused.
    if (count > uint32_t(c.sprites - spritesRead) || uint64_t(count) * 12 > r->Remaining())
      return Fail("Bad hole sprite count");
    if (frames > uint32_t(INT32_MAX)) return Fail("Bad hole sprite group");
    SpriteGroup& group = model->spriteGroups[k];
    group.firstSprite = g_SpriteCount;
    group.spriteCount = int32_t(count);
    group.baseTexture = TxiFindTexture(textureHash2);
    group.frameCount = int32_t(frames);
    group.nameHash = nameHash;
    state->spriteWidth = width;
    state->spriteHeight = height;
    for (uint32_t i = 0; i < count; ++i) {
      const Vec3 p = r->Point();
      if (!r->ok) return Fail("Bad hole sprite group");
      if (GeoAddSprite(&p, state) < 0) return false;
    }
    spritesRead += int32_t(count);
  }
  return true;
}

}  // namespace

// Copies the whole record first, which keeps the unused bytes, then replaces each number with its
// little-endian reading. The floats go through a 32-bit word and memcpy so that their bits arrive
// unchanged.
void HoleHeaderDecode(HoleHeaderRecord* out, const uint8_t bytes[HOLE_HEADER_SIZE]) {
  std::memcpy(out, bytes, HOLE_HEADER_SIZE);
  out->headerSize = Le32(bytes + 0);
  out->routePointCount = Le32(bytes + 40);
  out->obPointCount = Le32(bytes + 44);
  for (int i = 0; i < 4; ++i) {
    const uint32_t u = Le32(bytes + 48 + 4 * i);
    std::memcpy(&out->playArea[i], &u, 4);
  }
  out->routePointsWord = Le32(bytes + 64);
  out->obPolygonWord = Le32(bytes + 68);
}

void HoleHeaderFree(HoleHeader* header) {
  if (!header) return;
  delete[] header->routePoints;
  delete[] header->obPolygon;
  // With the pointers nulled, a second call deletes nothing.
  std::memset(header, 0, sizeof(*header));
}

void FaceGroupSwap(FaceGroup* a, FaceGroup* b) {
  const FaceGroup t = *a;
  *a = *b;
  *b = t;
}

void GeometryCountsAdd(GeometryCounts* into, const GeometryCounts* from) {
  // Treats the ten words from byteEstimate on as an array, so they must stay adjacent 32-bit
  // fields; a change to GeometryCounts has to be matched here. Adding them unsigned makes overflow
  // wrap instead of being undefined.
  int32_t* to = &into->byteEstimate;
  const int32_t* add = &from->byteEstimate;
  for (int i = 0; i < 10; ++i) to[i] = int32_t(uint32_t(to[i]) + uint32_t(add[i]));
}

int32_t TerrainLieOfHash(uint32_t nameHash) {
  for (const TerrainName& t : kTerrainNames)
    if (HashName(t.name) == nameHash) return t.lie;
  return LIE_NONE;
}

void TerrainKindToLie(Model* model) {
  if (!model || !model->groups || model->groupCount <= 0) return;
  const int32_t last = model->groupCount - 1;
  const uint32_t water = HashName("water");
  // The swap moves whole group records, firstFace included, so the faces in the pool stay where
  // they are. Groups green, water, fair become green, fair, water. The last group is not searched,
  // as water found there is already in place.
  for (int32_t i = 0; i < last; ++i) {
    if (model->groups[i].nameHash == water) {
      FaceGroupSwap(&model->groups[i], &model->groups[last]);
      break;
    }
  }
  for (int32_t i = 0; i < model->groupCount; ++i) model->groups[i].kind = TerrainLieOfHash(model->groups[i].nameHash);
}

Model* Objy10Parse(MMFILE* stream, HoleHeader* header, GeometryCounts* add) {
  if (!stream || !header) return nullptr;
  Reader r{{stream}};
  HoleHeaderRecord rec;
  Arrays arrays;
  if (!ReadHead(&r, &rec, &arrays)) return nullptr;

  uint8_t bytes[GEOMETRY_COUNTS_SIZE];
  GeometryCounts c, sum;
  if (!r.Read(bytes, GEOMETRY_COUNTS_SIZE)) {
    UtilErrorSink("Hole chunk ends early");
    return nullptr;
  }
  GeometryCountsDecode(&c, bytes);
  // A refusal up to this point leaves the existing pools as they were. Once GeoFreePools has run
  // below, the old geometry is gone whatever the outcome.
  if (!CountsFitChunk(c, r.Remaining()) || !SumCounts(c, add, &sum)) {
    UtilErrorSink("Bad hole counts");
    return nullptr;
  }

  Model* model = static_cast<Model*>(std::malloc(sizeof(Model)));
  if (!model) return nullptr;
  ModelClear(model);
  // The pools are made for this hole (and what the caller adds); whatever they held goes.
  GeoFreePools();
  if (!GeoAllocPools(&sum)) {
    GeoFreePools();
    ModelFree(model);
    return nullptr;
  }
  ModelLoadState state;
  ModelLoadStateInit(&state);
  model->firstFace = g_FaceCount;
  model->firstVertex = g_VertexCount;
  model->firstSprite = g_SpriteCount;
  if (!ReadBody(&r, c, model, &state)) {
    GeoFreePools();
    ModelFree(model);
    return nullptr;
  }
  model->faceCount = g_FaceCount - model->firstFace;
  model->vertexCount = c.vertices;
  model->spriteCount = g_SpriteCount - model->firstSprite;
  model->bounds = state.bounds;
  TerrainKindToLie(model);

  if (add) *add = sum;
  // The header's old pointers are overwritten without being deleted, so a header that still owns
  // arrays must go through HoleHeaderFree before the call.
  header->stored = rec;
  header->routePoints = arrays.route;
  header->obPolygon = arrays.polygon;
  arrays.route = nullptr;
  arrays.polygon = nullptr;
  return model;
}

Model* Objy10Load(const void* chunk, uint32_t size, HoleHeader* header, GeometryCounts* add) {
  if (!chunk) return nullptr;
  MMFILE* s = mmopenmem(chunk, size, "r");
  if (!s) return nullptr;
  Model* model = Objy10Parse(s, header, add);
  // What the model and header keep has been copied out by now, so the stream can close on success
  // and failure alike.
  mmclose(s);
  return model;
}
