// Memory streams: a read stream holds a whole file, resource or caller's
// buffer in memory; a write stream collects bytes and writes its file in one
// piece when it is closed. Named and ordered like the C stream functions.
#pragma once

#include "platform/base.h"

#define MMF_EXTERNAL 0x01   // the buffer belongs to someone else: never grown, shrunk or freed
#define MMF_WRITEBACK 0x02  // write stream with a file: written out when released
#define MMF_RESOURCE 0x04   // the buffer is a loaded resource (with MMF_EXTERNAL)
#define MMF_WRITE 0x08      // write stream
#define MMF_DEVICE 0x10     // desktop build: a file on the handheld
#define MMF_DIRECT 0x20     // direct read stream: reads and seeks go to the open file

struct MMFILE {
  BYTE* buffer;    // the data (read) or the collected bytes (write)
  DWORD position;  // next byte to read, or length written so far
  DWORD size;      // bytes in the buffer (read) or its capacity (write)
  DWORD flags;     // MMF_*
  HANDLE file;     // INVALID_HANDLE_VALUE when none
};

// A zeroed stream with no file; NULL when out of memory.
MMFILE* mmnew();
// Makes room for n bytes in the buffer (see the growth rule in mmfile.cpp):
// 1 when there is room, 0 otherwise.
int mmreserve(MMFILE* stream, DWORD n);

// Opening; each returns a new stream or NULL and leaves no file open on failure.
// mode: "r" read, "w" write (the last counts), each optionally followed by one
// "b" or "t"; "R" direct read; blanks and tabs are skipped.
MMFILE* mmopen(LPCWSTR path, const char* mode);
MMFILE* mmopenres(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
LPVOID mmlockres(HGLOBAL resource);
// A stream over the caller's memory; the first "r" or "w" of the mode decides.
// A "w" stream writes into the buffer and holds at most size bytes.
MMFILE* mmopenmem(const void* buffer, DWORD size, const char* mode);
// A read stream holding the next size bytes of an open file.
MMFILE* mmopenhandle(HANDLE handle, DWORD size);
// Reads exactly size bytes of the handle into a new buffer of the stream: 1/0.
int mmloadhandle(MMFILE* stream, HANDLE handle, DWORD size);

// Reading and writing.
DWORD mmread(void* buffer, DWORD elementSize, DWORD count, MMFILE* stream);
DWORD mmwrite(const void* buffer, DWORD elementSize, DWORD count, MMFILE* stream);
int mmgetc(MMFILE* stream);
int mmputc(int c, MMFILE* stream);
int mmgetw(MMFILE* stream);
int mmputw(int value, MMFILE* stream);
// whence 0 from the start, 1 from the position, 2 back from the end.
int mmseek(MMFILE* stream, LONG offset, int whence);
LONG mmtell(MMFILE* stream);
void mmshrink(MMFILE* stream);

// Closing: mmrelease writes a write-back stream's file, closes the file and
// frees an owned buffer (the record stays); mmclose also deletes the record.
int mmrelease(MMFILE* stream);
int mmclose(MMFILE* stream);
