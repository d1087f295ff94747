// The play screen's display modes (frame size, zoom, window), the HUD layout scaled to the
// frame, the screen record with its fonts, and the text functions every HUD text goes
// through, upright or turned for the Wide style.
#pragma once

#include <cstdint>

#include "platform/ui.h"

struct CCourseView;

enum DisplayMode : int32_t {
  DISPLAY_NONE = -1,
  DISPLAY_240X296 = 1,
  DISPLAY_560X420 = 2,
  DISPLAY_620X460 = 4,
  DISPLAY_300X220 = 5,
  DISPLAY_CLIENT = 10,
  DISPLAY_CLIENT_X2 = 11,
  DISPLAY_RELAYOUT = 12,
};
extern int32_t g_displayMode;  // -1 before the first set

constexpr uint32_t SCREEN_SETUP_RENDER_TYPE = 1;  // render type 4 chosen once
constexpr uint32_t SCREEN_SETUP_VIEW_HAS_RC = 2;  // the course view holds the renderer

struct ScreenInfo {
  int32_t turnScale;
  uint32_t setupFlags;
  int32_t clientWidth;
  int32_t clientHeight;
  uint8_t unused[8];
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t wide;
  HFONT fontTurned;
  HFONT fontUpright;
  HFONT currentFont;
  HFONT bigFontTurned;
  HFONT bigFontUpright;
  HFONT smallFontTurned;
  HFONT smallFontUpright;
  RECT lastTextRect;
  int32_t measure;
  int32_t textOffsetX;
  int32_t textOffsetY;
};
extern ScreenInfo g_ScreenInfo;
// Set while a display mode is being changed: the round's paint and timers do nothing.
extern int32_t g_displayChanging;
// Set by the release of the display; the round's paint then draws nothing.
extern int32_t g_displayReleased;

struct HudLayout {
  float xScale;
  float yScale;
  int16_t arrowOffsetX, arrowOffsetY;
  int16_t lieIconX, lieIconY;
  int16_t lieTextX, lieTextY;
  int16_t lieEffectX, lieEffectY;
  int16_t infoX, infoY;
  int16_t infoHalfWidth, infoHeight;
  int16_t windTextX, windTextY;
  int16_t insetWidth, insetHeight;
};
static_assert(sizeof(HudLayout) == 40);
extern HudLayout g_HudLayout;

// Receives every HUD text drawn (frame point, text, colour) when set.
typedef void (*ScreenTextLogFn)(int32_t x, int32_t y, LPCWSTR text, COLORREF colour);
extern ScreenTextLogFn g_ScreenTextLog;

void ScreenInfoInit(ScreenInfo* info);
void ScreenSetDisplayMode(int32_t mode);
void HudLayoutBuild(int32_t mode);
int32_t ScreenCreateFrame(CCourseView* view);
void ScreenResizeWindow(HWND hwnd, int32_t width, int32_t height);
void ScreenCreateFonts(ScreenInfo* info, float yScale);
void ScreenDeleteFonts(ScreenInfo* info);
void ScreenSetWideStyle(ScreenInfo* info, int32_t wide, int32_t big);
void ScreenSelectFont(ScreenInfo* info, int32_t big);
void ScreenTurnPoint(const ScreenInfo* info, int32_t* x, int32_t* y);
void ScreenTurnRect(const ScreenInfo* info, RECT* rect);
int32_t ScreenTextPlace(ScreenInfo* info, HDC dc, int32_t x, int32_t y, RECT* out, LPCWSTR text);
void ScreenTextDraw(ScreenInfo* info, HDC dc, int32_t x, int32_t y, LPCWSTR text, COLORREF colour,
                    int32_t wideShiftX, int32_t wideShiftY, int32_t outline);
void ScreenTextDrawSmall(ScreenInfo* info, HDC dc, int32_t x, int32_t y, LPCWSTR text,
                         COLORREF colour, int32_t wideShiftX, int32_t wideShiftY, int32_t outline);
void ScreenTextDrawAt(ScreenInfo* info, HDC dc, int32_t x, int32_t y, int32_t wideX, int32_t wideY,
                      LPCWSTR text, COLORREF colour, int32_t outline);
HFONT ScreenCreateArialBold(int32_t height);
// Frees the frame buffer, the renderer's buffers, the inset and the fonts; marks released.
void ScreenReleaseDisplay();
// Re-applies the current mode and clears the released mark.
void ScreenRestoreDisplay();
