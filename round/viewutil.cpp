// Redraw requests, interval timers, inset placement, marker colours, screen points, the
// fatal box, registry access under the game's key and the course markers.
#include "round/viewutil.h"

#include <cstring>

#include "renderer/framebuffer.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/courseview.h"
#include "round/screenmode.h"
#include "round/upcalls.h"
#include "round/viewdraw.h"

IntervalTimers g_IntervalTimers;
CourseMarkers g_CourseMarkers;
// Palette indices, not RGB values. They stay 0 until MarkerColoursInit runs, and they hold good
// only for the palette that was in g_Palette at that moment.
uint8_t g_MarkerColours[5];

namespace {

const WCHAR kAppKey[] = u"Software\\Apps\\Zentrik Ulmex";

RECT EmptyRect() { return RECT{0, 0, 0, 0}; }

}  // namespace

// Only marks the view's state and empties the ball rectangle. It does not invalidate the window,
// so a paint has to come from elsewhere, such as ViewRefresh or ViewInvalidate.
void ViewRequestRedraw() {
  g_CourseView.redraw = 1;
  g_CourseView.ballRect = EmptyRect();
}

// UpdateWindow sends the paint message straight to the window procedure, so painting happens
// before this returns. ViewInvalidate leaves the paint to the message loop instead.
void ViewRefresh() {
  if (g_hwndMain == nullptr) return;
  InvalidateRect(g_hwndMain, nullptr, FALSE);
  UpdateWindow(g_hwndMain);
}

void ViewInvalidate() {
  if (g_hwndMain != nullptr) InvalidateRect(g_hwndMain, nullptr, FALSE);
}

// Returns 0 at the first point outside the frame; an empty list counts as inside.
int32_t ScreenPointsInFrame(const ScreenMark* points, int32_t count) {
  const int32_t w = g_ScreenInfo.frameWidth, h = g_ScreenInfo.frameHeight;
  for (int32_t i = 0; i < count; ++i) {
    if (points[i].x < 0 || points[i].x > w || points[i].y < 0 || points[i].y > h) return 0;
  }
  return 1;
}

// Zeroes the periods as well as the ticks and phases, so periods must be set after this call.
void IntervalTimersInit(IntervalTimers* timers) { std::memset(timers, 0, sizeof(*timers)); }

int32_t IntervalTimerElapsed(IntervalTimers* timers, int32_t slot) {
  if (slot < 0 || slot > 3) return 0;
  const uint32_t now = GetTickCount();
  // The unsigned subtraction survives the wrap of the tick counter: a last tick of 0xFFFFFFFB and
  // a current one of 5 give 10.
  const int32_t since = static_cast<int32_t>(now - timers->lastTick[slot]);
  if (since <= timers->period[slot]) return 0;
  // The next interval counts from now, not from when the period ran out, so lateness is not made
  // up by extra firings.
  timers->lastTick[slot] = now;
  // Flips between 0 and -1 from the zeroed start, giving callers an on/off state for blinking.
  timers->phase[slot] = ~timers->phase[slot];
  return 1;
}

// The list owns its positions, which must come from new[]. Clearing the pointer and count makes a
// second call harmless and lets ObMarkerListDraw skip the list.
void ObMarkerListFree(ObMarkerList* list) {
  delete[] list->positions;
  list->positions = nullptr;
  list->count = 0;
}

void ObMarkerListDraw(const ObMarkerList* list, CRenderContext* rc) {
  if (list->count <= 0 || list->positions == nullptr || rc->spriteDrawer == nullptr) return;
  if (!rc->SelectSpriteTexture(list->texture)) return;
  for (int32_t i = 0; i < list->count; ++i)
    rc->spriteDrawer(rc, &list->positions[i], list->width, list->height);
}

void InsetMapPlace(InsetMap* inset, const RECT* projected) {
  const int32_t w = projected->right - projected->left;
  const int32_t h = projected->bottom - projected->top;
  inset->sourceX = projected->left;
  inset->sourceY = projected->top;
  // Places the inset in the top right corner with a 5 pixel margin: a frame 240 wide and an inset
  // 60 wide give left 175 and right 235.
  inset->shown.left = g_ScreenInfo.frameWidth - w - 5;
  inset->shown.top = 5;
  inset->shown.right = inset->shown.left + w;
  inset->shown.bottom = inset->shown.top + h;
  // Adding the offsets to a point in source coordinates gives its place in the inset: with source
  // left 100 and shown left 175, x 110 becomes 185.
  inset->offsetX = inset->shown.left - inset->sourceX;
  inset->offsetY = inset->shown.top - inset->sourceY;
}

void InsetMapRotate(InsetMap* inset, CRenderContext* rc, int32_t turn) {
  // The size before the turn must be read here, because InsetMapPlace overwrites the shown
  // rectangle below.
  const int32_t w = inset->shown.right - inset->shown.left;
  const int32_t h = inset->shown.bottom - inset->shown.top;
  if (inset->pixels == nullptr || w <= 0 || h <= 0) return;
  int32_t sx = inset->sourceX, sy = inset->sourceY;
  rc->RotateScreenPoint(&sx, &sy, turn);
  uint8_t* scratch = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h];
  if (scratch == nullptr) return;
  TxiRotateImage(w, h, inset->pixels, scratch, turn);
  delete[] scratch;
  // The turned image is h wide and w high.
  RECT placed = {sx, sy, sx + h, sy + w};
  InsetMapPlace(inset, &placed);
  if (g_ScreenInfo.wide) {
    // Replaces the offsets InsetMapPlace has just set, so it must follow that call. By now sourceX
    // and sourceY equal placed.left and placed.top.
    inset->offsetX = rc->pitch - placed.top - inset->sourceX;
    inset->offsetY = placed.left - inset->sourceY;
  }
}

// Gives the palette index nearest to the player's colour, or 0 for a player outside 0 to 3 or when
// no palette is set.
uint8_t PlayerColour(int32_t player) {
  static const uint8_t kRgb[4][3] = {{255, 20, 20}, {20, 255, 20}, {20, 20, 255}, {255, 255, 20}};
  if (player < 0 || player > 3 || g_Palette == nullptr) return 0;
  return static_cast<uint8_t>(PaletteNearest(g_Palette, kRgb[player][0], kRgb[player][1], kRgb[player][2]));
}

void CourseViewHideMinorGroups(Model* model, int32_t hide) {
  static const int32_t kMinor[] = {LIE_WILD1, LIE_BRIDGE, LIE_WATER, LIE_FOREST, LIE_GR};
  if (model != nullptr) ModelShowGroups(model, kMinor, 5, 1, hide);
}

void MarkerColoursInit() {
  static const uint8_t kRgb[5][3] = {{0, 0, 255}, {0, 255, 0}, {0, 0, 0}, {255, 0, 0}, {255, 255, 0}};
  for (int32_t i = 0; i < 5; ++i)
    g_MarkerColours[i] = g_Palette == nullptr
                             ? 0
                             : static_cast<uint8_t>(PaletteNearest(g_Palette, kRgb[i][0], kRgb[i][1], kRgb[i][2]));
}

// The result points into the model's own group array, so the caller must not free it or keep it
// beyond the life of that array.
FaceGroup* ModelGetGroupByHash(const Model* model, uint32_t hash) {
  if (model == nullptr || model->groups == nullptr) return nullptr;
  const int32_t i = ModelFindGroupByHash(model, hash);
  if (i < 0 || i >= model->groupCount) return nullptr;
  return &model->groups[i];
}

void FaceGroupTransform(const FaceGroup* group, const Mat34* m) {
  if (group == nullptr) return;
  GeoTransformFaces(group->firstFace, group->faceCount, m);
}

// Moving all three points by the same vector keeps the viewing direction and roll. The axes are
// updated last because they must follow the moved points.
void CameraTranslate(Camera* cam, const Vec3* v) {
  Vec3AddTo(&cam->eye, v);
  Vec3AddTo(&cam->target, v);
  Vec3AddTo(&cam->upPoint, v);
  CameraUpdateAxes(cam);
}

void ProjectScreenCorners(CRenderContext* rc, const Vec3* point, ScreenMark* a, ScreenMark* b) {
  Vec3 c;
  Mat34TransformPoint(&c, point, &g_ModelViewMatrix);
  // Points in front of the camera have negative z, so w is positive there: z of -20 gives 0.05. At
  // z = 0, w becomes 0 and both marks fall around the screen centre.
  const float w = c.z == 0.0f ? 0.0f : -1.0f / c.z;
  const float k = w * g_ProjectionInfo.projectionScale;
  // The gap between the marks shrinks with distance: w 0.05 and scale 400 give k 20 and s 8. The
  // minimum of 2 keeps the marks apart however far the point is.
  int32_t s = static_cast<int32_t>(0.4f * k);
  if (s < 2) s = 2;
  // In landscape the axes swap: view y runs along screen x, and view x along screen y.
  const float px = rc->landscape ? rc->centreX + c.y * k : rc->centreX + c.x * k;
  const float py = rc->landscape ? rc->centreY + c.x * k : rc->centreY - c.y * k;
  // Rounding down to even makes the gap exactly twice s / 2: for s 7, a lies 3 before the point
  // and b 3 after it.
  const int32_t even = s & ~1;
  if (!rc->landscape) {
    *a = {static_cast<int32_t>(px) - s / 2, static_cast<int32_t>(py), s / 2, w};
    *b = {a->x + even, a->y, s / 2, w};
  } else {
    *a = {static_cast<int32_t>(px), static_cast<int32_t>(py) - s / 2, s / 2, w};
    *b = {a->x, a->y + even, s / 2, w};
  }
}

// Takes a frame whose rows are exactly frameWidth bytes apart. Returns -1 when nothing is drawn
// for want of bits, frame size or, in wide mode, room; upright drawing returns 0 even if wholly
// clipped.
int32_t DrawDownTriangle(CCourseView* view, uint8_t* bits, int32_t x, int32_t y, uint8_t colour) {
  (void)view;
  const int32_t w = g_ScreenInfo.frameWidth, h = g_ScreenInfo.frameHeight;
  if (bits == nullptr || w <= 0 || h <= 0) return -1;
  if (!g_ScreenInfo.wide) {
    for (int32_t pair = 0; pair < 5; ++pair) {
      // Each pair of rows is two pixels narrower than the last: x - 5 to x + 4 at the top, x - 1
      // to x at the tip.
      const int32_t from = x - 5 + pair, to = x + 4 - pair;
      for (int32_t r = 0; r < 2; ++r) {
        const int32_t row = y + pair * 2 + r;
        if (row < 0 || row >= h) continue;
        for (int32_t col = from; col <= to; ++col)
          if (col >= 0 && col < w) bits[static_cast<size_t>(row) * w + col] = colour;
      }
    }
    return 0;
  }
  // Wide: pairs of columns from x, spanning the rows y - 5 .. y + 4 and narrowing.
  if (x < 0 || x + 9 >= w || y - 5 < 0 || y + 4 >= h) return -1;
  for (int32_t pair = 0; pair < 5; ++pair) {
    for (int32_t c = 0; c < 2; ++c) {
      const int32_t col = x + pair * 2 + c;
      for (int32_t row = y - 5 + pair; row <= y + 4 - pair; ++row)
        bits[static_cast<size_t>(row) * w + col] = colour;
    }
  }
  return 0;
}

void DrawTriangleAtPoint(CCourseView* view, uint8_t* bits, const Vec3* point, uint8_t colour) {
  if (view->renderer == nullptr) return;
  ScreenMark m;
  ProjectScreenMark(view->renderer, point, &m);
  // The triangle is 10 pixels long, so starting 10 before the point puts the tip's last row or
  // column right next to the mark without covering it.
  if (g_ScreenInfo.wide)
    DrawDownTriangle(view, bits, m.x - 10, m.y, colour);
  else
    DrawDownTriangle(view, bits, m.x, m.y - 10, colour);
}

void DarkenRect(CRenderContext* rc, uint8_t* bits, const RECT* rect) {
  // Level 10 starts 2560 bytes into the table of 256-byte levels, so at least 11 levels must
  // exist.
  if (rc->shadeTable == nullptr || rc->shadeLevels <= 10) return;
  rc->tintTable = rc->shadeTable + 10 * 256;
  // TintRect works on the current draw target, so the caller's target is put back afterwards.
  uint8_t* saved = rc->drawTarget;
  rc->SetDrawTarget(bits);
  rc->TintRect(rect->left, rect->top, rect->right, rect->bottom);
  rc->SetDrawTarget(saved);
}

// Only Abort asks the program to quit, and that merely posts a message. The function returns for
// every button, so callers must be ready to carry on.
void FatalBox(const char* message) {
  const WCHAR* text = C_to_W(message);
  const int r = MessageBoxW(ErrorHWND, text != nullptr ? text : u"", u"Exception Error", MB_ABORTRETRYIGNORE);
  if (r == IDABORT) PostQuitMessage(0);
}

// sizeBytes is the buffer's capacity in bytes, not characters. A value that does not fit makes the
// query fail and gives 0.
int32_t RegReadString(void* buffer, DWORD sizeBytes, HKEY root, LPCWSTR subkey, LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0, size = sizeBytes;
  const LONG r = RegQueryValueExW(key, name, nullptr, &type, static_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? 1 : 0;
}

// The buffer must hold REG_APP_VALUE_BYTES bytes. On failure it is left empty, a quit is posted
// and 0 is returned, but the caller still runs on.
int32_t RegReadAppValue(WCHAR* buffer, const char* name) {
  constexpr int32_t chars = REG_APP_VALUE_BYTES / 2;
  std::memset(buffer, 0, REG_APP_VALUE_BYTES);
  WCHAR wide[64] = {};
  // Widens byte by byte and stops at 63 characters, so the zeroed last element ends the name.
  for (int32_t i = 0; i < 63 && name[i] != 0; ++i) wide[i] = static_cast<uint8_t>(name[i]);
  // One character short of the buffer, so that the text always ends.
  if (!RegReadString(buffer, REG_APP_VALUE_BYTES - 2, HKEY_LOCAL_MACHINE, kAppKey, wide)) {
    // Cleared again because a failed query may have left part of a value behind.
    std::memset(buffer, 0, REG_APP_VALUE_BYTES);
    char text[160];
    StrFormatA(text, "Can't Find Ulmex3D Data [%s]", name);
    UtilErrorBox(text, "Error");
    PostQuitMessage(0);
    return 0;
  }
  buffer[chars - 1] = 0;
  return 1;
}

int32_t RegWriteString(HKEY root, LPCWSTR subkey, LPCWSTR name, LPCWSTR text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root, subkey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return 0;
  DWORD n = 0;
  while (text[n] != 0) ++n;
  // The size is in bytes and includes the closing zero: "abc" is stored as 8 bytes.
  const LONG r = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), (n + 1) * sizeof(WCHAR));
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? 1 : 0;
}

// Clears only the marker records; the texture stays set for the next CourseMarkersDraw.
void CourseMarkersReset(CourseMarkers* markers) {
  std::memset(markers->markers, 0, sizeof(markers->markers));
}

void CourseMarkersDraw(CourseMarkers* markers, CRenderContext* rc, HDC dc) {
  (void)dc;
  if (rc->spriteDrawer == nullptr) return;
  // One texture serves all the markers, so it is selected once, and nothing is drawn if that
  // fails.
  if (!rc->SelectSpriteTexture(static_cast<int32_t>(markers->texture))) return;
  for (const CourseMarkerRecord& m : markers->markers)
    if (m.shown) rc->spriteDrawer(rc, &m.position, 10.0f, 10.0f);
}
