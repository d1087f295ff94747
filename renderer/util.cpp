/*
 * Cuts lines into tokens, keeps the data folder path, shows message boxes, converts and formats
 * text, and handles ground rectangles. The formatting functions all end in one template, Format,
 * which writes through a bounded Sink in either character width. A formatted message runs from
 * there through UtilErrorBox to UtilMessageBoxA, which converts it with C_to_W for the system
 * call. Tokens and converted texts live in static buffers shared by all callers, so a result must
 * be used or copied before the next call of the same function.
 */
#include "renderer/util.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ui.h"


char g_TokenBuffer[kTokenBufferSize];
WCHAR g_DataDir[kDataDirMax + 1];
HWND ErrorHWND = nullptr;

namespace {

char g_WtoC[kWtoCBufferSize];
WCHAR g_CtoW[kCtoWBufferSize];

// An empty delimiter list matches nothing, which makes the whole line token 0.
bool IsDelimiter(char c, const char* delimiters) {
  for (const char* d = delimiters; *d; ++d)
    if (*d == c) return true;
  return false;
}

// Appends characters to a bounded destination, always leaving it terminated.
template <typename Ch>
struct Sink {
  Ch* dst;
  size_t capacity;
  size_t len = 0;
  void Put(Ch c) {
    // One place is kept for the terminator: a capacity of 4 takes three characters and drops the
    // rest. Written as a sum, the test also holds for capacity 0, where capacity - 1 would wrap.
    if (len + 1 < capacity) dst[len++] = c;
  }
  template <typename Src>
  void PutText(const Src* s) {
    for (; *s; ++s) Put(Ch(*s));
  }
  // Returns the length written, not the length the full text would have had.
  int Finish() {
    if (capacity) dst[len] = 0;
    return int(len);
  }
};

// value in decimal, or in lower-case hexadecimal as an unsigned number.
int IntText(int value, int radix, char* out) {
  // Digits come out lowest first and are reversed into out: -305 fills tmp with 5, 0, 3 and gives
  // "-305". The longest result, "-2147483648", needs 12 bytes with its terminator.
  char tmp[16];
  int n = 0;
  // Negating as unsigned also works for the smallest int, whose positive value does not fit an
  // int.
  uint32_t u = radix == 10 && value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  // The body runs at least once, so 0 gives "0".
  do {
    tmp[n++] = "0123456789abcdef"[u % uint32_t(radix)];
    u /= uint32_t(radix);
  } while (u);
  int len = 0;
  if (radix == 10 && value < 0) out[len++] = '-';
  while (n > 0) out[len++] = tmp[--n];
  out[len] = 0;
  return len;
}

// The largest double takes 319 bytes here: sign, 309 digits, point, 7 decimals and terminator. The
// callers' buffers of 400 hold it uncut.
void FloatText(double value, char* out, size_t capacity) {
  // The digits and decimal point of seven-decimal rounding.
  std::snprintf(out, capacity, "%.7f", value);
}

// Copies plain characters and expands each conversion from args. A format ending inside a
// conversion stops there, with the text so far kept and terminated. "%%" falls under the unknown
// conversions and writes nothing, so a percent sign has to come in through %s.
template <typename Ch, bool kWide>
int Format(Ch* dst, size_t capacity, const Ch* f, va_list args) {
  Sink<Ch> out{dst, capacity};
  while (*f) {
    Ch c = *f++;
    if (c != Ch('%')) {
      out.Put(c);
      continue;
    }
    int width = 0;
    if (*f == Ch('0')) {
      if (!f[1]) break;
      width = int(f[1]) - '0';
      f += 2;
    } else if (!kWide && *f >= Ch('1') && *f <= Ch('9')) {
      width = int(*f) - '0';
      ++f;
    }
    Ch conv = *f;
    if (!conv) break;
    ++f;
    char text[400];
    switch (conv) {
      case Ch('d'): {
        int len = IntText(va_arg(args, int), 10, text);
        // 42 with width 5 gets three zeros, "00042"; a longer number is written whole.
        for (int i = len; i < width; ++i) out.Put(Ch('0'));
        out.PutText(text);
        break;
      }
      case Ch('x'):
        IntText(va_arg(args, int), 16, text);
        out.PutText(text);
        break;
      case Ch('f'):
        FloatText(va_arg(args, double), text, sizeof text);
        out.PutText(text);
        break;
      case Ch('s'): {
        const Ch* s = va_arg(args, const Ch*);
        if (s) out.PutText(s);
        break;
      }
      default:
        break;
    }
  }
  return out.Finish();
}

}  // namespace

// ---------------------------------------------------------------------------

char* UtilGetToken(const char* line, int n, const char* delimiters) {
  if (!line || !*line || n < 0) return nullptr;
  if (!delimiters) delimiters = "";
  const char* p = line;
  // A run of delimiters counts as one: in "a,,b" split at commas, token 1 is "b", and no token is
  // ever empty.
  for (int k = 0;; ++k) {
    while (*p && IsDelimiter(*p, delimiters)) ++p;
    if (!*p) return nullptr;
    const char* start = p;
    while (*p && !IsDelimiter(*p, delimiters)) ++p;
    if (k == n) {
      size_t len = size_t(p - start);
      if (len > kTokenBufferSize - 1) len = kTokenBufferSize - 1;
      std::memcpy(g_TokenBuffer, start, len);
      g_TokenBuffer[len] = 0;
      return g_TokenBuffer;
    }
    if (!*p) return nullptr;
  }
}

char* UtilGetWord(const char* line, int n) { return UtilGetToken(line, n, " \t\r\n"); }

int UtilSetDataDir(LPCWSTR path) {
  if (!path || !*path) return 0;
  // The scan stops at 100 units, enough to tell that a path is too long. A path of 99 units fits
  // only if it already ends in a backslash; without one, 98 is the limit.
  size_t len = wcsnlen(path, kDataDirMax + 1);
  bool slash = path[len - 1] == u'\\';
  if (len + (slash ? 0 : 1) > size_t(kDataDirMax)) return 0;
  std::memcpy(g_DataDir, path, len * sizeof(WCHAR));
  if (!slash) g_DataDir[len++] = u'\\';
  g_DataDir[len] = 0;
  return 1;
}

// ---------------------------------------------------------------------------

int UtilMessageBoxA(HWND owner, const char* text, const char* caption) {
  // The text is cut before conversion, so no text is too long to show.
  char cut[kMessageBoxTextMax + 1] = {};
  if (text) {
    size_t len = strnlen(text, kMessageBoxTextMax);
    std::memcpy(cut, text, len);
  }
  WCHAR wideText[kMessageBoxTextMax + 1] = {};
  // Copied out because the caption's conversion below reuses the same static buffer and would
  // replace the text.
  if (const WCHAR* w = C_to_W(cut)) std::memcpy(wideText, w, (wcslen(w) + 1) * sizeof(WCHAR));
  const WCHAR* wideCaption = caption ? C_to_W(caption) : nullptr;
  return MessageBoxW(owner, wideText, wideCaption, MB_OK);
}

int UtilErrorBox(const char* text, const char* caption) {
  if (!ErrorHWND) UtilMessageBoxA(nullptr, "ErrorHWND is NULL", "");
  return UtilMessageBoxA(ErrorHWND, text, caption);
}

// The box shows less than is formatted here, as UtilMessageBoxA cuts the text again to its own
// limit.
int UtilMessagef(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  StrVFormatNA(text, sizeof text, format, args);
  va_end(args);
  return UtilErrorBox(text, "Message");
}

void UtilErrorSink(const char* text) { (void)text; }

// ---------------------------------------------------------------------------

char* W_to_C(LPCWSTR text) {
  if (!text || wcsnlen(text, kWtoCBufferSize - 1) >= size_t(kWtoCBufferSize - 1)) {
    UtilErrorSink("W_to_C Overflow");
    return nullptr;
  }
  // In a multi-byte code page the text can need more bytes than it has units. The conversion then
  // fails, and the result is an empty string instead of an unterminated buffer.
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, g_WtoC, kWtoCBufferSize, nullptr, nullptr) <= 0) g_WtoC[0] = 0;
  return g_WtoC;
}

WCHAR* C_to_W(const char* text) {
  if (!text || strnlen(text, kCtoWBufferSize) >= size_t(kCtoWBufferSize)) {
    UtilErrorSink("C_to_W Overflow");
    return nullptr;
  }
  // The whole buffer: 511 characters and the terminator fit.
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, g_CtoW, kCtoWBufferSize) <= 0) g_CtoW[0] = 0;
  return g_CtoW;
}

// ---------------------------------------------------------------------------

int StrVFormatNA(char* dst, size_t capacity, const char* format, va_list args) {
  if (!dst || !capacity) return 0;
  return Format<char, false>(dst, capacity, format ? format : "", args);
}

int StrVFormatNW(WCHAR* dst, size_t capacity, const WCHAR* format, va_list args) {
  if (!dst || !capacity) return 0;
  return Format<WCHAR, true>(dst, capacity, format ? format : u"", args);
}

// With SIZE_MAX as capacity nothing is cut, so dst must have room for the whole text and its
// terminator.
int StrVFormatA(char* dst, const char* format, va_list args) { return StrVFormatNA(dst, SIZE_MAX, format, args); }

int StrVFormatW(WCHAR* dst, const WCHAR* format, va_list args) { return StrVFormatNW(dst, SIZE_MAX, format, args); }

int StrFormatA(char* dst, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = StrVFormatA(dst, format, args);
  va_end(args);
  return n;
}

int StrFormatW(WCHAR* dst, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = StrVFormatW(dst, format, args);
  va_end(args);
  return n;
}

// dst must hold the full text, up to 319 characters with the terminator for the largest values.
void FloatToStrA(double value, char* dst) {
  char text[400];
  FloatText(value, text, sizeof text);
  std::strcpy(dst, text);
}

void FloatToStrW(double value, WCHAR* dst) {
  char text[400];
  FloatText(value, text, sizeof text);
  size_t i = 0;
  for (; text[i]; ++i) dst[i] = WCHAR(text[i]);
  dst[i] = 0;
}

// ---------------------------------------------------------------------------

int RectContainsXZ(const float* rect, float x, float z) {
  // {max z, min x, min z, max x}
  return rect[1] <= x && x <= rect[3] && rect[2] <= z && z <= rect[0] ? 1 : 0;
}


// The corners go round the rectangle: {10, 0, 4, 6} gives (0, 0, 10), (0, 0, 4), (6, 0, 4), (6, 0,
// 10).
void RectCornersXZ(const float* rect, Vec3 out[4]) {
  out[0] = Vec3{rect[1], 0.0f, rect[0]};
  out[1] = Vec3{rect[1], 0.0f, rect[2]};
  out[2] = Vec3{rect[3], 0.0f, rect[2]};
  out[3] = Vec3{rect[3], 0.0f, rect[0]};
}

void RectFromBoxXZ(float* rect, const Box3& box) {
  rect[0] = box.max.z;
  rect[1] = box.min.x;
  rect[2] = box.min.z;
  rect[3] = box.max.x;
}
