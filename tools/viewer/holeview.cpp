/*
 * Renders one hole of a course to two PNG files, a view from the tee and one from above. Textures
 * are loaded first into a global table, then the hole's record becomes a model and a header, and
 * each shot sets up the shared render context, places the camera, draws and frees its buffers.
 * Textures, geometry pools and context are global state, so the code handles one hole at a time
 * and releases everything on the way out.
 */
#include "tools/viewer/holeview.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/mmfile.h"
#include "library/recordpack.h"
#include "renderer/geompool.h"
#include "renderer/geomquery.h"
#include "renderer/pipeline.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"
#include "round/objy10.h"
#include "tools/packlib/packlib.h"
#include "tools/viewer/pngwrite.h"

namespace {

// A record of a pack held in memory (new[] buffer), or null.
BYTE* FindRecord(const packlib::Bytes& pack, DWORD id, DWORD* size) {
  // The stream is only needed for the search; the record comes back in its own buffer, which the
  // caller must delete[].
  MMFILE* s = mmopenmem(pack.data(), static_cast<DWORD>(pack.size()), "rb");
  if (s == nullptr) return nullptr;
  BYTE* data = PackFindRecord(s, id, size);
  mmclose(s);
  return data;
}

// The table must be sized before images are loaded into it, and the course's own textures then
// extend it. A course without an EXTX record is normal and succeeds. On failure the table may be
// partly filled; the caller frees it.
bool LoadPackAndCourseTextures(const std::string& packPath, const packlib::Bytes& course, std::string* error) {
  packlib::Bytes pack;
  if (!packlib::ReadHostFile(packPath, &pack, error)) return false;
  DWORD size = 0;
  BYTE* image = FindRecord(pack, PackId("FILE"), &size);
  if (image == nullptr) {
    *error = packPath + ": no FILE record";
    return false;
  }
  bool ok = TxiAllocTable(TxiCountPacked(image, size)) && TxiLoadPacked(image, size, 0);
  delete[] image;
  if (!ok) {
    *error = packPath + ": not a packed texture image";
    return false;
  }
  BYTE* extra = FindRecord(course, PackId("EXTX"), &size);
  if (extra != nullptr) {
    ok = TxiGrowTable(TxiCountPacked(extra, size)) && TxiLoadPacked(extra, size, 0);
    delete[] extra;
    if (!ok) {
      *error = "the course's EXTX record is not a packed texture image";
      return false;
    }
  }
  return true;
}

void HideGroup(Model* model, const char* name) {
  // A model without a group of this name is left as it is.
  if (SpriteGroup* g = ModelFindSpriteGroup(model, HashName(name))) g->flags |= 2;
}

// Renders the model from a camera into a PNG.
bool Shoot(Model* model, const Vec3& eye, const Vec3& target, const Vec3& up, bool sky, const std::string& path,
           std::string* error) {
  CRenderContext& rc = g_RenderContext;
  const int32_t w = 240, h = 296;
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
  ViewerSetUpContext(&rc, frame.data(), w, h);
  // Has to follow ViewerSetUpContext, which selects a different render type.
  rc.SetRenderType(RENDER_LIT_TEXTURED);
  rc.litBaseColour = 215;
  ViewerPlaceCamera(&rc, eye, target, up);
  const int32_t wall = TxiFindTexture(HashName("wall"));
  // Clears to the first texel of "wall", or to index 0 if that texture is absent or has no pixels.
  const uint8_t clear = wall >= 0 && g_TextureTable[wall].pixels ? g_TextureTable[wall].pixels[0] : 0;
  std::memset(frame.data(), clear, frame.size());
  // The sky as the round draws it behind a 3D view: "wall" over the upper half and 30 rows.
  if (sky && wall > 0) {
    // The sky goes in before the model so that the model paints over it. The rectangle ends at row
    // 296 / 2 + 30 = 178.
    RECT rect = {0, 0, w, h / 2 + 30};
    rc.SelectTexture(wall);
    rc.BlitTexture(&rect);
  }
  rc.ClearZBuffer();
  rc.DrawModel(model);
  const bool ok = WritePalettedPng(path, frame.data(), w, h, w, g_Palette, 0, error);
  // Runs whether or not the PNG was written; the next shot sets the context up again.
  rc.FreeBuffers();
  return ok;
}

}  // namespace

// The caller owns frame, which needs width * height bytes and must outlive the drawing. Viewport
// and aspect come first because the depth buffer and projection calls take no sizes of their own.
void ViewerSetUpContext(CRenderContext* rc, uint8_t* frame, int32_t width, int32_t height) {
  rc->SetViewport(width, height);
  rc->SetAspect(1.0f);
  rc->SetFrameBuffer(frame, 8);
  rc->SetRenderType(RENDER_TEXTURED_Z);
  rc->AllocZBuffer();
  rc->UpdateProjection();
  rc->EndSetup();
  rc->BuildShadeTable(SHADE_LEVELS);
}

// Here up is a point above the eye, not a direction; callers pass the eye moved 10 units. The view
// globals get the same camera as the context, and the model-view matrix is copied only after the
// view matrix is set, so model coordinates count as world coordinates.
void ViewerPlaceCamera(CRenderContext* rc, const Vec3& eye, const Vec3& target, const Vec3& up) {
  LightReset();
  Camera cam;
  CameraSet(&cam, &eye, &target, &up);
  rc->camera = cam;
  ViewSetCamera(&cam);
  ViewBuildFrustum();
  g_ModelViewMatrix = g_ViewMatrix;
}

bool RenderHoleViews(const std::string& packPath, const std::string& coursePath, int hole,
                     const std::string& outPrefix, std::string* error) {
  packlib::Bytes course;
  if (!packlib::ReadHostFile(coursePath, &course, error)) return false;
  if (hole < 1 || hole > 18) {
    *error = "hole numbers run from 1 to 18";
    return false;
  }
  if (!LoadPackAndCourseTextures(packPath, course, error)) {
    TxiFreeAll();
    return false;
  }
  DWORD size = 0;
  // The record name carries the hole as two digits: hole 7 is HL07 and hole 18 is HL18.
  BYTE* chunk = FindRecord(course, PACK_ID('H', 'L', '0' + hole / 10, '0' + hole % 10), &size);
  HoleHeader header{};
  GeoFreePools();
  Model* model = chunk ? Objy10Load(chunk, size, &header, nullptr) : nullptr;
  // The record is no longer needed once loading has been tried; deleting null is harmless.
  delete[] chunk;
  // Two route points are required because the tee view aims from the first towards the second.
  if (model == nullptr || header.stored.routePointCount < 2) {
    *error = coursePath + ": hole " + std::to_string(hole) + " does not load";
    if (model) ModelFree(model);
    HoleHeaderFree(&header);
    GeoFreePools();
    TxiFreeAll();
    return false;
  }
  // The round draws these itself.
  HideGroup(model, "swing");
  HideGroup(model, "ball");
  HideGroup(model, "shadow");

  // From the tee as the round's normal camera stands: 4.5 above the ball, looking at the
  // driver's carry down the line of play, stepped back.
  const Vec3 tee = header.routePoints[0], next = header.routePoints[1];
  float dx = next.x - tee.x, dz = next.z - tee.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  dx /= len;
  dz /= len;
  // On a leg of 400 the camera aims 230 along the line; on one of 180 it aims at the next route
  // point itself.
  const float carry = std::fmin(230.0f, len);
  Vec3 eye = {tee.x - dx * 8.0f, tee.y + 3.5f, tee.z - dz * 8.0f};
  // The target is 9 lower than the eye, so with a carry of 230 the view drops 9 units over 238.
  Vec3 target = {tee.x + dx * carry, tee.y + 3.5f - 1.0f - 8.0f, tee.z + dz * carry};
  Vec3 up = {eye.x, eye.y + 10.0f, eye.z};
  bool ok = Shoot(model, eye, target, up, true, outPrefix + "-tee.png", error);

  // From above: the whole play area, up the screen towards the cup.
  const float* a = header.stored.playArea;  // z max, x min, z min, x max
  const float cx = (a[1] + a[3]) * 0.5f, cz = (a[0] + a[2]) * 0.5f;
  // World units per pixel, taking the tighter axis so both fit. An area 592 deep and 240 wide
  // gives max(2, 1) = 2, and the height becomes 2 * 240 * 1.05 = 504.
  const float span = std::fmax((a[0] - a[2]) / 296.0f, (a[3] - a[1]) / 240.0f);
  const float height = span * 240.0f * 0.5f / 0.5f * 1.05f;
  eye = {cx, height, cz};
  target = {cx, 0, cz - 0.01f};
  up = {cx, height, cz - 10.0f};
  // Skipped if the tee view failed, which keeps that error message; the clean-up below runs either
  // way.
  ok = ok && Shoot(model, eye, target, up, false, outPrefix + "-top.png", error);

  ModelFree(model);
  HoleHeaderFree(&header);
  GeoFreePools();
  TxiFreeAll();
  return ok;
}
