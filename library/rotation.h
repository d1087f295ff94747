// Screen rotation: logical (upright) coordinates turned for the screen at
// drawing time, and taps turned back.
#pragma once

#include "platform/base/types.h"

// Screen orientations. Bit ORIENT_SWAP_AXES is set where logical width and
// height trade places with the screen's.
#define ORIENT_NORMAL 0
#define ORIENT_ROT180 3
#define ORIENT_ROT270 5
#define ORIENT_ROT90 6
#define ORIENT_SWAP_AXES 4

// The current orientation; written by the bank registry only.
extern int g_screenOrientation;

// Most points RotPolyline and RotPolygon take.
#define ROT_MAX_POINTS 32

// RotDrawText alignment flags (none: left and top).
#define RDT_HCENTER 1
#define RDT_RIGHT 2
#define RDT_VCENTER 4
#define RDT_BOTTOM 8

// Every transform takes the screen size (W, H) of the surface it draws on.
// Logical point to screen point.
void RotPoint(int x, int y, int* outX, int* outY, const SIZE* area);
// Screen top-left of a logical box at (x, y) whose size on the screen (after the
// turn) is screenW x screenH.
void RotBoxOrigin(int x, int y, int screenW, int screenH, int* outX, int* outY, const SIZE* area);
// Screen point to logical point (the inverse of RotPoint).
void UnrotPoint(int x, int y, int* outX, int* outY, const SIZE* area);
// Logical rectangle to screen rectangle (right and bottom exclusive).
void RotRect(const RECT* in, RECT* out, const SIZE* area);
// Sizes trade width and height under the axes-swapping orientations.
void RotSize(int w, int h, int* outW, int* outH);
// A point or rectangle of a layout made for orientation `from`, placed for
// the current orientation.
void RotPointFrom(int x, int y, int* outX, int* outY, const SIZE* area, int from);
void RotRectFrom(const RECT* in, RECT* out, const SIZE* area, int from);
// Polyline / Polygon of logical points (at most ROT_MAX_POINTS; more are refused).
BOOL RotPolyline(HDC hdc, const POINT* points, int count, const SIZE* area);
BOOL RotPolygon(HDC hdc, const POINT* points, int count, const SIZE* area);
// A font whose text runs along the screen turned by `orientation`.
HFONT RotCreateFont(LPCWSTR face, int height, int weight, BOOL italic, int orientation);
// The font escapement (tenths of a degree) of an orientation code; 0 for an
// unknown code.
int RotFontEscapement(int orientation);
// Text in a logical rectangle with a font from RotCreateFont; returns its height.
int RotDrawText(HDC hdc, LPCWSTR text, const RECT* rect, UINT align, const SIZE* area);
// The rectangle slid into the work area on each axis where that is larger.
void FitRectToWorkArea(const RECT* in, RECT* out);
// The span lo..hi moved (same length) to start at min when it starts below
// it, else to end at max when it ends beyond it.
void ClampSpan(int lo, int hi, int min, int max, int* outLo, int* outHi);
