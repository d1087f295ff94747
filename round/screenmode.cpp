// Display modes, the HUD layout, the screen record's fonts and the HUD text functions.
#include "round/screenmode.h"

#include <cstring>

#include "library/rotation.h"
#include "renderer/framebuffer.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/upcalls.h"
#include "round/viewutil.h"

// Remembers the last mode chosen from kModes. The client and relayout modes never land here, so
// HudLayoutBuild and ScreenRestoreDisplay keep working from a mode that has a frame size of its
// own.
int32_t g_displayMode = DISPLAY_NONE;
ScreenInfo g_ScreenInfo;
HudLayout g_HudLayout;
int32_t g_displayChanging = 0;
int32_t g_displayReleased = 0;
ScreenTextLogFn g_ScreenTextLog = nullptr;

void RoundSetViewMode(RoundState* round, int32_t mode, int32_t fullRedraw, int32_t invalidateOnly,
                      int32_t force);

namespace {

// Width and height are frame pixels; the window is that size times zoom. The 300x220 row at zoom 2
// therefore gives a 600x440 window.
struct ModeRow {
  int32_t mode, width, height;
  float zoom;
};
constexpr ModeRow kModes[] = {
    {DISPLAY_240X296, 240, 296, 1.0f},
    {DISPLAY_560X420, 560, 420, 1.0f},
    {DISPLAY_620X460, 620, 460, 1.0f},
    {DISPLAY_300X220, 300, 220, 2.0f},
};

// Drops the fraction toward zero for both signs: 89.7 becomes 89 and -89.7 becomes -89.
int16_t Trunc16(float v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }

// Clearing the handle makes a second delete harmless, which matters because ScreenReleaseDisplay
// deletes the fonts and the later mode set deletes them again before creating new ones.
void DeleteFont(HFONT* f) {
  if (*f != nullptr) DeleteObject(*f);
  *f = nullptr;
}

// Counts 16-bit units up to the terminator, the length DrawTextW and ExtTextOutW expect.
int32_t TextLength(LPCWSTR text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Empties the remembered rectangles after a mode change, since ones kept from before it need not
// fit the new frame or zoom.
void ResetViewRects() {
  g_CourseView.golfer.rect = RECT{0, 0, 0, 0};
  g_CourseView.ballRect = RECT{0, 0, 0, 0};
  g_CourseView.shadowRect = RECT{0, 0, 0, 0};
}

// In measure mode the text's rectangle is kept instead of drawing it: true then.
bool Measured(ScreenInfo* info, RECT r, int32_t outline) {
  // A measure request serves one text: the flag is cleared here, so the caller sets it again for
  // the next one. An outline grows the kept rectangle by a pixel on each side.
  if (!info->measure) return false;
  if (outline) InflateRect(&r, 1, 1);
  info->lastTextRect = r;
  info->measure = 0;
  return true;
}

// Draws (or measures) one text in the current font.
void DrawWith(ScreenInfo* info, HDC dc, int32_t x, int32_t y, LPCWSTR text, COLORREF colour,
              int32_t shiftX, int32_t shiftY, int32_t outline) {
  RECT r;
  const int32_t n = TextLength(text);
  int32_t tx = x, ty = y;
  // The point is turned first and shifted afterwards, so the shifts are in frame pixels: shiftX
  // moves left and shiftY moves down. Upright text ignores both.
  if (info->wide) {
    ScreenTurnPoint(info, &tx, &ty);
    tx -= shiftX;
    ty += shiftY;
  }
  ScreenTextPlace(info, dc, tx, ty, &r, text);
  // ScreenTextPlace puts turned text to the right of its point; this moves it to the left. With tx
  // 200 and a line height of 14, the span 200..214 becomes 186..200.
  if (info->wide) OffsetRect(&r, -(r.right - r.left), 0);
  // Measuring comes before the log and the drawing, so a measured text does neither. The log comes
  // before the null check, so it also receives texts that have no device context to be drawn on.
  if (Measured(info, r, outline)) return;
  if (g_ScreenTextLog != nullptr) g_ScreenTextLog(tx, ty, text, colour);
  if (dc == nullptr) return;
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, info->currentFont);
  if (!info->wide) {
    // The outline is one black copy, a pixel right and down, drawn first so that the coloured text
    // covers most of it.
    if (outline) {
      RECT o = r;
      OffsetRect(&o, 1, 1);
      SetTextColor(dc, RGB(0, 0, 0));
      DrawTextW(dc, text, n, &o, DT_CENTER);
    }
    SetTextColor(dc, colour);
    DrawTextW(dc, text, n, &r, DT_CENTER);
  } else {
    // Turned text runs from the rectangle's right edge.
    if (outline) {
      // The turned black copy sits one pixel right of and one above the coloured one, and both are
      // clipped to the text's rectangle.
      SetTextColor(dc, RGB(0, 0, 0));
      ExtTextOutW(dc, r.right, r.top - 1, ETO_CLIPPED, &r, text, n, nullptr);
    }
    SetTextColor(dc, colour);
    ExtTextOutW(dc, r.right - 1, r.top, ETO_CLIPPED, &r, text, n, nullptr);
  }
  // The font must leave the device context again, because GDI does not delete a font that is still
  // selected.
  SelectObject(dc, old);
}

}  // namespace

// Zeroes the font handles without deleting them, so it belongs before the first ScreenCreateFonts.
// The record starts upright, with no measure pending and no setup bits.
void ScreenInfoInit(ScreenInfo* info) {
  std::memset(info, 0, sizeof(*info));
  info->textOffsetX = 8;
  info->textOffsetY = -6;
}

// Scales positions given for a 240x292 frame, as the two factors are 1/240 and 1/292. At 560x420
// the scales are about 2.333 and 1.438, so the 80x120 inset becomes 186x172. The frame size must
// be set before the call.
void HudLayoutBuild(int32_t mode) {
  HudLayout& l = g_HudLayout;
  l.xScale = static_cast<float>(g_ScreenInfo.frameWidth) * 0.004166667f;
  l.yScale = static_cast<float>(g_ScreenInfo.frameHeight) * 0.0034246575f;
  const float xs = l.xScale, ys = l.yScale;
  l.arrowOffsetX = Trunc16(xs * -85.0f);
  l.arrowOffsetY = Trunc16(ys * -130.0f);
  l.lieIconX = Trunc16(xs * 200.0f);
  l.lieIconY = Trunc16(ys * 220.0f);
  l.lieTextX = Trunc16(xs * 215.0f);
  l.lieTextY = Trunc16(ys * 205.0f);
  l.lieEffectX = Trunc16(xs * 215.0f);
  l.lieEffectY = Trunc16(ys * 250.0f);
  l.infoX = Trunc16(xs * 33.0f);
  l.infoY = Trunc16(ys * 55.0f);
  l.infoHalfWidth = Trunc16(xs * 28.0f);
  l.infoHeight = Trunc16(ys * 76.0f);
  l.windTextX = Trunc16(xs * 32.0f);
  l.windTextY = Trunc16(ys * 30.0f);
  l.insetWidth = Trunc16(xs * 80.0f);
  l.insetHeight = Trunc16(ys * 120.0f);
  // The turned style in this mode has its own arrow and lie icon places. The icon's are plain
  // pixels, not scaled, and they depend on the wide flag at the time of the call.
  if (mode == DISPLAY_240X296 && g_ScreenInfo.wide) {
    l.arrowOffsetX = Trunc16(xs * -131.0f);
    l.arrowOffsetY = Trunc16(ys * -113.0f);
    l.lieIconX = 40;
    l.lieIconY = 250;
  }
  // These nudges are added after scaling, so they are 10 and 5 real pixels.
  if (mode == DISPLAY_620X460) {
    l.arrowOffsetY = static_cast<int16_t>(l.arrowOffsetY + 10);
    l.windTextY = static_cast<int16_t>(l.windTextY + 5);
  }
}

// Takes its size from g_ScreenInfo, not from the view. The back buffer is tried only once the main
// one exists, and the device context is released on failure too.
int32_t ScreenCreateFrame(CCourseView* view) {
  (void)view;
  HDC dc = GetDC(g_hwndMain);
  const int32_t w = g_ScreenInfo.frameWidth, h = g_ScreenInfo.frameHeight;
  int32_t ok = g_FrameBuffer.Create(dc, w, h, g_Palette);
  if (!ok) FatalBox("Can't Create DIBSection");
  if (ok && !g_FrameBuffer.CreateBack(dc, g_Palette)) {
    FatalBox("Can't Create DIBSection");
    ok = 0;
  }
  if (dc != nullptr) ReleaseDC(g_hwndMain, dc);
  return ok;
}

// Keeps the window at g_screenRect's corner and in its z-order. The controls are destroyed and
// created again after the resize, so they are made on a window that already has its new size.
void ScreenResizeWindow(HWND hwnd, int32_t width, int32_t height) {
  if (hwnd == nullptr) return;
  SetWindowPos(hwnd, nullptr, g_screenRect.left, g_screenRect.top, width, height, SWP_NOZORDER);
  GameControlsDestroy();
  GameControlsCreate(hwnd, g_hInstance);
  ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
}

// A mode from kModes rebuilds everything, a client mode changes only zoom and window before the
// shared ending, and relayout returns early with fonts and view untouched. A negative mode repeats
// the current one; before the first set that is still -1 and ends in the error box.
void ScreenSetDisplayMode(int32_t mode) {
  if (mode < 0) mode = g_displayMode;
  const ModeRow* row = nullptr;
  for (const ModeRow& r : kModes)
    if (r.mode == mode) row = &r;
  CRenderContext& rc = g_RenderContext;
  if (row != nullptr) {
    // Raised before the resize, because SetWindowPos and the message boxes below can deliver
    // window messages while the buffers are half changed. The failure exits lower it again.
    g_displayChanging = 1;
    // The frame size goes in first: HudLayoutBuild and ScreenCreateFrame both read it from here.
    g_ScreenInfo.frameWidth = row->width;
    g_ScreenInfo.frameHeight = row->height;
    g_FrameBuffer.zoom = row->zoom;
    g_displayMode = mode;
    ScreenResizeWindow(g_hwndMain, static_cast<int32_t>(row->width * row->zoom),
                       static_cast<int32_t>(row->height * row->zoom));
    HudLayoutBuild(mode);
    if (!ScreenCreateFrame(&g_CourseView)) {
      g_displayChanging = 0;
      return;
    }
    rc.SetViewport(row->width, row->height);
    rc.SetAspect(1.0f);
    // The renderer is given the new buffer's pixels, so this has to follow ScreenCreateFrame.
    rc.SetFrameBuffer(g_FrameBuffer.bits, 8);
    // The bit stays set through later mode changes, so the render type is not chosen again here.
    if (!(g_ScreenInfo.setupFlags & SCREEN_SETUP_RENDER_TYPE)) {
      rc.SetRenderType(RENDER_TEXTURED_Z);
      g_ScreenInfo.setupFlags |= SCREEN_SETUP_RENDER_TYPE;
    }
    if (rc.zBuffer == nullptr && !rc.AllocZBuffer()) {
      MessageBoxW(g_hwndMain, u"Can't Create ZBuffer", u"", MB_OK);
      g_displayChanging = 0;
      return;
    }
    rc.UpdateProjection();
    if (!(g_ScreenInfo.setupFlags & SCREEN_SETUP_VIEW_HAS_RC)) {
      CourseViewSetRenderContext(&g_CourseView, &rc);
      g_ScreenInfo.setupFlags |= SCREEN_SETUP_VIEW_HAS_RC;
    }
    rc.EndSetup();
    rc.BuildShadeTable(SHADE_LEVELS);
    // The view owns the inset's pixels. The pointer is cleared as well, since an inactive view
    // gets no new inset and would otherwise keep a freed one.
    delete[] g_CourseView.inset.pixels;
    g_CourseView.inset.pixels = nullptr;
    if (g_CourseView.active)
      CourseViewBuildInset(&g_CourseView, g_HudLayout.insetWidth, g_HudLayout.insetHeight);
  } else if (mode == DISPLAY_CLIENT || mode == DISPLAY_CLIENT_X2) {
    // The frame buffer and its size stay; only the scale to the window changes. The layout is
    // built for g_displayMode so that its per-mode adjustments still apply.
    g_displayChanging = 1;
    const float zoom = mode == DISPLAY_CLIENT ? 1.0f : 2.0f;
    g_FrameBuffer.zoom = zoom;
    ScreenResizeWindow(g_hwndMain, static_cast<int32_t>(g_ScreenInfo.frameWidth * zoom),
                       static_cast<int32_t>(g_ScreenInfo.frameHeight * zoom));
    HudLayoutBuild(g_displayMode);
  } else if (mode == DISPLAY_RELAYOUT) {
    HudLayoutBuild(g_displayMode);
    // The inset was rendered for the other style: it is made again for this one.
    if (g_CourseView.active && g_CourseView.inset.pixels != nullptr) {
      delete[] g_CourseView.inset.pixels;
      g_CourseView.inset.pixels = nullptr;
      CourseViewBuildInset(&g_CourseView, g_HudLayout.insetWidth, g_HudLayout.insetHeight);
    }
    return;
  } else {
    char text[64];
    StrFormatA(text, "Can't Support Mode [%d]", mode);
    UtilErrorBox(text, "Error");
    return;
  }
  ResetViewRects();
  // The old fonts go first, because ScreenCreateFonts overwrites the handles without deleting
  // them.
  ScreenDeleteFonts(&g_ScreenInfo);
  ScreenCreateFonts(&g_ScreenInfo, g_HudLayout.yScale);
  g_displayChanging = 0;
  // Comes after the flag is lowered, since the round does not paint while it is up.
  if (g_CourseView.active) RoundSetViewMode(&g_Round, VIEW_RESTORE, 1, 0, 0);
}

// Normal and big text follow the frame's height: a 420-pixel frame gives 20 and 40. The small
// fonts stay at 11 in each mode. It ends with the normal size selected, so a caller using big text
// selects it again.
void ScreenCreateFonts(ScreenInfo* info, float yScale) {
  const int32_t normal = static_cast<int32_t>(14.0f * yScale);
  const int32_t big = static_cast<int32_t>(28.0f * yScale);
  info->fontTurned = RotCreateFont(u"Tahoma", normal, 700, FALSE, ORIENT_ROT270);
  info->fontUpright = ScreenCreateArialBold(normal);
  info->bigFontTurned = RotCreateFont(u"Tahoma", big, 700, FALSE, ORIENT_ROT270);
  info->bigFontUpright = ScreenCreateArialBold(big);
  info->smallFontTurned = RotCreateFont(u"Tahoma", 11, 700, FALSE, ORIENT_ROT270);
  info->smallFontUpright = ScreenCreateArialBold(11);
  ScreenSelectFont(info, 0);
}

void ScreenDeleteFonts(ScreenInfo* info) {
  DeleteFont(&info->fontTurned);
  DeleteFont(&info->fontUpright);
  DeleteFont(&info->bigFontTurned);
  DeleteFont(&info->bigFontUpright);
  DeleteFont(&info->smallFontTurned);
  DeleteFont(&info->smallFontUpright);
  // currentFont only borrows one of the six handles, so it is cleared, not deleted.
  info->currentFont = nullptr;
}

// Switches the flag and the font but not the layout; HudLayoutBuild has to run again for positions
// that depend on the style, as DISPLAY_RELAYOUT does.
void ScreenSetWideStyle(ScreenInfo* info, int32_t wide, int32_t big) {
  info->wide = wide;
  ScreenSelectFont(info, big);
}

void ScreenSelectFont(ScreenInfo* info, int32_t big) {
  if (info->wide)
    info->currentFont = big ? info->bigFontTurned : info->fontTurned;
  else
    info->currentFont = big ? info->bigFontUpright : info->fontUpright;
}

// Turns an upright point a quarter clockwise: in a 240-wide frame (32, 30) becomes (210, 32). With
// turnScale the axes are also stretched to the frame: at 560x420, (100, 60) becomes (480, 75).
// Upright style leaves the point alone.
void ScreenTurnPoint(const ScreenInfo* info, int32_t* x, int32_t* y) {
  if (!info->wide) return;
  const int32_t ox = *x, oy = *y;
  const int32_t w = info->frameWidth, h = info->frameHeight;
  // An unset frame size takes the plain turn, which avoids dividing by zero.
  if (!info->turnScale || w == 0 || h == 0) {
    *x = w - oy;
    *y = ox;
  } else {
    *x = w - oy * w / h;
    *y = ox * h / w;
  }
}

// The top left corner turns into the top right one, so left and right change places. In a 240-wide
// frame without turnScale, (10, 20, 50, 40) becomes (200, 10, 220, 50).
void ScreenTurnRect(const ScreenInfo* info, RECT* rect) {
  if (!info->wide) return;
  int32_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  ScreenTurnPoint(info, &l, &t);
  ScreenTurnPoint(info, &r, &b);
  rect->left = r;
  rect->right = l;
  rect->top = t;
  rect->bottom = b;
  if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
}

// Measures in the current font and centres the text on the point: along x when upright, along y
// when turned, where width and height swap roles. Without a device context the rectangle is empty
// but still placed. Returns the text's length.
int32_t ScreenTextPlace(ScreenInfo* info, HDC dc, int32_t x, int32_t y, RECT* out, LPCWSTR text) {
  const int32_t n = TextLength(text);
  RECT m = {0, 0, 0, 0};
  if (dc != nullptr) {
    HGDIOBJ old = info->currentFont != nullptr ? SelectObject(dc, info->currentFont) : nullptr;
    DrawTextW(dc, text, n, &m, DT_CALCRECT);
    if (old != nullptr) SelectObject(dc, old);
  }
  const int32_t w = m.right - m.left, h = m.bottom - m.top;
  if (!info->wide)
    *out = RECT{x - w / 2, y, x - w / 2 + w, y + h};
  else
    *out = RECT{x, y - w / 2, x + h, y + w / 2};
  return n;
}

void ScreenTextDraw(ScreenInfo* info, HDC dc, int32_t x, int32_t y, LPCWSTR text, COLORREF colour,
                    int32_t wideShiftX, int32_t wideShiftY, int32_t outline) {
  DrawWith(info, dc, x, y, text, colour, wideShiftX, wideShiftY, outline);
}

// Lends the small font to currentFont for one call, so that measuring and drawing use the same
// size, then puts the caller's choice back.
void ScreenTextDrawSmall(ScreenInfo* info, HDC dc, int32_t x, int32_t y, LPCWSTR text,
                         COLORREF colour, int32_t wideShiftX, int32_t wideShiftY, int32_t outline) {
  HFONT saved = info->currentFont;
  info->currentFont = info->wide ? info->smallFontTurned : info->smallFontUpright;
  DrawWith(info, dc, x, y, text, colour, wideShiftX, wideShiftY, outline);
  info->currentFont = saved;
}

// Turned text gets its own point here instead of a turned x and y. A negative wideX counts from
// the right edge: -30 in a 240-wide frame is 210.
void ScreenTextDrawAt(ScreenInfo* info, HDC dc, int32_t x, int32_t y, int32_t wideX, int32_t wideY,
                      LPCWSTR text, COLORREF colour, int32_t outline) {
  if (!info->wide) {
    DrawWith(info, dc, x, y, text, colour, 0, 0, outline);
    return;
  }
  const int32_t px = wideX < 0 ? wideX + info->frameWidth : wideX;
  RECT r;
  ScreenTextPlace(info, dc, px, wideY, &r, text);
  if (Measured(info, r, 0)) return;
  if (g_ScreenTextLog != nullptr) g_ScreenTextLog(px, wideY, text, colour);
  if (dc == nullptr) return;
  const int32_t n = TextLength(text);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, info->currentFont);
  if (outline) {
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOutW(dc, r.right - 1 + 1, r.top - 1, 0, nullptr, text, n, nullptr);
  }
  SetTextColor(dc, colour);
  ExtTextOutW(dc, r.right + 5, r.top, 0, nullptr, text, n, nullptr);
  SelectObject(dc, old);
}

// The copy takes the face name with its terminator, and the rest of the record is zero. The caller
// owns the font and deletes it.
HFONT ScreenCreateArialBold(int32_t height) {
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = 700;
  const char16_t face[] = u"Arial";
  std::memcpy(lf.lfFaceName, face, sizeof(face));
  return CreateFontIndirectW(&lf);
}

// The mark is raised before anything is freed, so a paint arriving in between finds it set.
void ScreenReleaseDisplay() {
  g_displayReleased = 1;
  g_FrameBuffer.Release();
  g_RenderContext.FreeBuffers();
  delete[] g_CourseView.inset.pixels;
  g_CourseView.inset.pixels = nullptr;
  ScreenDeleteFonts(&g_ScreenInfo);
}

// Goes back to the last kModes entry with that entry's zoom; a client zoom is not remembered. The
// mark drops last, once buffers and fonts have been made again.
void ScreenRestoreDisplay() {
  ScreenSetDisplayMode(g_displayMode);
  g_displayReleased = 0;
}
