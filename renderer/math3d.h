// Quarter-degree angles with stored sine and cosine tables, float vectors, 3x4 rigid
// transform matrices and a few scalar helpers.
#pragma once

#include <cstdint>

// Angle in quarter degrees, 0..1439. The table readers wrap any other value into that range.
typedef int32_t AngleIndex;
constexpr int32_t ANGLE_STEPS = 1440;

extern const float g_SinTable[1440];
extern const float g_CosTable[1440];

struct Vec3 {
  float x, y, z;
};
static_assert(sizeof(Vec3) == 12);

struct Box3 {
  Vec3 min, max;
};
static_assert(sizeof(Box3) == 24);

// Points p of the plane satisfy normal . p = d.
struct Plane {
  Vec3 normal;
  float d;
};
static_assert(sizeof(Plane) == 16);

// Rotation by rows (row k is the image of axis k), then the translation row.
// Points are row vectors: p' = p.R + t. A product a x b applies a first.
struct Mat34 {
  float m[3][3];
  Vec3 t;
};
static_assert(sizeof(Mat34) == 48);

// Scalars and angles.
inline AngleIndex AngleWrap(int32_t i) {
  const int32_t r = i % ANGLE_STEPS;
  return r < 0 ? r + ANGLE_STEPS : r;
}
inline float AngleSin(AngleIndex i) { return g_SinTable[AngleWrap(i)]; }
inline float AngleCos(AngleIndex i) { return g_CosTable[AngleWrap(i)]; }
AngleIndex AngleFromDegrees(float degrees);
float MathSqrt(float v);
float MathAtan(float v);
float MathAtan2(float y, float x);
int32_t IntPower(int32_t base, int32_t n);

// Vectors.
void Vec3Set(Vec3* v, float x, float y, float z);
void Vec3Zero(Vec3* v);
void Vec3Copy(Vec3* dst, const Vec3* src);
void Vec3Add(Vec3* dst, const Vec3* a, const Vec3* b);
void Vec3AddTo(Vec3* a, const Vec3* b);
void Vec3Sub(Vec3* dst, const Vec3* a, const Vec3* b);
void Vec3Scale(Vec3* v, float s);
void Vec3ScaleTo(Vec3* dst, const Vec3* src, float s);
void Vec3Min(Vec3* dst, const Vec3* a, const Vec3* b);
void Vec3Max(Vec3* dst, const Vec3* a, const Vec3* b);
float Vec3Dot(const Vec3* a, const Vec3* b);
void Vec3Cross(Vec3* dst, const Vec3* a, const Vec3* b);  // dst must be neither a nor b
float Vec3Length(const Vec3* v);
void Vec3Normalize(Vec3* v);
void Vec3SetLength(Vec3* v, float len);
float Vec3Distance(const Vec3* a, const Vec3* b);
float Vec3DistanceSq(const Vec3* a, const Vec3* b);
int32_t Vec3BehindPlane(const Vec3* p, const Vec3* n, const Vec3* q);
float PlaneDistance(const Plane* plane, const Vec3* p);
void Vec3TriangleNormal(Vec3* dst, const Vec3* a, const Vec3* b, const Vec3* c);
int32_t BoxContainsPoint(const Vec3* p, const Box3* box);

// Matrices.
void Mat34Identity(Mat34* m);
void Mat34Copy(Mat34* dst, const Mat34* src);
void Mat34FromRotation(const Mat34* src, Mat34* dst);  // note the order
void Mat34TransformPoint(Vec3* dst, const Vec3* p, const Mat34* m);  // dst may be p
void Mat34RotateVector(Vec3* dst, const Vec3* v, const Mat34* m);    // dst may be v
void Mat34Mul(Mat34* dst, const Mat34* a, const Mat34* b);           // dst neither a nor b
void Mat34MulRotation(Mat34* dst, const Mat34* a, const Mat34* b);
void Mat34MulAddTranslation(Mat34* a, const Mat34* b);
void Mat34ScaleUniform(Mat34* m, float s);
void Mat34RotateEuler(Mat34* m, AngleIndex ax, AngleIndex ay, AngleIndex az);
void Mat34AxisRotation(Mat34* dst, const Vec3* axis, AngleIndex angle);
void Mat34AxisRotationAt(Mat34* dst, const Vec3* point, const Vec3* axis, AngleIndex angle);
void Mat34RotateAxisAt(Mat34* dst, const Vec3* point, AngleIndex angle, int32_t axis);
void Mat34InvertRigid(Mat34* dst, const Mat34* src);
void Mat34Invert(Mat34* dst, const Mat34* src);
void Mat34PreTranslate(Mat34* dst, const Vec3* p, const Mat34* b);
void Mat34ToEulerDegrees(const Mat34* m, float out[3]);
void FrameRotateAboutAxis(Vec3 axes[3], AngleIndex angle, int32_t which);
