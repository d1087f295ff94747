// Drawing of the course view into the frame buffer: the scene and static HUD into the front
// image, the moving parts into the back image, the play-timer animation, the flying ball,
// and the aim guide (a darkened band along a full-power shot's predicted flight).
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "round/viewutil.h"

class CRenderContext;
class CDibSurface;
struct CCourseView;
struct CBall;
struct Model;
struct ViewSprite;

constexpr uint32_t GOLFER_DRAW_RESTORE = 1;
constexpr uint32_t GOLFER_DRAW_WRITE_Z = 2;

void CourseViewRedraw(CCourseView* view, HDC dc, CDibSurface* frame, int32_t mode);
void CourseViewDrawOverlay(CCourseView* view, HDC dc, int32_t mode);
void CourseViewAnimate(CCourseView* view, HDC dc, int32_t mode);
void CourseViewDrawFlightBall(CCourseView* view, HDC dc, const CBall* ball, int32_t saveUnder,
                              int32_t restore, int32_t skipDraw, int32_t streakRow);
void CourseViewDrawBallAndShadow(CCourseView* view, HDC dc, CDibSurface* frame);
void CourseViewDrawGolfer(CCourseView* view, ViewSprite* sprite, HDC dc, uint32_t flags);
void CourseViewPlaceGolfer(CCourseView* view, const Vec3* ball);
void CourseViewEraseAimLabel(CCourseView* view, HDC dc, int32_t triangle);
void CourseViewBuildObMarkers(CCourseView* view);
void CourseViewBlinkTutorialPicture(CCourseView* view, HDC dc);
int32_t CourseViewRouteLength(const CCourseView* view, int32_t index);
void CourseViewDrawClubPanel(CCourseView* view, HDC dc, int32_t blink);

// HUD texts (static buffers of the game's formatter).
const WCHAR* HudClubName(int32_t club);
// Texture name and text of the lie panel; NULL texture for a lie that shows nothing,
// NULL text for a lie shown without one.
const char* HudLieTexture(int32_t lie);
const WCHAR* HudLieText(int32_t lie);
void HudCupElevationText(WCHAR* out, float cupHeight, float ballHeight);
const WCHAR* HudSlopeWord(int32_t strength);
void HudStrokesText(WCHAR* out, int32_t strokes, int32_t par);

// The aim guide.
constexpr int32_t AIM_GUIDE_POINTS = 50;
struct AimGuidePath {
  ScreenMark points[AIM_GUIDE_POINTS];
  int32_t count;
  RECT bounds;
};
extern AimGuidePath g_AimGuidePath;

void AimGuideDraw(CRenderContext* rc, Model* hole, HDC dc, int32_t recompute);
void CourseViewDrawAimGuide(CRenderContext* rc, Model* hole, HDC dc, AimGuidePath* path,
                            int32_t recompute);
// Traces the path of a full-power straight shot with the current club from the ball.
void AimGuideTrace(CRenderContext* rc, Model* hole, AimGuidePath* path);
void ProjectScreenMark(CRenderContext* rc, const Vec3* point, ScreenMark* out);
