/*
 * Checks the sine table, the conversion from degrees, the vector helpers and the 3x4 matrix
 * routines. Angles are indices of a quarter degree, 1440 to a turn, so 360 is a right angle. Table
 * entries and stored constants are compared exactly, while matrix products get a tolerance for
 * rounding. The matrix tests share a sample transform, and multiply it by its inverses to look for
 * the identity.
 */
#include "renderer/math3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

TEST(SineTable, SixDecimalRoundingWithTheStoredExceptions) {
  // Three angles and their mirror images in the other quadrants: 152 gives 720 - 152 = 568, 720 +
  // 152 = 872 and 1440 - 152 = 1288. The sine of 38 degrees, index 152, is 0.6156615 and rounds
  // down to 0.615661, but the table holds 0.615662.
  const int exceptions[] = {152, 189, 212, 508, 531, 568, 872, 909, 932, 1228, 1251, 1288};
  for (int i = 0; i < 1440; ++i) {
    const double exact = std::sin(i * M_PI / 720.0);
    const float rounded = static_cast<float>(std::round(exact * 1e6) / 1e6);
    const bool isException = std::find(std::begin(exceptions), std::end(exceptions), i) != std::end(exceptions);
    if (isException) {
      EXPECT_NE(g_SinTable[i], rounded) << i;
      // Wide enough for one unit in the sixth decimal, too narrow for two.
      EXPECT_NEAR(g_SinTable[i], rounded, 1.5e-6) << i;
    } else {
      EXPECT_EQ(g_SinTable[i], rounded) << i;
    }
    // Index 0 is skipped because its mirror would be 1440, outside the 0 to 1439 checked here.
    if (i > 0) {
      EXPECT_EQ(g_SinTable[1440 - i], -g_SinTable[i]) << i;
    }
    EXPECT_EQ(AngleCos(i), AngleSin((i + 360) % 1440)) << i;
  }
  EXPECT_EQ(g_SinTable[152], 0.615662f);
  EXPECT_EQ(g_SinTable[189], 0.734322f);
  EXPECT_EQ(g_SinTable[212], 0.798635f);
  EXPECT_EQ(g_SinTable[568], 0.615662f);
  EXPECT_EQ(g_SinTable[909], -0.734322f);
  EXPECT_EQ(AngleSin(0), 0.0f);
  EXPECT_EQ(AngleSin(360), 1.0f);
  EXPECT_EQ(AngleSin(720), 0.0f);
  EXPECT_EQ(AngleSin(1080), -1.0f);
}

// Positive angles drop the fraction and wrap: 45.3 x 4 = 181.2 gives 181. Negative whole steps
// land one below the plain wrap: -90 gives 1079, not 1440 - 360 = 1080.
TEST(AngleFromDegrees, QuarterDegreeSteps) {
  const struct {
    float degrees;
    AngleIndex index;
  } cases[] = {{0.0f, 0},      {0.25f, 1},     {90.0f, 360},   {359.99f, 1439}, {360.0f, 0},
               {720.5f, 2},    {45.3f, 181},   {-90.0f, 1079}, {-180.0f, 719},  {-0.25f, 1438},
               {-360.0f, 1439}, {-0.001f, 1439}};
  for (const auto& c : cases) EXPECT_EQ(AngleFromDegrees(c.degrees), c.index) << c.degrees;
}

TEST(Vec3, ZeroVectorStaysZeroAndScalarsThroughDouble) {
  Vec3 v = {0, 0, 0};
  Vec3Normalize(&v);
  Vec3SetLength(&v, 5.0f);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(Vec3Length(&v), 0.0f);
  EXPECT_EQ(MathAtan2(0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(MathAtan2(1.0f, -1.0f), static_cast<float>(std::atan2(1.0, -1.0)));

  Vec3 w = {3, 0, 4};
  // The length is 5, so each component is scaled by 10 / 5 = 2.
  Vec3SetLength(&w, 10.0f);
  EXPECT_FLOAT_EQ(w.x, 6.0f);
  EXPECT_FLOAT_EQ(w.z, 8.0f);
  const Vec3 a = {1, 0, 0}, b = {0, 1, 0};
  Vec3 c;
  Vec3Cross(&c, &a, &b);
  EXPECT_EQ(c.z, 1.0f);
  const Vec3 q = {0, 0, 0}, n = {0, 1, 0}, on = {5, 0, 5}, above = {0, 1, 0};
  // A point exactly on the plane counts as behind it.
  EXPECT_EQ(Vec3BehindPlane(&on, &n, &q), 1);
  EXPECT_EQ(Vec3BehindPlane(&above, &n, &q), 0);
  EXPECT_EQ(IntPower(3, 4), 81);
  EXPECT_EQ(IntPower(3, 0), 1);
}

// Turns of 25, 62.5 and 250 degrees plus a translation, with no scale, as the rigid inverse
// requires.
Mat34 SampleRigid() {
  Mat34 m;
  Mat34Identity(&m);
  Mat34RotateEuler(&m, 100, 250, 1000);
  Vec3Set(&m.t, 3.5f, -2.0f, 7.25f);
  return m;
}

void ExpectIdentity(const Mat34& m, float tolerance) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, tolerance) << r << c;
  EXPECT_NEAR(m.t.x, 0.0f, tolerance);
  EXPECT_NEAR(m.t.y, 0.0f, tolerance);
  EXPECT_NEAR(m.t.z, 0.0f, tolerance);
}

TEST(Mat34, InversesGiveTheIdentity) {
  const Mat34 m = SampleRigid();
  Mat34 inv, product;
  Mat34InvertRigid(&inv, &m);
  Mat34Mul(&product, &m, &inv);
  ExpectIdentity(product, 1e-5f);
  Mat34Mul(&product, &inv, &m);
  ExpectIdentity(product, 1e-5f);

  Mat34 scaled = m;
  Mat34ScaleUniform(&scaled, 2.5f);
  Mat34Invert(&inv, &scaled);
  Mat34Mul(&product, &scaled, &inv);
  ExpectIdentity(product, 1e-5f);
}

TEST(Mat34, TransformInPlaceAndProductOrder) {
  const Mat34 m = SampleRigid();
  Vec3 p = {1.0f, 2.0f, -3.0f}, separate;
  Mat34TransformPoint(&separate, &p, &m);
  // Source and destination are the same vector, so every coordinate must be read before it is
  // overwritten.
  Mat34TransformPoint(&p, &p, &m);
  EXPECT_EQ(p.x, separate.x);
  EXPECT_EQ(p.y, separate.y);
  EXPECT_EQ(p.z, separate.z);

  // a x b applies a first: a translation then a quarter turn about z.
  Mat34 a, b, ab;
  Mat34Identity(&a);
  Vec3Set(&a.t, 1, 0, 0);
  const Vec3 zAxis = {0, 0, 1}, origin = {0, 0, 0};
  Mat34AxisRotation(&b, &zAxis, 360);
  EXPECT_EQ(b.m[0][1], 1.0f);  // x turns towards y
  EXPECT_EQ(b.m[1][0], -1.0f);
  // The origin moves to (1, 0, 0), then turns to (0, 1, 0). The opposite order would leave it at
  // (1, 0, 0).
  Mat34Mul(&ab, &a, &b);
  Vec3 out;
  Mat34TransformPoint(&out, &origin, &ab);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_NEAR(out.y, 1.0f, 1e-6f);

  // A turn about an axis through a point leaves that point where it is.
  const Vec3 pivot = {2, 3, 4};
  Mat34 at;
  Mat34RotateAxisAt(&at, &pivot, 217, 1);
  Mat34TransformPoint(&out, &pivot, &at);
  EXPECT_NEAR(out.x, 2.0f, 1e-5f);
  EXPECT_NEAR(out.z, 4.0f, 1e-5f);
}

TEST(Mat34, EulerIsZThenYThenXAndDecomposes) {
  Mat34 euler, rz, ry, rx, tmp, expected;
  Mat34Identity(&euler);
  Mat34RotateEuler(&euler, 120, 200, 80);
  const Vec3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  Mat34AxisRotation(&rz, &z, 80);
  Mat34AxisRotation(&ry, &y, 200);
  Mat34AxisRotation(&rx, &x, 120);
  Mat34Mul(&tmp, &rz, &ry);
  Mat34Mul(&expected, &tmp, &rx);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(euler.m[r][c], expected.m[r][c], 1e-5f);

  float degrees[3];
  // Indices 120, 200 and 80 are 30, 50 and 20 degrees, returned in x, y, z order.
  Mat34ToEulerDegrees(&euler, degrees);
  EXPECT_NEAR(degrees[0], 30.0f, 0.01f);
  EXPECT_NEAR(degrees[1], 50.0f, 0.01f);
  // The undo turns go through AngleFromDegrees of negative angles, a quarter step short.
  EXPECT_NEAR(degrees[2], 20.0f, 0.3f);
}

}  // namespace
