// Log and trace: "log.txt" in the data folder.
#include <cstring>

#include "renderer/util.h"

BYTE g_TraceFlags[2];
int g_TraceId = -1;
void (*g_LogHook)(const char* text) = nullptr;

namespace {
int g_LogFlag = 0;
}  // namespace

namespace {

// Appends the name straight to the folder, which already ends in a backslash. An unset folder is
// empty and leaves a path relative to the current directory. At most 99 + 8 units are used,
// terminator included.
bool LogPath(WCHAR (&path)[kDataDirMax + 16]) {
  size_t len = wcslen(g_DataDir);
  std::memcpy(path, g_DataDir, len * sizeof(WCHAR));
  const WCHAR name[] = u"log.txt";
  std::memcpy(path + len, name, sizeof name);
  return true;
}

}  // namespace

// Opens and closes the file for each line, so none is held back in an open handle. A null text
// gives an empty line.
void UtilLogWrite(const char* text) {
  WCHAR path[kDataDirMax + 16];
  LogPath(path);
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    // An existing file opens at its start; without this move the line would overwrite the oldest
    // ones.
    SetFilePointer(h, 0, nullptr, FILE_END);
    DWORD written = 0;
    if (text) WriteFile(h, text, DWORD(std::strlen(text)), &written, nullptr);
    WriteFile(h, "\r\n", 2, &written, nullptr);
    CloseHandle(h);
  }
  // Called even when the file could not be opened, with the text as passed in.
  if (g_LogHook) g_LogHook(text);
}

void UtilLogPrintf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  StrVFormatNA(text, sizeof text, format, args);
  va_end(args);
  UtilLogWrite(text);
}

void UtilLogNew() {
  WCHAR path[kDataDirMax + 16];
  LogPath(path);
  DeleteFileW(path);
  const char dashes[] = "------------------------------------------------------";
  static_assert(sizeof dashes == 55, "a line of 54 dashes");
  UtilLogWrite(dashes);
  UtilLogWrite("New Log Started .....");
  UtilLogWrite(dashes);
}

int UtilLogSetFlag(int value) {
  int old = g_LogFlag;
  g_LogFlag = value;
  return old;
}

namespace {

void TraceV(const char* tag, const char* format, va_list args) {
  if (!g_TraceFlags[0]) return;
  char line[512];
  size_t used = 0;
  if (tag) {
    used = strnlen(tag, 255);
    std::memcpy(line, tag, used);
    // Tabs line up the messages after short tags: 3 characters get two tabs, 10 get one, 16 or
    // more none.
    for (int i = 0; i < 2 - int(used / 8); ++i) line[used++] = '\t';
  } else {
    line[used++] = '\t';
    line[used++] = '\t';
  }
  StrVFormatNA(line + used, sizeof line - used, format, args);
  // The second flag silences the log hook too, since that is called from UtilLogWrite.
  if (!g_TraceFlags[1]) UtilLogWrite(line);
}

}  // namespace

void UtilTrace(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TraceV(tag, format, args);
  va_end(args);
}

// The id is set while the line is written, so a log hook can read it. Restoring the saved value
// keeps an outer trace's id intact when calls nest.
void UtilTraceId(int id, const char* tag, const char* format, ...) {
  int saved = g_TraceId;
  g_TraceId = id;
  va_list args;
  va_start(args, format);
  TraceV(tag, format, args);
  va_end(args);
  g_TraceId = saved;
}
