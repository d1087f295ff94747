// Text conversion and the device registry read, built into the Course Manager
// and into the install library alike.
#pragma once

#include "platform/desktop/desktop.h"

// Largest device registry value DeviceRegRead takes (bytes); a bigger one is refused.
#define DEVICE_REG_MAX_VALUE 0x10000

// A new UTF-16 copy of 8-bit desktop text (new[]; the caller deletes it).
// NULL reads as the empty text; NULL only when the conversion fails.
WCHAR* AnsiToWide(LPCSTR text);

// Reads a device registry value over the Remote API into a new buffer (new[];
// the caller deletes it), or NULL. String values (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) come back as 8-bit text that always ends in its terminator,
// *size then being the converted byte count with the terminator; other types
// come back as stored. type and size may be NULL.
BYTE* DeviceRegRead(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, DWORD* size);
