// main of every program on the platform: the platform set up from the command
// line and the environment, the program's module and windows, then WinMain.
#include "platform/base.h"
#include "platform/ui.h"

int main(int argc, char** argv) {
  plat::PlatInitFromArgs(&argc, argv);
  LPWSTR args = plat::SetCommandLine(argc, argv);
  HMODULE module = GetModuleHandleW(nullptr);
  plat::SetProgramModule(module);
  plat::ui::ShareWindows();
  return WinMain(reinterpret_cast<HINSTANCE>(module), nullptr, args, SW_SHOW);
}
