// The game's bitmap banks: registered at the main window's creation; "control.bmc" and
// "chat.bmc" load at once, the others when a screen needs them.
#include "shell/banks.h"

#include <cstring>
#include <memory>

#include "library/bitmapmanager.h"
#include "library/messagehook.h"
#include "library/rotation.h"
#include "shell/settings.h"

namespace {
constexpr uint32_t kAtStart = BANKF_FILE;
constexpr uint32_t kKept = BANKF_FILE | BANKF_NORELOAD;
constexpr uint32_t kOnDemand = BANKF_FILE | BANKF_NORELOAD | BANKF_ONDEMAND;
}  // namespace

// A new entry needs APP_BANK_COUNT raised with it; a count above the number of entries would leave
// null file names for the registering loop to read.
const AppBankEntry g_appBanks[APP_BANK_COUNT] = {
    {BMC_CONTROL, "control.bmc", kAtStart},       {BMC_CHAT, "chat.bmc", kKept},
    {BMC_LOBBY, "lobby.bmc", kOnDemand},          {BMC_GLOBBY, "globby.bmc", kOnDemand},
    {BMC_NEWUSER, "newuser.bmc", kOnDemand},      {BMC_TOURLOBY, "tourloby.bmc", kOnDemand},
    {BMC_SCOREBOARD, "scoreboard.bmc", kOnDemand}, {BMC_PSEL, "psel.bmc", kOnDemand},
    {BMC_CSEL, "csel.bmc", kOnDemand},            {BMC_START, "start.bmc", kOnDemand},
    {BMC_CONGRAT, "congrat.bmc", kOnDemand},      {BMC_LOADGAME, "loadgame.bmc", kOnDemand},
    {BMC_SAVEGAME, "savegame.bmc", kOnDemand},    {BMC_ENDING, "ending.bmc", kOnDemand},
};

HINSTANCE g_shellInstance = nullptr;

int32_t AppRegisterBitmapBanks(HWND hwnd, HINSTANCE instance) {
  std::unique_ptr<WCHAR[]> folder(SettingsGetInstallDir());
  if (!folder) return 0;
  for (const AppBankEntry& e : g_appBanks) {
    WCHAR path[300];
    int n = 0;
    // Nothing is put between folder and name, so the folder has to end with a separator. At most
    // 260 folder characters are taken, which leaves 39 for the name and one for the terminator;
    // the longest name, scoreboard.bmc, needs 14.
    for (; folder[n] != 0 && n < 260; ++n) path[n] = folder[n];
    for (int i = 0; e.file[i] != 0 && n < 299; ++i) path[n++] = static_cast<WCHAR>(e.file[i]);
    path[n] = 0;
    BankRegister(path, e.id, e.flags);
  }
  HDC dc = GetDC(hwnd);
  const int ok = BankLoadAll(instance, dc, g_screenOrientation);
  if (dc != nullptr) ReleaseDC(hwnd, dc);
  if (!ok) return 0;
  g_immediateRedraw = 1;
  // Set only once loading has worked; AppScreenCreateDialog falls back on this when it is given no
  // instance.
  g_shellInstance = instance;
  return 1;
}
