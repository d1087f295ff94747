// The game's registry values: plain byte blocks under an existing key.
#pragma once

#include "platform/base.h"

// Reads root\subKey\valueName into a new buffer (delete[] by the caller), or
// NULL when the key or value is missing or cannot be read. The buffer is
// rounded up to a multiple of 4 bytes and always has at least two zero bytes
// after the value, so string values are terminated. typeOut and sizeOut (the
// value's own size) may be NULL.
BYTE* RegReadValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* typeOut, DWORD* sizeOut);

// Writes a value under an existing key (never created): 1 when written, else 0.
int RegWriteValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD size);
