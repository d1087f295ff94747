// The status strip: a 25-pixel child of the in-game menu bar that shows one line of
// information at a time during the local player's turn.
#pragma once

#include <cstdint>

#include "platform/ui.h"

extern const WCHAR kStatusStripClass[];
// The strip's window while it exists.
extern HWND g_hwndStatusStrip;
constexpr int32_t kStatusStripLines = 7;

// Registers the class once and takes bitmaps 1003 and 1004 of bank 99.
int32_t StatusStripRegister(HINSTANCE instance, HWND parent);
// The strip along the parent's edge, left of the swing-mode and menu buttons; 0 on failure.
HWND StatusStripCreate(HWND parent, HINSTANCE instance);
// Next line (after 6 back to 0), redrawn with erase.
void StatusStripNextMode();
// Redrawn without erase.
void StatusStripReset();
int32_t StatusStripGetLine();
// The text of a line (lines 0-4), empty for the pictures; out holds `chars` characters.
void StatusStripLineText(int32_t line, WCHAR* out, int32_t chars);
// The current player's turn text followed by the score against par: "   +0)", "   %d)", "   +%d)".
void StatusStripTurnText(WCHAR* out, int32_t chars);
LRESULT CALLBACK StatusStripWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The score records' longest hits: five 36-byte entries {UTF-16 name[16], i32 yards}, most
// yards first; an empty name ends the table.
struct TopFiveEntry;
const TopFiveEntry* ScoreGetLongestHits();
