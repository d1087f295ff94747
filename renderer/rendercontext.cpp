// The render context: viewport, projection, z-buffer and the installation of render types.
#include "renderer/rendercontext.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "renderer/pipeline.h"
#include "renderer/project.h"
#include "renderer/raster.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "renderer/util.h"

// Keeps the renderer's view size, orientation and buffers, and turns them into projection values
// and a set of drawing function pointers. The size setters store width, height and focal length;
// UpdateProjection derives the shared g_ProjectionInfo and this context's pitch and centres from
// them. SetRenderType then picks the face loop, fillers and sprite drawer. SwitchOrientation turns
// the global texture table as well as the context, so it runs both of those steps again.
ProjectionInfo g_ProjectionInfo = {512.0f, 384.0f, 512, 384, 512.0f, 2.0f, 256.0f, 256.0f, 192.0f};
CRenderContext g_RenderContext;

void CRenderContextBase::SetRenderType(int32_t) {}

CRenderContext::CRenderContext() {
  CameraInit(&camera);
  project = ProjectCameraPoint;
  transformProject = TransformProjectVertex;
  SetViewportOffset(0, 0);
}

// A context that goes leaves the table upright, as a new context starts.
CRenderContext::~CRenderContext() {
  if (landscape) SwitchOrientation(0);
  FreeBuffers();
}

// Drops the z-buffer and shade table, so both must be made again afterwards. The new size reaches
// pitch, the centres and g_ProjectionInfo only at the next UpdateProjection, for example through
// SetAspect.
int32_t CRenderContext::SetViewport(int32_t width, int32_t height) {
  SwitchOrientation(0);  // textures are stored upright again before the new viewport
  FreeBuffers();
  viewWidth = width;
  viewHeight = height;
  landscape = 0;
  focalLength = static_cast<float>(width);
  projectionScale = focalLength / aspect;
  spriteNearLimit = 0.05f;
  return 1;
}

void CRenderContext::SetAspect(float a) {
  aspect = a;
  projectionScale = focalLength / aspect;
  UpdateProjection();
}

void CRenderContext::SetFrameBuffer(uint8_t* pixels, int32_t bpp) {
  frameBuffer = pixels;
  drawTarget = pixels;
  bitsPerPixel = bpp;
}

void CRenderContext::SetDrawTarget(uint8_t* buffer) { drawTarget = buffer; }

void CRenderContext::ResetDrawTarget() { drawTarget = frameBuffer; }

int32_t CRenderContext::AllocZBuffer() {
  // One float per pixel: 640 x 480 needs 1,228,800 bytes. The product is taken in 64 bits so that
  // a huge view is refused below instead of wrapping to a small size.
  const uint64_t bytes = viewWidth > 0 && viewHeight > 0
                             ? static_cast<uint64_t>(viewWidth) * static_cast<uint64_t>(viewHeight) * 4
                             : 0;
  zBufferSize = bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0;
  // An existing buffer of this size is kept; one of another size is replaced.
  if (zBuffer != nullptr && zBufferCapacity == bytes && bytes != 0) return 1;
  delete[] zBuffer;
  zBuffer = nullptr;
  zBufferCapacity = 0;
  if (bytes == 0 || bytes > UINT32_MAX) return 0;
  // The buffer holds 1/depth, where larger is nearer, so 0 means infinitely far and the first
  // positive w wins the test. A kept buffer is not cleared here; ClearZBuffer does that.
  zBuffer = new (std::nothrow) float[bytes / 4]();  // starts empty: nothing drawn
  if (zBuffer == nullptr) return 0;
  zBufferCapacity = bytes;
  return 1;
}

void CRenderContext::ClearZBuffer() {
  if (zBuffer != nullptr) std::memset(zBuffer, 0, zBufferCapacity);
}

void CRenderContext::FreeBuffers() {
  delete[] zBuffer;
  zBuffer = nullptr;
  zBufferCapacity = 0;
  // The shade table comes from malloc and the z-buffer from new[], so each needs its own release.
  std::free(shadeTable);
  shadeTable = nullptr;
  shadeLevels = 0;
}

void CRenderContext::UpdateProjection() {
  ProjectionInfo& p = g_ProjectionInfo;
  p.focalLength = focalLength;
  p.aspect = aspect;
  p.projectionScale = projectionScale;
  // Landscape exchanges the logical sides while the stored image keeps its shape. A 480 x 640 view
  // gives a logical 640 x 480 with centre (320, 240), but pitch stays 480 and the context's own
  // centre, in buffer coordinates, is (240, 320).
  const int32_t w = landscape ? viewHeight : viewWidth;
  const int32_t h = landscape ? viewWidth : viewHeight;
  p.width = static_cast<float>(w);
  p.height = static_cast<float>(h);
  p.widthInt = w;
  p.heightInt = h;
  p.centreX = p.width * 0.5f;
  p.centreY = p.height * 0.5f;
  pitch = viewWidth;
  bufferHeight = viewHeight;
  if (landscape) {
    centreX = p.centreY;
    centreY = p.centreX;
  } else {
    centreX = p.centreX;
    centreY = p.centreY;
  }
  ViewSetFieldOfView(p.width - static_cast<float>(viewportOffsetX),
                     p.height - static_cast<float>(viewportOffsetY));
  if (landscape) {
    // The logical y offset moves buffer x and the logical x offset moves buffer y, as the axes are
    // exchanged. Halving is in integers, so an offset of 5 shifts by 2. The centres in
    // g_ProjectionInfo stay unshifted.
    centreX += static_cast<float>(viewportOffsetY / 2);
    centreY -= static_cast<float>(viewportOffsetX / 2);
  } else {
    centreX += static_cast<float>(viewportOffsetX / 2);
    centreY -= static_cast<float>(viewportOffsetY / 2);
  }
}

void CRenderContext::EndSetup() {}

void CRenderContext::SetViewportOffset(int32_t x, int32_t y) {
  viewportOffsetX = x;
  viewportOffsetY = y;
}

// Unlike SetViewport this keeps the orientation, z-buffer and shade table. Call AllocZBuffer after
// a change of size; it replaces a buffer whose byte count differs.
int32_t CRenderContext::SetViewportAndFrameBuffer(uint8_t* pixels, int32_t width, int32_t height,
                                                  float a) {
  viewWidth = width;
  viewHeight = height;
  focalLength = static_cast<float>(width);
  aspect = a;
  projectionScale = focalLength / aspect;
  UpdateProjection();
  SetFrameBuffer(pixels, bitsPerPixel);
  return 1;
}

void CRenderContext::SetRenderType(int32_t type) {
  switch (type) {
    case RENDER_PORTRAIT:
      SwitchOrientation(0);
      return;
    case RENDER_LANDSCAPE:
      SwitchOrientation(1);
      return;
    case RENDER_FLAT:
    case RENDER_TEXTURED:
    case RENDER_WIREFRAME:
      renderType = type;
      break;
    case RENDER_TEXTURED_Z:
    case RENDER_TEXTURED_Z_FAST:
    case RENDER_TEXTURED_NOZ:
    case RENDER_LIT_TEXTURED:
      if (zBuffer != nullptr || AllocZBuffer())
        renderType = type;
      else
        UtilMessageBoxA(nullptr, "Can't Create ZBuffer", "");
      break;
    // Installed below but not recorded: renderType keeps the previous type, and that is the one an
    // orientation change reinstalls.
    case RENDER_LIT_FLAT:
      break;
    default:
      UtilErrorSink("Undefined RenderType");
      return;
  }
  // A pointer that a case does not name keeps its value from the type before. RENDER_TEXTURED_NOZ,
  // for instance, leaves polygonFill alone, and only RENDER_TEXTURED sets triangleFill.
  switch (type) {
    case RENDER_FLAT:
      faceLoop = FaceLoopFlat;
      polygonFill = FillPolygonFlat;
      spriteDrawer = DrawSprite;
      break;
    case RENDER_TEXTURED:
      faceLoop = FaceLoopTextured;
      polygonFill = FillPolygonFlat;
      triangleFill = FillTriangleTexturedAffine;
      spriteDrawer = DrawSprite;
      break;
    case RENDER_WIREFRAME:
      faceLoop = FaceLoopFlat;
      polygonFill = DrawPolygonOutline;
      spriteDrawer = DrawSprite;
      break;
    case RENDER_TEXTURED_Z:
      faceLoop = FaceLoopTexturedZ;
      polygonFill = FillPolygonFlat;
      spanFiller = SpanFillTexturedPerspZ;
      spriteDrawer = DrawSpriteZ;
      break;
    case RENDER_TEXTURED_Z_FAST:
      faceLoop = landscape ? FaceLoopTexturedZFastLandscape : FaceLoopTexturedZFast;
      polygonFill = FillPolygonFlat;
      spanFiller = SpanFillTexturedPerspZ;
      spriteDrawer = DrawSpriteZ;
      break;
    case RENDER_TEXTURED_NOZ:
      faceLoop = FaceLoopTexturedZ;
      spanFiller = SpanFillTexturedPersp;
      spriteDrawer = DrawSpriteZ;
      break;
    case RENDER_LIT_FLAT:
      faceLoop = FaceLoopLitFlat;
      polygonFill = FillPolygonFlat;
      spanFiller = SpanFillLitFlatZ;
      spriteDrawer = DrawSprite;
      break;
    case RENDER_LIT_TEXTURED:
      faceLoop = landscape ? FaceLoopLitTexturedLandscape : FaceLoopLitTextured;
      polygonFill = FillPolygonFlat;
      spanFiller = SpanFillLitTexturedPerspZ;
      spriteDrawer = DrawSpriteZ;
      break;
    default:
      break;
  }
}

void CRenderContext::SwitchOrientation(int32_t toLandscape) {
  // The table keeps its own orientation: it is turned only when it is stored otherwise.
  if (g_TextureTableLandscape != toLandscape && g_TextureCount > 0) {
    uint8_t* scratch = static_cast<uint8_t*>(std::malloc(TEXTURE_ROTATE_SCRATCH));
    // Returning before any flag changes keeps the table, the context and the projection in
    // agreement.
    if (scratch == nullptr) {
      UtilErrorSink("Can't Alloc TextureRotate Buffer");
      return;
    }
    RotateAllTextures(this, toLandscape, scratch);
    std::free(scratch);
  }
  g_TextureTableLandscape = toLandscape;
  // The table is global and may have been turned while this context already had the wanted
  // orientation; then nothing else needs to change.
  if (landscape == toLandscape) return;
  landscape = toLandscape;
  project = toLandscape ? ProjectCameraPointLandscape : ProjectCameraPoint;
  transformProject = toLandscape ? TransformProjectVertexLandscape : TransformProjectVertex;
  UpdateProjection();
  // Some types have separate landscape face loops, so the current one is installed again, after
  // landscape is set. SetRenderType never records the two orientation requests in renderType, so
  // this does not come back here.
  SetRenderType(renderType);
}
