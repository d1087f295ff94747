// The end of a game and of a round: the play controls go, the congratulations show when a
// window is given, the round is recorded; the end of the game also closes a chat input and
// releases the banks.
#include "shell/appround.h"

#include "library/bitmapmanager.h"
#include "round/upcalls.h"
#include "shell/banks.h"
#include "shell/popups.h"
#include "shell/shellcalls.h"

void AppEndRound(HWND hwnd) {
  GameControlsDestroy();
  if (hwnd != nullptr) CongratulationsShow(g_shellInstance, hwnd);
  ScoreRecordRound();
}

void AppFinishGame(HWND hwnd) {
  AppEndRound(hwnd);
  ChatInputClose();
  BankReleaseAll();
}
