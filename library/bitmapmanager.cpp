// Bitmap banks and the bank registry.
#include "library/bitmapmanager.h"

#include <cstring>
#include <new>

#include "library/bmprasterizer.h"
#include "library/criticalerror.h"
#include "library/lzhdecode.h"
#include "library/mmfile.h"
#include "library/rotation.h"

// Loads blocks of images into banks and keeps a fixed table of banks that callers reach by key.
// BlockView unpacks and checks a block, BuildEntry makes a palette, a turned bitmap and a DC for
// each entry, and AttachObjects then binds the bitmap objects to those DCs. Registering only
// records a file path or resource id; the images arrive with BankLoad, BankLoadAll or
// BankLoadSlot. A reload for another orientation refills the same objects, so pointers from
// FindBitmap stay usable, while Free and LoadBlock end them.
static const char kModule[] = "BitmapManager";
#define BANK_ERROR(text) ShowCriticalError(kModule, __LINE__, text)

// Largest unpacked block or image accepted.
static const DWORD kMaxUnpacked = 64u << 20;

// Reads single bytes in little-endian order, so the data needs no alignment.
static DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
static WORD ReadU16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// Unpacks an LZH stream of `avail` bytes into a new buffer; NULL when the
// stream is malformed or declares a size it cannot hold.
static BYTE* UnpackStream(const BYTE* stream, DWORD avail, DWORD* outSize) {
  const uint32_t n = LzhStreamSize(stream, avail);
  // The declared size is tested before anything is allocated: it must not be zero, must not exceed
  // 64 << 20 = 67108864 bytes and must be reachable from `avail` bytes of input.
  if (n == 0 || n > kMaxUnpacked || !LzhSizePossible(n, avail)) return nullptr;
  BYTE* out = new (std::nothrow) BYTE[n];
  if (!out) return nullptr;
  // outSize is written only after a full unpack, so a failure leaves the caller's value as it was.
  if (LzhUnpack(stream, avail, out, n) != LZH_UNPACK_OK) {
    delete[] out;
    return nullptr;
  }
  *outSize = n;
  return out;
}

namespace {

// A block in memory, unpacked when it does not start with the magic; its
// header and entry table checked against its size.
struct BlockView {
  // Points into the caller's block, or into `owned` when the block had to be unpacked. A block
  // that is not packed must therefore outlive the view.
  const BYTE* data = nullptr;
  DWORD size = 0;
  BYTE* owned = nullptr;
  DWORD count = 0;

  ~BlockView() { delete[] owned; }

  bool Open(const void* block, DWORD blockSize) {
    data = static_cast<const BYTE*>(block);
    size = blockSize;
    if (!data || size < 4) return false;
    if (ReadU32(data) != BANK_BLOCK_MAGIC) {
      // size goes in by value as the packed length and comes back as the unpacked one.
      owned = UnpackStream(data, size, &size);
      if (!owned) return false;
      data = owned;
    }
    // Tests the magic again, since unpacked data has not been checked for it yet.
    if (size < sizeof(BankBlockHeader) || ReadU32(data) != BANK_BLOCK_MAGIC) return false;
    count = ReadU32(data + 4);
    // Dividing the remaining size avoids the overflow that multiplying a huge count by the entry
    // size could cause.
    if (count > (size - sizeof(BankBlockHeader)) / sizeof(BankBlockEntry)) return false;
    return true;
  }

  // An entry takes 8 bytes: a 4-byte offset, a 2-byte id and a 2-byte mask id. i must be below
  // count; the offset itself is checked in BuildEntry.
  DWORD Offset(DWORD i) const { return ReadU32(data + 8 + i * 8); }
  WORD Id(DWORD i) const { return ReadU16(data + 8 + i * 8 + 4); }
  WORD MaskId(DWORD i) const { return ReadU16(data + 8 + i * 8 + 6); }
};

}  // namespace

// Turns entry i of the block into a palette, a turned DIB section and a DC
// holding both. 1 on success; otherwise the error is shown and what was made
// for the entry is left in the arrays for the caller to free.
static int BuildEntry(const BlockView& view, DWORD i, HDC hdc, int orientation, HPALETTE* palette, HBITMAP* bitmap,
                      HDC* dc) {
  const DWORD offset = view.Offset(i);
  // An offset equal to the size is refused too, so at least one byte is available below.
  if (offset >= view.size) return BANK_ERROR(u"invalid block file"), 0;
  const BYTE* image = view.data + offset;
  const DWORD avail = view.size - offset;
  BYTE* unpacked = nullptr;
  DWORD imageSize = avail;
  // Data that starts with "BM" is a stored image; anything else is taken as an LZH stream.
  if (avail >= 2 && image[0] == 'B' && image[1] == 'M') {
    // A stored image's file header gives its size; it must lie in the block.
    if (avail < 6 || ReadU32(image + 2) > avail) return BANK_ERROR(u"invalid block file"), 0;
  } else {
    unpacked = UnpackStream(image, avail, &imageSize);
    if (!unpacked) return BANK_ERROR(u"invalid block file"), 0;
    image = unpacked;
  }
  BmpInfo info;
  int ok = BmpParseWithin(image, 0, imageSize, &info);
  if (!ok) {
    BANK_ERROR(u"invalid block file");
  } else {
    *palette = BmpCreatePalette(&info);
    *bitmap = BmpCreateRotatedBitmap(hdc, &info, orientation, NULL, NULL);
    // A null palette is accepted, a null bitmap is not.
    if (!*bitmap) {
      BANK_ERROR(u"can't create bitmap");
      ok = 0;
    } else if (!(*dc = CreateCompatibleDC(hdc))) {
      BANK_ERROR(u"can't create dc");
      ok = 0;
    } else {
      if (*palette) SelectPalette(*dc, *palette, FALSE);
      SelectObject(*dc, *bitmap);
    }
  }
  // Held until the bitmap has been made, because info was parsed from these bytes.
  delete[] unpacked;
  return ok;
}

// The DC goes first, because a bitmap or palette should not be deleted while selected into one.
// Null handles are skipped, so entries built only in part can be passed.
static void DeleteEntryObjects(HPALETTE* palette, HBITMAP* bitmap, HDC* dc) {
  if (*dc) DeleteDC(*dc);
  if (*bitmap) DeleteObject(*bitmap);
  if (*palette) DeleteObject(*palette);
  *dc = 0;
  *bitmap = 0;
  *palette = 0;
}

CBitmapBank::CBitmapBank()
    : count(0), objects(nullptr), kinds(nullptr), palettes(nullptr), bitmaps(nullptr), dcs(nullptr), ids(nullptr) {}

CBitmapBank::~CBitmapBank() { Free(); }

// Step 4 of a load: sets every object's kind (masked only when its mask entry
// exists), marks it bank-owned and attaches its DCs.
static int AttachObjects(CBitmapBank* bank, const BlockView& view) {
  // Needs the ids and DCs of the whole block, since a mask may stand after the image that uses it.
  for (int i = 0; i < bank->count; ++i) {
    CMaskedBitmap& obj = bank->objects[i];
    const WORD maskId = view.MaskId(DWORD(i));
    int maskIndex = -1;
    if (maskId != 0) {
      for (int j = 0; j < bank->count; ++j) {
        // The first entry with the id wins. Mask id 0, or an id that no entry has, leaves
        // maskIndex at -1 and the object becomes plain.
        if (bank->ids[j] == maskId) {
          maskIndex = j;
          break;
        }
      }
    }
    if (maskIndex >= 0) {
      bank->kinds[i] = BITMAP_KIND_MASKED;
      obj.kindFlags = BITMAP_KIND_MASKED | BITMAP_BANK_OWNED;
      // The mask's DC is shared with the mask entry, which also keeps an object of its own.
      if (!obj.AttachDCs(bank->dcs[i], bank->dcs[maskIndex])) return BANK_ERROR(u"cannot create class"), 0;
    } else {
      bank->kinds[i] = BITMAP_KIND_PLAIN;
      obj.kindFlags = BITMAP_KIND_PLAIN | BITMAP_BANK_OWNED;
      if (!static_cast<CPlainBitmap&>(obj).AttachDC(bank->dcs[i])) return BANK_ERROR(u"cannot create class"), 0;
    }
  }
  return 1;
}

// Clears an object in place, keeping it marked as the bank's.
static void ResetObject(CMaskedBitmap* obj, BYTE kind) {
  *obj = CMaskedBitmap();
  // Set after the assignment, which overwrites the flags.
  obj->kindFlags = DWORD(kind) | BITMAP_BANK_OWNED;
}

// Frees an entry's object as the kind it was made.
static void FreeObject(CMaskedBitmap* obj) {
  if (BitmapGetKind(obj) == BITMAP_KIND_MASKED)
    obj->Free();
  else
    static_cast<CPlainBitmap*>(obj)->Free();
}

// A block loader run over a file mapped for the call.
static int WithFile(CBitmapBank* bank, int (CBitmapBank::*load)(const void*, DWORD, HDC, int),
                    LPCWSTR path, HDC hdc, int orientation) {
  MMFILE* f = mmopen(path, "r");
  // Returns before the loader runs, so a file that cannot be opened leaves the bank's contents as
  // they were.
  if (!f) return 0;
  int ok = (bank->*load)(f->buffer, f->size, hdc, orientation);
  mmclose(f);
  return ok;
}

// Frees the old contents first, so a failed load does not bring them back. If an entry fails, the
// ones already built stay until Free, and FindBitmap can still return objects that have no DC
// attached.
int CBitmapBank::LoadBlock(const void* block, DWORD size, HDC hdc, int orientation) {
  Free();
  BlockView view;
  if (!view.Open(block, size)) return BANK_ERROR(u"invalid block file"), 0;

  const DWORD n = view.count;
  // An empty block still gets arrays of one element, so null keeps meaning that nothing is loaded
  // or the allocation failed.
  objects = new (std::nothrow) CMaskedBitmap[n ? n : 1];
  kinds = new (std::nothrow) BYTE[n ? n : 1]();
  ids = new (std::nothrow) WORD[n ? n : 1]();
  palettes = new (std::nothrow) HPALETTE[n ? n : 1]();
  bitmaps = new (std::nothrow) HBITMAP[n ? n : 1]();
  dcs = new (std::nothrow) HDC[n ? n : 1]();
  if (!objects || !kinds || !ids || !palettes || !bitmaps || !dcs) {
    Free();
    return BANK_ERROR(u"memory creation error"), 0;
  }
  // Set once the arrays exist, because Free walks count entries; after a failed allocation it has
  // just the arrays to delete.
  count = int(n);
  // Objects are the bank's from the start, so a failed load never hands out
  // an object its users would delete.
  for (DWORD i = 0; i < n; ++i) {
    ids[i] = view.Id(i);
    kinds[i] = view.MaskId(i) ? BITMAP_KIND_MASKED : BITMAP_KIND_PLAIN;
    ResetObject(&objects[i], kinds[i]);
  }
  // The DCs are completed before any object is attached, as masks refer to other entries.
  for (DWORD i = 0; i < n; ++i)
    if (!BuildEntry(view, i, hdc, orientation, &palettes[i], &bitmaps[i], &dcs[i])) return 0;
  return AttachObjects(this, view);
}

int CBitmapBank::LoadFile(LPCWSTR path, HDC hdc, int orientation) {
  return WithFile(this, &CBitmapBank::LoadBlock, path, hdc, orientation);
}

// Replaces the images but not the objects array, so pointers handed out earlier keep working. The
// bank must have been loaded and the new block must have the same number of entries.
int CBitmapBank::ReloadBlock(const void* block, DWORD size, HDC hdc, int orientation) {
  if (!dcs || !bitmaps || !palettes) return BANK_ERROR(u"null pointer error"), 0;
  BlockView view;
  if (!view.Open(block, size) || view.count != DWORD(count)) return BANK_ERROR(u"invalid block file"), 0;

  // Build the turned entries first; the bank changes only when all succeed.
  const DWORD n = view.count;
  HPALETTE* newPalettes = new (std::nothrow) HPALETTE[n ? n : 1]();
  HBITMAP* newBitmaps = new (std::nothrow) HBITMAP[n ? n : 1]();
  HDC* newDcs = new (std::nothrow) HDC[n ? n : 1]();
  int ok = newPalettes && newBitmaps && newDcs;
  if (!ok) BANK_ERROR(u"memory creation error");
  for (DWORD i = 0; ok && i < n; ++i)
    ok = BuildEntry(view, i, hdc, orientation, &newPalettes[i], &newBitmaps[i], &newDcs[i]);
  if (!ok) {
    // Entries not reached are still zero and are skipped. The bank's own handles have not been
    // touched at this point.
    for (DWORD i = 0; newPalettes && newBitmaps && newDcs && i < n; ++i)
      DeleteEntryObjects(&newPalettes[i], &newBitmaps[i], &newDcs[i]);
    delete[] newPalettes;
    delete[] newBitmaps;
    delete[] newDcs;
    return 0;
  }

  for (int i = 0; i < count; ++i) {
    DeleteEntryObjects(&palettes[i], &bitmaps[i], &dcs[i]);
    // Frees by the kind in the object's flags, so it has to run before ResetObject clears them.
    FreeObject(&objects[i]);
    ResetObject(&objects[i], kinds[i]);
    palettes[i] = newPalettes[i];
    bitmaps[i] = newBitmaps[i];
    dcs[i] = newDcs[i];
    // Objects are matched by position, not by id, so a pointer held from before shows whatever
    // entry i of the new block contains.
    ids[i] = view.Id(DWORD(i));
  }
  // Deletes the arrays alone; the handles in them now belong to the bank.
  delete[] newPalettes;
  delete[] newBitmaps;
  delete[] newDcs;
  return AttachObjects(this, view);
}

int CBitmapBank::ReloadFile(LPCWSTR path, HDC hdc, int orientation) {
  return WithFile(this, &CBitmapBank::ReloadBlock, path, hdc, orientation);
}

// Searches in block order and returns the first match, or null with kindOut left unwritten. The
// object stays the bank's and the caller must not delete it.
CPlainBitmap* CBitmapBank::FindBitmap(WORD id, int* kindOut) {
  for (int i = 0; i < count; ++i) {
    if (ids && ids[i] == id) {
      if (kindOut) *kindOut = kinds[i];
      return &objects[i];
    }
  }
  return nullptr;
}

// Copes with arrays that are missing after a failed allocation, and leaves the bank empty and
// ready for another load. A second call has nothing to do.
void CBitmapBank::Free() {
  for (int i = 0; i < count; ++i) {
    if (dcs && bitmaps && palettes) DeleteEntryObjects(&palettes[i], &bitmaps[i], &dcs[i]);
    if (objects) FreeObject(&objects[i]);
  }
  delete[] objects;
  delete[] kinds;
  delete[] palettes;
  delete[] bitmaps;
  delete[] dcs;
  delete[] ids;
  objects = nullptr;
  kinds = nullptr;
  palettes = nullptr;
  bitmaps = nullptr;
  dcs = nullptr;
  ids = nullptr;
  count = 0;
}

// ---------------------------------------------------------------------------
// Registry.

namespace {
// A non-null bank marks the slot as used. path is the slot's own copy for a file and null for a
// resource, which uses resourceId. The low four bits of flags tell the two sources apart.
struct BankSlot {
  WCHAR* path;
  WORD resourceId;
  CBitmapBank* bank;
  DWORD key;
  BYTE flags;
};
BankSlot g_banks[BANK_REGISTRY_SLOTS];
bool g_banksReady = false;
}  // namespace

// Takes the first free slot and loads nothing. A full table returns null. Keys are not compared,
// so registering one twice makes two banks, and lookups find the one in the lower slot.
CBitmapBank* BankRegister(LPCWSTR source, DWORD key, DWORD flags) {
  if (!g_banksReady) {
    std::memset(g_banks, 0, sizeof g_banks);
    g_banksReady = true;
  }
  int slot = -1;
  for (int i = 0; i < BANK_REGISTRY_SLOTS; ++i) {
    if (!g_banks[i].bank) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return nullptr;
  BankSlot& s = g_banks[slot];
  WCHAR* path = nullptr;
  if ((flags & 0x0F) == BANKF_FILE) {
    // A resource id passed as a pointer must not reach lstrlenW, which would read from it as an
    // address.
    if (!source || IS_INTRESOURCE(source)) return nullptr;
    const int len = lstrlenW(source);
    path = new (std::nothrow) WCHAR[len + 1];
    if (!path) return BANK_ERROR(u"memory creation error"), nullptr;
    // The copy includes the terminator, so the caller's string is not needed afterwards.
    std::memcpy(path, source, (len + 1) * sizeof(WCHAR));
  }
  CBitmapBank* bank = new (std::nothrow) CBitmapBank();
  if (!bank) {
    delete[] path;
    return BANK_ERROR(u"memory creation error"), nullptr;
  }
  // The slot is filled after both allocations have succeeded, so a failure leaves it free.
  s.path = path;
  s.resourceId = path ? 0 : LOWORD(reinterpret_cast<ULONG_PTR>(source));
  s.bank = bank;
  s.key = key;
  // A new bank is empty, so a loaded bit from the caller is dropped; otherwise BankLoadSlot would
  // skip the load.
  s.flags = BYTE(flags & ~BANKF_LOADED);
  return bank;
}

CBitmapBank* BankRegisterFile(LPCWSTR path, DWORD key) { return BankRegister(path, key, BANKF_FILE); }
CBitmapBank* BankRegisterResource(WORD id, DWORD key) {
  return BankRegister(MAKEINTRESOURCEW(id), key, BANKF_RESOURCE);
}
CBitmapBank* BankRegisterFileFlags(LPCWSTR path, DWORD key, DWORD flags) {
  // Keeps the caller's option bits and replaces the source bits.
  return BankRegister(path, key, (flags & 0xF0) | BANKF_FILE);
}
CBitmapBank* BankRegisterResourceFlags(WORD id, DWORD key, DWORD flags) {
  return BankRegister(MAKEINTRESOURCEW(id), key, (flags & 0xF0) | BANKF_RESOURCE);
}

static int FindSlot(DWORD key) {
  if (!g_banksReady) return -1;
  for (int i = 0; i < BANK_REGISTRY_SLOTS; ++i)
    if (g_banks[i].bank && g_banks[i].key == key) return i;
  return -1;
}

// Also returns a bank whose images have not been loaded yet.
CBitmapBank* BankFind(DWORD key) {
  int slot = FindSlot(key);
  return slot < 0 ? nullptr : g_banks[slot].bank;
}

int BankLoadSlot(HINSTANCE instance, HDC hdc, int orientation, int slot) {
  if (!g_banksReady || slot < 0 || slot >= BANK_REGISTRY_SLOTS || !g_banks[slot].bank) return 0;
  BankSlot& s = g_banks[slot];
  // A loaded bank returns 1 as it is, even if the orientation asked for is a different one.
  if (s.flags & BANKF_LOADED) return 1;
  int ok = 0;
  if ((s.flags & 0x0F) == BANKF_FILE) {
    ok = s.bank->LoadFile(s.path, hdc, orientation);
  } else {
    MMFILE* f = mmopenres(instance, MAKEINTRESOURCEW(s.resourceId), RT_RCDATA);
    if (!f) return BANK_ERROR(u"mmopen error"), 0;
    ok = s.bank->LoadBlock(f->buffer, f->size, hdc, orientation);
    mmclose(f);
  }
  // Marked after success only, so a failed load is tried again on the next call.
  if (ok) s.flags |= BANKF_LOADED;
  return ok;
}

// Sets the orientation even when no bank is registered. A failing bank makes the result 0 but does
// not stop the others; BANKF_ONDEMAND banks wait for BankLoad.
int BankLoadAll(HINSTANCE instance, HDC hdc, int orientation) {
  g_screenOrientation = orientation;
  if (!g_banksReady) return 1;
  int all = 1;
  for (int i = 0; i < BANK_REGISTRY_SLOTS; ++i) {
    if (!g_banks[i].bank || (g_banks[i].flags & BANKF_ONDEMAND)) continue;
    if (!BankLoadSlot(instance, hdc, orientation, i)) all = 0;
  }
  return all;
}

// Unlike BankLoadAll, this leaves g_screenOrientation alone.
int BankLoad(HINSTANCE instance, HDC hdc, int orientation, DWORD key) {
  int slot = FindSlot(key);
  if (slot < 0) return 0;
  return BankLoadSlot(instance, hdc, orientation, slot);
}

// Drops the images but keeps the registration, so BankLoad can bring them back. Pointers from
// FindBitmap end here. Returns 1 for a known key even when nothing was loaded.
int BankUnload(DWORD key) {
  int slot = FindSlot(key);
  if (slot < 0) return 0;
  BankSlot& s = g_banks[slot];
  if (s.flags & BANKF_LOADED) {
    s.bank->Free();
    s.flags &= BYTE(~BANKF_LOADED);
  }
  return 1;
}

// Ends the registrations too: bank pointers from BankFind become invalid and the slots can be used
// again.
void BankReleaseAll() {
  if (!g_banksReady) return;
  for (BankSlot& s : g_banks) {
    if (!s.bank) continue;
    if (s.flags & BANKF_LOADED) s.bank->Free();
    delete[] s.path;
    s.path = nullptr;
    // The destructor also frees what a failed load left in a bank that was never marked as loaded.
    delete s.bank;
    s.bank = nullptr;
    s.flags &= BYTE(~BANKF_LOADED);
  }
}

void BankReloadAll(HINSTANCE instance, HDC hdc, int orientation) {
  if (g_banksReady) {
    for (BankSlot& s : g_banks) {
      if (!s.bank || (s.flags & BANKF_NORELOAD)) continue;
      if ((s.flags & 0x0F) == BANKF_FILE) {
        // The result is not used: a bank whose new entries cannot be built keeps its former
        // images, and the loop goes on.
        s.bank->ReloadFile(s.path, hdc, orientation);
      } else {
        MMFILE* f = mmopenres(instance, MAKEINTRESOURCEW(s.resourceId), RT_RCDATA);
        if (!f) {
          BANK_ERROR(u"mmopen error");
          return;
        }
        s.bank->ReloadBlock(f->buffer, f->size, hdc, orientation);
        mmclose(f);
      }
    }
  }
  // Set after the banks have been turned, whereas BankLoadAll sets it before loading.
  g_screenOrientation = orientation;
}
