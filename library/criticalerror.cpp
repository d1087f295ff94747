/*
 * Formats an error report into fixed-size title and text buffers and shows it in a message box,
 * unless a process-wide flag keeps the boxes off.
 */
#include "library/criticalerror.h"

#include "platform/ui.h"


namespace {
BOOL g_silent = FALSE;
}  // namespace

void CriticalErrorSetSilent(BOOL silent) { g_silent = silent; }

void CriticalErrorFormat(const char* sourcePath, int line, LPCWSTR message, WCHAR (&title)[kCriticalTitleMax + 1],
                         WCHAR (&text)[kCriticalTextMax + 1]) {
  const char* name = sourcePath ? sourcePath : "";
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  int n = 0;
  // The BYTE cast stops sign extension: a char of 0xE9 becomes 0x00E9, not 0xFFE9.
  for (; name[n] && n < kCriticalTitleMax; ++n) title[n] = WCHAR(BYTE(name[n]));
  title[n] = 0;

  // "[%d]:%s\n", cut to the text's room.
  int len = 0;
  auto put = [&](WCHAR c) {
    if (len < kCriticalTextMax) text[len++] = c;
  };
  put(u'[');
  char digits[12];
  // Negating as unsigned also handles the lowest int. Digits come out last first, 205 as 5, 0, 2,
  // and are then put in reverse.
  unsigned magnitude = line < 0 ? 0u - unsigned(line) : unsigned(line);
  int d = 0;
  do {
    digits[d++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (line < 0) put(u'-');
  while (d > 0) put(WCHAR(digits[--d]));
  put(u']');
  put(u':');
  if (message)
    for (const WCHAR* m = message; *m; ++m) put(*m);
  put(u'\n');
  // put stops at kCriticalTextMax, so the terminator fits.
  text[len] = 0;
}

int ShowCriticalError(const char* sourcePath, int line, LPCWSTR message) {
  WCHAR title[kCriticalTitleMax + 1];
  WCHAR text[kCriticalTextMax + 1];
  CriticalErrorFormat(sourcePath, line, message, title, text);
  if (g_silent) return 0;
  return MessageBoxW(nullptr, text, title, MB_ICONHAND | MB_OK);
}
