// Bitmap banks (.bmc blocks of BMP images with ids and masks) turned for the
// screen orientation, and the 64-slot registry that loads them by key.
#pragma once

#include "library/maskedbitmap.h"
#include "platform/ui.h"

#define BANK_BLOCK_MAGIC 0x01010101u
#define BANK_REGISTRY_SLOTS 64

#pragma pack(push, 1)
struct BankBlockHeader {
  DWORD magic;
  DWORD count;
};
struct BankBlockEntry {
  DWORD offset;  // of the image from the block's start
  WORD id;
  WORD maskId;  // 0: no mask
};
#pragma pack(pop)
static_assert(sizeof(BankBlockHeader) == 8, "bank block header is 8 bytes");
static_assert(sizeof(BankBlockEntry) == 8, "bank block entry is 8 bytes");

// Registry slot flags.
#define BANKF_FILE 0x01
#define BANKF_RESOURCE 0x02
#define BANKF_NORELOAD 0x10
#define BANKF_LOADED 0x20
#define BANKF_ONDEMAND 0x40

class CBitmapBank {
 public:
  CBitmapBank();
  ~CBitmapBank();

  // Builds the bank from a block of `size` bytes (stored or LZH-packed).
  int LoadBlock(const void* block, DWORD size, HDC hdc, int orientation);
  int LoadFile(LPCWSTR path, HDC hdc, int orientation);
  // Rebuilds a loaded bank for another orientation from the same block; the
  // bitmap objects keep their addresses. A block whose entry count differs
  // from the bank's is refused and the bank stays as it was.
  int ReloadBlock(const void* block, DWORD size, HDC hdc, int orientation);
  int ReloadFile(LPCWSTR path, HDC hdc, int orientation);
  // The object of the first entry with the id (its kind in kindOut); NULL when absent.
  CPlainBitmap* FindBitmap(WORD id, int* kindOut);
  void Free();

  int count;
  CMaskedBitmap* objects;  // plain entries use the CPlainBitmap part
  BYTE* kinds;
  HPALETTE* palettes;
  HBITMAP* bitmaps;
  HDC* dcs;
  WORD* ids;
};

// Registers a bank under a key: source is a path (BANKF_FILE, copied) or
// MAKEINTRESOURCEW(id) of an RT_RCDATA resource (BANKF_RESOURCE). NULL when
// all slots are taken.
CBitmapBank* BankRegister(LPCWSTR source, DWORD key, DWORD flags);
CBitmapBank* BankRegisterFile(LPCWSTR path, DWORD key);
CBitmapBank* BankRegisterResource(WORD id, DWORD key);
CBitmapBank* BankRegisterFileFlags(LPCWSTR path, DWORD key, DWORD flags);
CBitmapBank* BankRegisterResourceFlags(WORD id, DWORD key, DWORD flags);
CBitmapBank* BankFind(DWORD key);
int BankLoadAll(HINSTANCE instance, HDC hdc, int orientation);
int BankLoad(HINSTANCE instance, HDC hdc, int orientation, DWORD key);
int BankLoadSlot(HINSTANCE instance, HDC hdc, int orientation, int slot);
int BankUnload(DWORD key);
void BankReleaseAll();
void BankReloadAll(HINSTANCE instance, HDC hdc, int orientation);
