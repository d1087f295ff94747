// The texture table: square 8-bit textures found by name hash, drawn through one shared
// 256-colour palette, loaded from packed texture images.
#pragma once

#include <cstdint>

#include "platform/base/types.h"
#include "renderer/geomquery.h"

struct MMFILE;

constexpr int32_t TEXTURE_KIND_SHARED = 2;  // pixels index g_Palette
constexpr int32_t TEXTURE_KIND_OWN = 1;     // the texture has its own 16-bit palette

struct TextureEntry {
  uint32_t nameHash;
  int32_t reserved;
  int32_t width;
  int32_t height;
  int32_t log2Width;  // times the width halves before reaching 0 (7 for 128)
  uint16_t* palette;  // kind 1 only
  uint8_t* pixels;    // width x height bytes, row after row
  int32_t kind;
};

extern TextureEntry* g_TextureTable;
extern int32_t g_TextureCount;
extern int32_t g_TextureCapacity;  // entries the table holds
extern PaletteEntry* g_Palette;    // the shared palette, from the last packed image read
// 1 while the table's images are stored turned clockwise for the landscape orientation:
// images read meanwhile are turned as they are stored. Kept across TxiFreeAll, as the
// orientation it follows is the render context's.
extern int32_t g_TextureTableLandscape;

// Packed texture image: u8 magic 17, u8 kind, u16 count N, u16 palette count P, P x {blue,
// green, red}, then N records {u16 width, u16 height, u32 name hash, [kind 51: u16 m,
// m x u16 colours], width x height pixels}.
constexpr uint8_t PACKED_TEXTURE_MAGIC = 17;
constexpr uint8_t PACKED_TEXTURE_SHARED = 34;  // '"': textures of the shared palette
constexpr uint8_t PACKED_TEXTURE_OWN = 51;     // '3': textures with their own palettes
constexpr int32_t PACKED_TEXTURE_SIDE_MAX = 1024;
constexpr int32_t PACKED_TEXTURE_HEAD_SIZE = 6;
constexpr int32_t PACKED_TEXTURE_RECORD_HEAD_SIZE = 8;

// The log2 of the side the drawing code uses for an entry: its log2 field, lowered until the
// image holds side x side pixels.
int32_t TextureDrawLog2(const TextureEntry& e);

int32_t TxiAllocTable(int32_t n);
int32_t TxiGrowTable(int32_t n);
int32_t TxiFindTexture(uint32_t hash);
// The entry of the hash, else a new one; -1 when the table cannot take it.
int32_t TxiNewSlot(uint32_t hash);
int32_t TxiFindTextureByName(const char* name);
// A palette block (u16 P, P x 3 bytes) as a new table; NULL when short or out of memory.
// The count is stored through count when given.
PaletteEntry* TxiReadPalette(MMFILE* stream, int32_t* count = nullptr);
uint16_t* TxiReadPalette16(MMFILE* stream, int32_t* count = nullptr);
// 1 when the record was read into the table. A record whose size cannot be drawn (a side of 0
// or beyond PACKED_TEXTURE_SIDE_MAX) is passed over with "Bad Texture Size": 0, with *skipped
// set when given, and the stream after the record so that the next one can be read.
int32_t TxiReadTexture(MMFILE* stream, int32_t kind, int32_t* skipped = nullptr);
int32_t TxiReadPacked(MMFILE* stream, int32_t allocateTable);
int32_t TxiCountPacked(const void* block, uint32_t size);
int32_t TxiLoadPacked(const void* block, uint32_t size, int32_t allocateTable);
int32_t TxiLoadPackedFile(LPCWSTR name, int32_t allocateTable);
void TxiFreeAll();
// Unused by the game: the count of a packed image file (0 when it is not one), that count
// raised into counts->textures, a table sized for such a file, and a palette file (one
// palette block) read into g_Palette (1/0).
int32_t TxiCountPackedFile(LPCWSTR name);
void TxiRaiseTextureCount(LPCWSTR name, GeometryCounts* counts);
int32_t TxiAllocTableForFile(LPCWSTR name);
int32_t TxiLoadPaletteFile(LPCWSTR name);
// The last component of a path after a backslash (the whole path when there is none).
LPCWSTR TxiPathLastComponent(LPCWSTR path);
void TxiRotateImage(int32_t w, int32_t h, uint8_t* pixels, uint8_t* scratch, int32_t clockwise);
int32_t TxiAddTextureSub2(LPCWSTR fileName, LPCWSTR textureName);
