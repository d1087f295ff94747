// Files written over old ones: the new content goes to a side file that is
// renamed over the old one only once it is whole.
#pragma once

#include "platform/base.h"

// Writes size bytes to path through path + ".new": 1 when the whole file is in
// place, 0 with the old file (if any) untouched.
int SafeFileWrite(LPCWSTR path, const void* data, DWORD size);
// When path is missing but a finished side file from an interrupted replace is
// there, puts it in place. Called before path is opened for reading.
void SafeFileRecover(LPCWSTR path);
