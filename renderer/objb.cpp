/*
 * Reads an object bank from a stream, appends its geometry to the shared global pools and returns
 * a model that records which ranges are its own. The stream loader notes the pool counts, runs
 * LoadBody and, if that fails, puts the counts back and frees the model. LoadBody takes the
 * sections in fixed file order: magic, counts, texture names, vertices, texture coordinates, face
 * groups, sprite groups. The counts are checked against the bytes left and the free pool space
 * before anything is appended. Since the pool counters are global and not locked here, loads must
 * not overlap.
 */
#include "renderer/objb.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/mmfile.h"
#include "library/mmreader.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "renderer/util.h"

namespace {

// Smallest file sizes of the parts, to refuse counts the data cannot hold.
constexpr uint32_t kMinTextureEntry = 2;  // two empty strings
constexpr uint32_t kMinFaceGroup = 5;     // flags, empty name, face count
constexpr uint32_t kMinSpriteGroup = 6;   // two empty strings, count

struct Reader : MmReader {
  // Reads with the default capacity, so buffer must hold OBJB_STRING_MAX + 1 bytes. Once ok is
  // false it stays false and no more strings are read, which lets callers test after several
  // reads.
  bool String(char* buffer) {
    if (ok && !ModelReadString(stream, buffer)) ok = false;
    return ok;
  }
};

struct PoolMark {
  int32_t vertices, faces, planes, texCoords, faceVertices, sprites;
};

PoolMark MarkPools() {
  // The values are matched to the fields of PoolMark by position, and as all are int32_t a swapped
  // pair would still compile.
  return {g_VertexCount, g_FaceCount, g_FacePlaneCount, g_TexCoordCount, g_FaceVertexCount, g_SpriteCount};
}

// Only the counts go back. Entries already written stay in the pools past the end, where the next
// load overwrites them.
void RestorePools(const PoolMark& m) {
  g_VertexCount = m.vertices;
  g_FaceCount = m.faces;
  g_FacePlaneCount = m.planes;
  g_TexCoordCount = m.texCoords;
  g_FaceVertexCount = m.faceVertices;
  g_SpriteCount = m.sprites;
}

bool ReadMagic(Reader* r) {
  char magic[4];
  return r->Read(magic, 4) && std::memcmp(magic, "OBJB", 4) == 0;
}

// Counts that are negative, or that the rest of the file cannot hold, are refused.
bool CountsFitFile(const GeometryCounts& c, uint32_t remaining) {
  const int32_t words[] = {c.vertices, c.texCoords, c.faces,    c.faceGroups,
                           c.faceVertices, c.textures, c.spriteGroups, c.sprites};
  for (int32_t w : words)
    if (w < 0) return false;
  // The least the sections can take, with a face as its corner-count byte and a corner as one
  // 16-bit index. For 8 vertices, 6 faces, 1 face group and 24 corners that is 96 + 6 + 5 + 48 =
  // 155 bytes. The sum is 64-bit so that large counts cannot wrap it to a small one.
  const uint64_t need = uint64_t(c.textures) * kMinTextureEntry + uint64_t(c.vertices) * 12 +
                        uint64_t(c.texCoords) * 8 + uint64_t(c.faceGroups) * kMinFaceGroup + uint64_t(c.faces) +
                        uint64_t(c.faceVertices) * 2 + uint64_t(c.spriteGroups) * kMinSpriteGroup +
                        uint64_t(c.sprites) * 12;
  return need <= remaining;
}

// Compares with the space left instead of adding to the pool count, which could overflow. Faces
// are tested twice because the face and plane pools share a capacity but have separate counts.
bool CountsFitPools(const GeometryCounts& c) {
  return c.vertices <= g_PoolCapacity.vertices - g_VertexCount && c.texCoords <= g_PoolCapacity.texCoords - g_TexCoordCount &&
         c.faces <= g_PoolCapacity.faces - g_FaceCount && c.faces <= g_PoolCapacity.faces - g_FacePlaneCount &&
         c.faceVertices <= g_PoolCapacity.faceVertices - g_FaceVertexCount &&
         c.sprites <= g_PoolCapacity.sprites - g_SpriteCount;
}

bool ReadCounts(Reader* r, GeometryCounts* c) {
  uint8_t bytes[GEOMETRY_COUNTS_SIZE];
  if (!r->Read(bytes, GEOMETRY_COUNTS_SIZE)) return false;
  GeometryCountsDecode(c, bytes);
  return CountsFitFile(*c, r->Remaining());
}

// Keeps the top five bits of each channel, red lowest, then green from bit 5 and blue from bit 10:
// (64, 32, 16) gives 8 + 128 + 2048 = 2184.
int32_t PackColour(int32_t r, int32_t g, int32_t b) { return (r >> 3) + (g & ~7) * 4 + (b & ~7) * 128; }

// The body of the load; false on any fault (the caller rolls back).
bool LoadBody(Reader* r, Model* model, ModelLoadState* state, int32_t acceptTextureList) {
  if (!ReadMagic(r)) return false;
  GeometryCounts c;
  if (!ReadCounts(r, &c)) {
    UtilErrorSink("Bad object bank counts");
    return false;
  }
  if (!CountsFitPools(c)) {
    UtilErrorSink("Object bank does not fit the pools");
    return false;
  }
  // A count of zero skips the allocation, as calloc may return null for size 0 and that would pass
  // for a failure. The zeroed memory also starts each group's faceCount at 0.
  if (c.faceGroups > 0) {
    model->groups = static_cast<FaceGroup*>(std::calloc(size_t(c.faceGroups), sizeof(FaceGroup)));
    if (!model->groups) return false;
  }
  model->groupCount = c.faceGroups;
  if (c.spriteGroups > 0) {
    model->spriteGroups = static_cast<SpriteGroup*>(std::calloc(size_t(c.spriteGroups), sizeof(SpriteGroup)));
    if (!model->spriteGroups) return false;
  }
  model->spriteGroupCount = c.spriteGroups;

  char first[OBJB_STRING_MAX + 1], name[OBJB_STRING_MAX + 1];
  for (int32_t i = 0; i < c.textures; ++i) {
    // The first string is read only to get past it; the second must name a texture that the table
    // already has.
    if (!r->String(first) || !r->String(name)) return false;
    if (TxiFindTextureByName(name) < 0) return false;
    if (!acceptTextureList) {
      UtilErrorSink("Can't Load Texture");
      return false;
    }
  }

  for (int32_t i = 0; i < c.vertices; ++i) {
    Vec3 v;
    v.x = r->F32();
    v.y = r->F32();
    v.z = r->F32();
    // Tested before the vertex is stored, so the pool count never covers a half-read one.
    if (!r->ok) return false;
    g_VertexPool[g_VertexCount++] = v;
  }
  for (int32_t i = 0; i < c.texCoords; ++i) {
    TexCoord t;
    t.u = r->F32();
    t.v = r->F32();
    if (!r->ok) return false;
    g_TexCoordPool[g_TexCoordCount++] = t;
  }

  // Colour, texture name and texture-coordinate indices carry over from group to group.
  uint8_t colour[3] = {255, 255, 255};
  char textureName[OBJB_STRING_MAX + 1] = "";
  int16_t texIdx[GEO_FACE_CORNERS_MAX] = {};
  int16_t vertIdx[GEO_FACE_CORNERS_MAX];
  int32_t facesRead = 0, cornersRead = 0;
  for (int32_t k = 0; k < c.faceGroups; ++k) {
    const uint16_t flags = r->U16();
    if (!r->String(name)) return false;
    // The order of these two reads is the file's: colour bytes come before the texture name,
    // although their flag bit is the higher one.
    if (flags & 2) r->Read(colour, 3);
    if (flags & 1) r->String(textureName);
    if (!r->ok) return false;
    const int32_t texture = textureName[0] ? TxiFindTexture(HashName(textureName)) : -1;
    state->texture = texture;
    const int32_t sr = int8_t(colour[0]), sg = int8_t(colour[1]), sb = int8_t(colour[2]);
    state->r = sr;
    state->g = sg;
    state->b = sb;
    const int32_t faceCount = int16_t(r->U16());
    // Holding the running total within the header's count keeps the earlier pool check valid for
    // what the groups add. A stored 0xFFFF reads as -1 and is refused.
    if (!r->ok || faceCount < 0 || faceCount > c.faces - facesRead) return false;
    FaceGroup& group = model->groups[k];
    group.firstFace = g_FaceCount;
    group.color = PackColour(sr, sg, sb);
    group.texture = texture;
    group.nameHash = HashName(name);
    for (int32_t f = 0; f < faceCount; ++f) {
      const int32_t n = r->U8();
      if (!r->ok || n > GEO_FACE_CORNERS_MAX || n > c.faceVertices - cornersRead) return false;
      for (int32_t i = 0; i < n; ++i) {
        vertIdx[i] = int16_t(r->U16());
        // Indices count from the bank's own first vertex, not from the start of the pool.
        if (vertIdx[i] < 0 || vertIdx[i] >= c.vertices) return false;
        if (flags & 1) {
          texIdx[i] = int16_t(r->U16());
          if (texIdx[i] < 0 || texIdx[i] >= c.texCoords) return false;
        }
      }
      if (!r->ok) return false;
      ++facesRead;
      cornersRead += n;
      // A face with too few corners does not fail the load. It uses up its share of the face and
      // corner totals but is left out of the group's faceCount.
      if (n < 3) {
        GeoAddFace(n, vertIdx, texIdx, state);  // refused with its message box
        continue;
      }
      if (!GeoAddFace(n, vertIdx, texIdx, state)) return false;
      ++group.faceCount;
    }
  }

  int32_t spritesRead = 0;
  for (int32_t k = 0; k < c.spriteGroups; ++k) {
    if (!r->String(name) || !r->String(textureName)) return false;
    const uint32_t count = r->U32();
    // spritesRead never passes c.sprites, so the difference is not negative and the unsigned
    // compare also refuses counts above the int32_t range.
    if (!r->ok || count > uint32_t(c.sprites - spritesRead) || uint64_t(count) * 12 > r->Remaining()) return false;
    SpriteGroup& group = model->spriteGroups[k];
    group.firstSprite = g_SpriteCount;
    group.spriteCount = int32_t(count);
    group.baseTexture = textureName[0] ? TxiFindTexture(HashName(textureName)) : -1;
    group.nameHash = HashName(name);
    for (uint32_t i = 0; i < count; ++i) {
      Vec3 p;
      p.x = r->F32();
      p.y = r->F32();
      p.z = r->F32();
      if (!r->ok || GeoAddSprite(&p, state) < 0) return false;
    }
    spritesRead += int32_t(count);
  }
  model->vertexCount = c.vertices;
  return true;
}

}  // namespace

MMFILE* ModelOpenStream(LPCWSTR name, const char* mode) {
  if (!name) return nullptr;
  if (MMFILE* s = mmopen(name, mode)) return s;
  WCHAR path[MAX_PATH];
  const size_t dir = wcsnlen(g_DataDir, kDataDirMax + 1), len = wcslen(name);
  // The 1 is for the NUL. No separator is put between the two parts, so g_DataDir has to end with
  // one. With MAX_PATH at 260, a directory of 200 characters leaves room for a name of 59.
  if (dir + len + 1 > MAX_PATH) return nullptr;
  std::memcpy(path, g_DataDir, dir * sizeof(WCHAR));
  std::memcpy(path + dir, name, (len + 1) * sizeof(WCHAR));
  return mmopen(path, mode);
}

HANDLE ModelOpenFile(LPCWSTR name) {
  if (!name) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) return h;
  WCHAR path[MAX_PATH];
  const size_t dir = wcsnlen(g_DataDir, kDataDirMax + 1), len = wcslen(name);
  if (dir + len + 1 > MAX_PATH) return INVALID_HANDLE_VALUE;
  std::memcpy(path, g_DataDir, dir * sizeof(WCHAR));
  std::memcpy(path + dir, name, (len + 1) * sizeof(WCHAR));
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// With capacity 4, "abc" fits along with its NUL, while "abcd" fails after four bytes. A failure
// empties the buffer but does not give back the bytes read.
int32_t ModelReadString(MMFILE* stream, char* buffer, int32_t capacity) {
  for (int32_t i = 0; i < capacity; ++i) {
    const int c = mmgetc(stream);
    if (c < 0) break;
    buffer[i] = static_cast<char>(c);
    if (c == 0) return 1;
  }
  if (capacity > 0) buffer[0] = 0;
  return 0;
}

int32_t ModelReadObjbHeader(LPCWSTR name, GeometryCounts* counts) {
  MMFILE* s = ModelOpenStream(name, "r");
  if (!s) return 0;
  Reader r{{s}};
  GeometryCounts c;
  const bool ok = ReadMagic(&r) && ReadCounts(&r, &c);
  mmclose(s);
  if (!ok) return 0;
  *counts = c;
  return 1;
}

Model* ModelLoadObjbStream(MMFILE* stream, int32_t acceptTextureList) {
  if (!stream) return nullptr;
  ModelLoadState state;
  ModelLoadStateInit(&state);
  Model* model = static_cast<Model*>(std::malloc(sizeof(Model)));
  if (!model) return nullptr;
  ModelClear(model);
  // These must be taken before LoadBody appends: the model's counts are worked out below as the
  // growth since then, so 500 faces before and 512 after give 12.
  model->firstFace = g_FaceCount;
  model->firstVertex = g_VertexCount;
  model->firstSprite = g_SpriteCount;
  const PoolMark mark = MarkPools();
  Reader r{{stream}};
  if (!LoadBody(&r, model, &state, acceptTextureList)) {
    RestorePools(mark);
    ModelFree(model);
    return nullptr;
  }
  model->faceCount = g_FaceCount - model->firstFace;
  model->spriteCount = g_SpriteCount - model->firstSprite;
  ModelComputeBounds(model);
  return model;
}

// The stream is closed whether or not the load worked. The caller owns the returned model.
Model* ModelLoadObjb(LPCWSTR name, int32_t acceptTextureList) {
  MMFILE* s = ModelOpenStream(name, "r");
  if (!s) return nullptr;
  Model* model = ModelLoadObjbStream(s, acceptTextureList);
  mmclose(s);
  return model;
}
