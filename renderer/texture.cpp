/*
 * Keeps the global texture table and palette and fills them from packed streams, in memory or in
 * files. Loading checks the header, reserves table space if asked, replaces the palette and then
 * reads the records one by one, each finding or creating its entry by name hash. The table owns
 * the pixels and palettes of its entries until TxiFreeAll. Growing it moves the entries, so
 * indices stay valid while pointers to entries do not. Images loaded while the table is in
 * landscape are turned before use.
 */
#include "renderer/texture.h"

#include <cstdlib>
#include <cstring>

#include "library/mmfile.h"
#include "renderer/objb.h"
#include "renderer/util.h"

TextureEntry* g_TextureTable = nullptr;
int32_t g_TextureCount = 0;
// Entries from g_TextureCount up to this capacity are allocated but not in use.
int32_t g_TextureCapacity = 0;
PaletteEntry* g_Palette = nullptr;
// Non-zero while the stored images are turned clockwise.
int32_t g_TextureTableLandscape = 0;

namespace {

// A packed image's palette must cover every index the frame buffer and shade tables use.
constexpr int32_t kPaletteEntries = 256;
constexpr int32_t kTableMax = 0x10000;

// A position past the end counts as nothing left, which keeps the unsigned subtraction from
// wrapping.
uint32_t Remaining(const MMFILE* s) { return s->position <= s->size ? s->size - s->position : 0; }

// The length is checked first, so a short stream is refused without consuming a part of it.
bool ReadBytes(MMFILE* s, void* dst, uint32_t n) { return Remaining(s) >= n && mmread(dst, 1, n, s) == n; }

// The low byte comes first: 0x34, 0x12 gives 0x1234. On failure *v is not written.
bool ReadU16(MMFILE* s, uint16_t* v) {
  uint8_t b[2];
  if (!ReadBytes(s, b, 2)) return false;
  *v = uint16_t(b[0] | b[1] << 8);
  return true;
}

bool ReadU32(MMFILE* s, uint32_t* v) {
  uint8_t b[4];
  if (!ReadBytes(s, b, 4)) return false;
  *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// Resizes the table to capacity entries (zeroed beyond the count in use).
bool ResizeTable(int32_t capacity, const char* failText) {
  // Shrinking is allowed, but not below the entries in use.
  if (capacity < g_TextureCount || capacity > kTableMax) {
    UtilErrorSink(failText);
    return false;
  }
  // At least one entry is allocated, so that null can only mean failure, even for capacity 0.
  TextureEntry* table = static_cast<TextureEntry*>(std::calloc(size_t(capacity > 0 ? capacity : 1), sizeof(TextureEntry)));
  if (!table) {
    UtilErrorSink(failText);
    return false;
  }
  if (g_TextureTable && g_TextureCount > 0)
    std::memcpy(table, g_TextureTable, sizeof(TextureEntry) * size_t(g_TextureCount));
  // The copied entries now own the pixels and palettes, so only the old array itself is freed.
  std::free(g_TextureTable);
  g_TextureTable = table;
  g_TextureCapacity = capacity;
  return true;
}

// Rounds down: 64 gives 6 and 100 gives 6 as well.
int32_t Log2Width(int32_t w) {
  int32_t n = 0;
  while (w >>= 1) ++n;
  return n;
}

// Any size the drawing code can hold is taken: it draws the largest power-of-two square the
// image holds (TextureDrawLog2), so textures need be neither square nor a power of two.
bool DrawableSize(uint16_t w, uint16_t h) {
  return w != 0 && h != 0 && w <= PACKED_TEXTURE_SIDE_MAX && h <= PACKED_TEXTURE_SIDE_MAX;
}

bool Skip(MMFILE* s, uint32_t n) {
  if (Remaining(s) < n) return false;
  s->position += n;
  return true;
}

}  // namespace

// A 64 x 16 image has 1024 pixels: log2 6 would need 4096, so it drops to 5, whose 32 x 32 block
// fits exactly. An entry without pixels gives 0.
int32_t TextureDrawLog2(const TextureEntry& e) {
  // The side comes from the log2 field; it is lowered when the image is too small for it.
  int32_t log2 = e.log2Width < 0 ? 0 : e.log2Width > 15 ? 15 : e.log2Width;
  const int64_t available = e.pixels != nullptr && e.width > 0 && e.height > 0
                             ? static_cast<int64_t>(e.width) * e.height
                             : 0;
  while (log2 > 0 && (int64_t{1} << (2 * log2)) > available) --log2;
  return log2;
}

int32_t TxiAllocTable(int32_t n) {
  // A table already in use keeps its entries and grows to hold n when it is smaller.
  if (n < 0) n = 0;
  if (g_TextureTable && g_TextureCapacity >= n) return 1;
  return ResizeTable(n, "Can't AllocTextureMemory") ? 1 : 0;
}

// n counts from the entries in use, not from the capacity: with 20 in use and room for 32, n = 4
// asks for a table of 24.
int32_t TxiGrowTable(int32_t n) {
  if (n == 0) return 1;
  // Compared by subtraction, so that a huge n cannot overflow the sum.
  if (n < 0 || n > kTableMax - g_TextureCount) {
    UtilErrorSink("Can't ReallocTextureMemory");
    return 0;
  }
  return ResizeTable(g_TextureCount + n, "Can't ReallocTextureMemory") ? 1 : 0;
}

int32_t TxiFindTexture(uint32_t hash) {
  for (int32_t i = 0; i < g_TextureCount; ++i)
    if (g_TextureTable[i].nameHash == hash) return i;
  return -1;
}

int32_t TxiNewSlot(uint32_t hash) {
  const int32_t found = TxiFindTexture(hash);
  if (found >= 0) return found;
  if (g_TextureCount >= g_TextureCapacity) {
    // Grow rather than write past the table.
    const int32_t more = g_TextureCapacity < 16 ? 16 : g_TextureCapacity;
    // The capacity doubles, starting at 16; the subtraction is needed because TxiGrowTable adds
    // the count again. A full table of 16 asks for 16 more and becomes 32.
    if (!TxiGrowTable(g_TextureCapacity + more - g_TextureCount)) return -1;
  }
  // The reference is taken only after growing, which may have moved the table.
  TextureEntry& e = g_TextureTable[g_TextureCount];
  std::memset(&e, 0, sizeof(e));
  e.nameHash = hash;
  return g_TextureCount++;
}

// Despite its name this adds an empty entry for an unknown name, so a lookup can grow the table;
// -1 means that there was no room.
int32_t TxiFindTextureByName(const char* name) { return TxiNewSlot(HashName(name)); }

PaletteEntry* TxiReadPalette(MMFILE* stream, int32_t* count) {
  uint16_t n;
  // The whole palette is checked for here, so the reads in the loop need no test of their own. The
  // caller frees the result.
  if (!ReadU16(stream, &n) || n == 0 || Remaining(stream) < uint32_t(n) * 3) return nullptr;
  PaletteEntry* pal = static_cast<PaletteEntry*>(std::calloc(n, sizeof(PaletteEntry)));
  if (!pal) return nullptr;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t bgr[3];
    ReadBytes(stream, bgr, 3);
    pal[i] = {bgr[0], bgr[1], bgr[2], 0};
  }
  if (count) *count = n;
  return pal;
}

uint16_t* TxiReadPalette16(MMFILE* stream, int32_t* count) {
  uint16_t n;
  if (!ReadU16(stream, &n) || n == 0 || Remaining(stream) < uint32_t(n) * 2) return nullptr;
  uint16_t* pal = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * n));
  if (!pal) return nullptr;
  for (int32_t i = 0; i < n; ++i) ReadU16(stream, &pal[i]);
  if (count) *count = n;
  return pal;
}

// A return of 0 with *skipped set means that the size was refused but the stream stands after the
// record, so the caller can go on with the next one.
int32_t TxiReadTexture(MMFILE* stream, int32_t kind, int32_t* skipped) {
  if (skipped) *skipped = 0;
  uint16_t w, h;
  uint32_t hash;
  if (!ReadU16(stream, &w) || !ReadU16(stream, &h) || !ReadU32(stream, &hash)) return 0;
  if (kind != PACKED_TEXTURE_SHARED && kind != PACKED_TEXTURE_OWN) return 0;
  // Read the whole image before the entry is touched, so a failure leaves it as it was.
  uint16_t* ownPalette = nullptr;
  if (kind == PACKED_TEXTURE_OWN && !(ownPalette = TxiReadPalette16(stream))) return 0;
  // Even 65535 x 65535 is 4294836225 and fits 32 bits.
  const uint32_t bytes = uint32_t(w) * h;
  if (!DrawableSize(w, h)) {
    std::free(ownPalette);
    UtilErrorSink("Bad Texture Size");
    if (skipped && Skip(stream, bytes)) *skipped = 1;
    return 0;
  }
  uint8_t* pixels = Remaining(stream) >= bytes ? static_cast<uint8_t*>(std::malloc(bytes)) : nullptr;
  if (!pixels || !ReadBytes(stream, pixels, bytes)) {
    std::free(pixels);
    std::free(ownPalette);
    return 0;
  }
  // A hash already in the table gives its old slot, so loading a texture again replaces the image
  // while its index stays valid.
  const int32_t index = TxiNewSlot(hash);
  if (index < 0) {
    UtilErrorSink("Can't Add Texture");
    std::free(pixels);
    std::free(ownPalette);
    return 0;
  }
  TextureEntry& e = g_TextureTable[index];
  // A new slot is zeroed, so these calls then free null, which does nothing.
  std::free(e.palette);
  std::free(e.pixels);
  e.palette = ownPalette;
  e.pixels = pixels;
  e.kind = kind == PACKED_TEXTURE_SHARED ? TEXTURE_KIND_SHARED : TEXTURE_KIND_OWN;
  e.width = w;
  e.height = h;
  e.log2Width = Log2Width(w);
  if (g_TextureTableLandscape) {
    // Stored as the rest of the table is.
    const int32_t n = 1 << TextureDrawLog2(e);
    uint8_t* scratch = static_cast<uint8_t*>(std::malloc(size_t(n) * size_t(n)));
    if (!scratch) {
      UtilErrorSink("Can't Alloc TextureRotate Buffer");
      return 0;
    }
    // Only the n x n block that is drawn turns, just as RotateTexture does it; pixels beyond it
    // stay in place.
    TxiRotateImage(n, n, pixels, scratch, 1);
    std::free(scratch);
  }
  return 1;
}

int32_t TxiReadPacked(MMFILE* stream, int32_t allocateTable) {
  uint8_t head[2];
  if (!ReadBytes(stream, head, 2) || head[0] != PACKED_TEXTURE_MAGIC) return 0;
  if (head[1] == PACKED_TEXTURE_OWN) {
    UtilErrorSink("Can't Use 8bit Multi-Texture in 8bit mode");
    return 0;
  }
  if (head[1] != PACKED_TEXTURE_SHARED) {
    UtilErrorSink("Do not Support Yet");
    return 0;
  }
  uint16_t count;
  if (!ReadU16(stream, &count)) return 0;
  // Every record needs its head.
  if (uint64_t(count) * PACKED_TEXTURE_RECORD_HEAD_SIZE > Remaining(stream)) {
    UtilErrorSink("Bad Texture Count");
    return 0;
  }
  if (allocateTable && !TxiAllocTable(count)) return 0;
  int32_t entries = 0;
  PaletteEntry* palette = TxiReadPalette(stream, &entries);
  if (!palette) return 0;
  // Refused before g_Palette is touched, so the palette in use survives a short one.
  if (entries < kPaletteEntries) {
    UtilErrorSink("Short Palette");
    std::free(palette);
    return 0;
  }
  std::free(g_Palette);
  g_Palette = palette;
  for (int32_t i = 0; i < count; ++i) {
    int32_t skipped = 0;
    // A skipped record is passed over, while other failures end the load; the new palette and the
    // textures read so far stay.
    if (!TxiReadTexture(stream, PACKED_TEXTURE_SHARED, &skipped) && !skipped) return 0;
  }
  return 1;
}

// Reads the count at bytes 2 and 3 without loading anything. The kind byte is not looked at.
int32_t TxiCountPacked(const void* block, uint32_t size) {
  const uint8_t* b = static_cast<const uint8_t*>(block);
  if (!b || size < 4 || b[0] != PACKED_TEXTURE_MAGIC) return 0;
  return b[2] | b[3] << 8;
}

int32_t TxiLoadPacked(const void* block, uint32_t size, int32_t allocateTable) {
  if (!block) return 0;
  MMFILE* s = mmopenmem(const_cast<void*>(block), size, "r");
  if (!s) return 0;
  const int32_t ok = TxiReadPacked(s, allocateTable);
  mmclose(s);
  return ok;
}

int32_t TxiLoadPackedFile(LPCWSTR name, int32_t allocateTable) {
  MMFILE* s = ModelOpenStream(name, "rb");
  if (!s) return 0;
  const int32_t ok = TxiReadPacked(s, allocateTable);
  mmclose(s);
  return ok;
}

// The landscape flag is left as it is, so textures loaded afterwards are still turned if it was
// set.
void TxiFreeAll() {
  std::free(g_Palette);
  g_Palette = nullptr;
  for (int32_t i = 0; i < g_TextureCount; ++i) {
    std::free(g_TextureTable[i].pixels);
    std::free(g_TextureTable[i].palette);
  }
  std::free(g_TextureTable);
  g_TextureTable = nullptr;
  g_TextureCount = 0;
  g_TextureCapacity = 0;
}

int32_t TxiCountPackedFile(LPCWSTR name) {
  MMFILE* s = ModelOpenStream(name, "rb");
  if (!s) return 0;
  // Counts from the start of the buffer, whatever the stream position is.
  const int32_t n = TxiCountPacked(s->buffer, s->size);
  mmclose(s);
  return n;
}

void TxiRaiseTextureCount(LPCWSTR name, GeometryCounts* counts) {
  const int32_t n = TxiCountPackedFile(name);
  // Only ever raises the number, so calls for several files leave the largest count.
  if (n > counts->textures) counts->textures = n;
}

// A file that cannot be opened counts as 0 textures, which still leaves a valid table.
int32_t TxiAllocTableForFile(LPCWSTR name) { return TxiAllocTable(TxiCountPackedFile(name)); }

int32_t TxiLoadPaletteFile(LPCWSTR name) {
  MMFILE* s = ModelOpenStream(name, "rb");
  if (!s) {
    UtilErrorSink("Can't find palette file");
    return 0;
  }
  PaletteEntry* palette = TxiReadPalette(s);
  mmclose(s);
  if (!palette) {
    UtilErrorSink("Can't load palette file");
    return 0;
  }
  // The old palette goes only once the new one is complete, so a failed load keeps it.
  std::free(g_Palette);
  g_Palette = palette;
  return 1;
}

// Returns a pointer into path itself: the whole string when it has no backslash, an empty one when
// it ends in a backslash.
LPCWSTR TxiPathLastComponent(LPCWSTR path) {
  LPCWSTR last = path;
  for (LPCWSTR p = path; *p; ++p)
    if (*p == u'\\') last = p + 1;
  return last;
}

// w and h are the size of the unturned image in both directions, so the same arguments undo a
// turn. Clockwise with w = 3 and h = 2, the rows abc, def become da, eb, fc.
void TxiRotateImage(int32_t w, int32_t h, uint8_t* pixels, uint8_t* scratch, int32_t clockwise) {
  if (clockwise) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) scratch[x * h + (h - 1 - y)] = pixels[y * w + x];
  } else {
    for (int32_t y = 0; y < w; ++y)
      for (int32_t x = 0; x < h; ++x) scratch[(h - 1 - x) * w + y] = pixels[y * h + x];
  }
  std::memcpy(pixels, scratch, size_t(w) * size_t(h));
}

// Does nothing but report an error and return failure.
int32_t TxiAddTextureSub2(LPCWSTR, LPCWSTR) {
  UtilErrorSink("This Function is Obsolute(TxiAddTextureSub2)");
  return 0;
}
