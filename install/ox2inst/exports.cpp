// The install library's exports, called by the desktop installer and the
// Course Manager: each takes the owner window, an unused value and a text.
#include "install/installpage.h"
#include "install/ox2inst/ox2inst.h"
#include "library/desktop/desktoplib.h"
#include "library/ssound.h"

namespace {
HINSTANCE g_instance = nullptr;
}

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    DesktopLibraryInit();
  } else if (reason == DLL_PROCESS_DETACH) {
    SoundStop();
  }
  return TRUE;
}

int WINAPI ExecExternal(HWND owner, DWORD, LPCSTR command) {
  UINT r = WinExec(command ? command : "", SW_SHOW);
  if (r == 0)
    MessageBoxA(owner, "Memory is not enough. close other application.", "Error", MB_OK);
  else if (r == 2 || r == 3 || r == 11)
    MessageBoxA(owner, "Windows CE Services not found", "Error", MB_OK);
  return 0;
}

int WINAPI WaitForConnectDevice(HWND owner, DWORD, LPCSTR) { return WaitForDeviceConnection(g_instance, owner); }

int WINAPI PrepareDevice(HWND owner, DWORD, LPCSTR) { return RunPrepareDevice(g_instance, owner); }

int WINAPI ShowLink(HWND owner, DWORD, LPCSTR) {
  ShellExecuteA(owner, "open", INSTALL_PAGE_URL, nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}

}  // extern "C"
