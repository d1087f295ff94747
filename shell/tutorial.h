// The tutorial player: a script of steps read from "tutor.txt", shown in a panel over the play
// screen, that drives the game with WM_GAME_COMMAND codes and filters the player's input.
#pragma once

#include <cstdint>

#include "platform/ui.h"

struct MMFILE;

// 0 no tutorial; 1 a tutorial runs; 2 input filtered; 3 input filtered and the end of each
// shot runs the next step instead of the next turn.
extern int32_t g_tutorialMode;
void TutorialAdvance();

constexpr int32_t kTutorialTextChars = 500;   // the panel's text, terminator included
constexpr int32_t kTutorialCommandLine = 256;  // a command line, terminator included
constexpr int32_t kTutorialTextLine = 512;     // a text or header line, terminator included

// The panel (dialog 150) and its controls.
constexpr int IDD_TUTORIAL = 150;
constexpr int IDC_TUTORIAL_TEXT = 1064;
constexpr int IDC_TUTORIAL_NEXT = 1059;
constexpr int IDC_TUTORIAL_QUIT = 1061;
constexpr int IDC_TUTORIAL_SPIN = 1057;
constexpr int32_t kTutorialPanelHeight = 130;
constexpr COLORREF kTutorialPanelColour = RGB(135, 217, 19);

// Step results of TutorialNextStep.
constexpr int32_t TUTORIAL_NO_STEP = 2;
constexpr int32_t TUTORIAL_STEP_RAN = 4;

struct TutorialInfo {
  MMFILE* stream;         // the script in memory
  int32_t step;           // number of the last step header read
  WCHAR* text;            // kTutorialTextChars units: the current step's text
  int32_t over;           // the step ended with OVER
  int32_t nextEnabled;    // cleared by NEXTDISABLE
  HWND dialog;            // the panel
  HWND target;            // receives POSTMESSAGE and SENDMESSAGE values and the end notice
  int32_t pending;        // value posted after the step, 0 none
  UINT targetMessage;     // the message used for the target
  RECT inputRect;         // a tap in it presses Next while the input is filtered
  int32_t inputRectSet;
  int32_t textureRect[4];  // x, y, width, height of the blinking picture
  int32_t texture;         // texture table index, -1 none
  int32_t running;         // a step is being read (a nested loop may not start another)
};
extern TutorialInfo g_tutorial;

// Starts the tutorial from "tutor.txt" of the data folder on the main window; on failure
// shows "Tutorial File Error" and returns to the title.
void TutorialStart();
void TutorialSetTarget(TutorialInfo* tutorial, HWND window, UINT message);
// Reads the script, makes the panel and runs the first step: 1, or 0 with nothing left open.
int32_t TutorialOpen(TutorialInfo* tutorial, LPCWSTR path, int32_t firstStep);
// TUTORIAL_STEP_RAN after a step ran, TUTORIAL_NO_STEP when none could be read.
int32_t TutorialNextStep(TutorialInfo* tutorial);
// Closes the panel and the script and posts GCMD_TUTORIAL_END with the step number.
void TutorialClose(TutorialInfo* tutorial);
// 0 to swallow the message, 1 to pass it.
int32_t TutorialFilterInput(UINT message, WPARAM wParam, LPARAM lParam);
// The panel's text, shown at once (the swing lessons use it).
void TutorialSetText(LPCWSTR text);
INT_PTR CALLBACK TutorialPanelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
