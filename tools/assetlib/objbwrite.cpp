/*
 * Flattens a bank held in memory into one little buffer and, if asked, puts that buffer on disk.
 * WriteObjb walks the bank twice: first to total faces, corners and sprites, since the counts
 * precede the data they describe, then to append the sections in a fixed order. SaveObjb builds
 * the whole buffer before it opens the file. Sizes and indices are narrowed as they are written,
 * so a face must have at most 255 corners and a group at most 65535 faces.
 */
#include "tools/assetlib/objbwrite.h"

#include <cstdio>
#include <cstring>

namespace assetlib {
namespace {

using packlib::PutU16;
using packlib::PutU32;

// With the closing zero a string takes at most 104 bytes.
constexpr size_t kStringMax = 103;

void Put8(Bytes* out, uint8_t v) { out->push_back(v); }
// The float's bit pattern is copied, not its value converted, so it goes out through the same path
// as the integers.
void PutFloat(Bytes* out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(*out, u);
}
void PutString(Bytes* out, const std::string& s) {
  const size_t n = s.size() < kStringMax ? s.size() : kStringMax;
  out->insert(out->end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  out->push_back(0);
}

}  // namespace

std::array<uint8_t, 3> ColourBytesForPaletteIndex(uint8_t index) {
  // Low byte of the word = (r >> 3) + ((g >> 3) << 5), r taken as a signed byte: r carries the
  // low five bits (negative for 16..31, borrowing one from g's part).
  const int lo = index & 31, hi = index >> 5;
  if (lo < 16) return {uint8_t(lo << 3), uint8_t(hi << 3), 0};
  // Index 20 gives r = -96 (byte 160) and g = 8, and the word is -12 + 32 = 20. The mask wraps the
  // top row: index 255 gives r = -8 and g = 0, a word of -1, whose low byte is 255.
  return {uint8_t((lo - 32) * 8), uint8_t(((hi + 1) & 7) << 3), 0};
}

int32_t ObjbColourWord(const std::array<uint8_t, 3>& rgb) {
  const int32_t r = int8_t(rgb[0]), g = int8_t(rgb[1]), b = int8_t(rgb[2]);
  // Masking off three bits and multiplying by 4 equals (g >> 3) << 5 without shifting a negative
  // number. Blue contributes multiples of 1024, so it cannot change the low byte.
  return (r >> 3) + (g & ~7) * 4 + (b & ~7) * 128;
}

ObjbGroup& ObjbGroup::PaletteColour(uint8_t index) {
  colour = ColourBytesForPaletteIndex(index);
  return *this;
}

Bytes WriteObjb(const ObjbBank& bank) {
  int32_t faces = 0, corners = 0, sprites = 0;
  for (const ObjbGroup& g : bank.groups) {
    faces += static_cast<int32_t>(g.faces.size());
    for (const ObjbFace& f : g.faces) corners += static_cast<int32_t>(f.vertices.size());
  }
  for (const ObjbSpriteGroup& s : bank.spriteGroups) sprites += static_cast<int32_t>(s.positions.size());
  const int32_t v = static_cast<int32_t>(bank.vertices.size()), t = static_cast<int32_t>(bank.texCoords.size());
  const int32_t x = static_cast<int32_t>(bank.textureList.size());
  // The first entry is a weighted sum, not a tally or the length of the output: 8 vertices, 4
  // texture coordinates, 1 list entry and 6 faces give 96 + 64 + 264 = 424.
  const int32_t counts[10] = {v * 12 + (t + x * 4) * 8 + faces * 44,
                              v,
                              t,
                              faces,
                              static_cast<int32_t>(bank.groups.size()),
                              corners,
                              0,
                              x,
                              static_cast<int32_t>(bank.spriteGroups.size()),
                              sprites};
  Bytes out = {'O', 'B', 'J', 'B'};
  for (int32_t c : counts) PutU32(out, static_cast<uint32_t>(c));
  for (const ObjbTextureListEntry& e : bank.textureList) {
    PutString(&out, e.first);
    PutString(&out, e.name);
  }
  for (const auto& p : bank.vertices)
    for (float f : p) PutFloat(&out, f);
  for (const auto& p : bank.texCoords)
    for (float f : p) PutFloat(&out, f);
  for (const ObjbGroup& g : bank.groups) {
    // The test is whether a value is present, so an empty texture name still sets bit 0 and is
    // written.
    const uint16_t flags = uint16_t((g.texture ? 1 : 0) | (g.colour ? 2 : 0));
    PutU16(out, flags);
    PutString(&out, g.name);
    if (g.colour)
      for (uint8_t c : *g.colour) Put8(&out, c);
    if (g.texture) PutString(&out, *g.texture);
    PutU16(out, static_cast<uint16_t>(g.faces.size()));
    for (const ObjbFace& f : g.faces) {
      Put8(&out, static_cast<uint8_t>(f.vertices.size()));
      for (size_t k = 0; k < f.vertices.size(); ++k) {
        PutU16(out, static_cast<uint16_t>(f.vertices[k]));
        // Missing texture indices become 0, which keeps each corner of a textured group at four
        // bytes.
        if (g.texture) PutU16(out, static_cast<uint16_t>(k < f.texCoords.size() ? f.texCoords[k] : 0));
      }
    }
  }
  for (const ObjbSpriteGroup& s : bank.spriteGroups) {
    PutString(&out, s.name);
    PutString(&out, s.texture);
    PutU32(out, static_cast<uint32_t>(s.positions.size()));
    for (const auto& p : s.positions)
      for (float f : p) PutFloat(&out, f);
  }
  return out;
}

bool SaveObjb(const ObjbBank& bank, const std::string& hostPath, std::string* error) {
  const Bytes data = WriteObjb(bank);
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
    if (f) std::fclose(f);
    if (error) *error = "cannot write " + hostPath;
    return false;
  }
  // Closing flushes buffered data, so a full disk may only show up here.
  if (std::fclose(f) != 0) {
    if (error) *error = "cannot write " + hostPath;
    return false;
  }
  return true;
}

}  // namespace assetlib
