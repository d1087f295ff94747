// Functions of the shell's later modules and the network client that the main window calls.
#pragma once

#include <cstdint>

#include "platform/ui.h"

// Tutorial: 0 swallows the message.
int32_t TutorialFilterInput(UINT message, WPARAM wParam, LPARAM lParam);
// Saved games, scoreboard, popups.
typedef int32_t (*SaveStateHookFn)(int32_t isSave, struct MMFILE* stream, void* context);
int32_t LoadSaveDialogRun(HINSTANCE instance, HWND parent, SaveStateHookFn hook, int32_t save);
int32_t SaveStateHook(int32_t isSave, struct MMFILE* stream, void* context);
void AboutBoxShow(HINSTANCE instance, HWND parent);
// 1 when OK ended the chat input, 0 for Cancel.
int32_t ChatInputShow(HINSTANCE instance, HWND parent);
// The congratulations, then the ending screen.
void CongratulationsShow(HINSTANCE instance, HWND parent);
// Records the round just played in the score files and the registry.
void ScoreRecordRound();
// Network client.
LRESULT NetProcessMessages(WPARAM wParam, LPARAM lParam);
// A private command with sub-id to the tour manager: 1 when sent.
int NetSendToTourManager(WORD subId, WORD length, const void* data);
// The network login from the title screen: 1 when the user logged in.
int NetStart(HWND parent);
// Hides the menu bar and the input-panel button around a screen's text entry.
void HideMenuBarAndSipButton(HWND dialog);
// The swing gauge's speed factor, measured or read from "Speed".
void SwingCalibrateSpeed();
// Menu bar window of the round.
extern HWND g_hwndMenuWrapper;
HWND MenuBarCreate(HWND parent);
// The status strip's window while it exists.
extern HWND g_hwndStatusStrip;
