// Rectangles, lines and scaled texture blits with arbitrary corners into a small image:
// every write must land inside it (AddressSanitizer watches the guard-less buffers).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/rasterprim.h"
#include "renderer/texblit.h"

namespace {

// Takes numbers off the front of the input. Running out is no error: missing bytes count as zero,
// so callers need no length checks.
struct Reader {
  const uint8_t* p;
  size_t n;
  // With bit 30 clear, v from 0 up gives -16 to 79 and negative v gives -111 to -16: 100 becomes 4
  // - 16 = -12. With no input left the result is -16.
  int32_t I32() {
    int32_t v = 0;
    const size_t k = n < 4 ? n : 4;
    std::memcpy(&v, p, k);
    p += k;
    n -= k;
    // Mostly small values near the image, sometimes extreme ones.
    return (v & 0x40000000) ? v : static_cast<int32_t>(v % 96) - 16;
  }
  uint8_t U8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  const int32_t w = 1 + r.U8() % 64, h = 1 + r.U8() % 64;
  std::vector<uint8_t> image(static_cast<size_t>(w) * h);
  std::vector<float> z(image.size(), 0.25f);
  const int32_t log2 = r.U8() % 6;
  std::vector<uint8_t> texels(size_t{1} << (2 * log2), 7);
  // The mask is the texel count less one, a power of two: log2 of 3 gives 64 texels and mask 63.
  const TexBlitSource src = {texels.data(), log2, static_cast<uint32_t>(texels.size() - 1), 0};
  uint8_t tint[256] = {};
  std::vector<uint8_t> save;
  const RasterTarget t = {image.data(), w, h};
  // Ends because each pass uses up at least the op byte.
  while (r.n > 0) {
    const uint8_t op = r.U8() % 6;
    const int32_t a = r.I32(), b = r.I32(), c = r.I32(), d = r.I32();
    switch (op) {
      case 0: RasterFillRect(&t, a, b, c, d, 1); break;
      case 1: RasterTintRect(&t, a, b, c, d, tint); break;
      case 2: RasterLineWalk(&t, a, b, c, d, r.I32(), r.I32(), r.I32(), r.I32(), 2); break;
      case 3: TexBlitRegion(&t, &src, r.I32(), r.I32(), r.I32(), r.I32(), a, b, c, d); break;
      // Ops 4 and 5 both need the steps that the clip fills in.
      default: {
        TexBlitSteps s;
        const int32_t inset = r.U8() & 1;
        if (!TexBlitClip(&s, a, b, c, d, 1 << log2, w - inset, h - inset)) break;
        if (op == 4) {
          TexBlitKeyedZ(&t, &s, &src, z.data(), 0.5f, true, tint);
          TexBlitGround(&t, &s, &src, z.data(), 0.5f);
        } else {
          // One byte per pixel of the clipped rectangle: x 2 to 5 and y 0 to 4 need 12.
          const int64_t cw = s.x1 - s.x0, ch = s.y1 - s.y0;
          save.assign(cw > 0 && ch > 0 ? static_cast<size_t>(cw * ch) : 0, 0);
          TexBlitSaveUnder(&t, &s, &src, save.data());
        }
        break;
      }
    }
  }
  return 0;
}
