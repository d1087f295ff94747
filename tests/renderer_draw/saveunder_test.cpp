// Save-under pictures put back into the back image restore it byte for byte.
#include <vector>

#include "platform/base/types.h"
#include "renderer/framebuffer.h"
#include "renderer/geompool.h"
#include "tests/renderer_draw/drawfixture.h"

namespace {

using SaveUnderTest = DrawTest;

TEST_F(SaveUnderTest, PutBackRestoresTheExactBytes) {
  std::vector<uint8_t> back(static_cast<size_t>(kW) * kH);
  for (size_t i = 0; i < back.size(); ++i) back[i] = static_cast<uint8_t>(i * 31 + i / kW);
  const std::vector<uint8_t> original = back;
  CDibSurface fb;  // the back image only: no window objects
  fb.backBits = back.data();
  fb.width = kW;
  fb.height = kH;
  rc.SetDrawTarget(back.data());
  std::vector<uint8_t> save(64 * 64);
  const struct {
    Vec3 at;
    bool ground;
  } cases[] = {
      {{0.0f, 0.0f, -10.0f}, false},    // in the middle
      {{-4.8f, 4.8f, -10.0f}, false},   // over the top-left corner (upright)
      {{4.8f, -6.2f, -10.0f}, false},   // over the bottom-right corner, by the last row
      {{0.0f, -3.0f, -10.0f}, true},
      {{-4.5f, -5.0f, -10.0f}, true},
  };
  Camera cam;
  const Vec3 eye = {0.0f, 0.0f, 0.0f}, target = {0.0f, -2.0f, -10.0f}, up = {0.0f, 100.0f, 0.0f};
  CameraSet(&cam, &eye, &target, &up);
  for (int32_t landscape = 0; landscape < 2; ++landscape) {
    rc.SetRenderType(landscape ? RENDER_LANDSCAPE : RENDER_PORTRAIT);
    rc.PushCamera(&cam);
    ASSERT_EQ(rc.SelectSpriteTexture(0), 1);
    int32_t drawn = 0;
    for (const auto& c : cases) {
      const Sprite s = {c.at, 1.0f, 2.0f};
      RECT r;
      if (c.ground)
        rc.DrawGroundSpriteSaveUnder(&s, &r, 4, 4, 40, 40, save.data());
      else
        rc.DrawBillboardSaveUnder(&s, &r, 4, 40, save.data());
      if (r.left >= r.right || r.top >= r.bottom) continue;  // off the turned frame
      ++drawn;
      ASSERT_NE(back, original) << c.at.x << "," << c.at.y;
      fb.PutBackRect(&r, save.data());
      ASSERT_EQ(back, original) << c.at.x << "," << c.at.y << " landscape " << landscape;
    }
    EXPECT_GE(drawn, 4) << "landscape " << landscape;
  }
  fb.backBits = nullptr;
}

}  // namespace
