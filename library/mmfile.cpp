/*
 * Gives files, open handles and caller memory one stream interface in the style of stdio. A file
 * opened for reading is normally loaded whole, while a direct stream keeps its handle and reads
 * from it on demand. Writing fills a buffer that reaches the file when the stream is released, so
 * a writer must be closed for its data to be saved. The flags decide which calls a stream accepts
 * and who frees the buffer; position is the next byte to read or write.
 */
#include "library/mmfile.h"

#include <cstdlib>
#include <cstring>
#include <new>

MMFILE* mmnew() {
  MMFILE* s = new (std::nothrow) MMFILE{};
  // A zeroed handle would look open to mmrelease, which closes anything but this value.
  if (s) s->file = INVALID_HANDLE_VALUE;
  return s;
}

// Growth rule: a caller's buffer never grows (a need beyond it fails); a need
// within the capacity keeps the buffer; a stream without a buffer gets exactly
// n bytes, one with a buffer n + 1024. A failed allocation leaves no buffer.
int mmreserve(MMFILE* s, DWORD n) {
  if (s->flags & MMF_EXTERNAL) return n <= s->size ? 1 : 0;
  if (s->buffer && n <= s->size) return 1;
  BYTE* grown;
  DWORD capacity;
  if (!s->buffer) {
    capacity = n;
    // malloc(0) may return null, which would look like a failure.
    grown = static_cast<BYTE*>(std::malloc(n ? n : 1));
  } else {
    if (n > 0xFFFFFFFFu - 1024) {
      grown = nullptr;
    } else {
      // The spare 1024 bytes save a realloc per small write: needing 1025 with 1024 held gives
      // 2049.
      capacity = n + 1024;
      grown = static_cast<BYTE*>(std::realloc(s->buffer, capacity));
    }
    // A failed realloc leaves the old block allocated, so it is freed here; what was written so
    // far is lost.
    if (!grown) std::free(s->buffer);
  }
  if (!grown) {
    s->buffer = nullptr;
    s->size = 0;
    return 0;
  }
  s->buffer = grown;
  s->size = capacity;
  return 1;
}

int mmloadhandle(MMFILE* s, HANDLE h, DWORD size) {
  // Never allocate more than the file still holds.
  DWORD high = 0;
  DWORD fileSize = GetFileSize(h, &high);
  DWORD at = SetFilePointer(h, 0, nullptr, FILE_CURRENT);
  // at is checked against fileSize first, so the subtraction can't wrap.
  if (fileSize == INVALID_FILE_SIZE || high != 0 || at == INVALID_SET_FILE_POINTER || at > fileSize ||
      size > fileSize - at)
    return 0;
  BYTE* buf = static_cast<BYTE*>(std::malloc(size ? size : 1));
  if (!buf) return 0;
  DWORD got = 0;
  if (size > 0 && (!ReadFile(h, buf, size, &got, nullptr) || got != size)) {
    std::free(buf);
    return 0;
  }
  // The old buffer goes only after a complete read, so a failed load leaves the stream as it was.
  // The new one is owned, hence the cleared flags.
  if (s->buffer && !(s->flags & MMF_EXTERNAL)) std::free(s->buffer);
  s->buffer = buf;
  s->size = size;
  s->position = 0;
  s->flags &= ~DWORD(MMF_EXTERNAL | MMF_RESOURCE);
  return 1;
}

MMFILE* mmopen(LPCWSTR path, const char* mode) {
  if (!mode) return nullptr;
  MMFILE* s = mmnew();
  if (!s) return nullptr;
  char kind = 0;
  bool direct = false;
  for (const char* p = mode; *p; ++p) {
    if (*p == 'r' || *p == 'w') {
      kind = *p;
      // The b or t is skipped with its letter and changes nothing.
      if (p[1] == 'b' || p[1] == 't') ++p;
    } else if (*p == 'R') {
      direct = true;
    } else if (*p != ' ' && *p != '\t') {
      delete s;
      return nullptr;
    }
  }
  // A mode must name "r" or "w"; a direct stream only reads.
  if (kind == 0 || (direct && kind == 'w') || (kind == 'r' && !path)) {
    delete s;
    return nullptr;
  }

  if (kind == 'r') {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      delete s;
      return nullptr;
    }
    if (direct) {
      // No buffer is made, so mmgetc and mmgetw answer -1 on a direct stream; mmread and mmseek
      // use the handle, which mmrelease closes.
      s->flags |= MMF_DIRECT;
      s->file = h;
      return s;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    // An empty file counts as a failure to open.
    bool ok = size != 0 && size != INVALID_FILE_SIZE && high == 0 && mmloadhandle(s, h, size);
    CloseHandle(h);
    if (!ok) {
      mmclose(s);
      return nullptr;
    }
    return s;
  }

  // Writers need a buffer from the start, as mmwrite, mmputc and mmputw refuse a stream without
  // one. With no path the output stays in memory.
  if (!mmreserve(s, 1024)) {
    delete s;
    return nullptr;
  }
  s->flags |= MMF_WRITE;
  if (path) {
    // An existing file is emptied here, long before the new data is written.
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      mmclose(s);
      return nullptr;
    }
    s->file = h;
    s->flags |= MMF_WRITEBACK;
  }
  return s;
}

MMFILE* mmopenmem(const void* buffer, DWORD size, const char* mode) {
  if (!mode || (!buffer && size != 0)) return nullptr;
  const char* rw = mode;
  while (*rw && *rw != 'r' && *rw != 'w') ++rw;
  if (!*rw) return nullptr;
  MMFILE* s = mmnew();
  if (!s) return nullptr;
  // The memory is borrowed: it must outlive the stream, is never freed by it, and is written to
  // only in a "w" stream.
  s->buffer = static_cast<BYTE*>(const_cast<void*>(buffer));
  s->size = size;
  s->flags = MMF_EXTERNAL;
  if (*rw == 'w') s->flags |= MMF_WRITE;
  return s;
}

MMFILE* mmopenhandle(HANDLE handle, DWORD size) {
  MMFILE* s = mmnew();
  if (!s) return nullptr;
  // The handle is read but not kept, so closing it stays with the caller.
  if (!mmloadhandle(s, handle, size)) {
    delete s;
    return nullptr;
  }
  return s;
}

DWORD mmread(void* buffer, DWORD elementSize, DWORD count, MMFILE* s) {
  if (!s || (s->flags & MMF_WRITE)) return 0;
  // The 64-bit product can't wrap, so a huge request isn't mistaken for a small one.
  uint64_t n = uint64_t(elementSize) * count;
  if (s->flags & MMF_DIRECT) {
    // A direct stream answers in bytes, not elements.
    DWORD got = 0;
    if (n > 0xFFFFFFFFu || !ReadFile(s->file, buffer, DWORD(n), &got, nullptr)) return 0;
    return got;
  }
  if (!s->buffer) return 0;
  DWORD remaining = s->size - s->position;
  if (n <= remaining) {
    if (n) std::memcpy(buffer, s->buffer + s->position, size_t(n));
    s->position += DWORD(n);
    return count;
  }
  if (remaining) std::memcpy(buffer, s->buffer + s->position, remaining);
  s->position = s->size;
  // A short read hands over all that is left but counts whole elements: 10 bytes left with
  // elements of 4 returns 2. elementSize can't be 0 here, since n would then be 0 and handled
  // above.
  return remaining / elementSize;
}

DWORD mmwrite(const void* buffer, DWORD elementSize, DWORD count, MMFILE* s) {
  if (!s || !s->buffer || !(s->flags & MMF_WRITE)) return 0;
  uint64_t n = uint64_t(elementSize) * count;
  if (n > 0xFFFFFFFFu - s->position) return 0;
  // Growing may move the buffer, so the target address is worked out afterwards.
  if (!mmreserve(s, s->position + DWORD(n))) return 0;
  if (n) std::memcpy(s->buffer + s->position, buffer, size_t(n));
  s->position += DWORD(n);
  return count;
}

int mmgetc(MMFILE* s) {
  if (!s || !s->buffer || (s->flags & MMF_WRITE) || s->position >= s->size) return -1;
  return s->buffer[s->position++];
}

int mmputc(int c, MMFILE* s) {
  if (!s || !s->buffer || !(s->flags & MMF_WRITE) || s->position == 0xFFFFFFFFu) return -1;
  if (!mmreserve(s, s->position + 1)) return -1;
  s->buffer[s->position++] = BYTE(c);
  return c;
}

int mmgetw(MMFILE* s) {
  if (!s || !s->buffer || (s->flags & MMF_WRITE) || s->position > s->size || s->size - s->position < 2) return -1;
  // Low byte first: 0x34, 0x12 gives 0x1234. Values stay within 0 to 65535, so -1 is free to mean
  // failure.
  int v = s->buffer[s->position] | s->buffer[s->position + 1] << 8;
  s->position += 2;
  return v;
}

int mmputw(int value, MMFILE* s) {
  if (!s || !s->buffer || !(s->flags & MMF_WRITE) || s->position > 0xFFFFFFFFu - 2) return -1;
  if (!mmreserve(s, s->position + 2)) return -1;
  s->buffer[s->position] = BYTE(value);
  s->buffer[s->position + 1] = BYTE(value >> 8);
  s->position += 2;
  return value;
}

int mmseek(MMFILE* s, LONG offset, int whence) {
  if (!s || (s->flags & MMF_WRITE)) return -1;
  if (s->flags & MMF_DIRECT) {
    DWORD method = whence == 1 ? FILE_CURRENT : whence == 2 ? FILE_END : FILE_BEGIN;
    return SetFilePointer(s->file, offset, nullptr, method) == INVALID_SET_FILE_POINTER ? -1 : 0;
  }
  if (!s->buffer) return -1;
  // Signed 64 bits let the sum go below 0 or past the end before it is clamped to the buffer. From
  // the end the offset is subtracted: size 100 and offset 10 give 90.
  int64_t p = s->position;
  if (whence == 0)
    p = offset;
  else if (whence == 1)
    p += offset;
  else if (whence == 2)
    p = int64_t(s->size) - offset;
  if (p < 0) p = 0;
  if (p > int64_t(s->size)) p = s->size;
  s->position = DWORD(p);
  return 0;
}

LONG mmtell(MMFILE* s) {
  if (!s) return -1;
  if (s->flags & MMF_DIRECT) return LONG(SetFilePointer(s->file, 0, nullptr, FILE_CURRENT));
  return LONG(s->position);
}

void mmshrink(MMFILE* s) {
  // Only an owned write buffer; its capacity follows it down.
  if (!s || !s->buffer || (s->flags & MMF_EXTERNAL) || !(s->flags & MMF_WRITE) || s->position == 0) return;
  // Position 0 was refused above because realloc to zero bytes may free the block. If shrinking
  // fails, the old buffer stays valid.
  BYTE* shrunk = static_cast<BYTE*>(std::realloc(s->buffer, s->position));
  if (!shrunk) return;
  s->buffer = shrunk;
  s->size = s->position;
}

int mmrelease(MMFILE* s) {
  if (!s) return -1;
  if ((s->flags & MMF_WRITEBACK) && s->file != INVALID_HANDLE_VALUE && s->buffer) {
    DWORD written = 0;
    // Writes up to position, not the whole capacity, and must come before the handle is closed and
    // the buffer freed.
    WriteFile(s->file, s->buffer, s->position, &written, nullptr);
  }
  if (s->file != INVALID_HANDLE_VALUE) CloseHandle(s->file);
  if (s->buffer && !(s->flags & MMF_EXTERNAL)) std::free(s->buffer);
  *s = MMFILE{};
  // The emptied stream can be released again or deleted, as mmclose does.
  s->file = INVALID_HANDLE_VALUE;
  return 0;
}

int mmclose(MMFILE* s) {
  int r = mmrelease(s);
  if (r == 0) delete s;
  return r;
}
