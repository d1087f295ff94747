// A small setup library for the setup engine driver's tests: on removal it
// asks, and on Yes deletes the saved games of the install folder.
#include <string>

#include "platform/base.h"
#include "platform/ui.h"

namespace {
HINSTANCE g_instance = nullptr;
int g_calls[4];
}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == 1) g_instance = instance;
  return TRUE;
}

int Install_Init(HWND, BOOL firstCall, BOOL, LPCWSTR) {
  ++g_calls[0];
  return firstCall ? 0 : 1;
}
int Install_Exit(HWND, LPCWSTR, WORD, WORD failedFiles, WORD, WORD, WORD) {
  ++g_calls[1];
  return failedFiles ? 1 : 0;
}
int Uninstall_Init(HWND parent, LPCWSTR installDir) {
  ++g_calls[2];
  if (MessageBoxW(parent, u"Delete game data ?", u"Ulmex", MB_YESNO) == IDNO) return 1;
  std::u16string dir = installDir;
  if (dir.empty() || dir.back() != u'\\') dir += u'\\';
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((dir + u"*.gam").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do DeleteFileW((dir + fd.cFileName).c_str());
    while (FindNextFileW(f, &fd));
    FindClose(f);
  }
  return 0;
}
int Uninstall_Exit(HWND) {
  ++g_calls[3];
  return 0;
}

int TestCalls(int i) { return i >= 0 && i < 4 ? g_calls[i] : -1; }
int TestResourceSize() {
  HRSRC r = FindResourceW(g_instance, MAKEINTRESOURCEW(1), RT_RCDATA);
  return r ? int(SizeofResource(g_instance, r)) : -1;
}
}
