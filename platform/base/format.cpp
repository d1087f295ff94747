// The printf family over UTF-16 and 8-bit text, with the platform's conventions:
// in the W functions %s/%c take WCHAR text and %S/%C 8-bit text (Windows-1252);
// the A function the other way round. %hs/%hc are always 8-bit, %ls/%lc/%ws/%wc
// always UTF-16. %l is 32-bit (LONG), %I64 and %ll 64-bit, %I and %z pointer-width.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/internal.h"

namespace {

// Bounded sink for the formatted text. Format feeds it literal characters, Emit feeds it padded
// conversions, and Finish terminates the buffer and reports the length once everything has been
// put. Characters that do not fit are dropped but still counted, so callers need not check for
// space.
template <class Ch>
class Out {
 public:
  Out(Ch* buf, size_t count) : buf_(buf), count_(count) {}
  void Put(char32_t c) {
    // The last slot is kept for the terminator: with count_ 4, "abcde" stores a, b and c, and the
    // fourth Put sets truncated_.
    if (n_ + 1 < count_) buf_[n_] = sizeof(Ch) == 1 ? Ch(plat::detail::UnicodeToAnsiChar(char16_t(c))) : Ch(c);
    else truncated_ = true;
    ++n_;
  }
  void Fill(char32_t c, int k) {
    for (int i = 0; i < k; ++i) Put(c);
  }
  // Terminates within the count; returns the characters written.
  size_t Finish() {
    if (count_ == 0) return 0;
    // n_ includes dropped characters, so the end is clamped: n_ 5 with count_ 4 terminates at
    // index 3.
    size_t end = n_ < count_ ? n_ : count_ - 1;
    buf_[end] = 0;
    return end;
  }
  bool truncated() const { return truncated_; }

 private:
  Ch* buf_;
  size_t count_;
  size_t n_ = 0;
  bool truncated_ = false;
};

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  // Negative means no precision was given, which differs from an explicit 0.
  int prec = -1;
};

// Emits `body` (already converted) with padding. `prefix` (sign, 0x) goes before zeros.
template <class Ch>
void Emit(Out<Ch>& out, const Spec& sp, const std::u16string& prefix, const std::u16string& body, bool zeroOk) {
  int len = int(prefix.size() + body.size());
  int pad = sp.width > len ? sp.width - len : 0;
  // Spaces go outside the prefix and zeros inside it: -42 in width 6 gives "   -42", or "-00042"
  // with the zero flag. Left alignment overrides zero padding.
  if (!sp.left && !(sp.zero && zeroOk)) out.Fill(' ', pad);
  for (char16_t c : prefix) out.Put(c);
  if (!sp.left && sp.zero && zeroOk) out.Fill('0', pad);
  for (char16_t c : body) out.Put(c);
  if (sp.left) out.Fill(' ', pad);
}

// A character of the format string as Unicode.
inline char16_t Lit(char c) { return plat::detail::AnsiCharToUnicode((unsigned char)c); }
inline char16_t Lit(char16_t c) { return c; }

// Parses each conversion into a Spec and a size code, then takes the matching argument from ap; an
// argument of another width would misalign those after it. Returns the stored length without the
// terminator, or -1 for a null fmt or, with failOnTruncate, for cut text.
template <class Ch>
int Format(Ch* buf, size_t count, const Ch* fmt, va_list ap, bool failOnTruncate) {
  constexpr bool kWide = sizeof(Ch) == 2;
  Out<Ch> out(buf, count);
  if (!fmt) {
    out.Finish();
    return -1;
  }
  for (const Ch* p = fmt; *p; ++p) {
    if (*p != '%') {
      out.Put(Lit(*p));
      continue;
    }
    // Remembers the '%' so that an unknown conversion can be copied whole.
    const Ch* start = p++;
    Spec sp;
    // Flags may come in any order. A leading zero is a flag, so in "%08d" only the 8 is the width.
    for (;; ++p) {
      if (*p == '-') sp.left = true;
      else if (*p == '+') sp.plus = true;
      else if (*p == ' ') sp.space = true;
      else if (*p == '0') sp.zero = true;
      else if (*p == '#') sp.alt = true;
      else break;
    }
    if (*p == '*') {
      sp.width = va_arg(ap, int);
      if (sp.width < 0) {
        sp.left = true;
        sp.width = -sp.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') sp.width = sp.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      sp.prec = 0;
      if (*p == '*') {
        // A negative argument leaves prec below 0, the same as giving no precision.
        sp.prec = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') sp.prec = sp.prec * 10 + (*p++ - '0');
      }
    }
    // The caps bound the padding and keep floating-point text within tmp: the largest double in %f
    // needs at most a sign, 309 digits, a point and 4096 decimals, 4407 characters.
    if (sp.width > 4096) sp.width = 4096;
    if (sp.prec > 4096) sp.prec = 4096;
    // Size: 0 default, 'h' short/8-bit, 'l' long/UTF-16, 'L' 64-bit, 'P' pointer-width.
    char size = 0;
    if (*p == 'h') {
      size = 'h';
      ++p;
      if (*p == 'h') ++p;
    } else if (*p == 'l' || *p == 'w') {
      size = 'l';
      ++p;
      if (*p == 'l') {
        size = 'L';
        ++p;
      }
    } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
      size = 'L';
      p += 3;
    } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
      // I32 leaves size at 0, which already reads 32 bits. Both digit forms must be tested before
      // the bare I, which would otherwise match and leave the digits as the conversion.
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 'j' || *p == 't') {
      size = 'P';
      ++p;
    } else if (*p == 'L') {
      size = 'D';
      ++p;
    }
    Ch conv = *p;
    // The string ended inside a conversion, so the loop must stop before its ++p steps past the
    // terminator.
    if (!conv) {
      --p;  // a lone '%' at the end is dropped
      break;
    }
    switch (conv) {
      case '%':
        out.Put('%');
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        bool isSigned = conv == 'd' || conv == 'i';
        unsigned long long u;
        bool neg = false;
        if (size == 'L') {
          long long v = va_arg(ap, long long);
          if (isSigned && v < 0) {
            neg = true;
            // Unsigned subtraction gives the magnitude even for the smallest value, where negating
            // v would overflow.
            u = 0ull - (unsigned long long)v;
          } else {
            u = (unsigned long long)v;
          }
        } else if (size == 'P') {
          uintptr_t v = va_arg(ap, uintptr_t);
          if (isSigned && intptr_t(v) < 0) {
            neg = true;
            u = 0ull - (unsigned long long)v;
          } else {
            u = v;
          }
        } else {
          // The variadic call promotes a short to int, so a full int is read and 'h' narrows it
          // afterwards: 65535 prints as -1 with %hd and as 65535 with %hu.
          unsigned int v = va_arg(ap, unsigned int);
          if (size == 'h') v = isSigned ? unsigned(int(short(v))) : unsigned(uint16_t(v));
          if (isSigned && int(v) < 0) {
            neg = true;
            // Sign extension to 64 bits must come before the subtraction: -5 becomes
            // 0xFFFFFFFFFFFFFFFB, which yields 5.
            u = 0ull - (unsigned long long)(long long)int(v);
          } else {
            u = v;
          }
        }
        unsigned base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
        const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::u16string body;
        while (u) {
          body.insert(body.begin(), char16_t(digits[u % base]));
          u /= base;
        }
        // Zero produced no digits above, so %d prints "0" while %.0d prints nothing.
        if (sp.prec < 0 && body.empty()) body = u"0";
        if (sp.prec >= 0 && int(body.size()) < sp.prec) body.insert(0, size_t(sp.prec) - body.size(), u'0');
        std::u16string prefix;
        if (neg) prefix = u"-";
        else if (isSigned && sp.plus) prefix = u"+";
        else if (isSigned && sp.space) prefix = u" ";
        // Kept in the prefix so that zero padding follows it: "%#06x" of 255 gives "0x00ff".
        if (sp.alt && base == 16 && !body.empty() && body != u"0") prefix += conv == 'X' ? u"0X" : u"0x";
        if (sp.alt && base == 8 && (body.empty() || body[0] != '0')) body.insert(0, 1, u'0');
        // A given precision turns zero padding off: "%05.3d" of 7 gives "  007".
        Emit(out, sp, prefix, body, sp.prec < 0);
        break;
      }
      case 'p': {
        uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
        std::u16string body;
        for (int i = int(sizeof(void*) * 2) - 1; i >= 0; --i) body.push_back(char16_t("0123456789ABCDEF"[(v >> (4 * i)) & 15]));
        Emit(out, sp, u"", body, false);
        break;
      }
      case 'c':
      case 'C': {
        int v = va_arg(ap, int);
        // An explicit size wins; otherwise %c matches the format's own width and %C the opposite,
        // so %C is 8-bit when kWide and UTF-16 when not.
        bool wideArg = size == 'l' ? true : size == 'h' ? false : ((conv == 'c') == kWide);
        char16_t c = wideArg ? char16_t(v) : plat::detail::AnsiCharToUnicode((unsigned char)v);
        Emit(out, sp, u"", std::u16string(1, c), false);
        break;
      }
      case 's':
      case 'S': {
        bool wideArg = size == 'l' ? true : size == 'h' ? false : ((conv == 's') == kWide);
        std::u16string body;
        if (wideArg) {
          const WCHAR* s = va_arg(ap, const WCHAR*);
          if (!s) s = u"(null)";
          // Precision also cuts the null text: "%.3s" gives "(nu".
          body = sp.prec >= 0 ? std::u16string(s, wcsnlen(s, size_t(sp.prec))) : std::u16string(s);
        } else {
          const char* s = va_arg(ap, const char*);
          if (!s) s = "(null)";
          // With a precision, strnlen stops after that many bytes, so the argument need not be
          // terminated.
          body = plat::AnsiToUtf16(sp.prec >= 0 ? std::string_view(s, strnlen(s, size_t(sp.prec))) : std::string_view(s));
        }
        Emit(out, sp, u"", body, false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double v = size == 'D' ? double(va_arg(ap, long double)) : va_arg(ap, double);
        // Rebuilds the conversion for snprintf, which does the padding itself, so Emit is not
        // used. At most 10 characters and a terminator are needed.
        char spec[32];
        int k = 0;
        spec[k++] = '%';
        if (sp.left) spec[k++] = '-';
        if (sp.plus) spec[k++] = '+';
        if (sp.space) spec[k++] = ' ';
        if (sp.zero) spec[k++] = '0';
        if (sp.alt) spec[k++] = '#';
        spec[k++] = '*';
        spec[k++] = '.';
        spec[k++] = '*';
        spec[k++] = char(conv);
        spec[k] = 0;
        char tmp[4200 + 320];
        std::snprintf(tmp, sizeof tmp, spec, sp.width, sp.prec < 0 ? 6 : sp.prec, v);
        for (const char* q = tmp; *q; ++q) out.Put(char16_t((unsigned char)*q));
        break;
      }
      // The argument is still consumed so that later conversions read their own.
      case 'n':
        (void)va_arg(ap, void*);  // never written through
        break;
      default:
        // Unknown conversion: copy it as it stands.
        for (const Ch* q = start; q <= p; ++q) out.Put(Lit(*q));
        break;
    }
  }
  size_t n = out.Finish();
  // The buffer still holds the terminated, cut text when this returns -1.
  if (out.truncated() && failOnTruncate) return -1;
  return int(n);
}

}  // namespace

// No size is passed, so buf must have room for the result, up to 1024 characters with the
// terminator. Longer text is cut and returns 1023, not -1.
int wvsprintfW(LPWSTR buf, LPCWSTR fmt, va_list ap) {
  if (!buf) return 0;
  return Format<WCHAR>(buf, 1024, fmt, ap, false);
}

int wsprintfW(LPWSTR buf, LPCWSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfW(buf, fmt, ap);
  va_end(ap);
  return n;
}

int vswprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list ap) {
  if (!buf || count == 0) return -1;
  return Format<WCHAR>(buf, count, fmt, ap, true);
}

int swprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vswprintf(buf, count, fmt, ap);
  va_end(ap);
  return n;
}

// Behaves exactly like swprintf: cut text is terminated and returns -1.
int _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vswprintf(buf, count, fmt, ap);
  va_end(ap);
  return n;
}

int wsprintfA(LPSTR buf, LPCSTR fmt, ...) {
  if (!buf) return 0;
  va_list ap;
  va_start(ap, fmt);
  int n = Format<char>(buf, 1024, fmt, ap, false);
  va_end(ap);
  return n;
}
