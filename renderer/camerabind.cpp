// The context's camera: look-at, the camera box, one saved camera, fitting a box into the
// view; screen-point conversions; drawing models, face groups and face ranges.
#include "renderer/camerabind.h"

#include <cmath>
#include <utility>

#include "platform/base/types.h"
#include "renderer/clip.h"
#include "renderer/fixmath.h"
#include "renderer/geompool.h"
#include "renderer/pipeline.h"
#include "renderer/rendercontext.h"
#include "renderer/view.h"

namespace {

// Keeps the context's camera and pushes it into the view globals that projection and drawing read.
// Moving the camera changes only the member; RebuildView has to follow before ProjectPoint sees
// the move, and it loads the camera before building the frustum and copying g_ViewMatrix to
// g_ModelViewMatrix. The fitting loops repeat that cycle after each step. Drawing takes an eye in
// the model's own space and hands face ranges to the selected faceLoop.
void RebuildView(const Camera* cam) {
  ViewSetCamera(cam);
  ViewBuildFrustum();
  g_ModelViewMatrix = g_ViewMatrix;
}

float ClampTo(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

void CRenderContext::SetCameraBox(const Box3* box) { cameraBox = *box; }

void CRenderContext::LookAt(const Vec3* eye, const Vec3* upPoint, const Vec3* target) {
  CameraSet(&camera, eye, target, upPoint);
}

// Up is given as a point 100 units above the eye, not as a direction. A target straight above or
// below the eye would make up and the line of sight parallel.
void CRenderContext::LookAtLevel(const Vec3* eye, const Vec3* target) {
  const Vec3 up = {eye->x, eye->y + 100.0f, eye->z};
  LookAt(eye, &up, target);
}

void CRenderContext::ClampEyeToBox() {
  const Vec3& e = camera.eye;
  const Vec3 c = {ClampTo(e.x, cameraBox.min.x, cameraBox.max.x),
                  ClampTo(e.y, cameraBox.min.y, cameraBox.max.y),
                  ClampTo(e.z, cameraBox.min.z, cameraBox.max.z)};
  // An eye already inside the box leaves the camera untouched.
  if (c.x == e.x && c.y == e.y && c.z == e.z) return;
  CameraMoveTo(&camera, &c);
}

// There is a single save slot, so a second push before PopCamera overwrites the first saved
// camera.
void CRenderContext::PushCamera(const Camera* cam) {
  savedCamera = camera;
  camera = *cam;
  RebuildView(&camera);
}

void CRenderContext::PopCamera() {
  camera = savedCamera;
  RebuildView(&camera);
}

// Steps the camera one unit at a time along its z axis until the fit result flips. If the box fits
// at steps 0 to 2 and not at 3, the camera stays three units further in, at the first position
// that does not fit; starting too close, it stops at the first that does.
void CRenderContext::FitBox(const Box3* box, float width, float height, RECT* rect) {
  bool first = true, remembered = false;
  Vec3 a{}, b{};
  for (int32_t step = 0;; ++step) {
    RebuildView(&camera);
    a = box->min;
    b = box->max;
    ProjectPoint(&a, &g_ModelViewMatrix);
    ProjectPoint(&b, &g_ModelViewMatrix);
    const bool fits = std::fabs(b.x - a.x) < width && std::fabs(b.y - a.y) < height;
    if (first) {
      remembered = fits;
      first = false;
    } else if (fits != remembered) {
      break;
    }
    // Leaving before the move keeps a and b, and so the rectangle, in line with the final camera.
    if (step >= FIT_MAX_STEPS) break;
    CameraMove(&camera, 0.0f, 0.0f, fits ? -1.0f : 1.0f);
  }
  if (rect == nullptr) return;
  int32_t l = FloatToIntSat(a.x), t = FloatToIntSat(a.y);
  int32_t r = FloatToIntSat(b.x), btm = FloatToIntSat(b.y);
  // Projection can swap the order of the two corners, so the edges are sorted.
  if (l > r) std::swap(l, r);
  if (t > btm) std::swap(t, btm);
  *rect = {l, t, r, btm};
}

void CRenderContext::FitModel(const Model* model, float width, float height, RECT* rect) {
  FitBox(&model->bounds, width, height, rect);
}

// Starts at height 10 over the middle of the bounds and backs off until the projected diagonal
// plus margin is below the view height. The result is 0 however the loop ends.
int32_t CRenderContext::FitModelHeight(const Model* model, float margin) {
  const Box3& bx = model->bounds;
  const Vec3 centre = {(bx.min.x + bx.max.x) * 0.5f, 10.0f, (bx.min.z + bx.max.z) * 0.5f};
  CameraMoveTo(&camera, &centre);
  for (int32_t step = 0; step < FIT_MAX_STEPS; ++step) {
    RebuildView(&camera);
    Vec3 a = bx.min, b = bx.max;
    ProjectPoint(&a, &g_ModelViewMatrix);
    ProjectPoint(&b, &g_ModelViewMatrix);
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (std::sqrt(dx * dx + dy * dy) + margin < g_ProjectionInfo.height) break;
    CameraMove(&camera, 0.0f, 0.0f, 1.0f);
  }
  return 0;
}

// The two directions undo each other: with pitch 320, (10, 20) becomes (20, 310) with flag set,
// and clearing flag takes that back to (10, 20).
void CRenderContext::ConvertScreenPoint(int32_t* x, int32_t* y, int32_t flag) const {
  const int32_t ox = *x, oy = *y;
  if (flag) {
    *x = oy;
    *y = WrapSub(pitch, ox);
  } else {
    *x = WrapSub(pitch, oy);
    *y = ox;
  }
}

// A quarter turn about the buffer centre. With a 320 x 480 buffer, (170, 240) goes to (160, 250)
// with flag set and to (160, 230) without.
void CRenderContext::RotateScreenPoint(int32_t* x, int32_t* y, int32_t flag) const {
  const int32_t cx = pitch / 2, cy = bufferHeight / 2;
  const int32_t dx = WrapSub(*x, cx), dy = WrapSub(*y, cy);
  if (flag) {
    *x = WrapSub(cx, dy);
    *y = WrapAdd(cy, dx);
  } else {
    *x = WrapAdd(cx, dy);
    *y = WrapSub(cy, dx);
  }
}

void CRenderContext::ScaleScreenPoint(int32_t* x, int32_t* y) const {
  if (pitch <= 0 || bufferHeight <= 0) return;
  // The products are formed in 64 bits so that they cannot overflow. For 320 x 480, (160, 120)
  // gives (240, 240).
  const int64_t ox = *x, oy = *y;
  *x = static_cast<int32_t>(pitch - (static_cast<int64_t>(pitch) * oy) / bufferHeight);
  *y = static_cast<int32_t>((static_cast<int64_t>(bufferHeight) * ox) / pitch);
}

void CRenderContext::BuildRectFrustum(const RECT* rect, PickRay rays[4], Plane planes[4]) const {
  ViewPickRay(&rays[0], rect->left, rect->top, &camera);
  ViewPickRay(&rays[1], rect->left, rect->bottom, &camera);
  ViewPickRay(&rays[2], rect->right, rect->bottom, &camera);
  ViewPickRay(&rays[3], rect->right, rect->top, &camera);
  // Left, right, top, bottom.
  const int32_t pairs[4][2] = {{1, 0}, {3, 2}, {0, 3}, {2, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    // Each pair crosses a corner ray with the one before it around the rectangle, so the four
    // normals agree on which side is inside.
    Vec3Cross(&planes[i].normal, &rays[pairs[i][0]].direction, &rays[pairs[i][1]].direction);
    planes[i].d = Vec3Dot(&planes[i].normal, &camera.eye);
  }
}

void CRenderContext::DrawModel(const Model* model) {
  ViewBuildFrustum();
  g_ModelViewMatrix = g_ViewMatrix;
  const Vec3 eye = g_EyePosition;
  DrawModelFromEye(model, &eye);
}

void CRenderContext::DrawModelFromEye(const Model* model, const Vec3* eye) {
  if (model == nullptr) return;
  if (renderType == RENDER_TEXTURED_Z_FAST || renderType == RENDER_LIT_TEXTURED)
    ClipSetFarPlane(-FAR_PLANE_DISTANCE);  // the camera z axis points back at the eye
  // Last group first: a group is painted over the ones after it.
  for (int32_t g = model->groupCount - 1; g >= 0; --g) {
    const FaceGroup& fg = model->groups[g];
    if (fg.flags & FACEGROUP_HIDDEN) continue;
    if (fg.texture < 0) {
      flatColour = static_cast<uint32_t>(fg.color);
      FaceLoopFlat(this, fg.firstFace, fg.faceCount, eye);
    } else if (faceLoop != nullptr) {
      SelectTexture(fg.texture);
      faceLoop(this, fg.firstFace, fg.faceCount, eye);
    }
  }
  // Sprites come after all the faces, with the texture chosen per group from its current frame.
  for (int32_t g = 0; g < model->spriteGroupCount; ++g) {
    const SpriteGroup& sg = model->spriteGroups[g];
    if (sg.flags & (SPRITEGROUP_HIDDEN | SPRITEGROUP_OWN_DRAW)) continue;
    if (!SelectSpriteTexture(sg.baseTexture + sg.currentFrame)) break;  // no texture: stop
    if (spriteDrawer == nullptr || g_SpritePool == nullptr) continue;
    // The 64-bit end avoids overflow, and a negative start is skipped without shifting the range:
    // first -2 with count 5 draws sprites 0 to 2.
    const int64_t end = static_cast<int64_t>(sg.firstSprite) + sg.spriteCount;
    for (int64_t i = sg.firstSprite < 0 ? 0 : sg.firstSprite; i < end && i < g_SpriteCount; ++i) {
      const Sprite& s = g_SpritePool[i];
      spriteDrawer(this, &s.position, s.width, s.height);
    }
  }
}

// Unlike DrawModelFromEye, an untextured group also goes through the selected faceLoop.
void CRenderContext::DrawFaceGroup(const FaceGroup* group, const Vec3* eye) {
  if (group == nullptr || (group->flags & FACEGROUP_HIDDEN) || faceLoop == nullptr) return;
  if (group->texture < 0)
    flatColour = static_cast<uint32_t>(group->color);
  else
    SelectTexture(group->texture);
  faceLoop(this, group->firstFace, group->faceCount, eye);
}

// m must be rigid, as its inverse carries the eye into object space: with m moving by 5 along z,
// an eye at z 20 becomes 15. The model-view matrix stays set afterwards.
void CRenderContext::DrawFaceGroupTransformed(const FaceGroup* group, const Mat34* m) {
  Mat34 inverse;
  Mat34InvertRigid(&inverse, m);
  Vec3 objectEye;
  Mat34TransformPoint(&objectEye, &g_EyePosition, &inverse);
  ViewSetObjectTransform(&inverse);
  Mat34 mv;
  Mat34Mul(&mv, m, &g_ViewMatrix);
  g_ModelViewMatrix = mv;
  DrawFaceGroup(group, &objectEye);
}

void CRenderContext::DrawFacesAs(int32_t type, int32_t first, int32_t count, const Vec3* eye) {
  const int32_t recorded = renderType;
  SetRenderType(type);
  if (faceLoop != nullptr) faceLoop(this, first, count, eye);
  // Restored through SetRenderType, the same way it was changed, rather than by assigning the
  // field.
  SetRenderType(recorded);
}
