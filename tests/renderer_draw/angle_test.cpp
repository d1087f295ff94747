// Angle indices outside 0..1439 wrap into the tables instead of reading past them.
#include <gtest/gtest.h>

#include "renderer/math3d.h"

namespace {

TEST(AngleIndex, WrapsIntoTheTables) {
  const struct {
    int32_t in, same;
  } cases[] = {{1440, 0}, {1450, 10}, {-1, 1439}, {-1440, 0}, {-1441, 1439},
               {2 * 1440 + 360, 360}, {INT32_MAX, 2147483647 % 1440}, {INT32_MIN, 1440 - 2147483648LL % 1440}};
  for (const auto& c : cases) {
    EXPECT_GE(AngleWrap(c.in), 0) << c.in;
    EXPECT_LT(AngleWrap(c.in), 1440) << c.in;
    EXPECT_EQ(AngleSin(c.in), AngleSin(c.same)) << c.in;
    EXPECT_EQ(AngleCos(c.in), AngleCos(c.same)) << c.in;
  }
  // A turn by -360 (a quarter turn back) about y equals the turn by 1080.
  Mat34 a, b;
  const Vec3 at = {1.0f, 2.0f, 3.0f};
  Mat34RotateAxisAt(&a, &at, -360, 1);
  Mat34RotateAxisAt(&b, &at, 1080, 1);
  const Vec3 p = {5.0f, 0.0f, 0.0f};
  Vec3 pa, pb;
  Mat34TransformPoint(&pa, &p, &a);
  Mat34TransformPoint(&pb, &p, &b);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y, pb.y);
  EXPECT_EQ(pa.z, pb.z);
}

}  // namespace
