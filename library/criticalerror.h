// The library's error box: titled with the reporting module's name, showing
// the source line and a text.
#pragma once

#include "platform/base.h"

// Shows "[line]:message\n" in a box (MB_ICONHAND, no owner) titled with the
// part of sourcePath after its last backslash (or slash); returns the box's
// result. The library's modules pass their module name ("Lzhcomp", ...).
int ShowCriticalError(const char* sourcePath, int line, LPCWSTR message);

// Silent: the boxes are not shown (ShowCriticalError returns 0), as the
// library's desktop build and host-side tools want it. Off at start.
void CriticalErrorSetSilent(BOOL silent);

// The box's title (at most 47 characters) and text (at most 255), terminated.
constexpr int kCriticalTitleMax = 47;
constexpr int kCriticalTextMax = 255;
void CriticalErrorFormat(const char* sourcePath, int line, LPCWSTR message, WCHAR (&title)[kCriticalTitleMax + 1],
                         WCHAR (&text)[kCriticalTextMax + 1]);

#define CRITICAL_ERROR(module, message) ShowCriticalError(module, __LINE__, message)
