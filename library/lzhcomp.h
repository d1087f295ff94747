// LZHUF decoding (module Lzhcomp): open one input, optionally ask its size,
// then decode once, which closes the input. One decode at a time.
#pragma once

#include "platform/base.h"

// Inputs: 1 when opened, 0 with "can't open file". An input opened before
// and not decoded is closed first.
int LzhOpenMemory(const void* block, DWORD size);  // the stream's bytes: size bounds every read
int LzhOpenFile(LPCWSTR path);
int LzhOpenHandle(HANDLE handle, DWORD size);
int LzhOpenResource(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
// Takes a read stream in memory (closed by the decode); NULL fails as above.
struct MMFILE;
int LzhOpenStream(MMFILE* stream);

// The unpacked size the open input declares; 0 when it holds fewer than 4
// bytes, or with "open infile first" when no input is open.
DWORD LzhGetSize();

// Decodes into buffer (which must hold LzhGetSize() bytes) or, with NULL, into
// a new buffer (delete[] by the caller). A stream that declares 0 bytes gives
// "Size zero" and an empty buffer. NULL with "Unable to read" when the stream
// lacks its size, declares more than its data can hold or ends early.
BYTE* LzhDecodeToMemory(BYTE* buffer);

// Decodes into a new file: 1/0.
int LzhDecodeToFile(LPCWSTR path);
