// Small routines the course view, its drawing, the round and the swing control share:
// redraw requests, the animation's interval timers, inset placement, marker colours,
// camera moves, screen points, the fatal box, registry access and the course markers.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/geompool.h"
#include "renderer/view.h"

class CRenderContext;
struct CCourseView;
struct InsetMap;
struct ObMarkerList;

// Slots: 0 the 500 ms blink, 1 the golfer's idle pose, 2 the idle voices, 3 the status strip.
struct IntervalTimers {
  uint32_t lastTick[4];
  int32_t period[4];
  uint32_t phase[4];
};
static_assert(sizeof(IntervalTimers) == 48);
extern IntervalTimers g_IntervalTimers;

struct CourseMarkerRecord {
  uint32_t shown;
  Vec3 position;
  uint8_t unused[12];
};
static_assert(sizeof(CourseMarkerRecord) == 28);

struct CourseMarkers {
  uint32_t texture;
  CourseMarkerRecord markers[3];
};
extern CourseMarkers g_CourseMarkers;

enum MarkerColour : int32_t {
  MARKER_BLUE = 0,
  MARKER_GREEN = 1,
  MARKER_BLACK = 2,
  MARKER_RED = 3,
  MARKER_YELLOW = 4,
};
extern uint8_t g_MarkerColours[5];

// A projected point: screen x, y, half size, depth -1 / camera z.
struct ScreenMark {
  int32_t x;
  int32_t y;
  int32_t half;
  float depth;
};
static_assert(sizeof(ScreenMark) == 16);

void ViewRequestRedraw();
void ViewRefresh();
void ViewInvalidate();
// 1 when every point lies within 0..frame width and 0..frame height (or there are none).
int32_t ScreenPointsInFrame(const ScreenMark* points, int32_t count);

void IntervalTimersInit(IntervalTimers* timers);
int32_t IntervalTimerElapsed(IntervalTimers* timers, int32_t slot);

void ObMarkerListFree(ObMarkerList* list);
void ObMarkerListDraw(const ObMarkerList* list, CRenderContext* rc);
void InsetMapPlace(InsetMap* inset, const RECT* projected);
void InsetMapRotate(InsetMap* inset, CRenderContext* rc, int32_t turn);
uint8_t PlayerColour(int32_t player);
void CourseViewHideMinorGroups(Model* model, int32_t hide);
void MarkerColoursInit();
FaceGroup* ModelGetGroupByHash(const Model* model, uint32_t hash);
void FaceGroupTransform(const FaceGroup* group, const Mat34* m);
void CameraTranslate(Camera* cam, const Vec3* v);
void ProjectScreenCorners(CRenderContext* rc, const Vec3* point, ScreenMark* a, ScreenMark* b);
// 0, or -1 when the Wide triangle would leave the frame.
int32_t DrawDownTriangle(CCourseView* view, uint8_t* bits, int32_t x, int32_t y, uint8_t colour);
void DrawTriangleAtPoint(CCourseView* view, uint8_t* bits, const Vec3* point, uint8_t colour);
void DarkenRect(CRenderContext* rc, uint8_t* bits, const RECT* rect);
void FatalBox(const char* message);

int32_t RegReadString(void* buffer, DWORD sizeBytes, HKEY root, LPCWSTR subkey, LPCWSTR name);
// At most 100 bytes of a value under the game's key, always terminated; a missing value
// shows "Can't Find Ulmex3D Data [%s]", posts the quit message and returns 0.
constexpr int32_t REG_APP_VALUE_BYTES = 100;
int32_t RegReadAppValue(WCHAR* buffer, const char* name);
int32_t RegWriteString(HKEY root, LPCWSTR subkey, LPCWSTR name, LPCWSTR text);

void CourseMarkersReset(CourseMarkers* markers);
void CourseMarkersDraw(CourseMarkers* markers, CRenderContext* rc, HDC dc);
