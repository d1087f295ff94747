// Utility services of the renderer's module that the whole game uses: tokens,
// the data folder, error and message boxes, the silent error sink, 8-bit and
// UTF-16 conversion and the game's own formatted text.
//
// Tokens, conversions and formatted boxes return static buffers that the next
// call of the same function overwrites.
#pragma once

#include <cstdarg>

#include "platform/base.h"
#include "renderer/math3d.h"

// ---------------------------------------------------------------------------
// Tokens and the data folder.

constexpr int kTokenBufferSize = 256;
extern char g_TokenBuffer[kTokenBufferSize];

// The n-th token (from 0) of line between delimiter characters, copied into
// g_TokenBuffer (cut to 255 characters); NULL when the line is empty, n < 0
// or the line has fewer than n + 1 tokens.
char* UtilGetToken(const char* line, int n, const char* delimiters);
// UtilGetToken with the delimiters space, tab, CR and LF.
char* UtilGetWord(const char* line, int n);

constexpr int kDataDirMax = 99;  // units before the terminator
extern WCHAR g_DataDir[kDataDirMax + 1];
// Sets g_DataDir to path, ending in a backslash: 1, or 0 (unchanged) when the
// path is empty or too long to fit with its backslash.
int UtilSetDataDir(LPCWSTR path);

// ---------------------------------------------------------------------------
// Boxes and the error sink.

extern HWND ErrorHWND;  // owner of the error boxes

// A box owned by ErrorHWND (after a box "ErrorHWND is NULL" when it is unset).
int UtilErrorBox(const char* text, const char* caption);
// MessageBoxW with an OK button; the text is cut to its first 99 characters.
int UtilMessageBoxA(HWND owner, const char* text, const char* caption);
constexpr int kMessageBoxTextMax = 99;
// Formats (as StrFormatA, at most 255 characters) and shows it captioned "Message".
int UtilMessagef(const char* format, ...);
// Receives the engine's failure texts; shows nothing.
void UtilErrorSink(const char* text);

// ---------------------------------------------------------------------------
// Text conversion through static buffers (the ANSI code page).

constexpr int kWtoCBufferSize = 256;
constexpr int kCtoWBufferSize = 512;
// NULL ("W_to_C Overflow" to the sink) from 255 characters on.
char* W_to_C(LPCWSTR text);
// NULL ("C_to_W Overflow" to the sink) from 512 characters on.
WCHAR* C_to_W(const char* text);

// ---------------------------------------------------------------------------
// The game's own formatter: %d (one width digit, zero-padded: %05d and %5d),
// %x (lower case), %f (seven decimals) and %s (NULL writes nothing). Any other
// conversion writes nothing and takes no argument. The UTF-16 forms take the
// width only after a 0 (%5d writes "d") and %s takes UTF-16 text.

int StrFormatA(char* dst, const char* format, ...);
int StrVFormatA(char* dst, const char* format, va_list args);
int StrFormatW(WCHAR* dst, const WCHAR* format, ...);
int StrVFormatW(WCHAR* dst, const WCHAR* format, va_list args);
// Bounded forms: at most capacity - 1 characters and a terminator; return the
// length written.
int StrVFormatNA(char* dst, size_t capacity, const char* format, va_list args);
int StrVFormatNW(WCHAR* dst, size_t capacity, const WCHAR* format, va_list args);

// value with seven decimals: 12.5 "12.5000000", -0.25 "-0.2500000".
void FloatToStrA(double value, char* dst);
void FloatToStrW(double value, WCHAR* dst);

// ---------------------------------------------------------------------------
// Ground-plane rectangles: {max z, min x, min z, max x}.

int RectContainsXZ(const float* rect, float x, float z);
// The corners (min x, 0, max z), (min x, 0, min z), (max x, 0, min z), (max x, 0, max z).
void RectCornersXZ(const float* rect, Vec3 out[4]);
// The rectangle of a box's ground plane.
void RectFromBoxXZ(float* rect, const Box3& box);

// ---------------------------------------------------------------------------
// Log and trace (written to "log.txt" in the data folder).

extern BYTE g_TraceFlags[2];  // [0] trace on, [1] no file
extern int g_TraceId;         // the id of the running UtilTraceId, else -1
extern void (*g_LogHook)(const char* text);

void UtilLogWrite(const char* text);
void UtilLogPrintf(const char* format, ...);
void UtilLogNew();
int UtilLogSetFlag(int value);
void UtilTrace(const char* tag, const char* format, ...);
void UtilTraceId(int id, const char* tag, const char* format, ...);
