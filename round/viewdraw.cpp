// Drawing of the course view: the scene and static HUD into the front image, the moving
// parts into the back image, the play-timer animation and the ball in flight.
#include "round/viewdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/media.h"
#include "renderer/drawprim.h"
#include "renderer/framebuffer.h"
#include "renderer/raster.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/statusstrip.h"
#include "round/upcalls.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kClubRed = RGB(0x14, 0xFF, 0xFF);

const RECT kEmpty = {0, 0, 0, 0};

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  // An empty rectangle is ignored rather than merged; kEmpty would otherwise stretch the result to
  // the frame's top left corner.
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT ClipToFrame(RECT r) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, g_FrameBuffer.width);
  r.bottom = std::min<LONG>(r.bottom, g_FrameBuffer.height);
  // A rectangle wholly outside the frame ends up inverted by the limits above and is turned into
  // kEmpty.
  if (IsEmpty(r)) return kEmpty;
  return r;
}

// Erases moving parts by copying the area from the front image, which holds the finished static
// scene, over the back image.
void Restore(const RECT& r) {
  if (!IsEmpty(r)) {
    const RECT c = ClipToFrame(r);
    g_FrameBuffer.CopyRectToBack(&c);
  }
}

void Show(HDC dc, const RECT& r) {
  // With a null dc the drawing stays in the back image and nothing reaches the window.
  if (dc != nullptr && !IsEmpty(r)) {
    const RECT c = ClipToFrame(r);
    g_FrameBuffer.BlitBackRect(dc, &c);
  }
}

// Rebuilds the global view matrix and frustum from the renderer's camera. Assigning rc->camera
// alone does not change them, so code that borrows the camera calls this after the change and
// again after putting the old one back.
void MakeCurrent(CRenderContext* rc) {
  ViewSetCamera(&rc->camera);
  ViewBuildFrustum();
  g_ModelViewMatrix = g_ViewMatrix;
}

// Draws into the back image while it lives.
struct BackTarget {
  CRenderContext* rc;
  explicit BackTarget(CRenderContext* r) : rc(r) { rc->SetDrawTarget(g_FrameBuffer.backBits); }
  // Runs on every way out of the scope, so the early returns in CourseViewDrawFlightBall cannot
  // leave the renderer aimed at the back image.
  ~BackTarget() { rc->ResetDrawTarget(); }
};

// The tutorial's picture: drawn colour-keyed into the back image when shown, else its area
// restored from the front image; either way the area is shown.
void DrawTutorialPicture(CRenderContext* rc, HDC dc, bool shown) {
  int32_t texture = -1;
  RECT r;
  if (!TutorialGetPicture(&texture, &r) || g_TextureTable[texture].pixels == nullptr) return;
  if (rc->landscape) {
    // Upright frame coordinates turned as the renderer draws in landscape.
    const int64_t h = g_ProjectionInfo.heightInt;
    auto fit = [](int64_t v) { return LONG(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    // With a height of 480 the picture {10, 20, 50, 40} becomes {440, 10, 460, 50}: 40 x 20 turns
    // into 20 x 40.
    r = {fit(h - r.bottom), r.left, fit(h - r.top), r.right};
  }
  if (IsEmpty(ClipToFrame(r))) return;
  if (shown) {
    BackTarget back(rc);
    rc->SelectTexture(texture);
    rc->BlitTextureKeyed(&r);
  } else {
    Restore(r);
  }
  Show(dc, r);
}

void SetTintRow(CRenderContext* rc, int32_t row) {
  // Each row holds 256 entries, so row 6 starts at offset 1536. A row outside the table leaves the
  // previous tint in force.
  if (rc->shadeTable != nullptr && row >= 0 && row < rc->shadeLevels) rc->tintTable = rc->shadeTable + row * 256;
}

// Gives null for a group with no sprites or an index outside the pool, which lets callers test one
// pointer instead of the group.
const Sprite* FirstSprite(const SpriteGroup* g) {
  if (g == nullptr || g->spriteCount <= 0 || g->firstSprite < 0 || g->firstSprite >= g_SpriteCount ||
      g_SpritePool == nullptr)
    return nullptr;
  return &g_SpritePool[g->firstSprite];
}

Sprite* FirstSpriteMut(const SpriteGroup* g) { return const_cast<Sprite*>(FirstSprite(g)); }

int32_t CurrentClub() { return InfoGetClub(nullptr); }

int32_t ScaledLine(float scale, float v) { return static_cast<int32_t>(scale * v); }

void DrawCircle(CCourseView* view) {
  CRenderContext* rc = view->renderer;
  if (view->circleGroup == nullptr) return;
  const int32_t type = rc->renderType;
  rc->SetRenderType(RENDER_FLAT);
  // The group is copied so that the black colour and the cleared hidden flag last for this draw
  // alone; the shared group keeps its own values.
  FaceGroup g = *view->circleGroup;
  g.texture = -1;
  g.color = g_MarkerColours[MARKER_BLACK];
  g.flags &= ~FACEGROUP_HIDDEN;
  rc->DrawFaceGroup(&g, &g_EyePosition);
  rc->SetRenderType(type);
}

void DrawFlag(CCourseView* view) {
  if (view->flagVisible && view->flagGroup != nullptr) view->renderer->DrawSpriteGroup(view->flagGroup);
}

// The wind or slope direction arrow in a colour, drawn with its own small camera.
void DrawArrow(CCourseView* view, int32_t angle, uint8_t colour) {
  CRenderContext* rc = view->renderer;
  if (view->arrowGroup == nullptr) return;
  const Camera saved = rc->camera;
  const float cx = rc->centreX, cy = rc->centreY;
  const int32_t type = rc->renderType;
  rc->SetRenderType(RENDER_LIT_FLAT);
  const float ratio = g_ProjectionInfo.height != 0.0f ? g_ProjectionInfo.width / g_ProjectionInfo.height : 1.0f;
  Vec3 dir = saved.zAxis;
  dir.y = 0.0f;
  // Looking straight down leaves no horizontal direction; the scale is skipped then and the eye
  // stands right above the origin.
  const float len = Vec3Length(&dir);
  if (len > 0.0f) Vec3Scale(&dir, 1.0f / len);
  // The eye is placed by the main camera's heading, so the arrow turns with the view. At a ratio
  // of 4:3 it stands 29.2 away and 10.48 up.
  const Vec3 eye = {dir.x * ratio * 21.9f, ratio * 7.86f, dir.z * ratio * 21.9f};
  const Vec3 up = {eye.x, eye.y + 20.0f, eye.z};
  const Vec3 origin = {0.0f, 0.0f, 0.0f};
  rc->LookAt(&eye, &up, &origin);
  MakeCurrent(rc);
  rc->centreX = cx + g_HudLayout.arrowOffsetX;
  rc->centreY = cy + g_HudLayout.arrowOffsetY;
  Mat34 m;
  Mat34Identity(&m);
  Mat34RotateEuler(&m, 0, angle, 0);
  FaceGroup g = *view->arrowGroup;
  g.texture = -1;
  g.color = colour;
  rc->litBaseColour = colour;
  rc->DrawFaceGroupTransformed(&g, &m);
  rc->centreX = cx;
  rc->centreY = cy;
  rc->SetRenderType(type);
  // The saved camera goes back before MakeCurrent, or the rest of the scene would be drawn with
  // the arrow's view.
  rc->camera = saved;
  MakeCurrent(rc);
}

void DrawWindOrSlope(CCourseView* view, HDC dc) {
  const EnvironmentInfo& env = view->environment;
  WCHAR text[32];
  const int32_t x = g_HudLayout.windTextX, y = g_HudLayout.windTextY;
  // On the green the slope replaces the wind. Strength 0 draws no arrow, but the text is still
  // written.
  if (g_Ball.lie == LIE_GREEN) {
    if (env.slopeStrength != 0) DrawArrow(view, env.slopeDirection, g_MarkerColours[MARKER_GREEN]);
    ScreenTextDraw(&g_ScreenInfo, dc, x, y, HudSlopeWord(env.slopeStrength), kWhite, 0, 0, 1);
    return;
  }
  if (env.windSpeed != 0) DrawArrow(view, env.windDirection, g_MarkerColours[MARKER_BLUE]);
  StrFormatW(text, u"WIND %dm", env.windSpeed);
  ScreenTextDraw(&g_ScreenInfo, dc, x, y, text, kWhite, 0, 0, 1);
}

void DrawInfoPanel(CCourseView* view, HDC dc) {
  CRenderContext* rc = view->renderer;
  const HudLayout& l = g_HudLayout;
  const bool wide = g_ScreenInfo.wide != 0;
  RECT panel = {l.infoX - l.infoHalfWidth - 3, l.infoY, l.infoX + l.infoHalfWidth + 4,
                l.infoY + l.infoHeight + (wide ? 12 : 0)};
  ScreenTurnRect(&g_ScreenInfo, &panel);
  SetTintRow(rc, 6);
  rc->TintRect(panel.left, panel.top, panel.right, panel.bottom);
  const int32_t step = ScaledLine(l.yScale, 15.0f);
  const int32_t dx = static_cast<int32_t>(l.xScale * 13.5f);
  const int32_t ox = wide ? g_ScreenInfo.textOffsetX : 0, oy = wide ? g_ScreenInfo.textOffsetY : 0;
  const int32_t left = l.infoX - dx + ox, right = l.infoX + dx + ox, top = l.infoY + oy;
  WCHAR text[48];
  StrFormatW(text, u"%d", RoundGetCurrentHole());
  ScreenSelectFont(&g_ScreenInfo, 1);
  ScreenTextDraw(&g_ScreenInfo, dc, left, top, text, kWhite, 0, 0, 1);
  ScreenSelectFont(&g_ScreenInfo, 0);
  const int32_t hole = RoundGetCurrentHole();
  int32_t pars[18] = {};
  CourseGetInfo(nullptr, 0, nullptr, 0, pars);
  StrFormatW(text, u"Par%d", g_infoNumbers.par);
  ScreenTextDraw(&g_ScreenInfo, dc, right, top, text, kYellow, 0, 0, 0);
  StrFormatW(text, u"%dy", g_infoNumbers.holeLength);
  ScreenTextDraw(&g_ScreenInfo, dc, right, top + step, text, kYellow, 0, 0, 0);
  const LPCWSTR name = RoundGetCurrentPlayerName();
  ScreenTextDraw(&g_ScreenInfo, dc, left, top + 2 * step, name != nullptr ? name : u"", kYellow, 0, 0, 0);
  const PlayerState* p = RoundGetCurrentPlayerState();
  int32_t parBefore = 0;
  // Adds the pars of the holes before this one, since RoundHoleOut adds a hole's strokes to the
  // total when it is finished. On hole 3 with pars 4 and 5 the base is 9, and 10 strokes read +1.
  for (int32_t h = 1; h < hole && h <= 18; ++h) parBefore += pars[h - 1];
  HudStrokesText(text, p != nullptr ? p->totalStrokes : 0, parBefore);
  ScreenTextDraw(&g_ScreenInfo, dc, right, top + 2 * step, text, kYellow, 0, 0, 0);
  Vec3 cup;
  CourseViewGetPinPoint(view, &cup);
  // Measured from the launch point and cut to whole yards, so 149.9 reads 149.
  wsprintfW(text, u"Hole %3dy", static_cast<int>(Vec3Distance(&g_Ball.launchPoint, &cup)));
  ScreenTextDraw(&g_ScreenInfo, dc, l.infoX + ox, top + 3 * step, text, kYellow, 0, 0, 0);
}

void DrawCupTriangle(CCourseView* view, HDC dc) {
  Vec3 cup;
  CourseViewGetPinPoint(view, &cup);
  ScreenMark m;
  ProjectScreenMark(view->renderer, &cup, &m);
  // Marks with no depth in front of the camera are dropped; written this way round, a NaN depth
  // fails too.
  if (!(m.depth > 0.0f)) return;
  const bool wide = g_ScreenInfo.wide != 0;
  if (wide)
    DrawDownTriangle(view, g_FrameBuffer.bits, 0, m.y, g_MarkerColours[MARKER_RED]);
  else
    DrawDownTriangle(view, g_FrameBuffer.bits, m.x, 0, g_MarkerColours[MARKER_RED]);
  WCHAR text[32];
  HudCupElevationText(text, cup.y, g_Ball.position.y);
  ScreenTextDrawAt(&g_ScreenInfo, dc, m.x, 15, g_ScreenInfo.frameWidth - 30, m.y, text, kRed, 0);
}

void DrawInset(CCourseView* view) {
  const InsetMap& in = view->inset;
  CRenderContext* rc = view->renderer;
  const int32_t w = in.shown.right - in.shown.left, h = in.shown.bottom - in.shown.top;
  uint8_t* bits = g_FrameBuffer.bits;
  const int32_t fw = g_FrameBuffer.width, fh = g_FrameBuffer.height;
  if (in.pixels == nullptr || bits == nullptr || w <= 0 || h <= 0) return;
  // Row 10 exists only with more than 10 levels; without it the empty inset pixels leave the scene
  // as it is.
  const uint8_t* dark = rc->shadeTable != nullptr && rc->shadeLevels > 10 ? rc->shadeTable + 10 * 256 : nullptr;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t fy = in.shown.top + y;
    // Clipped by row and by column, as the inset may reach past the frame and is written straight
    // into its bytes.
    if (fy < 0 || fy >= fh) continue;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t fx = in.shown.left + x;
      if (fx < 0 || fx >= fw) continue;
      // The inset is packed at its own width w, the frame at fw. Value 0 marks an empty pixel,
      // where the scene shows through darkened.
      const uint8_t v = in.pixels[static_cast<size_t>(y) * w + x];
      uint8_t& dst = bits[static_cast<size_t>(fy) * fw + fx];
      if (v != 0)
        dst = v;
      else if (dark != nullptr)
        dst = dark[dst];
    }
  }
  if (!view->flagVisible) return;
  Vec3 cup;
  CourseViewGetPinPoint(view, &cup);
  const Camera saved = rc->camera;
  rc->camera = view->insetCamera;
  MakeCurrent(rc);
  ScreenMark m;
  ProjectScreenMark(rc, &cup, &m);
  rc->camera = saved;
  MakeCurrent(rc);
  const int32_t cx = m.x + in.offsetX, cy = m.y + in.offsetY;
  uint8_t* saveTarget = rc->drawTarget;
  rc->SetDrawTarget(bits);
  rc->flatColour = g_MarkerColours[MARKER_BLACK];
  // The black square goes first and reaches one pixel further right and down than the yellow one,
  // which leaves a dark edge.
  rc->FillRect(cx - 1, cy - 1, cx + 2, cy + 2);
  rc->flatColour = g_MarkerColours[MARKER_YELLOW];
  rc->FillRect(cx - 1, cy - 1, cx + 1, cy + 1);
  rc->SetDrawTarget(saveTarget);
}

void DrawLiePanel(CCourseView* view, HDC dc) {
  CRenderContext* rc = view->renderer;
  const HudLayout& l = g_HudLayout;
  const bool wide = g_ScreenInfo.wide != 0;
  const int32_t lie = g_Ball.lie;
  const char* texture = HudLieTexture(lie);
  // A lie without a texture shows no panel at all, text and range included.
  if (texture == nullptr) return;
  const int32_t index = TxiFindTextureByName(texture);
  // The icon is a square sized by the vertical scale and centred in a box sized by the horizontal
  // one: scales 1.0 and 1.5 give 31 and 46, so it moves right by 7.
  const int32_t side = ScaledLine(l.yScale, 31.0f), box = ScaledLine(l.xScale, 31.0f);
  const int32_t ix = l.lieIconX + (wide ? -4 : -1), iy = l.lieIconY + (wide ? 2 : 6);
  if (index >= 0 && rc->SelectSpriteTexture(index)) {
    // In the Wide style the icon point is a frame point of the turned layout already.
    const RECT r = {ix + (box - side) / 2, iy, ix + (box - side) / 2 + side, iy + side};
    rc->BlitTextureKeyed(&r);
  }
  const WCHAR* text = HudLieText(lie);
  // Lies 14 and 15 have an icon but no text; their range is drawn all the same.
  if (text != nullptr)
    ScreenTextDrawSmall(&g_ScreenInfo, dc, l.lieTextX + (wide ? 3 : -1), l.lieTextY + (wide ? 4 : 12), text, kWhite,
                        wide ? -10 : 0, 0, 1);
  int32_t lo = 0, hi = 0;
  float spread = 0.0f;
  LieEffectRange(CurrentClub(), lie, &lo, &hi, &spread);
  WCHAR range[24];
  StrFormatW(range, u"%d-%d", lo, hi);
  ScreenTextDrawSmall(&g_ScreenInfo, dc, l.lieEffectX + (wide ? 3 : -1), l.lieEffectY + 6, range, kWhite,
                      wide ? -7 : 0, 0, 1);
}

void DrawSceneBase(CCourseView* view) {
  CRenderContext* rc = view->renderer;
  // Clearing starts at byte 36000, which is past 56 rows at a width of 640; at a height of 480 the
  // sky drawn next covers the rows down to 270. The size test also keeps the length from going
  // negative.
  if (g_FrameBuffer.bits != nullptr && g_FrameBuffer.size > 36000)
    std::memset(g_FrameBuffer.bits + 36000, g_FrameBuffer.clearValue, static_cast<size_t>(g_FrameBuffer.size - 36000));
  if (view->wallTexture != 0 && rc->SelectSpriteTexture(view->wallTexture)) {
    RECT sky = {0, 0, g_FrameBuffer.width, g_FrameBuffer.height / 2 + 30};
    rc->BlitTexture(&sky);
  }
  rc->DrawModel(view->holeModel);
  DrawCircle(view);
}

// The aim label's rectangle for a text at the aim point; false off screen.
bool AimLabelPoint(CCourseView* view, int32_t triangle, int32_t* x, int32_t* y) {
  ScreenMark m;
  ProjectScreenMark(view->renderer, &view->aimPoint, &m);
  if (!(m.depth > 0.0f)) return false;
  const int32_t up = triangle ? 10 : 50;
  if (g_ScreenInfo.wide) {
    // The turned view's up is the frame's right.
    *x = m.x + up;
    *y = m.y;
  } else {
    *x = m.x;
    *y = m.y - up;
  }
  return true;
}

void DrawAimLabel(CCourseView* view, HDC dc, int32_t triangle) {
  int32_t x, y;
  if (!AimLabelPoint(view, triangle, &x, &y)) return;
  WCHAR text[24];
  // Adding 0.5 rounds to the nearest yard: 149.6 shows 150.
  StrFormatW(text, u"%dy", static_cast<int32_t>(Vec3Distance(&g_Ball.position, &view->aimPoint) + 0.5f));
  // Upright positions take the turn of the text functions; the label is already placed.
  if (g_ScreenInfo.wide) {
    RECT r;
    ScreenTextPlace(&g_ScreenInfo, dc, x, y, &r, text);
    ScreenTextDrawAt(&g_ScreenInfo, dc, x, y, x, y, text, kWhite, 1);
  } else {
    ScreenTextDraw(&g_ScreenInfo, dc, x, y, text, kWhite, 0, 0, 1);
  }
  if (triangle) {
    ScreenMark m;
    ProjectScreenMark(view->renderer, &view->aimPoint, &m);
    if (g_ScreenInfo.wide)
      DrawDownTriangle(view, g_FrameBuffer.backBits, m.x - 10, m.y, g_MarkerColours[MARKER_BLUE]);
    else
      DrawDownTriangle(view, g_FrameBuffer.backBits, m.x, m.y - 10, g_MarkerColours[MARKER_BLUE]);
  }
}

void DrawInsetMarkers(CCourseView* view) {
  CRenderContext* rc = view->renderer;
  const InsetMap& in = view->inset;
  if (in.pixels == nullptr) return;
  const Camera saved = rc->camera;
  rc->camera = view->insetCamera;
  MakeCurrent(rc);
  auto project = [&](const Vec3& p, int32_t* x, int32_t* y) {
    ScreenMark m;
    ProjectScreenMark(rc, &p, &m);
    *x = m.x + in.offsetX;
    *y = m.y + in.offsetY;
  };
  auto inside = [&](int32_t x, int32_t y) {
    return x >= in.shown.left && x < in.shown.right && y >= in.shown.top && y < in.shown.bottom;
  };
  int32_t curX = 0, curY = 0;
  bool haveCurrent = false;
  for (int32_t i = 0; i < kRoundPlayers; ++i) {
    if (!RoundIsPlayerSlotUsed(i)) continue;
    int32_t x, y;
    project(g_Players[i].ball, &x, &y);
    // The current ball is noted even when it lies outside the inset, so the line to the aim point
    // can still enter from the edge.
    if (i == RoundGetCurrentPlayer()) {
      curX = x;
      curY = y;
      haveCurrent = true;
    }
    if (!inside(x, y)) continue;
    rc->flatColour = PlayerColour(i);
    rc->FillRect(x - 1, y - 1, x + 2, y + 2);
  }
  int32_t ax, ay;
  project(view->aimPoint, &ax, &ay);
  rc->flatColour = g_MarkerColours[MARKER_BLUE];
  if (inside(ax, ay)) rc->FillRect(ax - 1, ay - 1, ax + 2, ay + 2);
  // The clip limits are inclusive, hence the -1 on an exclusive right and bottom.
  if (haveCurrent)
    rc->DrawLineClipped(curX, curY, ax, ay, in.shown.left, in.shown.top, in.shown.right - 1, in.shown.bottom - 1);
  rc->camera = saved;
  MakeCurrent(rc);
}

void DrawPuttTriangle(CCourseView* view) {
  CRenderContext* rc = view->renderer;
  const Vec3& b = g_Ball.position;
  Vec3 d;
  Vec3Sub(&d, &view->aimPoint, &b);
  d.y = 0.0f;
  const float len = Vec3Length(&d);
  // With the aim point on the ball or right above it there is no direction, and the scaling below
  // would divide by zero.
  if (!(len > 0.0f)) return;
  Vec3Scale(&d, 1.0f / len);
  // The base is 0.2 wide and the tip lies 5 units towards the aim, whatever its distance. For d =
  // (0, 0, 1) the base runs from x - 0.1 to x + 0.1 and the tip is at z + 5.
  const Vec3 side = {-d.z * 0.1f, 0.0f, d.x * 0.1f};
  const Vec3 p0 = {b.x + side.x, b.y, b.z + side.z};
  const Vec3 p1 = {b.x - side.x, b.y, b.z - side.z};
  const Vec3 p2 = {b.x + 5.0f * d.x, b.y, b.z + 5.0f * d.z};
  rc->flatColour = g_MarkerColours[MARKER_BLUE];
  DrawLine3D(rc, &p0, &p1);
  DrawLine3D(rc, &p1, &p2);
  DrawLine3D(rc, &p2, &p0);
}

bool BallAtRest() { return g_Ball.state == BALL_AT_REST; }

}  // namespace

// HUD texts.

const WCHAR* HudClubName(int32_t club) {
  // One shared buffer serves the wood and iron names, so a result must be used before the next
  // call. Club 3 gives W 4 and club 7 gives I 3.
  static WCHAR text[8];
  if (club >= 0 && club <= 4)
    StrFormatW(text, u"W %d", club + 1);
  else if (club >= 5 && club <= 13)
    StrFormatW(text, u"I %d", club - 4);
  else if (club == 14)
    return u"PW";
  else if (club == 15)
    return u"SW";
  else if (club == 16)
    return u"LW";
  else if (club == 17)
    return u"PT";
  else
    return u"";
  return text;
}

const char* HudLieTexture(int32_t lie) {
  switch (lie) {
    case 1: return "lie_green";
    case 2:
    case 13: return "lie_fair";
    case 3: return "lie_bunker1";
    case 4: return "lie_bunker2";
    case 5: return "lie_bunker3";
    case 6: return "lie_rough1";
    case 7: return "lie_rough2";
    case 8: return "lie_rough3";
    case 9: return "lie_wild1";
    case 10: return "lie_wild2";
    case 11: return "lie_wild3";
    case 12: return "lie_forest";
    case 14: return "lie_bridge";
    case 15: return "lie_gr";
    case 19: return "lie_tee";
    default: return nullptr;
  }
}

const WCHAR* HudLieText(int32_t lie) {
  if (lie == 1) return u"GREEN";
  if (lie == 2 || lie == 13) return u"FAIRWAY";
  if (lie >= 3 && lie <= 5) return u"BUNKER";
  if (lie >= 6 && lie <= 8) return u"ROUGH";
  if (lie >= 9 && lie <= 11) return u"WILD";
  if (lie == 12) return u"FOREST";
  if (lie == 19) return u"TEE";
  return nullptr;
}

void HudCupElevationText(WCHAR* out, float cupHeight, float ballHeight) {
  // The cast cuts towards zero, so less than a yard either way reads FLAT; a cup at 12.0 and a
  // ball at 14.7 give 2y DOWN.
  const int32_t d = static_cast<int32_t>(cupHeight - ballHeight);
  if (d == 0)
    StrFormatW(out, u"FLAT");
  else if (d < 0)
    StrFormatW(out, u"%dy DOWN", -d);
  else
    StrFormatW(out, u"%dy UP", d);
}

const WCHAR* HudSlopeWord(int32_t strength) {
  if (strength >= 1 && strength <= 2) return u"LESS";
  if (strength >= 3 && strength <= 5) return u"MID";
  if (strength >= 6) return u"STRONG";
  return u"FLAT";
}

void HudStrokesText(WCHAR* out, int32_t strokes, int32_t par) {
  if (strokes == par)
    StrFormatW(out, u"   +0");
  else if (strokes < par)
    StrFormatW(out, u"   %d", strokes - par);
  else
    StrFormatW(out, u"   +%d", strokes - par);
}

int32_t CourseViewRouteLength(const CCourseView* view, int32_t index) {
  const int32_t n = static_cast<int32_t>(view->header.stored.routePointCount);
  if (view->header.routePoints == nullptr || index < 0) return 0;
  float sum = 0.0f;
  // Adds the legs from point index to the last one, so an index at or past the last point gives 0.
  // The cast cuts the sum to whole units.
  for (int32_t i = index; i + 1 < n; ++i) sum += Vec3Distance(&view->header.routePoints[i], &view->header.routePoints[i + 1]);
  return static_cast<int32_t>(sum);
}

// Scene and overlays.

void CourseViewRedraw(CCourseView* view, HDC dc, CDibSurface* frame, int32_t mode) {
  (void)dc;
  (void)frame;
  CRenderContext* rc = view->renderer;
  if (rc == nullptr || view->holeModel == nullptr || g_FrameBuffer.bits == nullptr) return;
  MakeCurrent(rc);
  // Depths left from the previous picture would hide parts of the new one in these render types.
  if (rc->renderType == RENDER_TEXTURED_Z || rc->renderType == RENDER_TEXTURED_Z_FAST ||
      rc->renderType == RENDER_LIT_TEXTURED)
    rc->ClearZBuffer();
  // Text goes into the front image as well, so Restore brings it back together with the scene.
  HDC front = g_FrameBuffer.frontDc;
  switch (mode) {
    case VIEW_TOP: {
      std::memset(g_FrameBuffer.bits, 0, static_cast<size_t>(g_FrameBuffer.size));
      rc->DrawModel(view->holeModel);
      Vec3 cup;
      CourseViewGetPinPoint(view, &cup);
      ScreenMark m;
      ProjectScreenMark(rc, &cup, &m);
      if (g_ScreenInfo.wide)
        DrawDownTriangle(view, g_FrameBuffer.bits, 0, m.y, g_MarkerColours[MARKER_RED]);
      else
        DrawDownTriangle(view, g_FrameBuffer.bits, m.x, 0, g_MarkerColours[MARKER_RED]);
      DrawCircle(view);
      break;
    }
    case VIEW_FLIGHT:
      DrawSceneBase(view);
      DrawFlag(view);
      DrawWindOrSlope(view, front);
      break;
    case VIEW_NORMAL:
    case VIEW_FAR:
    case VIEW_FAR_ALT:
    case VIEW_PUTT:
    case VIEW_TARGET: {
      DrawSceneBase(view);
      // Raised while the out-of-bounds markers are drawn, then set to 0.05 before the flag.
      rc->spriteNearLimit = 0.15f;
      ObMarkerListDraw(&view->obMarkers, rc);
      rc->spriteNearLimit = 0.05f;
      DrawFlag(view);
      DrawInfoPanel(view, front);
      DrawWindOrSlope(view, front);
      DrawCupTriangle(view, front);
      DrawInset(view);
      DrawLiePanel(view, front);
      break;
    }
    default:
      break;
  }
}

void CourseViewDrawOverlay(CCourseView* view, HDC dc, int32_t mode) {
  CRenderContext* rc = view->renderer;
  if (rc == nullptr || view->holeModel == nullptr || g_FrameBuffer.backBits == nullptr) return;
  MakeCurrent(rc);
  // Set after the tests above, so the renderer is not pointed at a missing back image.
  BackTarget back(rc);
  HDC backDc = g_FrameBuffer.backDc;
  switch (mode) {
    case VIEW_TOP: {
      CourseViewDrawBallAndShadow(view, nullptr, &g_FrameBuffer);
      rc->flatColour = g_MarkerColours[MARKER_BLUE];
      DrawLine3D(rc, &g_Ball.launchPoint, &view->aimPoint);
      DrawAimLabel(view, backDc, 1);
      break;
    }
    // Here the whole scene is built in the back image and shown on dc at once; the other modes
    // only draw and leave the showing to the caller.
    case VIEW_GREEN:
      rc->DrawModel(view->holeModel);
      DrawCircle(view);
      if (dc != nullptr) g_FrameBuffer.BlitBack(dc, 0, 0);
      if (view->flagVisible && view->flagGroup != nullptr) rc->DrawSpriteGroupZ(view->flagGroup, 0);
      if (dc != nullptr) g_FrameBuffer.BlitBack(dc, 0, 0);
      break;
    case VIEW_NORMAL:
    case VIEW_FAR:
    case VIEW_FAR_ALT:
    case VIEW_TARGET: {
      // Takes the golfer of the last drawing away before the new one is placed, using the
      // rectangle that drawing left.
      Restore(view->golfer.rect);
      if (BallAtRest()) CourseViewDrawBallAndShadow(view, nullptr, &g_FrameBuffer);
      // With the putter no golfer or label is drawn; a ball at rest gets the putt triangle
      // instead.
      if (CurrentClub() != CLUB_PUTTER) {
        CourseViewPlaceGolfer(view, &g_Ball.position);
        CourseViewDrawGolfer(view, &view->golfer, nullptr, 0);
        if (BallAtRest()) {
          DrawAimLabel(view, backDc, 0);
          AimGuideDraw(rc, view->holeModel, nullptr, 1);
        }
      } else if (BallAtRest()) {
        DrawPuttTriangle(view);
      }
      DrawInsetMarkers(view);
      break;
    }
    default:
      break;
  }
}

void CourseViewDrawClubPanel(CCourseView* view, HDC dc, int32_t blink) {
  (void)view;
  const HudLayout& l = g_HudLayout;
  const int32_t club = CurrentClub();
  // The club line starts 15 scaled pixels above the panel's end and the shots line just below that
  // end: at scale 1 with infoY 10 and infoHeight 80, y is 75 and y2 is 92.
  const int32_t y = l.infoY + l.infoHeight - ScaledLine(l.yScale, 15.0f);
  const int32_t y2 = y + ScaledLine(l.yScale, 15.0f) + ScaledLine(l.yScale, 2.0f);
  HDC backDc = g_FrameBuffer.backDc;
  // The panel's area: from the club line to below the shot line, the info panel's width.
  RECT area = {l.infoX - l.infoHalfWidth - 3, y - 1, l.infoX + l.infoHalfWidth + 4, y2 + ScaledLine(l.yScale, 15.0f)};
  ScreenTurnRect(&g_ScreenInfo, &area);
  Restore(area);
  ScreenTextDraw(&g_ScreenInfo, backDc, l.infoX, y, HudClubName(club), kClubRed, 0, 0, 1);
  // With blink set the shots line is left out after the restore, so it disappears while the club
  // name stays.
  if (!blink) {
    const PlayerState* p = RoundGetCurrentPlayerState();
    WCHAR text[24];
    StrFormatW(text, u"%d SHOTS", (p != nullptr ? p->holeStrokes : 0) + 1);
    ScreenTextDrawSmall(&g_ScreenInfo, backDc, l.infoX, y2, text, kRed, 0, 0, 0);
  }
  Show(dc, area);
}

void CourseViewAnimate(CCourseView* view, HDC dc, int32_t mode) {
  // Timer 0 paces the blinking, 1 the golfer, 2 the wind sound and 3 the status strip. Periods are
  // set here rather than once because some depend on the current state.
  IntervalTimers* t = &g_IntervalTimers;
  t->period[3] = 2000;
  if (IntervalTimerElapsed(t, 3)) StatusStripNextMode();
  if (mode != VIEW_NORMAL && mode != VIEW_FAR && mode != VIEW_FAR_ALT && mode != VIEW_TARGET) return;
  CRenderContext* rc = view->renderer;
  if (rc == nullptr || view->holeModel == nullptr || g_FrameBuffer.backBits == nullptr) return;
  MakeCurrent(rc);
  if (mode == VIEW_TARGET) {
    t->period[0] = 500;
    if (IntervalTimerElapsed(t, 0)) CourseViewDrawClubPanel(view, dc, t->phase[0] != 0);
  } else {
    const int32_t club = CurrentClub();
    SpriteGroup* g = view->golfer.group;
    if (!RoundIsFlightRunning() && club != CLUB_PUTTER && g != nullptr) {
      const bool stance = g->currentFrame == 0;
      // The standing pose is held for 3000 and the turned one for 700 before they change places.
      t->period[1] = stance ? 3000 : 700;
      if (IntervalTimerElapsed(t, 1)) {
        if (stance) {
          char name[24];
          const PlayerState* p = RoundGetCurrentPlayerState();
          StrFormatA(name, "swing_turn%d", p != nullptr ? p->golfer : 0);
          const int32_t tex = TxiFindTextureByName(name);
          // currentFrame counts from baseTexture, as CourseViewDrawGolfer adds the two: base 40
          // and a turn texture at 47 give frame 7. A missing texture or one before the base keeps
          // frame 0.
          const int32_t frame = tex >= 0 ? tex - g->baseTexture : 0;
          g->currentFrame = frame > 0 ? frame : 0;
        } else {
          g->currentFrame = 0;
        }
        BackTarget back(rc);
        CourseViewDrawGolfer(view, &view->golfer, nullptr, GOLFER_DRAW_RESTORE);
        RECT shown = view->golfer.rect;
        if (BallAtRest()) {
          // Restoring the golfer's rectangle may have wiped part of the aim guide, so it is drawn
          // again and its area joins the shown one.
          AimGuideDraw(rc, view->holeModel, nullptr, 0);
          shown = Union(shown, g_AimGuidePath.bounds);
        }
        Show(dc, shown);
        CourseViewDrawClubPanel(view, dc, t->phase[0] != 0);
      }
    }
    t->period[0] = 500;
    if (IntervalTimerElapsed(t, 0)) {
      CourseViewDrawClubPanel(view, dc, t->phase[0] != 0);
      DrawTutorialPicture(rc, dc, t->phase[0] == 0);
    }
    // A period of 0 or less means that none has been chosen yet, so the first sound need not wait.
    if (t->period[2] <= 0 || IntervalTimerElapsed(t, 2)) {
      const int32_t speed = view->environment.windSpeed;
      if (speed > 5) {
        PlaySoundId(141);
        // Winds of 6 and 7 repeat the sound after 8600, stronger ones after 4600.
        t->period[2] = speed <= 7 ? 8600 : 4600;
      } else {
        static const int32_t kVoice[3] = {137, 138, 139};
        static const int32_t kPeriod[4] = {8600, 6600, 7200, 8600};
        const int32_t r = RandomInt(4);
        if (r < 3) PlaySoundId(kVoice[r]);
        t->period[2] = kPeriod[r];
      }
      if (t->lastTick[2] == 0) t->lastTick[2] = GetTickCount();
    }
  }
  BackTarget back(rc);
  CourseMarkersDraw(&g_CourseMarkers, rc, dc);
}

void CourseViewBlinkTutorialPicture(CCourseView* view, HDC dc) {
  if (view->renderer == nullptr || g_FrameBuffer.backBits == nullptr) return;
  MakeCurrent(view->renderer);
  g_IntervalTimers.period[0] = 500;
  if (IntervalTimerElapsed(&g_IntervalTimers, 0)) DrawTutorialPicture(view->renderer, dc, g_IntervalTimers.phase[0] == 0);
}

// Ball, shadow and golfer.

void CourseViewDrawBallAndShadow(CCourseView* view, HDC dc, CDibSurface* frame) {
  (void)frame;
  CRenderContext* rc = view->renderer;
  Sprite* ball = FirstSpriteMut(view->ballGroup);
  Sprite* shadow = FirstSpriteMut(view->shadowGroup);
  if (rc == nullptr || ball == nullptr || shadow == nullptr) return;
  if (g_Ball.lie == LIE_IN_CUP) return;
  // Ball and shadow share one position here; CourseViewDrawFlightBall puts the shadow on the
  // ground point instead.
  shadow->position = g_Ball.position;
  ball->position = g_Ball.position;
  view->shadowRect = kEmpty;
  view->ballRect = kEmpty;
  // The shadow goes first so that the ball covers it. In water the ball is left out.
  if (rc->SelectSpriteTexture(view->shadowGroup->baseTexture + view->shadowGroup->currentFrame))
    rc->DrawGroundSprite(shadow, &view->shadowRect, 4, 1, 8, 8);
  if (g_Ball.lie != LIE_WATER && rc->SelectSpriteTexture(view->ballGroup->baseTexture + view->ballGroup->currentFrame))
    rc->DrawBillboardZ(ball, &view->ballRect, 4, 8, 0);
  Show(dc, view->shadowRect);
  Show(dc, view->ballRect);
}

void CourseViewPlaceGolfer(CCourseView* view, const Vec3* ball) {
  Sprite* s = FirstSpriteMut(view->golfer.group);
  if (s == nullptr || view->renderer == nullptr) return;
  const Camera& c = view->renderer->camera;
  // One unit back along the camera's x axis and 0.8 along its z axis: with the axes of the world a
  // ball at (10, 0, 20) puts the golfer at (9, 0, 20.8). The result depends on the camera, so it
  // must be set anew after the view turns.
  s->position = {ball->x - c.xAxis.x + c.zAxis.x * 0.8f, ball->y - c.xAxis.y + c.zAxis.y * 0.8f,
                 ball->z - c.xAxis.z + c.zAxis.z * 0.8f};
}

void CourseViewDrawGolfer(CCourseView* view, ViewSprite* sprite, HDC dc, uint32_t flags) {
  CRenderContext* rc = view->renderer;
  const Sprite* s = FirstSprite(sprite->group);
  if (rc == nullptr || s == nullptr) return;
  // Must use the old rectangle, so it comes before the reset. If the texture cannot be selected
  // the rectangle stays empty and a later restore does nothing.
  if (flags & GOLFER_DRAW_RESTORE) Restore(sprite->rect);
  sprite->rect = kEmpty;
  if (!rc->SelectSpriteTexture(sprite->group->baseTexture + sprite->group->currentFrame)) return;
  const int32_t writeZ = (flags & GOLFER_DRAW_WRITE_Z) ? 1 : 0;
  if (sprite->tintLevel != 0) {
    SetTintRow(rc, sprite->tintLevel);
    rc->DrawBillboardZTinted(s, &sprite->rect, 1, 256, writeZ);
  } else {
    rc->DrawBillboardZ(s, &sprite->rect, 1, 256, writeZ);
  }
  Show(dc, sprite->rect);
}

void CourseViewEraseAimLabel(CCourseView* view, HDC dc, int32_t triangle) {
  int32_t x, y;
  // The place is worked out from the current aim point, so the label must be erased before the aim
  // moves.
  if (view->renderer == nullptr || !AimLabelPoint(view, triangle, &x, &y)) return;
  RECT r;
  // The number last drawn is not known here; 999y stands in for distances of up to three digits.
  // The extra pixels below take in the triangle.
  ScreenTextPlace(&g_ScreenInfo, g_FrameBuffer.backDc, x, y, &r, u"999y");
  InflateRect(&r, 1, 1);
  if (triangle) r.bottom += 12;
  r = ClipToFrame(r);
  Restore(r);
  Show(dc, r);
}

void CourseViewBuildObMarkers(CCourseView* view) {
  // Frees the last hole's markers before the early returns, so they cannot outlive their hole.
  ObMarkerListFree(&view->obMarkers);
  const uint32_t n = view->header.stored.obPointCount;
  view->obMarkers.texture = TxiFindTextureByName("ob_mark");
  view->obMarkers.width = 1.0f;
  view->obMarkers.height = 1.5f;
  if (n == 0 || view->header.obPolygon == nullptr || view->holeModel == nullptr) return;
  view->obMarkers.positions = new (std::nothrow) Vec3[n];
  if (view->obMarkers.positions == nullptr) return;
  // A scratch ball serves as a probe: BallLookupLie finds the lie and ground point under it while
  // g_Ball is left alone.
  CBall scratch;
  std::memset(&scratch, 0, sizeof(scratch));
  BallReset(&scratch);
  scratch.model = view->holeModel;
  scratch.hit.group = -1;
  scratch.hit.face = -1;
  int32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const HoleObPoint& p = view->header.obPolygon[i];
    if (!RectContainsXZ(view->header.stored.playArea, p.x, p.z)) continue;
    scratch.position = {static_cast<float>(p.x), 0.0f, static_cast<float>(p.z)};
    const int32_t lie = BallLookupLie(&scratch);
    if (lie == LIE_WATER) continue;
    // The ground height replaces the probe's 0. Kept points close up, so 10 points with 2 in water
    // give 8 markers, never more than the n allocated.
    view->obMarkers.positions[count++] = {scratch.position.x, scratch.groundPoint.y, scratch.position.z};
  }
  view->obMarkers.count = count;
}

void CourseViewDrawFlightBall(CCourseView* view, HDC dc, const CBall* ball, int32_t saveUnder,
                              int32_t restore, int32_t skipDraw, int32_t streakRow) {
  CRenderContext* rc = view->renderer;
  Sprite* bs = FirstSpriteMut(view->ballGroup);
  Sprite* ss = FirstSpriteMut(view->shadowGroup);
  if (rc == nullptr || bs == nullptr || ss == nullptr || g_FrameBuffer.backBits == nullptr) return;
  MakeCurrent(rc);
  BackTarget back(rc);
  // The streak joins the previous and the current position; a rolling ball and the save-under way
  // have none.
  if (!saveUnder && ball->state != BALL_ROLLING) {
    ScreenMark a0, a1, b0, b1;
    ProjectScreenCorners(rc, &ball->position, &a0, &a1);
    ProjectScreenCorners(rc, &ball->previousPosition, &b0, &b1);
    TintPolygon poly{};
    // The order runs round the outline; a0, a1, b0, b1 would give a quad that crosses itself.
    const ScreenMark corners[4] = {a0, b0, b1, a1};
    for (int32_t i = 0; i < 4; ++i) poly.v[i] = {corners[i].x, corners[i].y, corners[i].depth};
    poly.count = 4;
    // Both ends must be in front of the camera and the corners in the frame; a streak that leaves
    // it is skipped, not clipped.
    if (ScreenPointsInFrame(corners, 4) && a0.depth > 0.0f && b0.depth > 0.0f) {
      SetTintRow(rc, streakRow ? 8 : 10);
      rc->ShadePolygonZ(&poly);
      RECT box = {std::min({a0.x, a1.x, b0.x, b1.x}), std::min({a0.y, a1.y, b0.y, b1.y}),
                  std::max({a0.x, a1.x, b0.x, b1.x}) + 1, std::max({a0.y, a1.y, b0.y, b1.y}) + 1};
      box = ClipToFrame(box);
      if (!IsEmpty(box)) {
        // The streak lands in the back image; the front keeps it for later restores.
        for (int32_t y = box.top; y < box.bottom; ++y)
          std::memcpy(g_FrameBuffer.bits + static_cast<size_t>(y) * g_FrameBuffer.width + box.left,
                      g_FrameBuffer.backBits + static_cast<size_t>(y) * g_FrameBuffer.width + box.left,
                      static_cast<size_t>(box.right - box.left));
      }
    }
  }
  bs->position = ball->position;
  // The shadow stays on the ground below the ball, not at its height.
  ss->position = ball->groundPoint;
  const int32_t limit = (g_FrameBuffer.width > 480 && RoundGetViewMode() == VIEW_GREEN) ? 16 : 8;
  if (saveUnder) {
    if (restore) {
      if (view->saveUnder[1] != nullptr && !IsEmpty(view->shadowRect)) g_FrameBuffer.PutBackRect(&view->shadowRect, view->saveUnder[1]);
      if (view->saveUnder[0] != nullptr && !IsEmpty(view->ballRect)) g_FrameBuffer.PutBackRect(&view->ballRect, view->saveUnder[0]);
      Show(dc, view->shadowRect);
      Show(dc, view->ballRect);
    }
    // Emptied after the put-back, so a call that skips drawing leaves nothing to put back the next
    // time.
    view->shadowRect = kEmpty;
    view->ballRect = kEmpty;
    if (skipDraw || view->saveUnder[0] == nullptr || view->saveUnder[1] == nullptr) return;
    // The save-under buffers hold 288 bytes: a 16 x 18 area at most.
    if (rc->SelectSpriteTexture(view->shadowGroup->baseTexture))
      rc->DrawGroundSpriteSaveUnder(ss, &view->shadowRect, 1, 1, std::min(limit, 16), std::min(limit + 2, 18),
                                    view->saveUnder[1]);
    if (rc->SelectSpriteTexture(view->ballGroup->baseTexture))
      rc->DrawBillboardSaveUnder(bs, &view->ballRect, 1, std::min(limit, 16), view->saveUnder[0]);
    Show(dc, view->shadowRect);
    Show(dc, view->ballRect);
    return;
  }
  // This way erases from the front image instead of the save-under buffers, and does it after the
  // streak has been copied there, so the streak survives.
  Restore(view->ballRect);
  Restore(view->shadowRect);
  // The restore may have cut into the golfer, who is drawn again before the old areas are shown.
  CourseViewDrawGolfer(view, &view->golfer, nullptr, 0);
  const RECT oldBall = view->ballRect, oldShadow = view->shadowRect;
  Show(dc, oldBall);
  Show(dc, oldShadow);
  view->ballRect = kEmpty;
  view->shadowRect = kEmpty;
  // The old ball has been erased by now, so a ball in the cup simply disappears.
  if (ball->lie == LIE_IN_CUP) return;
  if (rc->SelectSpriteTexture(view->shadowGroup->baseTexture))
    rc->DrawGroundSprite(ss, &view->shadowRect, 1, 1, limit, limit + 2);
  if (ball->lie != LIE_WATER && rc->SelectSpriteTexture(view->ballGroup->baseTexture))
    rc->DrawBillboardZ(bs, &view->ballRect, 1, limit, 0);
  Show(dc, view->shadowRect);
  Show(dc, view->ballRect);
}
