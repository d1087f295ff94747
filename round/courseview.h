// The play view of the hole being played: the hole's terrain and the object bank, route,
// out-of-bounds polygon and play area, aim point and environment, the corner inset map,
// taps, the turn-start club and aim, water relief, and the camera of each view mode.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "renderer/geomquery.h"
#include "renderer/view.h"
#include "round/objy10.h"

class CRenderContext;
struct CBall;

// View modes of the course view and the round.
enum ViewMode : int32_t {
  VIEW_NONE = 0,
  VIEW_NORMAL = 1,
  VIEW_FAR = 2,
  VIEW_FAR_ALT = 3,
  VIEW_TOP = 4,
  VIEW_GREEN = 5,
  VIEW_FLIGHT = 6,
  VIEW_PUTT = 7,
  VIEW_RESTORE = 8,  // argument only: re-apply the current mode
  VIEW_TARGET = 9,
};

constexpr int32_t CLUB_PUTTER = 17;
constexpr int32_t CLUB_COUNT = 18;

// A hole's wind and green slope; the payload of the network environment event.
struct EnvironmentInfo {
  int32_t windDirection;   // AngleIndex 0..1439
  int32_t windSpeed;       // 0..9
  int32_t slopeDirection;  // AngleIndex 0..1439
  int32_t slopeStrength;   // 0..8
};
static_assert(sizeof(EnvironmentInfo) == 16);

// The corner map of the hole: rendered once at hole load, copied onto every 3D frame.
struct InsetMap {
  RECT shown;          // where it is shown on the frame
  int32_t sourceX;     // where it was rendered
  int32_t sourceY;
  int32_t offsetX;     // shown minus source
  int32_t offsetY;
  uint8_t* pixels;     // new[] width x height palette indices, or NULL
};

// A sprite group the view draws itself, with the area it last covered.
struct ViewSprite {
  SpriteGroup* group;
  RECT rect;
  int32_t tintLevel;  // 0 none, else the shade row it is drawn through
};

// Sprites standing on the out-of-bounds polygon.
struct ObMarkerList {
  int32_t count;
  Vec3* positions;  // new[] count points, or NULL
  int32_t texture;  // "ob_mark"
  float width;      // 1.0
  float height;     // 1.5
};

constexpr int32_t SAVE_UNDER_BYTES = 288;

struct CCourseView {
  Model* holeModel;
  Model* objectBank;
  CRenderContext* renderer;
  FaceGroup* arrowGroup;
  FaceGroup* circleGroup;
  InsetMap inset;
  HoleHeader header;
  int32_t wallTexture;
  Vec3 aimPoint;
  EnvironmentInfo environment;
  Camera insetCamera;
  int32_t redraw;
  ViewSprite golfer;
  SpriteGroup* ballGroup;
  SpriteGroup* shadowGroup;
  SpriteGroup* flagGroup;
  RECT ballRect;
  RECT shadowRect;
  int32_t active;
  int32_t flagVisible;
  int32_t shotWord;
  Vec3 predictedRest;
  uint8_t* saveUnder[2];
  ObMarkerList obMarkers;
  CFaceGrid faceGrid;
};

extern CCourseView g_CourseView;
// The carry of the last aim, truncated (shown on the HUD).
extern int32_t g_aimCarryYards;

void CourseViewInit(CCourseView* view);
void CourseViewSetRenderContext(CCourseView* view, CRenderContext* rc);
// 1 when hole n (1..18) is loaded; 0 for hole 0, or after "Can't Load Hole [%d]".
int32_t CourseViewLoadHole(CCourseView* view, int32_t hole);
int32_t CourseViewBuildScene(CCourseView* view, const uint8_t* chunk, uint32_t size);
void CourseViewFreeHole(CCourseView* view);
void CourseViewRelease(CCourseView* view);
void CourseViewBuildInset(CCourseView* view, int32_t width, int32_t height);
void CourseViewRenderInset(CCourseView* view, int32_t width, int32_t height);
// The point where the camera ray through screen (x, y) meets y = height; NULL when the ray
// runs parallel to it (out then holds the ray's point on the image plane).
Vec3* CourseViewScreenToGround(CCourseView* view, Vec3* out, float height, int32_t x, int32_t y);
void CourseViewTap(CCourseView* view, int32_t x, int32_t y);
void CourseViewTapTopMap(CCourseView* view, int32_t x, int32_t y);
void CourseViewSetAim(CCourseView* view, const Vec3* ball, int32_t club, int32_t send);
void CourseViewAimAt(CCourseView* view, const Vec3* ball);
void CourseViewPrepareShot(CCourseView* view, CBall* ball);
int32_t CourseViewRoutePointIndex(const CCourseView* view, const Vec3* point, float length);
// Route point i (clamped into the route); 0 when the hole has no route.
int32_t CourseViewGetRoutePoint(const CCourseView* view, int32_t i, Vec3* out);
int32_t CourseViewGetPinPoint(const CCourseView* view, Vec3* out);
float CourseViewDistanceToPin(const CCourseView* view, const Vec3* point);
void CourseViewDropBall(CCourseView* view, CBall* ball, int32_t avoidLie);
// Most unit steps the water relief walks in one direction.
constexpr int32_t DROP_WALK_MAX_STEPS = 2000;

// Cameras of the view modes.
void CourseViewPlaceCamera(CCourseView* view, int32_t mode, const CBall* ball);
void CameraFitTopView(CRenderContext* rc, Vec3* a, Vec3* b, float elevationDegrees,
                      const Box3* bounds);
void CameraSeparatePoints(Vec3* a, Vec3* b);
void CourseViewFlightCamera(CCourseView* view);
