// Well-defined integer helpers for the fixed-point rasterisers.
#pragma once

#include <cstddef>
#include <cstdint>

// Truncation toward zero that saturates out-of-range values and maps NaN to 0.
inline int32_t FloatToIntSat(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f < -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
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
