// A small install library for the installer driver's tests: the four exports
// an installer calls, each doing a little of what the real library does.
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop.h"

namespace {
HINSTANCE g_instance = nullptr;
int g_attached = 0;
const char16_t kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    ++g_attached;
  } else if (reason == DLL_PROCESS_DETACH) {
    --g_attached;
  }
  return TRUE;
}

int ExecExternal(HWND owner, DWORD, LPCSTR command) {
  UINT r = WinExec(command, SW_SHOW);
  if (r == 2 || r == 3 || r == 11) MessageBoxA(owner, "Windows CE Services not found", "Error", MB_OK);
  return 0;
}

// Up to `text` (decimal) one-second tries for the device; 2 connected, 1 not.
int WaitForConnectDevice(HWND, DWORD, LPCSTR text) {
  int tries = text && *text ? atoi(text) : 30;
  for (int i = 0; i < tries; ++i) {
    RAPIINIT ri{sizeof(RAPIINIT), 0, 0};
    if (FAILED(CeRapiInitEx(&ri))) return 1;
    DWORD w = WaitForSingleObject(RapiInitEvent(ri), 1000);
    CeRapiUninit();
    if (w == WAIT_OBJECT_0) return 2;
  }
  return 1;
}

// Deletes the device's game folder files unless it holds version 101.
int PrepareDevice(HWND, DWORD, LPCSTR) {
  if (FAILED(CeRapiInit())) return 1;
  HKEY k;
  if (CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_QUERY_VALUE, &k) == ERROR_SUCCESS) {
    DWORD ver = 0, size = 4;
    bool current = CeRegQueryValueEx(k, u"VER", nullptr, nullptr, (BYTE*)&ver, &size) == ERROR_SUCCESS && ver == 101;
    WCHAR dir[MAX_PATH] = {};
    DWORD dsize = sizeof dir - 2;
    bool haveDir = CeRegQueryValueEx(k, u"InstlDir", nullptr, nullptr, (BYTE*)dir, &dsize) == ERROR_SUCCESS;
    CeRegCloseKey(k);
    if (!current && haveDir) {
      std::u16string pattern = std::u16string(dir) + u"\\*.*";
      CE_FIND_DATA fd;
      HANDLE f = CeFindFirstFile(pattern.c_str(), &fd);
      if (f != INVALID_HANDLE_VALUE) {
        do CeDeleteFile((std::u16string(dir) + u"\\" + fd.cFileName).c_str());
        while (CeFindNextFile(f, &fd));
        CeFindClose(f);
      }
    }
  }
  CeRapiUninit();
  return 1;
}

int ShowLink(HWND owner, DWORD, LPCSTR) {
  ShellExecuteA(owner, "open", "http://install.example.invalid/ulmexinstall/step1.html", nullptr, nullptr,
                SW_SHOWNORMAL);
  return 0;
}

// For the tests: the library's own resource 1 and its attach count.
int TestResourceSize() {
  HRSRC r = FindResourceW(g_instance, MAKEINTRESOURCEW(1), RT_RCDATA);
  return r ? int(SizeofResource(g_instance, r)) : -1;
}
int TestAttached() { return g_attached; }
HINSTANCE TestInstance() { return g_instance; }
}
