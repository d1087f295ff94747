// UTF-16 string helpers and code-page conversions.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/base/internal.h"

// ---------------------------------------------------------------------------
// Case mapping: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.

WCHAR towlower(WCHAR c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? WCHAR(c + 32) : c;
  // Capitals lie 32 below their small letters, as in 0xC9 to 0xE9. 0xD7 is the multiplication
  // sign, which sits inside the range but has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return WCHAR(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return u'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // Capitals are on even code points in most of this block but on odd ones in these two ranges:
    // 0x104 goes to 0x105, while 0x141 goes to 0x142.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // This letter's small form is in Latin-1. Without this line the even rule below would turn it
    // into 0x179, a different letter.
    if (c == 0x178) return 0xFF;
    if (oddUpper) return (c & 1) ? WCHAR(c + 1) : c;
    return (c & 1) ? c : WCHAR(c + 1);
  }
  // 0x3A2 is unassigned, the gap opposite the final sigma at 0x3C2.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return WCHAR(c + 32);
  if (c >= 0x410 && c <= 0x42F) return WCHAR(c + 32);
  // This Cyrillic row is 80 away from its small letters, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return WCHAR(c + 80);
  return c;
}

WCHAR towupper(WCHAR c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? WCHAR(c - 32) : c;
  // 0xF7 is the division sign and has no case. 0xFF is handled on the next line because its
  // capital is outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return u'I';
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // The same two ranges as in towlower, read the other way: 0x142 goes back to 0x141, and 0x105
    // to 0x104. The two functions must change together.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c & 1) ? c : WCHAR(c - 1);
    return (c & 1) ? WCHAR(c - 1) : c;
  }
  // The final sigma is left alone, because subtracting 32 would give the unassigned 0x3A2.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return WCHAR(c - 32);
  if (c >= 0x430 && c <= 0x44F) return WCHAR(c - 32);
  if (c >= 0x450 && c <= 0x45F) return WCHAR(c - 80);
  return c;
}

int iswspace(WCHAR c) { return c == ' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x3000; }
int iswdigit(WCHAR c) { return c >= '0' && c <= '9'; }

namespace plat::detail {
// Builds a key for case-insensitive comparison. Each unit maps to one unit, so the length is
// unchanged, and surrogates pass through. Module and event names are matched through it, so a
// change to towlower changes which names are equal.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = towlower(c);
  return out;
}
}  // namespace plat::detail

// ---------------------------------------------------------------------------
// String helpers.

size_t wcslen(const WCHAR* s) {
  const WCHAR* p = s;
  while (*p) ++p;
  return size_t(p - s);
}
// The limit is tested before the read, so s[max] is never touched and the text may lack a
// terminator.
size_t wcsnlen(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
  WCHAR* d = dst;
  while ((*d++ = *src++)) {
  }
  return dst;
}
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  // Fills the rest of the n units with zeros. When src has n or more units, nothing is filled and
  // dst has no terminator.
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}
WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n) {
  WCHAR* d = dst + wcslen(dst);
  size_t i = 0;
  for (; i < n && src[i]; ++i) d[i] = src[i];
  // A terminator is written even when n cuts src short, so dst needs room for its old text, n
  // units and one more.
  d[i] = 0;
  return dst;
}
// Orders by UTF-16 code unit, not by language rules.
int wcscmp(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}
// Compares the lowercased units, so the sign of the result follows the small letters: "_" sorts
// before "A", because A is compared as a.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    WCHAR ca = towlower(a[i]), cb = towlower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
  return 0;
}
// The huge limit is never the reason to stop; the comparison ends at a difference or at the common
// terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

// The cast to const selects the overload below; without it this function would call itself without
// end. The other writable overloads here work the same way.
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(const_cast<const WCHAR*>(s), c)); }
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // The match is tested before the end, so searching for 0 returns the terminator's address.
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(const_cast<const WCHAR*>(s), c)); }
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    // Also tested before the end, so a search for 0 finds the terminator here too.
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) { return const_cast<WCHAR*>(wcsstr(const_cast<const WCHAR*>(s), sub)); }
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
  size_t n = wcslen(sub);
  // An empty search text is found at the start, even when s itself is empty.
  if (!n) return s;
  // The first unit is compared before the call to skip most positions cheaply. wcsncmp stops at
  // the terminator of s, so a match cannot run past the end.
  for (; *s; ++s)
    if (*s == *sub && wcsncmp(s, sub, n) == 0) return s;
  return nullptr;
}

namespace {
// Copies the ASCII prefix of s (after leading spaces) so the C library parses it.
template <class F>
auto ParseNarrow(const WCHAR* s, WCHAR** end, F parse) {
  const WCHAR* p = s;
  while (iswspace(*p)) ++p;
  char buf[128];
  size_t n = 0;
  // Stops at the first non-ASCII unit or after 127 characters, leaving one place for the
  // terminator; longer input is parsed only up to there.
  while (n + 1 < sizeof buf && p[n] && p[n] < 0x80) {
    buf[n] = char(p[n]);
    ++n;
  }
  buf[n] = 0;
  char* e = buf;
  auto v = parse(buf, &e);
  // One unit became one char, so offsets in buf are also offsets from p. For "  42x" p is s + 2
  // and two characters were used, so end is s + 4. When nothing was parsed, end goes back to s
  // itself, before the spaces.
  if (end) *end = const_cast<WCHAR*>(e == buf ? s : p + (e - buf));
  return v;
}
}  // namespace

long wcstol(const WCHAR* s, WCHAR** end, int base) {
  return ParseNarrow(s, end, [base](const char* b, char** e) {
    // Parsed as 64 bits first, so that the range test works whatever the width of long:
    // "99999999999" gives 2147483647.
    long long v = std::strtoll(b, e, base);
    if (v > INT32_MAX) v = INT32_MAX;  // LONG range, as on the platform
    if (v < INT32_MIN) v = INT32_MIN;
    return long(v);
  });
}
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) {
  return ParseNarrow(s, end, [base](const char* b, char** e) {
    // Parsed as signed so that a minus sign wraps within 32 bits: "-1" gives 4294967295.
    // Magnitudes above 32 bits give the same maximum.
    long long v = std::strtoll(b, e, base);
    if (v > (long long)UINT32_MAX || v < -(long long)UINT32_MAX) return (unsigned long)UINT32_MAX;
    return (unsigned long)(uint32_t)v;
  });
}
double wcstod(const WCHAR* s, WCHAR** end) {
  // strtod uses the decimal point of the current C locale.
  return ParseNarrow(s, end, [](const char* b, char** e) { return std::strtod(b, e); });
}
int _wtoi(const WCHAR* s) { return int(wcstol(s, nullptr, 10)); }
long _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }

// Writes no more than buf is assumed to hold: in radix 2 that can be 32 digits and a terminator.
// An unsupported radix falls back to 10.
WCHAR* _itow(int value, WCHAR* buf, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  char tmp[40];
  int n = 0;
  // Only decimal shows a sign. In other radixes the 32-bit pattern is written, so -1 in radix 16
  // is "ffffffff".
  bool neg = radix == 10 && value < 0;
  // Negated as unsigned because the smallest int has no positive int counterpart; this way it
  // still gives 2147483648.
  uint32_t u = neg ? 0u - uint32_t(value) : uint32_t(value);
  // The body runs at least once, so zero becomes "0". Digits come out lowest first and are
  // reversed when copied to buf.
  do {
    unsigned d = u % unsigned(radix);
    tmp[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
    u /= unsigned(radix);
  } while (u);
  WCHAR* p = buf;
  if (neg) *p++ = '-';
  while (n) *p++ = WCHAR(tmp[--n]);
  *p = 0;
  return buf;
}

int lstrlenW(LPCWSTR s) { return s ? int(wcslen(s)) : 0; }
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) { return wcscpy(dst, src); }
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
  // With no room even for a terminator, dst is left untouched.
  if (max <= 0) return dst;
  int i = 0;
  // Copies at most max - 1 units, so the terminator always fits.
  for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) { return wcscat(dst, src); }
// A null string compares as an empty one, so two nulls are equal.
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return wcscmp(a ? a : u"", b ? b : u""); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : u"", b ? b : u""); }
int lstrlenA(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  a = a ? a : "";
  b = b ? b : "";
  for (;; ++a, ++b) {
    // The unsigned char step keeps bytes from 0x80 up from being sign-extended, which would turn
    // 0xC9 into 0xFFC9. Bytes are folded as Latin-1, so 0xC9 equals 0xE9.
    WCHAR ca = towlower(WCHAR((unsigned char)*a)), cb = towlower(WCHAR((unsigned char)*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// ---------------------------------------------------------------------------
// Code pages.

namespace {

// Windows-1252 bytes 0x80-0x9F; the five unassigned bytes keep their C1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252ToUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// -1 when the character has no Windows-1252 byte.
int UnicodeToCp1252(char32_t c) {
  // 0x80 to 0x9F are left to the table search: 0x81 is in the table and maps to itself, whereas
  // 0x80 is not and gives -1. 0x20AC is found at index 0 and gives byte 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

// Decodes one UTF-16 code point; unpaired surrogates come back as themselves with ok=false.
char32_t NextUtf16(const WCHAR* s, size_t n, size_t* i, bool* ok) {
  // The caller ensures that *i is below n. The index moves by one unit, or by two for a full pair.
  char32_t c = s[(*i)++];
  *ok = true;
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (*i < n && s[*i] >= 0xDC00 && s[*i] <= 0xDFFF) {
      // Each half carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600. A
      // high half without its partner uses up only itself, so the next unit is decoded on its own.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[(*i)++] - 0xDC00);
    } else {
      *ok = false;
    }
  } else if (c >= 0xDC00 && c <= 0xDFFF) {
    *ok = false;
  }
  return c;
}

// Decodes one UTF-8 code point; malformed input gives U+FFFD and consumes one byte.
char32_t NextUtf8(const unsigned char* s, size_t n, size_t* i) {
  unsigned char b = s[*i];
  // The top bits of the first byte give the sequence length; a continuation byte or a byte from
  // 0xF8 up gives 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // A sequence that would run past n is refused here, so the loop below can read its bytes without
  // further checks.
  if (len == 0 || *i + size_t(len) > n) {
    ++*i;
    return 0xFFFD;
  }
  if (len == 1) {
    ++*i;
    return b;
  }
  // Keeps the payload bits of the first byte: five, four or three for lengths 2, 3 and 4. E2 82 AC
  // starts with 2, becomes 0x82 and ends as 0x20AC.
  char32_t c = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cb = s[*i + size_t(k)];
    if ((cb & 0xC0) != 0x80) {
      // Skipping only the first byte lets decoding resume at the next one: C3 41 gives U+FFFD and
      // then "A".
      ++*i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses values written in more bytes than needed, such as C0 80 for zero, and also surrogates
  // and values beyond Unicode.
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*i;
    return 0xFFFD;
  }
  *i += size_t(len);
  return c;
}

void PutUtf16(char32_t c, std::u16string* out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    // The reverse of NextUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D give
    // D83D and lower ten bits 0x200 give DE00.
    out->push_back(char16_t(0xD800 + (c >> 10)));
    out->push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out->push_back(char16_t(c));
  }
}

void PutUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | (c >> 6)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(char(0xE0 | (c >> 12)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (c >> 18)));
    out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

std::string Utf16ToUtf8N(const WCHAR* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    bool ok;
    char32_t c = NextUtf16(s, n, &i, &ok);
    // An unpaired surrogate has no valid UTF-8 form, so it is written as U+FFFD, three bytes.
    PutUtf8(ok ? c : 0xFFFD, &out);
  }
  return out;
}

std::u16string Utf8ToUtf16N(const char* s, size_t n) {
  std::u16string out;
  out.reserve(n);
  auto* u = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) PutUtf16(NextUtf8(u, n, &i), &out);
  return out;
}

// The ANSI and OEM defaults share the one Windows-1252 table here.
bool IsAnsi(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == 1252; }

// The end of a conversion: the length asked for, or `out` copied into `dst`.
template <class String, class Char>
int CopyConverted(const String& out, Char* dst, int dstLen) {
  if (out.size() > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dstLen == 0) return int(out.size());
  // A buffer that is too small is left unwritten. No terminator is added, so an exact fit
  // succeeds.
  if (out.size() > size_t(dstLen)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(Char));
  return int(out.size());
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  (void)flags;
  if (!src || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst) || (!IsAnsi(codePage) && codePage != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted too: "abc" gives 4. With an explicit length
  // the output is terminated only if the source range contained the zero.
  size_t n = srcLen == -1 ? std::strlen(src) + 1 : size_t(srcLen);
  std::u16string out;
  if (codePage == CP_UTF8) {
    out = Utf8ToUtf16N(src, n);
  } else {
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(Cp1252ToUnicode((unsigned char)src[i]));
  }
  return CopyConverted(out, dst, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
  (void)flags;
  bool bad = !src || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst);
  if (codePage == CP_UTF8) bad = bad || defaultChar || usedDefault;  // as on the platform
  else if (!IsAnsi(codePage)) bad = true;
  if (bad) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcLen == -1 ? wcslen(src) + 1 : size_t(srcLen);
  std::string out;
  if (codePage == CP_UTF8) {
    out = Utf16ToUtf8N(src, n);
  } else {
    char def = defaultChar ? *defaultChar : '?';
    bool used = false;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
      bool ok;
      char32_t c = NextUtf16(src, n, &i, &ok);
      // A surrogate pair is decoded to one character, so it yields one default byte, not two.
      int b = ok ? UnicodeToCp1252(c) : -1;
      if (b < 0) {
        out.push_back(def);
        used = true;
      } else {
        out.push_back(char(b));
      }
    }
    // Set before the copy, so it is also reported for a length query or when dst turns out too
    // small.
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
  }
  return CopyConverted(out, dst, dstLen);
}

namespace plat::detail {
char16_t AnsiCharToUnicode(unsigned char b) { return Cp1252ToUnicode(b); }
char UnicodeToAnsiChar(char16_t c) {
  // A single unit cannot hold a pair, so either half of one becomes "?".
  int b = (c >= 0xD800 && c <= 0xDFFF) ? -1 : UnicodeToCp1252(c);
  return b < 0 ? '?' : char(b);
}
}  // namespace plat::detail

namespace plat {
std::string Utf16ToUtf8(const WCHAR* s) { return s ? Utf16ToUtf8N(s, wcslen(s)) : std::string(); }
// Uses the stored size, so embedded zeros survive, unlike the pointer overload, which stops at the
// first.
std::string Utf16ToUtf8(const std::u16string& s) { return Utf16ToUtf8N(s.data(), s.size()); }
std::u16string Utf8ToUtf16(const std::string& s) { return Utf8ToUtf16N(s.data(), s.size()); }

std::u16string AnsiToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char b : s) out.push_back(Cp1252ToUnicode(b));
  return out;
}
std::string Utf16ToAnsi(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    bool ok;
    char32_t c = NextUtf16(s.data(), s.size(), &i, &ok);
    // A full surrogate pair or a lone half each becomes one "?", so the result can be shorter than
    // s.
    int b = ok ? UnicodeToCp1252(c) : -1;
    out.push_back(b < 0 ? '?' : char(b));
  }
  return out;
}
}  // namespace plat
