// ox-viewer: renders an OBJB model with a texture pack into a PNG, so that a person can look at
// the renderer's output.
//
//   ox-viewer --demo DIR
//       writes DIR/demo.objb and DIR/tex8s.pkb (a small course scene and its textures)
//   ox-viewer --hole TEXTURES.pkb COURSE.crs N OUTPREFIX
//       writes OUTPREFIX-tee.png and OUTPREFIX-top.png: hole N from its tee and from above
//   ox-viewer MODEL.objb TEXTURES.pkb OUT.png [--type N] [--landscape] [--turn]
//             [--eye X,Y,Z] [--target X,Y,Z] [--up X,Y,Z] [--size WxH] [--clear INDEX]
//       --type      render type (default 8, lit textured with the z-buffer)
//       --landscape draws in the turned orientation
//       --turn      writes a landscape frame turned upright for viewing
//       --eye, --target, --up   camera points (default: looking at the model's bounds)
//       --size      view size in pixels (default 240x296)
//       --billboard X,Y,Z,W,H,TEXTURE   an upright picture standing at the point (z-tested)
//       --ground X,Y,Z,W,H,TEXTURE      a picture lying on the ground from the point to -z
//       --marker X,Y,Z,W,H,COLOUR       a block of W x H pixels ending at the point
//       --sprite-size W,H               half width and height of the model's sprites
//                                       (default 1.5,3: the object bank stores none)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/mmfile.h"
#include "library/recordpack.h"
#include "renderer/geompool.h"
#include "renderer/objb.h"
#include "renderer/pipeline.h"
#include "renderer/rendercontext.h"
#include "renderer/texture.h"
#include "renderer/view.h"
#include "tools/packlib/packlib.h"
#include "tools/viewer/demoscene.h"
#include "tools/viewer/holeview.h"
#include "tools/viewer/overlay.h"
#include "tools/viewer/pngwrite.h"

namespace {

struct Options {
  std::string model, textures, out;
  int32_t type = RENDER_LIT_TEXTURED;
  bool landscape = false, turn = false, haveEye = false, haveTarget = false, haveUp = false;
  Vec3 eye{}, target{}, up{};
  int32_t width = 240, height = 296;
  int32_t clear = -1;
  std::vector<OverlayItem> overlays;
  float spriteHalfWidth = 1.5f, spriteHeight = 3.0f;
};

bool ParseVec(const char* s, Vec3* v) { return std::sscanf(s, "%f,%f,%f", &v->x, &v->y, &v->z) == 3; }

int Usage() {
  std::fprintf(stderr,
               "usage: ox-viewer --demo DIR\n"
               "       ox-viewer --hole TEXTURES.pkb COURSE.crs N OUTPREFIX\n"
               "       ox-viewer MODEL.objb TEXTURES.pkb OUT.png [--type N] [--landscape] [--turn]\n"
               "                 [--eye X,Y,Z] [--target X,Y,Z] [--up X,Y,Z] [--size WxH]"
               " [--clear INDEX]\n"
               "                 [--billboard X,Y,Z,W,H,TEXTURE] [--ground X,Y,Z,W,H,TEXTURE]\n"
               "                 [--marker X,Y,Z,W,H,COLOUR] [--sprite-size W,H]\n");
  return 2;
}

bool LoadTextures(const std::string& path, std::string* error) {
  packlib::Bytes bytes;
  if (!packlib::ReadHostFile(path, &bytes, error)) return false;
  MMFILE* s = mmopenmem(bytes.data(), static_cast<DWORD>(bytes.size()), "rb");
  if (s == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  DWORD size = 0;
  BYTE* image = PackFindRecord(s, PackId("FILE"), &size);
  mmclose(s);
  if (image == nullptr) {
    *error = path + ": no FILE record";
    return false;
  }
  const int32_t ok = TxiLoadPacked(image, size, 1);
  delete[] image;
  if (!ok) *error = path + ": not a packed texture image";
  return ok != 0;
}

Model* LoadModel(const std::string& path, std::string* error) {
  packlib::Bytes bytes;
  if (!packlib::ReadHostFile(path, &bytes, error)) return nullptr;
  if (bytes.size() < static_cast<size_t>(OBJB_HEADER_SIZE)) {
    *error = path + ": too short for an object bank";
    return nullptr;
  }
  GeometryCounts counts;
  GeometryCountsDecode(&counts, bytes.data() + 4);
  GeoFreePools();
  if (!GeoAllocPools(&counts)) {
    *error = path + ": cannot allocate the geometry pools";
    return nullptr;
  }
  MMFILE* s = mmopenmem(bytes.data(), static_cast<DWORD>(bytes.size()), "rb");
  Model* m = s ? ModelLoadObjbStream(s, 1) : nullptr;
  if (s) mmclose(s);
  if (m == nullptr) *error = path + ": not a valid object bank";
  return m;
}

int Render(const Options& o) {
  std::string error;
  if (!LoadTextures(o.textures, &error)) {
    std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
    return 1;
  }
  Model* model = LoadModel(o.model, &error);
  if (model == nullptr) {
    std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
    return 1;
  }
  ModelComputeBounds(model);

  CRenderContext& rc = g_RenderContext;
  std::vector<uint8_t> frame(static_cast<size_t>(o.width) * o.height);
  ViewerSetUpContext(&rc, frame.data(), o.width, o.height);
  if (o.landscape) rc.SetRenderType(RENDER_LANDSCAPE);
  rc.SetRenderType(o.type);
  rc.litBaseColour = 215;

  const Box3& b = model->bounds;
  const Vec3 centre = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f,
                       (b.min.z + b.max.z) * 0.5f};
  const float radius = 0.5f * std::sqrt((b.max.x - b.min.x) * (b.max.x - b.min.x) +
                                        (b.max.z - b.min.z) * (b.max.z - b.min.z));
  const Vec3 eye = o.haveEye ? o.eye : Vec3{centre.x, centre.y + 0.35f * radius, b.max.z + 0.3f * radius};
  const Vec3 target = o.haveTarget ? o.target : centre;
  const Vec3 up = o.haveUp ? o.up : Vec3{eye.x, eye.y + 10.0f, eye.z};
  ViewerPlaceCamera(&rc, eye, target, up);
  const Camera cam = rc.camera;

  const uint8_t clear = static_cast<uint8_t>(
      o.clear >= 0 ? o.clear : (g_TextureCount > 0 && g_TextureTable[0].pixels ? g_TextureTable[0].pixels[0] : 0));
  std::memset(frame.data(), clear, frame.size());
  rc.ClearZBuffer();
  SizeModelSprites(model, o.spriteHalfWidth, o.spriteHeight);
  rc.camera = cam;
  rc.DrawModel(model);
  if (!DrawOverlays(&rc, o.overlays, &error)) {
    std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
    return 1;
  }

  const bool ok = WritePalettedPng(o.out, frame.data(), o.width, o.height, o.width, g_Palette,
                                   o.landscape && o.turn, &error);
  if (o.landscape) rc.SetRenderType(RENDER_PORTRAIT);
  ModelFree(model);
  GeoFreePools();
  TxiFreeAll();
  rc.FreeBuffers();
  if (!ok) {
    std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--demo") == 0) {
    std::string error;
    if (!WriteDemoScene(argv[2], &error)) {
      std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 6 && std::strcmp(argv[1], "--hole") == 0) {
    std::string error;
    if (!RenderHoleViews(argv[2], argv[3], std::atoi(argv[4]), argv[5], &error)) {
      std::fprintf(stderr, "ox-viewer: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--type" && more) {
      o.type = std::atoi(argv[++i]);
    } else if (a == "--landscape") {
      o.landscape = true;
    } else if (a == "--turn") {
      o.turn = true;
    } else if (a == "--eye" && more) {
      if (!(o.haveEye = ParseVec(argv[++i], &o.eye))) return Usage();
    } else if (a == "--target" && more) {
      if (!(o.haveTarget = ParseVec(argv[++i], &o.target))) return Usage();
    } else if (a == "--up" && more) {
      if (!(o.haveUp = ParseVec(argv[++i], &o.up))) return Usage();
    } else if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 8 ||
          o.height < 8 || o.width > 4096 || o.height > 4096 || o.width % 4 != 0)
        return Usage();
    } else if ((a == "--billboard" || a == "--ground" || a == "--marker") && more) {
      OverlayItem it;
      const OverlayItem::Kind kind = a == "--billboard" ? OverlayItem::kBillboard
                                     : a == "--ground"  ? OverlayItem::kGround
                                                        : OverlayItem::kMarker;
      if (!ParseOverlay(kind, argv[++i], &it)) return Usage();
      o.overlays.push_back(it);
    } else if (a == "--sprite-size" && more) {
      if (std::sscanf(argv[++i], "%f,%f", &o.spriteHalfWidth, &o.spriteHeight) != 2) return Usage();
    } else if (a == "--clear" && more) {
      o.clear = std::atoi(argv[++i]) & 0xFF;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 3) return Usage();
  o.model = files[0];
  o.textures = files[1];
  o.out = files[2];
  return Render(o);
}
