// Record packs: records from offset 0 to the end, each a 12-byte head and its
// data, stored or LZH-packed. The first record of an id wins.
#pragma once

#include "library/mmfile.h"

struct PackRecordHeader {
  DWORD size;    // data bytes after the head
  DWORD packed;  // 0 stored, else the data is an LZH stream
  DWORD id;      // four characters in file order, read as one little-endian u32
};
static_assert(sizeof(PackRecordHeader) == 12, "the record head is 12 bytes");

#define PACK_ID(a, b, c, d) \
  (DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24)
constexpr DWORD PackId(const char (&id)[5]) { return PACK_ID(id[0], id[1], id[2], id[3]); }

// Finds the first record of id in the pack file at path and returns its data
// (unpacked when packed) in a new buffer (delete[] by the caller); sizeOut
// gets its size. NULL when the file or record is missing, or when a head or
// a record runs past the end of the file or a packed record cannot be
// unpacked. The file is closed in every case.
BYTE* PackReadRecord(LPCWSTR path, DWORD id, DWORD* sizeOut);
// Holds a pack in memory under a path: PackReadRecord of exactly that path then reads the
// caller's bytes (which must stay valid) instead of a file. One pack at a time; NULL data
// removes it. For readers of whole course files that fuzzers drive at memory speed.
void PackMapMemory(LPCWSTR path, const BYTE* data, DWORD size);

// The same over a read stream in memory; the stream's position is not used.
BYTE* PackFindRecord(MMFILE* stream, DWORD id, DWORD* sizeOut);
