// The software renderer's one object: viewport, projection, render type and its drawing
// functions, z-buffer, draw target, current texture, shade and tint tables, orientation.
#pragma once

#include <cstdint>

#include "renderer/math3d.h"
#include "renderer/view.h"

class CRenderContext;
struct ClipList;
struct ScreenPolygon;
struct AffineVertex;
struct FaceGroup;
struct Model;
struct Sprite;
struct SpriteGroup;
struct RECT;

enum RenderType : int32_t {
  RENDER_FLAT = 0,
  RENDER_TEXTURED = 1,
  RENDER_WIREFRAME = 3,
  RENDER_TEXTURED_Z = 4,
  RENDER_TEXTURED_Z_FAST = 5,
  RENDER_TEXTURED_NOZ = 6,
  RENDER_LIT_FLAT = 7,
  RENDER_LIT_TEXTURED = 8,
  RENDER_PORTRAIT = 10,
  RENDER_LANDSCAPE = 11,
};

constexpr int32_t SHADE_LEVELS = 16;
constexpr int32_t TEXTURE_ROTATE_SCRATCH = 65536;

// Written by UpdateProjection; the golf round reads it for screen mapping and taps.
struct ProjectionInfo {
  float width;
  float height;
  int32_t widthInt;
  int32_t heightInt;
  float focalLength;
  float aspect;
  float projectionScale;
  float centreX;
  float centreY;
};
static_assert(sizeof(ProjectionInfo) == 36);
extern ProjectionInfo g_ProjectionInfo;

// out = {screen x, screen y, camera z}.
typedef float (*TransformProjectFn)(CRenderContext* rc, Vec3* out, const Vec3* point);
typedef void (*ProjectFn)(CRenderContext* rc, Vec3* out, const Vec3* cameraPoint);
typedef void (*FaceLoopFn)(CRenderContext* rc, int32_t first, int32_t count, const Vec3* eye);
typedef void (*PolygonFillFn)(CRenderContext* rc, ClipList* list);
typedef void (*SpanFillerFn)(CRenderContext* rc, const ScreenPolygon* poly);
typedef void (*TriangleFillFn)(CRenderContext* rc, const AffineVertex* tri);
typedef void (*SpriteDrawerFn)(CRenderContext* rc, const Vec3* pos, float halfWidth,
                               float height);

// What a texture selection was made from; a table entry that no longer matches it is
// selected afresh.
struct TextureSelection {
  const uint8_t* pixels;
  const uint16_t* palette;
  int32_t width, height, log2Width, kind;
};

class CRenderContextBase {
 public:
  virtual ~CRenderContextBase() = default;
  virtual void SetRenderType(int32_t type);
};

class CRenderContext : public CRenderContextBase {
 public:
  CRenderContext();
  ~CRenderContext() override;
  CRenderContext(const CRenderContext&) = delete;
  CRenderContext& operator=(const CRenderContext&) = delete;

  int32_t SetViewport(int32_t width, int32_t height);
  void SetAspect(float aspect);
  void SetFrameBuffer(uint8_t* pixels, int32_t bitsPerPixel);
  void SetDrawTarget(uint8_t* buffer);
  void ResetDrawTarget();
  int32_t AllocZBuffer();
  void ClearZBuffer();
  void FreeBuffers();
  void UpdateProjection();
  void EndSetup();
  void SetRenderType(int32_t type) override;
  void BuildShadeTable(int32_t levels);
  void SetViewportOffset(int32_t x, int32_t y);
  int32_t SetViewportAndFrameBuffer(uint8_t* pixels, int32_t width, int32_t height, float aspect);

  // Screen-space shading of an area: tint table[pixel], z-tested (not written) or not.
  void ShadePolygonZ(const struct TintPolygon* poly);
  void ShadePolygon(const struct TintPolygon* poly);

  // Ground sprites, billboards and texture blits of the current texture (billboard.cpp).
  // A given rect receives the covered rectangle, {0, 0, 0, 0} when nothing was drawn. The
  // save-under drawers copy the covered pixels row by row into save, which holds at least
  // max width x max height bytes.
  void DrawGroundSprite(const Sprite* sprite, RECT* rect, int32_t minWidth, int32_t minHeight,
                        int32_t maxWidth, int32_t maxHeight);
  void DrawGroundSpriteSaveUnder(const Sprite* sprite, RECT* rect, int32_t minWidth,
                                 int32_t minHeight, int32_t maxWidth, int32_t maxHeight,
                                 uint8_t* save);
  void DrawBillboardSaveUnder(const Sprite* sprite, RECT* rect, int32_t minSize, int32_t maxSize,
                              uint8_t* save);
  void DrawBillboardZ(const Sprite* sprite, RECT* rect, int32_t minSize, int32_t maxSize,
                      int32_t writeZ);
  void DrawBillboardZTinted(const Sprite* sprite, RECT* rect, int32_t minSize, int32_t maxSize,
                            int32_t writeZ);
  void BlitTexture(RECT* rect);  // in landscape the rect is rewritten turned
  void BlitTextureKeyed(const RECT* rect);
  void BlitTextureRegion(int32_t ua, int32_t va, int32_t ub, int32_t vb, int32_t left,
                         int32_t top, int32_t right, int32_t bottom);

  // Texture selection, sprite groups, projection, lines, rectangles, markers (drawprim.cpp).
  void SelectTexture(int32_t index);
  int32_t SelectSpriteTexture(int32_t index);
  void DrawSpriteGroup(const SpriteGroup* group);
  void DrawSpriteGroupZ(const SpriteGroup* group, int32_t unused);
  void ProjectPoint(Vec3* p, const Mat34* m);
  void DrawLine3DOffset(const Vec3* a, const Vec3* b, int32_t dx, int32_t dy);
  void DrawQuad3D(const Vec3 corners[4]);
  void DrawLineClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left,
                       int32_t top, int32_t right, int32_t bottom);
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void TintRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void DrawMarker(const Vec3* p, int32_t w, int32_t h, int32_t dx, int32_t dy);

  // Camera binding, fitting, screen points and model drawing (camerabind.cpp).
  void SetCameraBox(const Box3* box);
  void LookAt(const Vec3* eye, const Vec3* upPoint, const Vec3* target);
  void LookAtLevel(const Vec3* eye, const Vec3* target);
  void ClampEyeToBox();
  void PushCamera(const Camera* cam);
  void PopCamera();
  void FitBox(const Box3* box, float width, float height, RECT* rect);
  void FitModel(const Model* model, float width, float height, RECT* rect);
  int32_t FitModelHeight(const Model* model, float margin);
  void ConvertScreenPoint(int32_t* x, int32_t* y, int32_t flag) const;
  void RotateScreenPoint(int32_t* x, int32_t* y, int32_t flag) const;
  void ScaleScreenPoint(int32_t* x, int32_t* y) const;
  void BuildRectFrustum(const RECT* rect, PickRay rays[4], Plane planes[4]) const;
  void DrawModel(const Model* model);
  void DrawModelFromEye(const Model* model, const Vec3* eye);
  void DrawFaceGroup(const FaceGroup* group, const Vec3* eye);
  void DrawFaceGroupTransformed(const FaceGroup* group, const Mat34* objectToWorld);
  void DrawFacesAs(int32_t type, int32_t first, int32_t count, const Vec3* eye);

  Camera camera;
  int32_t renderType = 0;
  Box3 cameraBox = {};
  uint32_t zBufferSize = 0;
  int32_t bitsPerPixel = 0;
  uint32_t flatColour = 0;
  uint8_t colourKey = 0;
  float focalLength = 0.0f;
  float aspect = 2.0f;
  float projectionScale = 0.0f;
  int32_t textureKind = 0;
  int32_t currentTexture = -1;
  TextureSelection selected = {};
  int32_t textureLog2 = 0;
  uint32_t textureMask = 0;
  int32_t textureSide = 0;
  uint8_t* frameBuffer = nullptr;
  uint8_t* drawTarget = nullptr;
  uint8_t* texels = nullptr;
  const void* texturePalette = nullptr;
  float spriteNearLimit = 0.0f;
  uint32_t litBaseColour = 0;
  int32_t viewportOffsetX = 0;
  int32_t viewportOffsetY = 0;
  int32_t pitch = 0;
  int32_t bufferHeight = 0;
  float centreX = 0.0f;
  float centreY = 0.0f;
  uint8_t* shadeTable = nullptr;
  const uint8_t* tintTable = nullptr;
  int32_t landscape = 0;
  float* zBuffer = nullptr;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  Camera savedCamera = {};
  TransformProjectFn transformProject = nullptr;
  ProjectFn project = nullptr;
  FaceLoopFn faceLoop = nullptr;
  PolygonFillFn polygonFill = nullptr;
  SpanFillerFn spanFiller = nullptr;
  TriangleFillFn triangleFill = nullptr;
  SpriteDrawerFn spriteDrawer = nullptr;
  int32_t shadeLevels = 0;         // rows in the shade table
  uint64_t zBufferCapacity = 0;    // bytes allocated for the z-buffer

 private:
  void SwitchOrientation(int32_t toLandscape);
};

extern CRenderContext g_RenderContext;

// A new 256-byte tint table (caller frees with delete[]), or NULL.
uint8_t* MakeTintTable(float r, float g, float b);
