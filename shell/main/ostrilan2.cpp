// The game program's entry: one instance per device root, then the main window's start-up,
// the message loop and the release of the play screen.
#include "round/playscreen.h"
#include "platform/base.h"
#include "shell/mainwnd.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  (void)commandLine;
  WCHAR className[32], title[32];
  lstrcpynW(className, kMainWindowClass, 32);
  lstrcpynW(title, kMainWindowClass, 32);
  if (HWND other = FindWindowW(className, nullptr)) {
    SetForegroundWindow(other);
    return 0;
  }
  if (!MainStartUp(instance, previous, showCommand)) return 0;
  const int32_t code = MainMessageLoop();
  GameEnd();
  return code;
}

