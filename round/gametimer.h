// The play screen's window timers (each id set at most once, all killed at the round's end),
// its timed popup with its own message loop, and the four floating message lines.
#pragma once

#include <cstdint>

#include "platform/ui.h"

constexpr UINT TIMER_PLAY = 100;
constexpr UINT TIMER_POPUP = 110;
constexpr UINT TIMER_NET_POLL = 111;
constexpr UINT TIMER_NET_RESEND = 112;
constexpr UINT TIMER_MESSAGE_LINES = 114;
constexpr UINT TIMER_FILE_TRANSFER = 115;
constexpr UINT TIMER_FLIGHT = 116;

constexpr int32_t kGameTimerSlots = 10;
struct GameTimerSlot {
  HWND window;
  UINT id;  // 0: free
};
struct GameTimerTable {
  GameTimerSlot slots[kGameTimerSlots];
};
extern GameTimerTable g_GameTimers;

void GameTimerSet(HWND window, UINT id, UINT periodMs);
// KillTimer's result; -1 when the id is not in the table.
int32_t GameTimerKill(UINT id);
void GameTimerKillAll();
int32_t GameTimerIsSet(UINT id);

constexpr int32_t kPopupTextChars = 100;  // 99 characters and a zero
struct PopupInfo {
  int32_t x;
  int32_t y;
  int32_t width;  // 200
  uint32_t duration;
  uint32_t marker;
  WCHAR text[kPopupTextChars];
};
extern int32_t g_popupOpen;

// Shows a popup and returns when it has closed.
void PopupRun(LPCWSTR text, uint32_t durationMs, uint32_t marker);
struct RoundState;
void PopupShow(RoundState* round, LPCWSTR text, uint32_t durationMs);
void PopupShowMarked(LPCWSTR text, uint32_t durationMs);
// Moves a window to its parent's origin plus an offset, keeping its size.
void WindowMoveToParent(HWND hwnd, int32_t dx, int32_t dy);

constexpr int32_t kMessageLineChars = 124;
constexpr int32_t kMessageLines = 4;
constexpr int32_t kMessageLineMs = 4000;
struct MessageLine {
  WCHAR text[kMessageLineChars];  // in use when text[0] != 0
  COLORREF colour;
  uint32_t expiry;
};
extern MessageLine g_MessageLines[kMessageLines];

// name: up to 19 characters used; text: ends in its kind digit, 1 chat, 2 notice. A text
// with another last character (or none) is refused: 0.
int32_t MessageLinesAdd(LPCWSTR name, LPCWSTR text);
int32_t MessageLinesAddLocalChat(LPCWSTR text);
// A received channel message: 8-bit name at 0 (16 bytes), u16 at 16, UTF-16 text from 18.
int32_t MessageLinesAddNetChat(const uint8_t* payload, uint32_t size);
void MessageLinesDraw(HDC dc);
// Drops the lines whose expiry lies in the past: 1 when one was dropped.
int32_t MessageLinesExpire(uint32_t now);
int32_t MessageLinesInUse();
void MessageLinesClear();
