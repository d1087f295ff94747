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
