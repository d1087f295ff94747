/*
 * Looks up a record by walking the heads from offset 0, in a file or in memory, and returns its
 * data in a buffer the caller owns. PackReadRecord uses the mapped pack when the path matches and
 * otherwise reads the file head by head, so only the wanted record's data is loaded. Both searches
 * end in Deliver, which unpacks LZH data and passes stored data through.
 */
#include "library/recordpack.h"

#include <cstring>
#include <new>
#include <string>

#include "library/lzhcomp.h"

namespace {

PackRecordHeader ParseHead(const BYTE* p) {
  auto u32 = [p](int at) {
    return DWORD(p[at]) | DWORD(p[at + 1]) << 8 | DWORD(p[at + 2]) << 16 | DWORD(p[at + 3]) << 24;
  };
  return PackRecordHeader{u32(0), u32(4), u32(8)};
}

// The record's data as the caller receives it; `data` is the record's own
// copy when owned, deleted here once unpacked.
BYTE* Deliver(const PackRecordHeader& head, BYTE* data, bool owned, DWORD* sizeOut) {
  if (!head.packed) {
    if (sizeOut) *sizeOut = head.size;
    return data;
  }
  BYTE* out = nullptr;
  DWORD size = 0;
  // The LZH calls work on one current stream, so the size is asked for between opening and
  // decoding.
  if (LzhOpenMemory(data, head.size)) {
    size = LzhGetSize();
    out = LzhDecodeToMemory(nullptr);
  }
  // Freed only after decoding, because the decoder reads from it; borrowed data stays with its
  // stream.
  if (owned) delete[] data;
  if (sizeOut) *sizeOut = out ? size : 0;
  return out;
}

// The path is a copy, but data is the caller's memory and is not freed here.
struct MappedPack {
  std::u16string path;
  const BYTE* data = nullptr;
  DWORD size = 0;
};
MappedPack g_mapped;

}  // namespace

void PackMapMemory(LPCWSTR path, const BYTE* data, DWORD size) {
  g_mapped.path = data && path ? path : u"";
  g_mapped.data = data && path ? data : nullptr;
  g_mapped.size = g_mapped.data ? size : 0;
}

BYTE* PackReadRecord(LPCWSTR path, DWORD id, DWORD* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  if (g_mapped.data && path && g_mapped.path == path) {
    MMFILE* s = mmopenmem(g_mapped.data, g_mapped.size, "r");
    BYTE* data = s ? PackFindRecord(s, id, sizeOut) : nullptr;
    if (s) mmclose(s);
    return data;
  }
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  DWORD fileSize = GetFileSize(h, &high);
  BYTE* data = nullptr;
  PackRecordHeader head{};
  bool found = false;
  // Offsets are 32-bit, so a file of 4 GB or more is refused.
  if (fileSize != INVALID_FILE_SIZE && high == 0) {
    DWORD offset = 0;
    while (offset < fileSize && fileSize - offset >= sizeof(PackRecordHeader)) {
      BYTE raw[sizeof(PackRecordHeader)];
      DWORD got = 0;
      if (!ReadFile(h, raw, sizeof raw, &got, nullptr) || got != sizeof raw) break;
      head = ParseHead(raw);
      DWORD body = offset + DWORD(sizeof raw);
      // Compared by subtraction so that a huge size cannot wrap: in a 100-byte file with a head at
      // 80, body is 92 and at most 8 data bytes are accepted.
      if (head.size > fileSize - body) break;  // runs past the end of the file
      if (head.id == id) {
        data = new (std::nothrow) BYTE[head.size];
        if (data && head.size > 0 && (!ReadFile(h, data, head.size, &got, nullptr) || got != head.size)) {
          delete[] data;
          data = nullptr;
        }
        // An empty record still counts as found, since new BYTE[0] gives a non-null pointer.
        found = data != nullptr;
        break;
      }
      offset = body + head.size;
      // SetFilePointer takes a signed distance here, so an offset above 0x7FFFFFFF would turn
      // negative.
      if (offset > 0x7FFFFFFFu || SetFilePointer(h, LONG(offset), nullptr, FILE_BEGIN) != offset) break;
    }
  }
  CloseHandle(h);
  if (!found) return nullptr;
  return Deliver(head, data, true, sizeOut);
}

BYTE* PackFindRecord(MMFILE* stream, DWORD id, DWORD* sizeOut) {
  if (sizeOut) *sizeOut = 0;
  if (!stream || !stream->buffer || (stream->flags & (MMF_WRITE | MMF_DIRECT))) return nullptr;
  const DWORD total = stream->size;
  DWORD offset = 0;
  while (offset < total && total - offset >= sizeof(PackRecordHeader)) {
    PackRecordHeader head = ParseHead(stream->buffer + offset);
    DWORD body = offset + DWORD(sizeof(PackRecordHeader));
    if (head.size > total - body) return nullptr;
    if (head.id == id) {
      // Packed data is decoded straight from the stream's memory; stored data needs the copy below
      // because the caller will delete[] it.
      if (head.packed) return Deliver(head, stream->buffer + body, false, sizeOut);
      BYTE* copy = new (std::nothrow) BYTE[head.size];
      if (!copy) return nullptr;
      if (head.size) std::memcpy(copy, stream->buffer + body, head.size);
      return Deliver(head, copy, true, sizeOut);
    }
    offset = body + head.size;
  }
  return nullptr;
}
