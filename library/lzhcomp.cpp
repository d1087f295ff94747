/*
 * Unpacks one LZH stream at a time into memory or a file. Each open call parks its stream in
 * g_lzhInput, where the size query and the decodes find it. A decode checks the declared size
 * against the input before reserving room, and closes the input on success and failure alike, so
 * every decode needs its own open. That shared pointer has no lock, so one open-to-decode sequence
 * must finish before another starts.
 */
#include "library/lzhcomp.h"

#include <new>

#include "library/criticalerror.h"
#include "library/lzhdecode.h"
#include "library/mmfile.h"

namespace {

constexpr char kModule[] = "Lzhcomp";
MMFILE* g_lzhInput = nullptr;

int SetInput(MMFILE* stream) {
  // The old input goes even when the new stream is NULL, so a failed open leaves nothing to
  // decode.
  if (g_lzhInput) mmclose(g_lzhInput);
  g_lzhInput = stream;
  if (!stream) {
    CRITICAL_ERROR(kModule, u"can't open file");
    return 0;
  }
  return 1;
}

void CloseInput() {
  mmclose(g_lzhInput);
  g_lzhInput = nullptr;
}

// Unpacks the open input into out (size bytes); shows the failure's text.
// Returns 1 when out holds the data.
int Decode(BYTE* out, DWORD size) {
  LzhUnpackResult r = LzhUnpack(g_lzhInput->buffer, g_lzhInput->size, out, size);
  if (r == LZH_UNPACK_OK) return 1;
  CRITICAL_ERROR(kModule, r == LZH_UNPACK_SIZE_ZERO ? u"Size zero" : u"Unable to read");
  return 0;
}

}  // namespace

int LzhOpenMemory(const void* block, DWORD size) { return SetInput(block ? mmopenmem(block, size, "r") : nullptr); }
int LzhOpenFile(LPCWSTR path) { return SetInput(mmopen(path, "rb")); }
int LzhOpenHandle(HANDLE handle, DWORD size) { return SetInput(mmopenhandle(handle, size)); }
int LzhOpenStream(MMFILE* stream) { return SetInput(stream); }

DWORD LzhGetSize() {
  if (!g_lzhInput) {
    CRITICAL_ERROR(kModule, u"open infile first");
    return 0;
  }
  return LzhStreamSize(g_lzhInput->buffer, g_lzhInput->size);
}

BYTE* LzhDecodeToMemory(BYTE* buffer) {
  if (!g_lzhInput) {
    CRITICAL_ERROR(kModule, u"open infile first");
    return nullptr;
  }
  const BYTE* in = g_lzhInput->buffer;
  DWORD inSize = g_lzhInput->size;
  // Fewer than 4 bytes would read as a declared size of 0 and pass for an empty stream, so they
  // are refused first.
  if (inSize < 4 || !LzhSizePossible(LzhStreamSize(in, inSize), inSize)) {
    CRITICAL_ERROR(kModule, u"Unable to read");
    CloseInput();
    return nullptr;
  }
  DWORD size = LzhStreamSize(in, inSize);
  BYTE* out = buffer ? buffer : new (std::nothrow) BYTE[size];
  MMFILE* outStream = out ? mmopenmem(out, size, "w") : nullptr;
  if (!outStream) {
    CRITICAL_ERROR(kModule, u"cannot open outfile");
    // Only a buffer allocated here is freed; a caller's buffer stays the caller's.
    if (out != buffer) delete[] out;
    CloseInput();
    return nullptr;
  }
  int ok = Decode(outStream->buffer, outStream->size);
  if (size == 0) ok = 1;  // "Size zero" was shown; the empty buffer stands
  outStream->position = ok ? size : 0;
  mmclose(outStream);
  CloseInput();
  if (!ok) {
    if (out != buffer) delete[] out;
    return nullptr;
  }
  return out;
}

int LzhDecodeToFile(LPCWSTR path) {
  if (!g_lzhInput) {
    CRITICAL_ERROR(kModule, u"open infile first");
    return 0;
  }
  MMFILE* out = mmopen(path, "wb");
  if (!out) {
    CRITICAL_ERROR(kModule, u"cannot open outfile");
    CloseInput();
    return 0;
  }
  const BYTE* in = g_lzhInput->buffer;
  DWORD inSize = g_lzhInput->size;
  DWORD size = LzhStreamSize(in, inSize);
  int ok = 0;
  if (inSize < 4 || !LzhSizePossible(size, inSize)) {
    CRITICAL_ERROR(kModule, u"Unable to read");
  } else if (size == 0) {
    Decode(nullptr, 0);  // shows "Size zero"; the file stays empty
    ok = 1;
  } else if (mmreserve(out, size)) {
    ok = Decode(out->buffer, size);
    if (ok) out->position = size;
  } else {
    CRITICAL_ERROR(kModule, u"cannot open outfile");
  }
  // Must come before mmclose, so that closing does not write out a partly decoded file.
  if (!ok) out->flags &= ~DWORD(MMF_WRITEBACK);
  mmclose(out);
  CloseInput();
  return ok;
}
