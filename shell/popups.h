// The round's small modal dialogs: the About box, the chat input, the congratulations screen
// that ranks the players at the end of the game and the ending picture after it. Their entry
// points are declared in shell/shellcalls.h.
#pragma once

#include <cstdint>

#include "library/maskedbitmap.h"
#include "platform/ui.h"
#include "shell/scorecard.h"

// About box: bank 99 bitmaps, the OK button and the number in the white box.
constexpr WORD IDB_ABOUT_PICTURE = 145;
constexpr WORD IDB_ABOUT_OK = 146;  // pressed: 147
constexpr WORD IDB_ABOUT_DIGITS = 101;
constexpr int32_t IDC_ABOUT_OK = 101;
constexpr int32_t kAboutBuildNumber = 20011023;
constexpr RECT kAboutOkRect = {121, 173, 159, 195};
constexpr RECT kAboutNumberBox = {35, 183, 99, 192};

// Chat input: bank 107 bitmaps, the edit box and the longest line sent.
constexpr WORD IDB_CHAT_BACKGROUND = 100;
constexpr WORD IDB_CHAT_CANCEL = 110;  // pressed: 120
constexpr WORD IDB_CHAT_OK = 130;      // pressed: 140
constexpr int32_t IDC_CHAT_EDIT = 1000;
constexpr int32_t kChatTextMax = 99;

// Congratulations: bank 104 bitmaps, the close button, the name rows.
constexpr WORD IDB_CONGRAT_BACKGROUND = 6000;
constexpr WORD IDB_CONGRAT_CLOSE = 6001;  // pressed: 6002
constexpr int32_t IDC_CONGRAT_CLOSE = 301;
constexpr RECT kCongratCloseRect = {200, 271, 238, 293};
constexpr int32_t kCongratWinnerY = 90;
constexpr int32_t kCongratOthersY = 130;
constexpr int32_t kCongratRowStep = 30;

// Ending: bank 112 bitmap 10000, closed by its timer or a tap.
constexpr WORD IDB_ENDING_PICTURE = 10000;
constexpr UINT_PTR kEndingTimerId = 999;
constexpr UINT kEndingMs = 3000;

struct CongratulationsState {
  HINSTANCE instance;
  HWND hwnd;         // the dialog while it runs
  HWND closeButton;
  CPlainBitmap* names[kScoreCardPlayers];  // by rank; NULL for unused slots
  int32_t ranked[kScoreCardPlayers];       // score card index by rank
  int32_t count;
  CPlainBitmap* background;
  CPlainBitmap* closeOff;
  CPlainBitmap* closeOn;
  HFONT winnerFont;
  HFONT othersFont;
};

// Ends an open chat input as Cancel would, before the banks it draws from are released.
void ChatInputClose();

// The open congratulations screen, or NULL.
const CongratulationsState* CongratulationsCurrent();
// Where each rank's name is drawn in a client area of that width: the winner centred at
// kCongratWinnerY, the others from kCongratOthersY one row apart at one shared x. Ranks
// without a name bitmap get (0, 0). Returns the count.
int32_t CongratulationsNamePositions(const CongratulationsState* state, int32_t clientWidth,
                                     POINT out[kScoreCardPlayers]);
