/*
 * Serialises a hole into one contiguous little-endian chunk and adds such chunks to a record pack
 * under ids made from the hole number. The chunk is written front to back without padding, so the
 * totals are gathered in a first pass. Sizes and indices are narrowed by plain casts, so a hole
 * should pass CheckHole before it gets here.
 */
#include "tools/coursewriter/holewrite.h"

#include <cstring>

#include "renderer/geomquery.h"

namespace coursewriter {
namespace {

void Put16(Bytes* out, uint16_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
void Put32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}
void PutFloat(Bytes* out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(out, u);
}
void PutZeros(Bytes* out, size_t n) { out->insert(out->end(), n, 0); }

}  // namespace

Bytes WriteHoleChunk(const HoleDesc& hole, HoleLayout* layout) {
  HoleLayout at;
  // The counts block precedes the objects and sprite groups it describes, so their totals are
  // needed before any of them is written.
  int32_t faces = 0, corners = 0, sprites = 0;
  for (const HoleObject& o : hole.objects) {
    faces += int32_t(o.faces.size());
    for (const HoleFace& f : o.faces) corners += int32_t(f.vertices.size());
  }
  for (const HoleSpriteGroup& s : hole.spriteGroups) sprites += int32_t(s.positions.size());
  const int32_t v = int32_t(hole.vertices.size()), t = int32_t(hole.texCoords.size());

  Bytes out = {'O', 'B', 'J', 'Y', '1', '0'};
  at.header = out.size();
  // The header's size including this field: 4 + 36 + 4 + 4 + 16 + 16 = 80. After the 6-byte magic
  // the route therefore starts at offset 86.
  Put32(&out, 80);
  PutZeros(&out, 36);
  Put32(&out, uint32_t(hole.route.size()));
  Put32(&out, uint32_t(hole.outOfBounds.size()));
  for (float f : hole.playArea) PutFloat(&out, f);
  PutZeros(&out, 16);
  at.route = out.size();
  for (const auto& p : hole.route)
    for (float f : p) PutFloat(&out, f);
  at.polygon = out.size();
  for (const auto& p : hole.outOfBounds) {
    Put16(&out, uint16_t(p[0]));
    Put16(&out, uint16_t(p[1]));
  }
  at.counts = out.size();
  // The first entry is a computed size: 4 vertices, 4 texture coordinates and 1 face give 48 + 32
  // + 44 = 124. The 44 isn't a face's length in this chunk, where a textured face of 4 corners
  // takes 17 bytes.
  const int32_t counts[10] = {v * 12 + t * 8 + faces * 44, v, t, faces, int32_t(hole.objects.size()), corners, 0, 0,
                              int32_t(hole.spriteGroups.size()), sprites};
  for (int32_t c : counts) Put32(&out, uint32_t(c));
  at.vertices = out.size();
  for (const auto& p : hole.vertices)
    for (float f : p) PutFloat(&out, f);
  at.texCoords = out.size();
  for (const auto& p : hole.texCoords)
    for (float f : p) PutFloat(&out, f);
  at.objects = out.size();
  for (const HoleObject& o : hole.objects) {
    // The flags announce which optional fields follow the name hash, so bits and writes must
    // agree, in the order colour, palette colour, texture. Texture and colour together give 3.
    const uint16_t flags = uint16_t((o.texture ? 1 : 0) | (o.colour ? 2 : 0) | (o.paletteColour ? 8 : 0));
    Put16(&out, flags);
    Put32(&out, HashName(o.name.c_str()));
    if (o.colour) out.insert(out.end(), o.colour->begin(), o.colour->end());
    if (o.paletteColour) Put32(&out, *o.paletteColour);
    if (o.texture) Put32(&out, HashName(o.texture->c_str()));
    Put16(&out, uint16_t(o.faces.size()));
    for (const HoleFace& f : o.faces) {
      out.push_back(uint8_t(f.vertices.size()));
      for (size_t i = 0; i < f.vertices.size(); ++i) {
        Put16(&out, uint16_t(f.vertices[i]));
        // A missing coordinate is written as index 0, which keeps each textured corner at 4 bytes.
        if (o.texture) Put16(&out, uint16_t(i < f.texCoords.size() ? f.texCoords[i] : 0));
      }
    }
  }
  at.spriteGroups = out.size();
  for (const HoleSpriteGroup& s : hole.spriteGroups) {
    Put32(&out, HashName(s.name.c_str()));
    Put32(&out, HashName(s.texture.c_str()));
    Put32(&out, s.frameCount);
    Put32(&out, uint32_t(s.positions.size()));
    PutFloat(&out, s.width);
    PutFloat(&out, s.height);
    for (const auto& p : s.positions)
      for (float f : p) PutFloat(&out, f);
  }
  if (layout) *layout = at;
  return out;
}

// Two decimal digits follow "HL": 7 gives '0', '7' and 18 gives '1', '8'. Zero means no such hole,
// which AddHole tests before it builds the chunk.
uint32_t HoleRecordId(int number) {
  if (number < 1 || number > 18) return 0;
  return packlib::RecordId('H', 'L', char('0' + number / 10), char('0' + number % 10));
}

bool CourseWriter::AddHole(int number, const HoleDesc& hole, packlib::Storage storage) {
  const uint32_t id = HoleRecordId(number);
  if (!id) return false;
  pack_.Add(id, WriteHoleChunk(hole), storage);
  return true;
}

}  // namespace coursewriter
