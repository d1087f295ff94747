/*
 * Turns a bank key into a loaded bitmap bank: an unregistered key first gets its file's path in
 * the data folder, and the bank is then loaded with the window's DC.
 */
#include "net/netbanks.h"

#include "net/netgame.h"
#include "renderer/util.h"

const WCHAR* NetBankFile(DWORD key) {
  if (key == BMC_LOBBY) return u"lobby.bmc";
  if (key == BMC_NEWUSER) return u"newuser.bmc";
  return nullptr;
}

CBitmapBank* NetLoadBank(HWND window, DWORD key) {
  const WCHAR* file = NetBankFile(key);
  if (!file) return nullptr;
  if (!BankFind(key)) {
    WCHAR path[MAX_PATH];
    size_t n = 0;
    // Stops at MAX_PATH - 1 characters, which leaves room for the terminator.
    for (const WCHAR* p : {static_cast<const WCHAR*>(g_DataDir), file})
      for (; *p && n + 1 < MAX_PATH; ++p) path[n++] = *p;
    path[n] = 0;
    if (!BankRegisterFile(path, key)) return nullptr;
  }
  HDC dc = GetDC(window);
  int ok = BankLoad(NetInstance(), dc, 0, key);
  ReleaseDC(window, dc);
  return ok ? BankFind(key) : nullptr;
}
