/*
 * Does float vector and 3x4 matrix arithmetic through plain pointers, keeping no state and reading
 * only the shared sine and cosine tables. Degrees are turned into table indices first, the
 * rotation builders look up sine and cosine by index, and their matrices feed the product,
 * transform and inverse functions. Products share one 3x3 multiply and add a point or vector
 * transform for the translation row. Some functions write dst while still reading their inputs, so
 * whether dst may also be an input differs from one to the next.
 */
#include "renderer/math3d.h"

#include <cmath>

// Drops whole turns, then cuts the rest down to quarter degrees. For positive input the small bias
// keeps a value just short of a step from falling to the one below: 450 gives 1 turn, r just over
// 90 and index 360.
AngleIndex AngleFromDegrees(float degrees) {
  const bool positive = degrees >= 0.0f;
  const float a = (positive ? degrees : -degrees) + 0.00005f;
  const int32_t turns = static_cast<int32_t>(a * 0.0027777778f);
  const float r = a - static_cast<float>(turns) * 360.0f;
  int32_t index = positive ? static_cast<int32_t>(r * 4.0f) : static_cast<int32_t>((360.0f - r) * 4.0f);
  // At -1080 the bias is lost to float rounding, so r is 0 and (360 - 0) * 4 gives 1440, one past
  // the last table index.
  if (index == ANGLE_STEPS) index = 0;
  return index;
}

float MathSqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }

float MathAtan(float v) { return static_cast<float>(std::atan(static_cast<double>(v))); }

float MathAtan2(float y, float x) {
  if (y == 0.0f && x == 0.0f) return 0.0f;
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The product is built unsigned because signed overflow is undefined; it wraps modulo 2^32
// instead. An n of 0 or less gives 1.
int32_t IntPower(int32_t base, int32_t n) {
  uint32_t r = 1;
  for (int32_t i = 0; i < n; ++i) r *= static_cast<uint32_t>(base);
  return static_cast<int32_t>(r);
}

void Vec3Set(Vec3* v, float x, float y, float z) {
  v->x = x;
  v->y = y;
  v->z = z;
}

void Vec3Zero(Vec3* v) { Vec3Set(v, 0.0f, 0.0f, 0.0f); }

void Vec3Copy(Vec3* dst, const Vec3* src) { *dst = *src; }

void Vec3Add(Vec3* dst, const Vec3* a, const Vec3* b) { Vec3Set(dst, a->x + b->x, a->y + b->y, a->z + b->z); }

void Vec3AddTo(Vec3* a, const Vec3* b) { Vec3Add(a, a, b); }

void Vec3Sub(Vec3* dst, const Vec3* a, const Vec3* b) { Vec3Set(dst, a->x - b->x, a->y - b->y, a->z - b->z); }

void Vec3Scale(Vec3* v, float s) { Vec3Set(v, v->x * s, v->y * s, v->z * s); }

void Vec3ScaleTo(Vec3* dst, const Vec3* src, float s) { Vec3Set(dst, src->x * s, src->y * s, src->z * s); }

void Vec3Min(Vec3* dst, const Vec3* a, const Vec3* b) {
  Vec3Set(dst, a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
}

void Vec3Max(Vec3* dst, const Vec3* a, const Vec3* b) {
  Vec3Set(dst, a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
}

float Vec3Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void Vec3Cross(Vec3* dst, const Vec3* a, const Vec3* b) {
  dst->x = a->y * b->z - a->z * b->y;
  dst->y = a->z * b->x - a->x * b->z;
  dst->z = a->x * b->y - a->y * b->x;
}

static float LengthSq(const Vec3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float Vec3Length(const Vec3* v) {
  const float sq = LengthSq(v);
  return sq == 0.0f ? 0.0f : MathSqrt(sq);
}

// A zero vector has no direction, so it is left as it is rather than divided by zero.
void Vec3Normalize(Vec3* v) {
  const float sq = LengthSq(v);
  if (sq == 0.0f) return;
  Vec3Scale(v, 1.0f / MathSqrt(sq));
}

void Vec3SetLength(Vec3* v, float len) {
  const float sq = LengthSq(v);
  if (sq == 0.0f) return;
  Vec3Scale(v, (1.0f / MathSqrt(sq)) * len);
}

float Vec3Distance(const Vec3* a, const Vec3* b) { return MathSqrt(Vec3DistanceSq(a, b)); }

float Vec3DistanceSq(const Vec3* a, const Vec3* b) {
  Vec3 d;
  Vec3Sub(&d, b, a);
  return LengthSq(&d);
}

// Tests p against the plane through q with normal n. Points on the plane count as behind: with n =
// (0,0,1) and q at z 5, a p at z 5 gives 1 and at z 6 gives 0.
int32_t Vec3BehindPlane(const Vec3* p, const Vec3* n, const Vec3* q) {
  Vec3 d;
  Vec3Sub(&d, p, q);
  return Vec3Dot(&d, n) <= 0.0f ? 1 : 0;
}

float PlaneDistance(const Plane* plane, const Vec3* p) { return Vec3Dot(&plane->normal, p) + plane->d; }

void Vec3TriangleNormal(Vec3* dst, const Vec3* a, const Vec3* b, const Vec3* c) {
  Vec3 e1, e2;
  Vec3Sub(&e1, b, a);
  Vec3Sub(&e2, c, a);
  Vec3Cross(dst, &e1, &e2);
  Vec3Normalize(dst);
}

int32_t BoxContainsPoint(const Vec3* p, const Box3* box) {
  return p->x >= box->min.x && p->x <= box->max.x && p->y >= box->min.y && p->y <= box->max.y &&
                 p->z >= box->min.z && p->z <= box->max.z
             ? 1
             : 0;
}

void Mat34Identity(Mat34* m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
  Vec3Zero(&m->t);
}

void Mat34Copy(Mat34* dst, const Mat34* src) { *dst = *src; }

void Mat34FromRotation(const Mat34* src, Mat34* dst) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dst->m[r][c] = src->m[r][c];
  Vec3Zero(&dst->t);
}

void Mat34TransformPoint(Vec3* dst, const Vec3* p, const Mat34* m) {
  // The copies are what let dst be p: dst->x is stored before y and z are computed from the old x.
  const float x = p->x, y = p->y, z = p->z;
  dst->x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->t.x;
  dst->y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->t.y;
  dst->z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->t.z;
}

void Mat34RotateVector(Vec3* dst, const Vec3* v, const Mat34* m) {
  const float x = v->x, y = v->y, z = v->z;
  dst->x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0];
  dst->y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1];
  dst->z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2];
}

static void MulRotationRows(Mat34* dst, const Mat34* a, const Mat34* b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      dst->m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c];
}

// Row vectors give (p.Ra + ta).Rb + tb, so the new translation is a's translation sent through the
// whole of b.
void Mat34Mul(Mat34* dst, const Mat34* a, const Mat34* b) {
  MulRotationRows(dst, a, b);
  Mat34TransformPoint(&dst->t, &a->t, b);
}

// Like Mat34Mul but without b's translation: a's position is only turned about the origin. dst
// must be neither a nor b here too, since the rows are written while both are read.
void Mat34MulRotation(Mat34* dst, const Mat34* a, const Mat34* b) {
  MulRotationRows(dst, a, b);
  Mat34RotateVector(&dst->t, &a->t, b);
}

// Here b turns the axes of a but not its position, which is merely shifted by b's translation. The
// product goes through r because a is both input and result.
void Mat34MulAddTranslation(Mat34* a, const Mat34* b) {
  Mat34 r;
  MulRotationRows(&r, a, b);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) a->m[i][c] = r.m[i][c];
  Vec3AddTo(&a->t, &b->t);
}

void Mat34ScaleUniform(Mat34* m, float s) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m->m[r][c] *= s;
  Vec3Scale(&m->t, s);
}

// r turns about z, then y, then x, and is applied after m. The translation of m is turned as well,
// so the whole transform swings about the origin.
void Mat34RotateEuler(Mat34* m, AngleIndex ax, AngleIndex ay, AngleIndex az) {
  const float sx = AngleSin(ax), cx = AngleCos(ax);
  const float sy = AngleSin(ay), cy = AngleCos(ay);
  const float sz = AngleSin(az), cz = AngleCos(az);
  Mat34 r;
  r.m[0][0] = cz * cy;
  r.m[0][1] = cz * sx * sy + sz * cx;
  r.m[0][2] = sz * sx - cz * cx * sy;
  r.m[1][0] = -sz * cy;
  r.m[1][1] = cz * cx - sz * sx * sy;
  r.m[1][2] = sz * cx * sy + cz * sx;
  r.m[2][0] = sy;
  r.m[2][1] = -cy * sx;
  r.m[2][2] = cy * cx;
  Vec3Zero(&r.t);
  Mat34 out;
  Mat34MulRotation(&out, m, &r);
  *m = out;
}

// The axis must have unit length, or the result also scales. With c = 0 and s = 1 about z, row 0
// becomes (0,1,0): x turns towards y.
void Mat34AxisRotation(Mat34* dst, const Vec3* axis, AngleIndex angle) {
  const float c = AngleCos(angle), s = AngleSin(angle);
  const float ax = axis->x, ay = axis->y, az = axis->z;
  const float k = 1.0f - c;
  dst->m[0][0] = (1.0f - ax * ax) * c + ax * ax;
  dst->m[0][1] = ax * ay * k + az * s;
  dst->m[0][2] = ax * az * k - ay * s;
  dst->m[1][0] = ax * ay * k - az * s;
  dst->m[1][1] = (1.0f - ay * ay) * c + ay * ay;
  dst->m[1][2] = ay * az * k + ax * s;
  dst->m[2][0] = ax * az * k + ay * s;
  dst->m[2][1] = ay * az * k - ax * s;
  dst->m[2][2] = (1.0f - az * az) * c + az * az;
  Vec3Zero(&dst->t);
}

void Mat34AxisRotationAt(Mat34* dst, const Vec3* point, const Vec3* axis, AngleIndex angle) {
  Mat34AxisRotation(dst, axis, angle);
  Vec3 turned;
  Mat34RotateVector(&turned, point, dst);
  // Subtracting the turned point makes the point map to itself. For (1,0,0) turned a quarter about
  // z, turned is (0,1,0) and t is (1,-1,0), which add up to (1,0,0) again. The point must not be
  // dst->t, which has been zeroed by now.
  Vec3Sub(&dst->t, point, &turned);
}

void Mat34RotateAxisAt(Mat34* dst, const Vec3* point, AngleIndex angle, int32_t axis) {
  Vec3 unit = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
  Mat34AxisRotationAt(dst, point, &unit, angle);
}

// The transpose is the inverse only while the rows are perpendicular and of unit length; a scaled
// matrix needs Mat34Invert. dst must not be src, as transposing in place would overwrite entries
// still to be read.
void Mat34InvertRigid(Mat34* dst, const Mat34* src) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dst->m[r][c] = src->m[c][r];
  Vec3 t;
  Mat34RotateVector(&t, &src->t, dst);
  Vec3Set(&dst->t, -t.x, -t.y, -t.z);
}

// Divides the cofactors by the determinant, so scale and shear are undone too. The determinant
// must not be zero. The result is built in r, so dst may be src.
void Mat34Invert(Mat34* dst, const Mat34* src) {
  const float(*a)[3] = src->m;
  const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  const float inv = 1.0f / det;
  Mat34 r;
  r.m[0][0] = c00 * inv;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r.m[1][0] = c01 * inv;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r.m[2][0] = c02 * inv;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  Vec3 t;
  Mat34RotateVector(&t, &src->t, &r);
  Vec3Set(&r.t, -t.x, -t.y, -t.z);
  *dst = r;
}

// Equals a shift by p followed by b. dst must not be b, whose translation would be cleared before
// it is used.
void Mat34PreTranslate(Mat34* dst, const Vec3* p, const Mat34* b) {
  Mat34FromRotation(b, dst);
  Mat34TransformPoint(&dst->t, p, b);
}

// Undoes Mat34RotateEuler from the outside in: x was applied last, so it is read and turned back
// first, then y, which leaves z alone in row 0. The turns back use quarter-degree steps, so the y
// and z results can be slightly off.
void Mat34ToEulerDegrees(const Mat34* m, float out[3]) {
  const float toDegrees = 57.295784f;
  Mat34 w;
  Mat34FromRotation(m, &w);
  out[0] = MathAtan2(-w.m[2][1], w.m[2][2]) * toDegrees;
  if (out[0] != 0.0f) Mat34RotateEuler(&w, AngleFromDegrees(-out[0]), 0, 0);
  out[1] = MathAtan2(w.m[2][0], w.m[2][2]) * toDegrees;
  Mat34RotateEuler(&w, 0, AngleFromDegrees(-out[1]), 0);
  out[2] = MathAtan2(w.m[0][1], w.m[0][0]) * toDegrees;
}

// The axis turned about is not changed itself, and it must have unit length. A which of 0 turns
// axes 0 and 1 about axis 2, for example, and a value outside 0..2 does nothing.
void FrameRotateAboutAxis(Vec3 axes[3], AngleIndex angle, int32_t which) {
  if (angle == 0) return;
  int32_t about, first, second;
  switch (which) {
    case 0: about = 2, first = 0, second = 1; break;
    case 1: about = 1, first = 2, second = 0; break;
    case 2: about = 0, first = 1, second = 2; break;
    default: return;
  }
  Mat34 r;
  Mat34AxisRotation(&r, &axes[about], angle);
  Mat34RotateVector(&axes[first], &axes[first], &r);
  Mat34RotateVector(&axes[second], &axes[second], &r);
}
