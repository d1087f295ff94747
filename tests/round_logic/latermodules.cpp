#include "tests/round_logic/latermodules.h"

#include <cstdio>
#include <string>

#include "net/netround.h"
#include "round/statusstrip.h"
#include "round/swing.h"
#include "shell/appround.h"
#include "shell/menubar.h"
#include "shell/scoreboard.h"
#include "shell/scorefiles.h"
#include "shell/shellcalls.h"
#include "shell/stats.h"
#include "shell/tutorial.h"
#include "round/upcalls.h"

namespace latermodules {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
std::vector<uint8_t>& LastTourBody() {
  static std::vector<uint8_t> body;
  return body;
}
void Clear() { Calls().clear(); }
int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : Calls())
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

int& NetStartAnswer() {
  static int answer = 0;
  return answer;
}

}  // namespace latermodules

namespace {

void Record(const char* name, long a = 0, long b = 0) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %ld %ld", name, a, b);
  latermodules::Calls().push_back(line);
}

std::string Narrow(LPCWSTR text) {
  std::string s;
  for (int i = 0; text && text[i]; ++i) s += char(text[i]);
  return s;
}

}  // namespace

void SwingControlClose() { Record("SwingControlClose"); }
void SwingControlCloseIdle() { Record("SwingControlCloseIdle"); }
void SwingSetZoneWidths(int32_t a, int32_t b) { Record("SwingSetZoneWidths", a, b); }
void SwingControlPaint() { Record("SwingControlPaint"); }
int32_t SwingControlGetState() { return 0; }
void SwingControlOnTap(HWND) { Record("SwingControlOnTap"); }
void SwingControlOnClubChange() { Record("SwingControlOnClubChange"); }
void SwingTutorialCommand(int32_t n) { Record("SwingTutorialCommand", n); }
void StatusStripNextMode() { Record("StatusStripNextMode"); }
void StatusStripReset() { Record("StatusStripReset"); }

int ScoreboardShow(HINSTANCE, HWND, int mode) {
  Record("ScoreboardShow", mode);
  return 1;
}
void CongratulationsShow(HINSTANCE, HWND) { Record("CongratulationsShow"); }
void SwingCalibrateSpeed() { Record("SwingCalibrateSpeed"); }
void HideMenuBarAndSipButton(HWND) { Record("HideMenuBarAndSipButton"); }
int NetStart(HWND) {
  Record("NetStart");
  return latermodules::NetStartAnswer();
}
void TurnBegin(LPCWSTR name) { latermodules::Calls().push_back("TurnBegin " + Narrow(name)); }
void MenuBarShowSwingButton(int n) { Record("MenuBarShowSwingButton", n); }
void MenuCheckItem(int command, int on) { Record("MenuCheckItem", command, on); }
void TutorialAdvance() { Record("TutorialAdvance"); }

void NetSendEvent(int32_t type, int32_t size, const void*) { Record("NetSendEvent", type, size); }
void NetClaimTurn() { Record("NetClaimTurn"); }
void NetSetEventReady(int32_t ready) { Record("NetSetEventReady", ready); }
void NetPoll() { Record("NetPoll"); }
void NetSendChat(LPCWSTR text) { latermodules::Calls().push_back("NetSendChat " + Narrow(text)); }
void NetSendAim(NetAimInfo*) { Record("NetSendAim"); }
void NetStop() { Record("NetStop"); }

HWND g_hwndMenuWrapper = nullptr;
HWND MenuBarCreate(HWND) {
  Record("MenuBarCreate");
  return nullptr;
}

HWND g_hwndStatusStrip = nullptr;
int32_t TutorialFilterInput(UINT, WPARAM, LPARAM) { return 1; }
int32_t LoadSaveDialogRun(HINSTANCE, HWND, SaveStateHookFn, int32_t save) {
  Record("LoadSaveDialogRun", save);
  return 0;
}
void AboutBoxShow(HINSTANCE, HWND) { Record("AboutBoxShow"); }
void ChatInputShow(HINSTANCE, HWND) { Record("ChatInputShow"); }
int32_t NetSendToTourManager(int32_t subId, int32_t length, const void* data) {
  Record("NetSendToTourManager", subId, length);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  latermodules::LastTourBody().assign(p, p + (p && length > 0 ? length : 0));
  return 1;
}
LRESULT NetProcessMessages(WPARAM, LPARAM) {
  Record("NetProcessMessages");
  return 1;
}
