// Well-defined integer helpers for the fixed-point rasterisers.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Truncation toward zero that saturates out-of-range values and maps NaN to 0.
inline int32_t FloatToIntSat(float f) {
#if defined(__SSE__)
  // The truncating conversion gives INT32_MIN for NaN and out-of-range values alike; only
  // then is the value looked at again.
  const int32_t r = _mm_cvtt_ss2si(_mm_set_ss(f));
  if (__builtin_expect(r != INT32_MIN, 1)) return r;
  if (!(f == f)) return 0;
  return f > 0.0f ? INT32_MAX : INT32_MIN;
#else
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
#endif
}

// 1 / n for the small positive counts of rows and pixels, the same value as the division.
constexpr int32_t RECIP_TABLE_SIZE = 1024;
extern const float* const g_RecipTable;
inline float RecipCount(int64_t n) {
  if (n > 0 && n < RECIP_TABLE_SIZE) return g_RecipTable[n];
  return 1.0f / static_cast<float>(n);
}

// Two's-complement wrap-around arithmetic on 32-bit values.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapShl(int32_t a, int32_t s) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << s);
}
