// Texture selection, sprite groups, point projection, 3D lines and boxes, 2D lines,
// rectangles and markers of the render context.
#include "renderer/drawprim.h"

#include "renderer/billboard.h"
#include "renderer/clip.h"
#include "renderer/fixmath.h"
#include "renderer/geompool.h"
#include "renderer/geomquery.h"
#include "renderer/project.h"
#include "renderer/rasterprim.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"

namespace {

// Built anew for each draw, so a change of the context's target, pitch or height takes effect at
// the next primitive.
RasterTarget Target(const CRenderContext* rc) {
  return {rc->drawTarget, rc->pitch, rc->bufferHeight};
}

uint8_t Flat(const CRenderContext* rc) { return static_cast<uint8_t>(rc->flatColour & 0xFF); }

// The sprites of a group's range that lie in the sprite pool.
template <class Draw>
void EachSprite(const SpriteGroup* group, Draw draw) {
  if (g_SpritePool == nullptr || group->firstSprite < 0) return;
  // Summed in 64 bits so that a large first index plus count cannot overflow. First 10 and count 5
  // in a pool of 12 draws sprites 10 and 11 only.
  const int64_t end = static_cast<int64_t>(group->firstSprite) + group->spriteCount;
  for (int64_t i = group->firstSprite; i < end && i < g_SpriteCount; ++i) draw(g_SpritePool[i]);
}

// The segment clipped against the frustum and projected; false when less than two corners
// remain.
bool ClipProject(CRenderContext* rc, const Vec3* a, const Vec3* b, Vec3* pa, Vec3* pb) {
  // ClipAddPoint stores each corner at the list index equal to the pool count, so the pool has to
  // be empty for the two ends to land in corners 0 and 1. It does not set the list count either.
  ClipPoolReset();
  ClipList in{}, out{};
  ClipAddPoint(&in, a);
  ClipAddPoint(&in, b);
  in.count = 2;
  // The return value is no use here: it is 1 only for 3 or more corners, and a segment wholly
  // inside leaves 2. The count decides.
  ClipSegmentFrustum(&in, &out);
  if (out.count < 2) return false;
  // The clipper treats the segment as a closed two-corner polygon. With a inside and b beyond one
  // plane, the list is a, the crossing, and the crossing again from the way back, so corners 0 and
  // 1 are still the two ends.
  out.corners[out.count] = nullptr;
  // Works in place: the clip vertices hold screen x and y afterwards.
  ProjectClipVertices(rc, &out, &g_ModelViewMatrix);
  *pa = {out.corners[0]->x, out.corners[0]->y, out.corners[0]->z};
  *pb = {out.corners[1]->x, out.corners[1]->y, out.corners[1]->z};
  return true;
}

// Compares the pixel and palette pointers, not what they point at.
bool SameSelection(const TextureSelection& a, const TextureSelection& b) {
  return a.pixels == b.pixels && a.palette == b.palette && a.width == b.width &&
         a.height == b.height && a.log2Width == b.log2Width && a.kind == b.kind;
}

// FloatToIntSat can already return the largest or smallest integer, so adding an offset must not
// wrap the point to the other side of the screen.
int32_t AddSat(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}

}  // namespace

// An index outside the table leaves the former selection in force.
void CRenderContext::SelectTexture(int32_t index) {
  if (index < 0 || g_TextureTable == nullptr || index >= g_TextureCount) return;
  const TextureEntry& e = g_TextureTable[index];
  // The same index is selected again only when its entry still holds the image selected:
  // freeing the table or loading a new image in place makes the old selection stale.
  const TextureSelection key = {e.pixels, e.palette, e.width, e.height, e.log2Width, e.kind};
  // Tested before anything is written, so a repeated selection costs only the comparison.
  if (index == currentTexture && SameSelection(key, selected)) return;
  selected = key;
  const int32_t log2 = TextureDrawLog2(e);
  const int64_t available = e.pixels != nullptr && e.width > 0 && e.height > 0
                             ? static_cast<int64_t>(e.width) * e.height
                             : 0;
  currentTexture = index;
  textureLog2 = log2;
  textureSide = 1 << log2;
  // Multiplied unsigned: side 256 gives mask 65535, and side 65536 wraps to 0 and then to all bits
  // set, where a signed product would overflow.
  textureMask = static_cast<uint32_t>(textureSide) * static_cast<uint32_t>(textureSide) - 1;
  texels = available > 0 ? e.pixels : nullptr;
  texturePalette = e.palette;
  // Any other kind leaves textureKind as the previous texture set it.
  if (e.kind == 0 || e.kind == 1)
    textureKind = 0;
  else if (e.kind == 2 || e.kind == 3)
    textureKind = 1;
}

// Repeats the range check because SelectTexture ignores a bad index silently, and the sprites
// would then be drawn with the previous texture. The colour key is set only on success.
int32_t CRenderContext::SelectSpriteTexture(int32_t index) {
  if (index < 0 || g_TextureTable == nullptr || index >= g_TextureCount) return 0;
  SelectTexture(index);
  if (texels == nullptr) return 0;
  // Textures lie turned in landscape: the first texel of the upright image ends a row there.
  colourKey = landscape ? texels[textureSide - 1] : texels[0];
  return 1;
}

void CRenderContext::DrawSpriteGroup(const SpriteGroup* group) {
  if (group == nullptr || spriteDrawer == nullptr) return;
  // One texture serves the whole group: base 40 at frame 3 selects 43.
  if (!SelectSpriteTexture(group->baseTexture + group->currentFrame)) return;
  EachSprite(group, [this](const Sprite& s) { spriteDrawer(this, &s.position, s.width, s.height); });
}

// Calls its drawer directly, so it works without a spriteDrawer set. The second parameter is
// unused.
void CRenderContext::DrawSpriteGroupZ(const SpriteGroup* group, int32_t) {
  if (group == nullptr) return;
  if (!SelectSpriteTexture(group->baseTexture + group->currentFrame)) return;
  EachSprite(group, [this](const Sprite& s) { DrawSpriteZNear(this, &s.position, s.width, s.height); });
}

void DrawSpriteGroupScaled(CRenderContext* rc, const SpriteGroup* group, int32_t, float factor) {
  if (group == nullptr || rc->spriteDrawer == nullptr) return;
  if (!rc->SelectSpriteTexture(group->baseTexture + group->currentFrame)) return;
  // Scales only the sizes handed to the drawer: width 64 at factor 0.5 is drawn as 32, at the same
  // position, and the pool keeps its values.
  EachSprite(group, [rc, factor](const Sprite& s) {
    rc->spriteDrawer(rc, &s.position, s.width * factor, s.height * factor);
  });
}

// Replaces the point with its projection, without clipping; the context's project function has to
// be set. The transform goes through a local, so input and output stay apart.
void CRenderContext::ProjectPoint(Vec3* p, const Mat34* m) {
  Vec3 c;
  Mat34TransformPoint(&c, p, m);
  project(this, p, &c);
}

void ProjectSegment(CRenderContext* rc, const Vec3* a, const Vec3* b, int32_t outA[2],
                    int32_t outB[2]) {
  // Copies, since ProjectPoint overwrites its argument. Neither end is tested against the frustum,
  // unlike in DrawLine3D.
  Vec3 pa = *a, pb = *b;
  rc->ProjectPoint(&pa, &g_ModelViewMatrix);
  rc->ProjectPoint(&pb, &g_ModelViewMatrix);
  outA[0] = FloatToIntSat(pa.x);
  outA[1] = FloatToIntSat(pa.y);
  outB[0] = FloatToIntSat(pb.x);
  outB[1] = FloatToIntSat(pb.y);
}

void DrawLine3D(CRenderContext* rc, const Vec3* a, const Vec3* b) {
  Vec3 pa, pb;
  if (!ClipProject(rc, a, b, &pa, &pb)) return;
  DrawLineRows(rc, FloatToIntSat(pa.x), FloatToIntSat(pa.y), FloatToIntSat(pb.x),
               FloatToIntSat(pb.y));
}

void CRenderContext::DrawLine3DOffset(const Vec3* a, const Vec3* b, int32_t dx, int32_t dy) {
  Vec3 pa, pb;
  if (!ClipProject(this, a, b, &pa, &pb)) return;
  // The offset is in pixels and comes after the frustum clip, so the moved line may leave the
  // image; DrawLineRaw bounds it again.
  DrawLineRaw(this, AddSat(FloatToIntSat(pa.x), dx), AddSat(FloatToIntSat(pa.y), dy),
              AddSat(FloatToIntSat(pb.x), dx), AddSat(FloatToIntSat(pb.y), dy));
}

void DrawLine3DClipped(CRenderContext* rc, const Vec3* a, const Vec3* b, int32_t dx,
                       int32_t dy, const RECT* rect) {
  Vec3 pa, pb;
  // A null rect draws nothing, and is tested first so that the clip pool is not touched.
  if (rect == nullptr || !ClipProject(rc, a, b, &pa, &pb)) return;
  rc->DrawLineClipped(AddSat(FloatToIntSat(pa.x), dx), AddSat(FloatToIntSat(pa.y), dy),
                      AddSat(FloatToIntSat(pb.x), dx), AddSat(FloatToIntSat(pb.y), dy),
                      rect->left, rect->top, rect->right, rect->bottom);
}

void CRenderContext::DrawQuad3D(const Vec3 corners[4]) {
  // The mask closes the ring: edges 0-1, 1-2, 2-3 and 3-0. Each is clipped on its own, so a quad
  // partly out of view keeps its visible edges.
  for (int32_t i = 0; i < 4; ++i) DrawLine3D(this, &corners[i], &corners[(i + 1) & 3]);
}

// Twelve edges in all; corner i + 4 has to be the one opposite corner i, or the joining edges run
// across the faces.
void DrawBoxEdges(CRenderContext* rc, const Vec3 corners[8]) {
  rc->DrawQuad3D(corners);
  rc->DrawQuad3D(corners + 4);
  for (int32_t i = 0; i < 4; ++i) DrawLine3D(rc, &corners[i], &corners[i + 4]);
}

void DrawBox3D(CRenderContext* rc, const Box3* box) {
  Vec3 corners[8];
  BoxCorners(box, corners);
  DrawBoxEdges(rc, corners);
}

void DrawLineRaw(CRenderContext* rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const RasterTarget t = Target(rc);
  // The bounds are the whole image, with the pitch as its right edge.
  RasterLineWalk(&t, x0, y0, x1, y1, 0, 0, rc->pitch, rc->bufferHeight, Flat(rc));
}

void CRenderContext::DrawLineClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const RasterTarget t = Target(this);
  RasterLineWalk(&t, x0, y0, x1, y1, left, top, right, bottom, Flat(this));
}

void DrawRectOutline(CRenderContext* rc, const RECT* r) {
  if (r == nullptr) return;
  // Right and bottom are line positions themselves: left 10 and right 20 put the upright lines at
  // columns 10 and 20.
  DrawLineRows(rc, r->left, r->top, r->left, r->bottom);
  DrawLineRows(rc, r->left, r->top, r->right, r->top);
  DrawLineRows(rc, r->left, r->bottom, r->right, r->bottom);
  DrawLineRows(rc, r->right, r->top, r->right, r->bottom);
}

void CRenderContext::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const RasterTarget t = Target(this);
  RasterFillRect(&t, left, top, right, bottom, Flat(this));
}

void CRenderContext::TintRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const RasterTarget t = Target(this);
  // Uses the table last set. A lit face loop leaves tintTable at the shade row of its last face,
  // so set it again before tinting with another.
  RasterTintRect(&t, left, top, right, bottom, tintTable);
}

void CRenderContext::DrawMarker(const Vec3* p, int32_t w, int32_t h, int32_t dx, int32_t dy) {
  Vec3 s = *p;
  ProjectPoint(&s, &g_ModelViewMatrix);
  // Visible points have negative camera z. Written as a negated test so that a NaN depth is turned
  // away too.
  if (!(s.z <= -0.0001f)) return;  // not in front of the camera
  const int32_t x = AddSat(FloatToIntSat(s.x), dx), y = AddSat(FloatToIntSat(s.y), dy);
  // The point is the lower right corner: x 100 and w 8 fill from 92 to 100. INT32_MIN has no
  // positive counterpart, so its negation is replaced by INT32_MAX.
  FillRect(AddSat(x, w == INT32_MIN ? INT32_MAX : -w), AddSat(y, h == INT32_MIN ? INT32_MAX : -h),
           x, y);
}

void DrawMarkerAt(CRenderContext* rc, const Vec3* p, int32_t w, int32_t h) {
  rc->DrawMarker(p, w, h, 0, 0);
}
