// The tutorial's script reader over any bytes: the input is the script of a device root of
// its own, played step by step on a window that takes whatever it is sent, with the input
// filter asked between steps and the panel's own presses of Next dispatched.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base.h"
#include "platform/ui.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "round/upcalls.h"
#include "shell/tutorial.h"

namespace {

std::string g_root;
HWND g_target = nullptr;

void Pump() {
  MSG m;
  for (int i = 0; i < 4096 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("OX_BACKEND", "headless", 1);
  char tmpl[] = "/tmp/fuzz-tutorial-XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  g_root = tmpl;
  std::atexit([] { std::system(("rm -rf '" + g_root + "'").c_str()); });
  plat::SetDeviceRoot(g_root);
  ::mkdir((g_root + "/Darudir").c_str(), 0777);
  UtilSetDataDir(u"\\Darudir\\");
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"FuzzTutorialTarget";
  RegisterClassW(&wc);
  g_target = CreateWindowExW(0, u"FuzzTutorialTarget", u"Ulmex", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                             nullptr, nullptr);
  if (g_target == nullptr) std::abort();
  g_hwndMain = g_target;
  TxiAllocTable(4);
  TxiFindTextureByName("tutor_mark");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_root + "/Darudir/tutor.txt", std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
  g_tutorialMode = 1;
  TutorialSetTarget(&g_tutorial, g_target, WM_APP + 1);
  if (TutorialOpen(&g_tutorial, u"\\Darudir\\tutor.txt", 1)) {
    for (int i = 0; i < 4096 && g_tutorial.stream != nullptr; ++i) {
      TutorialFilterInput(WM_LBUTTONDOWN, 0, MAKELPARAM(120, 250));
      TutorialFilterInput(WM_COMMAND, 1001, 0);
      int32_t texture = -1;
      RECT r;
      if (TutorialGetPicture(&texture, &r) && (texture < 0 || texture >= g_TextureCount)) __builtin_trap();
      const WCHAR* text = g_tutorial.text;
      int32_t n = 0;
      while (n < kTutorialTextChars && text[n]) ++n;
      if (n >= kTutorialTextChars) __builtin_trap();  // the text is always terminated inside its buffer
      Pump();
      if (g_tutorial.stream == nullptr || TutorialNextStep(&g_tutorial) != TUTORIAL_STEP_RAN) break;
    }
    TutorialClose(&g_tutorial);
  }
  Pump();
  g_tutorialMode = 0;
  return 0;
}
