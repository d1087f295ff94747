// The game's bitmap banks: the files of the install folder under their ids and flags.
#pragma once

#include <cstdint>

#include "platform/ui.h"

enum BankId : uint32_t {
  BMC_CONTROL = 99,
  BMC_SCOREBOARD = 100,
  BMC_PSEL = 101,
  BMC_CSEL = 102,
  BMC_START = 103,
  BMC_CONGRAT = 104,
  BMC_LOADGAME = 105,
  BMC_SAVEGAME = 106,
  BMC_CHAT = 107,
  BMC_LOBBY = 108,
  BMC_GLOBBY = 109,
  BMC_NEWUSER = 110,
  BMC_TOURLOBY = 111,
  BMC_ENDING = 112,
};

struct AppBankEntry {
  uint32_t id;
  const char* file;
  uint32_t flags;
};
constexpr int32_t APP_BANK_COUNT = 14;
// In registration order.
extern const AppBankEntry g_appBanks[APP_BANK_COUNT];
// The shell's copy of the instance, set when the banks are registered.
extern HINSTANCE g_shellInstance;

// Registers the 14 banks and loads those that load at start: 1, or 0 when loading fails.
int32_t AppRegisterBitmapBanks(HWND hwnd, HINSTANCE instance);
