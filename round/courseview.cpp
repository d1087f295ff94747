// The course view: hole loading with the object bank and textures, the inset map, aiming,
// taps, the turn-start club and aim, water relief and the camera of each view mode.
#include "round/courseview.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/recordpack.h"
#include "renderer/framebuffer.h"
#include "renderer/objb.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/shot.h"
#include "round/upcalls.h"
#include "net/netround.h"
#include "round/viewutil.h"

// Keeps the state of one hole in a CCourseView, which the functions here take by pointer. Loading
// fills the models and the route; the route's first point then serves as the tee and its last as
// the cup. Taps and the turn start write a rough aimPoint, and CourseViewSetAim turns it into a
// point at the club's carry from the ball. The cameras read that aim with the ball's launch point
// and leave the result in the render context. CourseViewInit clears the renderer too, so
// CourseViewSetRenderContext has to come after it and before the inset map or a camera is needed.
CCourseView g_CourseView;
int32_t g_aimCarryYards = 0;

namespace {

const WCHAR kObjectBank[] = u"odata.bno";

// Shared by the club choice and the aim, so both work with the same distance. It is the current
// player's own distance, or the table value when there is no current player; a club out of range
// counts as club 0.
float CarryOf(int32_t club) {
  if (club < 0 || club >= CLUB_COUNT) club = 0;
  const PlayerState* p = RoundGetCurrentPlayerState();
  return p != nullptr ? PlayerClubDistance(p, club) : static_cast<float>(ClubDistanceTable[club]);
}

// Written as a negated test so that a NaN length is refused as well as zero. On false the vector
// is left unscaled and the caller has to supply a direction.
bool Unit(Vec3* v) {
  const float len = Vec3Length(v);
  if (!(len > 0.0f) || !std::isfinite(len)) return false;
  Vec3Scale(v, 1.0f / len);
  return true;
}

// Null covers a missing group, an empty one and an index outside the sprite pool;
// CourseViewBuildScene turns it into a failed load.
Sprite* FirstSprite(const SpriteGroup* g) {
  if (g == nullptr || g->spriteCount <= 0 || g->firstSprite < 0 || g->firstSprite >= g_SpriteCount ||
      g_SpritePool == nullptr)
    return nullptr;
  return &g_SpritePool[g->firstSprite];
}

SpriteGroup* OwnSpriteGroup(Model* hole, const char* name) {
  SpriteGroup* g = ModelFindSpriteGroup(hole, HashName(name));
  if (g != nullptr) g->flags |= SPRITEGROUP_OWN_DRAW;
  return g;
}

// Projection width over height (the projection holds them swapped in the Wide style).
float ProjectionRatio(const CRenderContext* rc) {
  (void)rc;
  const float w = g_ProjectionInfo.width, h = g_ProjectionInfo.height;
  return h != 0.0f ? w / h : 1.0f;
}

// Moves the ball to p, because the lookup works from the ball's own position. Callers that still
// need the old position must copy it first.
int32_t LieAt(CBall* ball, const Vec3* p) {
  ball->position = *p;
  return BallLookupLie(ball);
}

// Tests in the x/z plane, with the point cut to whole units to match the 16-bit polygon. A hole
// without a polygon counts as inside everywhere.
bool InsidePolygon(const CCourseView* view, const Vec3* p) {
  const uint32_t n = view->header.stored.obPointCount;
  if (n == 0 || view->header.obPolygon == nullptr) return true;
  PolyCrossState s;
  return PointInPolygon16(&s, static_cast<int32_t>(n), reinterpret_cast<const int16_t*>(view->header.obPolygon),
                          static_cast<int32_t>(p->x), static_cast<int32_t>(p->z)) != 0;
}

// Walks from `from` along dir one unit at a time until the lie is neither `avoid` nor
// outside 1..15; false when the bound is reached first.
bool WalkToLie(CBall* ball, const Vec3* from, const Vec3* dir, int32_t avoid, Vec3* out) {
  Vec3 p = *from;
  for (int32_t i = 0; i < DROP_WALK_MAX_STEPS; ++i) {
    // The step comes before the test, so the start point itself is never the answer. dir must have
    // length 1 for the step bound to be a distance.
    Vec3AddTo(&p, dir);
    const int32_t lie = LieAt(ball, &p);
    if (lie != avoid && lie >= 1 && lie <= 15) {
      *out = p;
      return true;
    }
  }
  return false;
}

// Call after changing rc->camera: it carries the camera into the global view state. The model-view
// matrix becomes the plain view matrix, so the hole is drawn without a transform of its own.
void MakeCurrent(CRenderContext* rc) {
  ViewSetCamera(&rc->camera);
  ViewBuildFrustum();
  g_ModelViewMatrix = g_ViewMatrix;
}

}  // namespace

// Pointers are overwritten, not freed, so a view that holds a hole or save-under buffers must go
// through CourseViewRelease first.
void CourseViewInit(CCourseView* view) {
  view->faceGrid.Free();
  uint8_t* grid = reinterpret_cast<uint8_t*>(&view->faceGrid);
  // Clears the bytes in front of faceGrid, which has its own Free and is kept out of the memset.
  // faceGrid must stay the last member: a field placed after it would not be cleared.
  std::memset(static_cast<void*>(view), 0, static_cast<size_t>(grid - reinterpret_cast<uint8_t*>(view)));
  view->golfer.rect = RECT{0, 0, 0, 0};
}

void CourseViewSetRenderContext(CCourseView* view, CRenderContext* rc) { view->renderer = rc; }

int32_t CourseViewLoadHole(CCourseView* view, int32_t hole) {
  if (hole <= 0) return 0;
  // The old hole goes before the new one is read, so a failed load leaves no hole at all.
  CourseViewFreeHole(view);
  DWORD size = 0;
  BYTE* chunk = nullptr;
  // Hole 7 asks for the chunk H L 0 7 and hole 12 for H L 1 2. A number above 18 leaves chunk null
  // and takes the failure path below.
  if (hole <= 18)
    chunk = CourseReadChunk(PACK_ID('H', 'L', '0' + hole / 10, '0' + hole % 10), &size);
  if (chunk != nullptr && CourseViewBuildScene(view, chunk, size)) {
    // Wind and slope are drawn anew after each successful load; a failed one leaves the previous
    // values in place.
    RandomSeed();
    view->environment.windDirection = RandomInt(1440);
    view->environment.windSpeed = RandomInt(10);
    view->environment.slopeDirection = RandomInt(1440);
    view->environment.slopeStrength = RandomInt(9);
    delete[] chunk;
    return 1;
  }
  delete[] chunk;
  CourseViewFreeHole(view);
  char text[64];
  StrFormatA(text, "Can't Load Hole [%d]", hole);
  FatalBox(text);
  return 0;
}

// Every failure returns 0 with the pieces built so far still in the view; CourseViewLoadHole then
// frees them through CourseViewFreeHole.
int32_t CourseViewBuildScene(CCourseView* view, const uint8_t* chunk, uint32_t size) {
  GeometryCounts bank{};
  // The bank's counts are read first because the hole loader takes them; the bank itself is loaded
  // after the hole.
  if (!ModelReadObjbHeader(kObjectBank, &bank)) return 0;
  view->holeModel = Objy10Load(chunk, size, &view->header, &bank);
  if (view->holeModel == nullptr) return 0;
  Model* hole = view->holeModel;
  // The model borrows the view's grid, which CourseViewFreeHole frees separately.
  hole->grid = &view->faceGrid;
  view->objectBank = ModelLoadObjb(kObjectBank, 0);
  if (view->objectBank == nullptr) return 0;
  view->arrowGroup = ModelGetGroupByHash(view->objectBank, HashName("arrow"));
  view->circleGroup = ModelGetGroupByHash(view->objectBank, HashName("circle"));
  if (view->arrowGroup == nullptr || view->circleGroup == nullptr) return 0;
  Vec3 cup;
  if (!CourseViewGetPinPoint(view, &cup)) return 0;
  Mat34 m;
  Mat34Identity(&m);
  Mat34ScaleUniform(&m, 0.4f);
  // Set after the scaling, so the cup position is used at full size while the circle shrinks to
  // 0.4.
  m.t = cup;
  FaceGroupTransform(view->circleGroup, &m);

  view->wallTexture = TxiFindTextureByName("wall");
  if (view->wallTexture < 0 || g_TextureTable[view->wallTexture].pixels == nullptr) return 0;
  // The wall texture's first pixel becomes the clear value of the frame.
  g_FrameBuffer.clearValue = g_TextureTable[view->wallTexture].pixels[0];

  view->golfer.group = OwnSpriteGroup(hole, "swing");
  view->ballGroup = OwnSpriteGroup(hole, "ball");
  view->shadowGroup = OwnSpriteGroup(hole, "shadow");
  view->flagGroup = OwnSpriteGroup(hole, "holeflag");
  // The result is ignored: a hole without this group still loads, unlike the four groups checked
  // below.
  OwnSpriteGroup(hole, "holecup");
  Sprite* golfer = FirstSprite(view->golfer.group);
  Sprite* ball = FirstSprite(view->ballGroup);
  Sprite* shadow = FirstSprite(view->shadowGroup);
  Sprite* flag = FirstSprite(view->flagGroup);
  if (golfer == nullptr || ball == nullptr || shadow == nullptr || flag == nullptr) return 0;
  golfer->width = 2.0f;
  golfer->height = 4.0f;
  // Ball and shadow get the same size, about 0.41 wide and 0.83 high after the factor 2.5.
  for (Sprite* s : {ball, shadow}) {
    s->width = 0.165105f * 2.5f;
    s->height = 0.330209f * 2.5f;
  }
  flag->position = cup;
  ViewRequestRedraw();
  return 1;
}

// Runs before each load, after a failed one and on release, so it also meets views that are empty
// or half built. Freed pointers are set to null for that reason. Aim, environment and renderer are
// kept.
void CourseViewFreeHole(CCourseView* view) {
  ModelFree(view->holeModel);
  ModelFree(view->objectBank);
  view->holeModel = nullptr;
  view->objectBank = nullptr;
  GeoFreePools();
  delete[] view->inset.pixels;
  view->inset.pixels = nullptr;
  HoleHeaderFree(&view->header);
  ObMarkerListFree(&view->obMarkers);
  view->faceGrid.Free();
  // The groups were looked up in the two models freed above, so they are only forgotten here, not
  // freed.
  view->arrowGroup = nullptr;
  view->circleGroup = nullptr;
  view->golfer.group = nullptr;
  view->ballGroup = nullptr;
  view->shadowGroup = nullptr;
  view->flagGroup = nullptr;
}

// The save-under buffers are released here and not in CourseViewFreeHole, so they outlast a change
// of hole.
void CourseViewRelease(CCourseView* view) {
  view->active = 0;
  delete[] view->saveUnder[0];
  delete[] view->saveUnder[1];
  view->saveUnder[0] = view->saveUnder[1] = nullptr;
  CourseViewFreeHole(view);
}

void CourseViewBuildInset(CCourseView* view, int32_t width, int32_t height) {
  if (view->renderer == nullptr) return;
  // CourseViewRenderInset leaves its top-down camera in the context and in the global matrices;
  // both are put back afterwards.
  const Camera saved = view->renderer->camera;
  CourseViewRenderInset(view, width, height);
  view->renderer->camera = saved;
  MakeCurrent(view->renderer);
}

void CourseViewRenderInset(CCourseView* view, int32_t width, int32_t height) {
  CRenderContext* rc = view->renderer;
  Model* hole = view->holeModel;
  if (rc == nullptr || hole == nullptr || width <= 0 || height <= 0) return;
  const Box3& b = hole->bounds;
  const Vec3 centre = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f};
  // The eye stands 10 above the centre and looks straight down. LookAt takes up as a point, here
  // 10 towards -z, so smaller z is at the top of the map; CourseViewTap relies on this.
  Vec3 eye = {centre.x, centre.y + 10.0f, centre.z};
  Vec3 target = eye;
  target.y -= 10.0f;
  const Vec3 up = {eye.x, eye.y, eye.z - 10.0f};
  rc->LookAt(&eye, &up, &target);
  RECT r;
  rc->FitModel(hole, static_cast<float>(width), static_cast<float>(height), &r);
  view->insetCamera = rc->camera;
  const int32_t oldType = rc->renderType;
  rc->SetRenderType(RENDER_TEXTURED);
  CourseViewHideMinorGroups(hole, 1);
  // Cleared to 0 and not to the wall value, so inset pixels that the hole does not cover hold 0.
  if (g_FrameBuffer.bits != nullptr) std::memset(g_FrameBuffer.bits, 0, static_cast<size_t>(g_FrameBuffer.size));
  MakeCurrent(rc);
  rc->DrawModel(hole);
  CourseViewHideMinorGroups(hole, 0);
  rc->SetRenderType(oldType);
  // The projected rectangle, kept inside the frame.
  const int32_t fw = g_FrameBuffer.width, fh = g_FrameBuffer.height;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > fw) r.right = fw;
  if (r.bottom > fh) r.bottom = fh;
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  // Returning here keeps the previous inset. A failed allocation below instead leaves pixels null,
  // and taps then treat the inset as absent.
  if (w <= 0 || h <= 0 || g_FrameBuffer.bits == nullptr) return;
  InsetMapPlace(&view->inset, &r);
  delete[] view->inset.pixels;
  view->inset.pixels = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h];
  if (view->inset.pixels == nullptr) return;
  // Copied row by row because a frame row is fw bytes long and an inset row only w.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(view->inset.pixels + static_cast<size_t>(y) * w,
                g_FrameBuffer.bits + static_cast<size_t>(r.top + y) * fw + r.left, static_cast<size_t>(w));
}

Vec3* CourseViewScreenToGround(CCourseView* view, Vec3* out, float height, int32_t x, int32_t y) {
  const CRenderContext* rc = view->renderer;
  if (rc == nullptr) return nullptr;
  const Camera& c = rc->camera;
  const float s = g_ProjectionInfo.projectionScale != 0.0f ? g_ProjectionInfo.projectionScale : 1.0f;
  // Camera-plane offsets of the screen point, for the upright or the landscape projection.
  const float cx = rc->landscape ? (static_cast<float>(y) - rc->centreY) / s : (static_cast<float>(x) - rc->centreX) / s;
  // Screen y grows downwards, so the upright case flips its sign. In landscape the two screen axes
  // trade places.
  const float cy = rc->landscape ? (static_cast<float>(x) - rc->centreX) / s : (rc->centreY - static_cast<float>(y)) / s;
  Vec3 p = c.eye;
  Vec3 t;
  Vec3ScaleTo(&t, &c.xAxis, cx);
  Vec3AddTo(&p, &t);
  Vec3ScaleTo(&t, &c.yAxis, cy);
  Vec3AddTo(&p, &t);
  // The camera looks along -zAxis, so p ends up one unit in front of the eye plus the two offsets.
  // A tap on the centre gives offsets 0 and the point eye - zAxis.
  Vec3 z = c.zAxis;
  Vec3Scale(&z, -1.0f);
  Vec3AddTo(&p, &z);
  Line3 line;
  Vec3Sub(&line.direction, &p, &c.eye);
  line.point = c.eye;
  const Plane plane = {{0.0f, 1.0f, 0.0f}, height};
  if (!GeoIntersectHorizontalPlane(out, &plane, &line)) {
    *out = p;
    return nullptr;
  }
  return out;
}

namespace {

// Drops a chosen point onto the ground as the aim, re-aims with the current club and sends.
void AimAtGroundPoint(CCourseView* view, const Vec3* p) {
  Vec3 ground = *p;
  // With no face under the point, the point itself is used, whatever the search left in ground.
  if (view->holeModel != nullptr && GeoFindFaceUnder(view->holeModel, p, &ground) < 0) ground = *p;
  view->aimPoint = ground;
  // Only the heading of the chosen point survives: CourseViewSetAim moves the aim to the club's
  // carry and sends it.
  CourseViewSetAim(view, &g_Ball.position, InfoGetClub(nullptr), 1);
  ViewRefresh();
}

}  // namespace

void CourseViewTap(CCourseView* view, int32_t x, int32_t y) {
  const InsetMap& in = view->inset;
  const RECT& r = in.shown;
  Model* hole = view->holeModel;
  if (hole == nullptr) return;
  // The inset wins over the scene behind it. Right and bottom edges are exclusive.
  if (in.pixels != nullptr && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
    const Box3& b = hole->bounds;
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    float u, v;
    if (!g_ScreenInfo.wide) {
      u = (x - r.left) / w;
      v = (y - r.top) / h;
    } else {
      // The turned inset: its columns run along the hole's length.
      u = (y - r.top) / h;
      // The hole's smallest z lies at the right edge here. With a width of 100, a tap 24 from the
      // left gives (99 - 24) / 100 = 0.75 of the way from min.z to max.z.
      v = (r.right - 1 - x) / w;
    }
    const Vec3 p = {b.min.x + u * (b.max.x - b.min.x), g_Ball.position.y, b.min.z + v * (b.max.z - b.min.z)};
    AimAtGroundPoint(view, &p);
    return;
  }
  Vec3 p;
  CourseViewScreenToGround(view, &p, g_Ball.position.y, x, y);
  Vec3 d;
  Vec3Sub(&d, &p, &g_Ball.position);
  // zAxis points back towards the viewer, so a positive product means the point lies on the near
  // side of the ball. It is mirrored through the ball to keep the aim ahead: ball x 100 and tapped
  // x 103 give 97.
  if (view->renderer != nullptr && Vec3Dot(&d, &view->renderer->camera.zAxis) > 0.0f) {
    p.x = g_Ball.position.x - d.x;
    p.z = g_Ball.position.z - d.z;
  }
  AimAtGroundPoint(view, &p);
}

// Takes the point as tapped, without the mirroring of CourseViewTap, so an aim back behind the
// ball is possible from the map.
void CourseViewTapTopMap(CCourseView* view, int32_t x, int32_t y) {
  if (view->holeModel == nullptr) return;
  Vec3 p;
  CourseViewScreenToGround(view, &p, g_Ball.position.y, x, y);
  AimAtGroundPoint(view, &p);
}

// aimPoint is both input and output: its heading from the ball is kept, its distance replaced by
// the carry. With an aim 30 along x and -40 along z from the ball and a carry of 200, the unit
// vector is (0.6, 0, -0.8) and the new aim is ball + (120, 0, -160). ball must not point at
// aimPoint, which is overwritten before ball is added.
void CourseViewSetAim(CCourseView* view, const Vec3* ball, int32_t club, int32_t send) {
  if (club < 0 || club >= CLUB_COUNT) club = 0;
  Vec3 d = view->aimPoint;
  d.y = ball->y;
  Vec3Sub(&d, &d, ball);
  if (!Unit(&d)) {
    // No horizontal direction: towards the cup, else along the direction of play.
    Vec3 cup;
    if (CourseViewGetPinPoint(view, &cup)) {
      Vec3Sub(&d, &cup, ball);
      d.y = 0.0f;
    }
    if (!Unit(&d)) d = Vec3{0.0f, 0.0f, -1.0f};
  }
  const float carry = CarryOf(club);
  Vec3ScaleTo(&view->aimPoint, &d, carry);
  Vec3AddTo(&view->aimPoint, ball);
  g_aimCarryYards = static_cast<int32_t>(carry);
  if (send) {
    NetAimInfo info = {view->aimPoint, club};
    NetSendAim(&info);
  }
}

// Refits the aim to the selected club locally, without sending it.
void CourseViewAimAt(CCourseView* view, const Vec3* ball) { CourseViewSetAim(view, ball, InfoGetClub(nullptr), 0); }

void CourseViewPrepareShot(CCourseView* view, CBall* ball) {
  const int32_t lie = BallLookupLie(ball);
  // On a known lie the ball is set on the ground, and that spot becomes the launch point which the
  // cameras and the water relief read later.
  if (lie != LIE_NONE) {
    ball->position.y = ball->groundPoint.y;
    ball->launchPoint = ball->position;
    ball->previousPosition = ball->position;
  }
  Vec3 cup;
  if (!CourseViewGetPinPoint(view, &cup)) return;
  const Vec3 ground = ball->position;
  if (lie == LIE_GREEN) {
    view->aimPoint = cup;
    view->aimPoint.y = ground.y;
    InfoSetClub(CLUB_PUTTER);
    CourseViewSetAim(view, &ground, CLUB_PUTTER, 1);
    // The flag is hidden for putts from less than 10 units.
    view->flagVisible = CourseViewDistanceToPin(view, &ground) >= 10.0f ? 1 : 0;
    return;
  }
  view->flagVisible = 1;
  // Cut to whole units, then compared with <=, so the club must carry further than that: at 150.9
  // a carry of 150 is refused and 151 accepted. The search runs down from 16 and ends at club 0 if
  // none reaches.
  const float distance = static_cast<float>(static_cast<int32_t>(CourseViewDistanceToPin(view, &ground)));
  int32_t club = 16;
  while (club > 0 && CarryOf(club) <= distance) --club;
  const float carry = CarryOf(club);
  // Aims along the route instead of straight at the cup: the route point whose distance best
  // matches the carry is taken, then refined on the stretch from the point before it.
  const int32_t i = CourseViewRoutePointIndex(view, &ground, carry);
  Vec3 far;
  CourseViewGetRoutePoint(view, i, &far);
  if (i > 0) {
    Vec3 near;
    CourseViewGetRoutePoint(view, i - 1, &near);
    int32_t steps = 4;
    CourseViewRoutePointAt(carry, &ground, &far, &near, &steps);
  }
  view->aimPoint = far;
  // Clears the lowest bit, so 7 becomes 6. The carry may change with it, which is why
  // CourseViewSetAim works it out again for the final club.
  club &= ~1;
  if (club < 0) club = 0;
  if (club > 16) club = 16;
  InfoSetClub(club);
  CourseViewSetAim(view, &ground, club, 1);
}

int32_t CourseViewRoutePointIndex(const CCourseView* view, const Vec3* point, float length) {
  const int32_t n = static_cast<int32_t>(view->header.stored.routePointCount);
  if (n <= 0 || view->header.routePoints == nullptr) return 0;
  int32_t best = -1;
  float bestDiff = 1000.0f;
  for (int32_t i = 0; i < n; ++i) {
    const Vec3& r = view->header.routePoints[i];
    // Only points with a smaller z than the given one count as ahead, since play runs towards -z.
    if (!(r.z < point->z)) continue;
    const float diff = std::fabs(Vec3Distance(&r, point) - length);
    // For a length of 200, points ahead at 150 and 230 differ by 50 and 30, so the second wins. A
    // tie keeps the earlier point, and a difference of 1000 or more is never taken.
    if (diff < bestDiff) {
      bestDiff = diff;
      best = i;
    }
  }
  // With nothing ahead, the last route point, the cup, is used.
  return best >= 0 ? best : n - 1;
}

int32_t CourseViewGetRoutePoint(const CCourseView* view, int32_t i, Vec3* out) {
  const int32_t n = static_cast<int32_t>(view->header.stored.routePointCount);
  if (n <= 0 || view->header.routePoints == nullptr) {
    *out = Vec3{0.0f, 0.0f, 0.0f};
    return 0;
  }
  if (i < 0) i = 0;
  if (i >= n) i = n - 1;
  *out = view->header.routePoints[i];
  return 1;
}

// The cup is the last route point. Without a route the result is 0 and out is the origin.
int32_t CourseViewGetPinPoint(const CCourseView* view, Vec3* out) {
  return CourseViewGetRoutePoint(view, static_cast<int32_t>(view->header.stored.routePointCount) - 1, out);
}

// Measures in three dimensions, so a height difference counts too.
float CourseViewDistanceToPin(const CCourseView* view, const Vec3* point) {
  Vec3 cup;
  CourseViewGetPinPoint(view, &cup);
  return Vec3Distance(&cup, point);
}

void CourseViewDropBall(CCourseView* view, CBall* ball, int32_t avoidLie) {
  // Copied because each probe moves ball->position, while both walks must start from where the
  // ball came to rest.
  const Vec3 rest = ball->position;
  Vec3 tee;
  CourseViewGetRoutePoint(view, 0, &tee);
  Vec3 dir;
  // The first walk goes back towards the launch point. If it finds no lie, or one outside the
  // polygon, the second goes towards the tee.
  Vec3Sub(&dir, &ball->launchPoint, &rest);
  dir.y = 0.0f;
  if (!Unit(&dir)) {
    Vec3Sub(&dir, &tee, &rest);
    dir.y = 0.0f;
    if (!Unit(&dir)) dir = Vec3{0.0f, 0.0f, 1.0f};
  }
  Vec3 p;
  bool found = WalkToLie(ball, &rest, &dir, avoidLie, &p);
  if (!found || !InsidePolygon(view, &p)) {
    Vec3Sub(&dir, &tee, &rest);
    dir.y = 0.0f;
    if (!Unit(&dir)) dir = Vec3{0.0f, 0.0f, 1.0f};
    found = WalkToLie(ball, &rest, &dir, avoidLie, &p);
  }
  if (!found) {
    // Nowhere to drop along either way: the ball goes back where the shot started.
    LieAt(ball, &ball->launchPoint);
    return;
  }
  Vec3 more;
  // Goes 10 units past the first accepted lie: one found 35 units from the rest point puts the
  // ball at 45.
  Vec3ScaleTo(&more, &dir, 10.0f);
  Vec3AddTo(&p, &more);
  LieAt(ball, &p);
}

// Cameras.

void CourseViewPlaceCamera(CCourseView* view, int32_t mode, const CBall* ball) {
  CRenderContext* rc = view->renderer;
  // VIEW_RESTORE has no camera of its own, so the caller must pass the mode it stands for.
  if (rc == nullptr || mode < VIEW_NORMAL || mode > VIEW_TARGET || mode == VIEW_RESTORE) return;
  Vec3 eye = ball->launchPoint;
  Vec3 target = view->aimPoint;
  const bool onGreen = ball->lie == LIE_GREEN;
  // On the green these four modes share the putting camera; the top, green and flight views stay
  // as asked.
  if ((mode == VIEW_NORMAL || mode == VIEW_TARGET || mode == VIEW_FAR || mode == VIEW_FAR_ALT) && onGreen)
    mode = VIEW_PUTT;
  Camera& cam = rc->camera;
  switch (mode) {
    case VIEW_NORMAL:
    case VIEW_TARGET:
    case VIEW_FAR:
    case VIEW_FAR_ALT: {
      eye.y += 4.5f;
      // The target is always 1 below the eye, so the downward tilt does not depend on the height
      // of the aim.
      target.y = eye.y - 1.0f;
      const Vec3 up = {eye.x, eye.y + 10.0f, eye.z};
      rc->LookAt(&eye, &up, &target);
      if (mode == VIEW_FAR || mode == VIEW_FAR_ALT) {
        CameraMove(&cam, 0.0f, 4.5f, 22.0f);
        break;
      }
      CameraMove(&cam, 0.0f, -1.0f, 9.855f * ProjectionRatio(rc));
      if (mode == VIEW_TARGET) {
        // Negative z moves forward, by 80% of the way to the target: 80 units when it is 100 away.
        CameraMove(&cam, 0.0f, 4.0f, -0.8f * Vec3Distance(&cam.target, &cam.eye));
        rc->ClampEyeToBox();
      }
      FaceHit hit = {-1, -1, {0.0f, 0.0f, 0.0f}};
      if (view->holeModel != nullptr && GeoFindHighestFace(view->holeModel, &cam.eye, &hit) &&
          hit.point.y > cam.eye.y - 0.5f) {
        // Keeps the eye at least 0.5 above the ground. With ground at 12 and the eye at 11, lift
        // is 1.5: the eye rises to 12.5 and the target drops by 4.5 to tilt the view down. The
        // axes must then be rebuilt, as both points were changed directly.
        const float lift = hit.point.y + 0.5f - cam.eye.y;
        cam.eye.y += lift;
        cam.target.y -= 3.0f * lift;
        CameraUpdateAxes(&cam);
      }
      break;
    }
    case VIEW_TOP: {
      // Local copies, because CameraFitTopView changes the points it is given.
      Vec3 a = ball->position, b;
      CourseViewGetPinPoint(view, &b);
      const Box3 bounds = view->holeModel != nullptr ? view->holeModel->bounds : Box3{};
      CameraFitTopView(rc, &a, &b, 30.0f, &bounds);
      break;
    }
    case VIEW_GREEN: {
      Vec3 cup;
      CourseViewGetPinPoint(view, &cup);
      Vec3 d;
      Vec3Sub(&d, &ball->launchPoint, &cup);
      if (!Unit(&d)) d = Vec3{0.0f, 0.0f, 1.0f};
      // The eye is 8 above the cup and one unit towards the launch point, so it looks almost
      // straight down. The up point on the far side puts the direction of play at the top.
      const Vec3 e = {cup.x + d.x, cup.y + d.y + 8.0f, cup.z + d.z};
      const Vec3 up = {cup.x - d.x, cup.y - d.y + 8.0f, cup.z - d.z};
      rc->LookAt(&e, &up, &cup);
      break;
    }
    case VIEW_FLIGHT:
      CourseViewFlightCamera(view);
      break;
    case VIEW_PUTT: {
      // Copied before the eye is raised, so up ends 10 above the launch point and 7 above the eye.
      Vec3 up = eye;
      eye.y += 3.0f;
      target.y += 0.8f;
      up.y += 10.0f;
      rc->LookAt(&eye, &up, &target);
      CameraMove(&cam, 0.0f, 0.0f, 7.42f * ProjectionRatio(rc));
      break;
    }
    default:
      return;
  }
  MakeCurrent(rc);
}

void CameraSeparatePoints(Vec3* a, Vec3* b) {
  if (Vec3Distance(a, b) < 70.0f) {
    Vec3 d;
    Vec3Sub(&d, b, a);
    if (!Unit(&d)) d = Vec3{0.0f, 0.0f, -1.0f};
    // Points closer than 70 are spread by moving b away from a along their line, so a short
    // distance does not bring the camera too near.
    Vec3ScaleTo(b, &d, 70.0f);
    Vec3AddTo(b, a);
  }
  // Leaves a with the larger z, as CameraFitTopView needs. Only z is swapped, which does not alter
  // the distance between the points.
  if (b->z > a->z) std::swap(a->z, b->z);
}

void CameraFitTopView(CRenderContext* rc, Vec3* a, Vec3* b, float elevationDegrees, const Box3* bounds) {
  CameraSeparatePoints(a, b);
  const float denom = g_ProjectionInfo.height - static_cast<float>(rc->viewportOffsetY);
  const float aspect = g_ProjectionInfo.aspect != 0.0f ? g_ProjectionInfo.aspect : 1.0f;
  const float h = 0.5f * MathAtan(denom != 0.0f ? 2.0f * g_ProjectionInfo.focalLength / aspect / denom : 0.0f);
  const float sh = std::sin(h), ch = std::cos(h);
  a->y = b->y;
  const float d = Vec3Distance(a, b);
  const AngleIndex angle = AngleFromDegrees(elevationDegrees);
  const float c = AngleCos(angle), s = AngleSin(angle);
  const float u = sh != 0.0f && ch != 0.0f ? s * d * sh / ch : 0.0f;
  const float w = u + c * d;
  // k is how far the target lies from a. With u = 0, w is c * d and k is d / 2, the midpoint; a
  // larger u pulls the target towards a.
  const float k = c * d != 0.0f ? (w * 0.5f - u) / (c * d) * d : 0.0f;
  const Vec3 target = {(bounds->min.x + bounds->max.x) * 0.5f, b->y, a->z - k};
  const float r = (sh != 0.0f ? w / sh * 0.5f * ch : 0.0f) - (d - k) * s + 20.0f;
  // The angle is measured from the vertical: at 30 degrees and r = 100 the eye is about 86.6 above
  // the target and 50 behind it.
  const Vec3 eye = {target.x, target.y + r * c, target.z + r * s};
  const Vec3 up = {eye.x, eye.y + 10.0f, eye.z - 10.0f};
  rc->LookAt(&eye, &up, &target);
}

void CourseViewFlightCamera(CCourseView* view) {
  CRenderContext* rc = view->renderer;
  if (rc == nullptr) return;
  const Vec3 p = view->predictedRest;
  Vec3 cup;
  CourseViewGetPinPoint(view, &cup);
  float cx = p.x, hw = 0.0f;
  if (view->holeModel != nullptr) {
    const Box3& b = view->holeModel->bounds;
    cx = (b.min.x + b.max.x) * 0.5f;
    hw = (b.max.x - b.min.x) * 0.5f;
  }
  // The view from behind the cup, choice 2, is offered only when the ball will rest within 100 of
  // it. The draw is random, so two calls for the same shot can differ.
  int32_t choice = Vec3Distance(&cup, &p) < 100.0f ? RandomInt(3) : RandomInt(2);
  // Rest points in the outer quarter on either side always get the default view. With bounds from
  // 0 to 200, cx and hw are 100, so x = 160 lies outside 50..150.
  if (p.x < cx - hw * 0.5f || p.x > cx + hw * 0.5f) choice = 0;
  if (choice == 1) {
    // Looks down from 40 above and 25 behind the rest point.
    const Vec3 eye = {p.x, p.y + 40.0f, p.z + 25.0f};
    const Vec3 up = {eye.x, eye.y, eye.z - 100.0f};
    rc->LookAt(&eye, &up, &p);
  } else if (choice == 2) {
    Vec3 d;
    Vec3Sub(&d, &cup, &p);
    if (!Unit(&d)) d = Vec3{0.0f, 0.0f, -1.0f};
    d.y = 0.0f;
    // The eye stands past the cup on the line from the rest point and looks back over the cup at
    // it.
    const Vec3 eye = {cup.x + 20.0f * d.x, cup.y + 10.0f, cup.z + 20.0f * d.z};
    const Vec3 up = {eye.x, eye.y + 100.0f, eye.z};
    rc->LookAt(&eye, &up, &p);
  } else {
    // The eye stands on the hole's centre line, 30 further along the direction of play, and looks
    // back at the landing area.
    const Vec3 eye = {cx, p.y + 12.0f, p.z - 30.0f};
    const Vec3 target = {p.x + 5.0f, p.y + 10.0f, p.z};
    const Vec3 up = {eye.x, eye.y + 100.0f, eye.z};
    rc->LookAt(&eye, &up, &target);
  }
}
