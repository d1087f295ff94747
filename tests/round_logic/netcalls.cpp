// Recording stand-ins of the network round's calls, for the tests of the
// round and the main window that run without a network client.
#include "net/netround.h"
#include "net/netscreens.h"
#include "shell/shellcalls.h"
#include "tests/round_logic/latermodules.h"

using latermodules::Narrow;
using latermodules::Record;

// Records the type and size but not the payload, so a 28-byte event of type 3 becomes
// "NetSendEvent 3 28".
void NetSendEvent(int32_t type, int32_t size, const void*) { Record("NetSendEvent", type, size); }
void NetClaimTurn() { Record("NetClaimTurn"); }
void NetSetEventReady(int32_t ready) { Record("NetSetEventReady", ready); }
void NetPoll() { Record("NetPoll"); }
int NetSendChat(LPCWSTR text) {
  // Goes to the list directly, because Record takes only numbers and the tests look for the chat
  // text itself.
  latermodules::Calls().push_back("NetSendChat " + Narrow(text));
  return 1;
}
void NetSendAim(NetAimInfo*) { Record("NetSendAim"); }
void NetStop() { Record("NetStop"); }
LRESULT NetProcessMessages(WPARAM, LPARAM) {
  Record("NetProcessMessages");
  return 1;
}
HWND NetOpenLobby() {
  Record("NetOpenLobby");
  // No window is made, so callers get null as the lobby's handle.
  return nullptr;
}
HWND NetOpenGameRoom(int guest) {
  Record("NetOpenGameRoom", guest);
  return nullptr;
}
int NetStartGame() {
  Record("NetStartGame");
  return 0;
}
HWND NetOpenTourLobby() {
  Record("NetOpenTourLobby");
  return nullptr;
}
void HideMenuBarAndSipButton(HWND) { Record("HideMenuBarAndSipButton"); }
int NetStart(HWND) {
  Record("NetStart");
  // The test chooses the outcome beforehand through NetStartAnswer; with 0 the login fails.
  return latermodules::NetStartAnswer();
}
int NetSendToTourManager(WORD subId, WORD length, const void* data) {
  Record("NetSendToTourManager", subId, length);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Replaces the body of the command before it. Null data counts as an empty body whatever the
  // length says, so nothing is read through a null pointer.
  latermodules::LastTourBody().assign(p, p + (p ? length : 0));
  return 1;
}
