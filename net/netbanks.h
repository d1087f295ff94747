// The network dialogs' bitmap banks: 108 "lobby.bmc" (lobby, channel list,
// game creation) and 110 "newuser.bmc" (registration), files of the data folder.
#pragma once

#include "library/bitmapmanager.h"
#include "platform/ui.h"

// The bank under key, registered from the data folder when nobody has and
// loaded with the window's DC; NULL when it cannot be loaded.
CBitmapBank* NetLoadBank(HWND window, DWORD key);
// The bank's file name ("lobby.bmc", "newuser.bmc"), NULL for other keys.
const WCHAR* NetBankFile(DWORD key);
