// The login and registration dialogs, and the window helpers every network
// dialog shares: full-screen placement under the task bar, centring, moving
// a control by its corners, the menu bar and input-panel button around text
// entry.
#pragma once

#include "net/exchange.h"
#include "platform/ui.h"

// Registration dialog controls and messages.
constexpr int IDC_REG_USERID = 1045;
constexpr int IDC_REG_PASSWORD = 1046;
constexpr int IDC_REG_PASSWORD2 = 1047;
constexpr int IDC_REG_NAME = 1051;
constexpr int IDC_REG_EMAIL = 1052;
constexpr int IDC_REG_COMMENT = 1053;
constexpr int IDC_REG_NEXT = 1054;
constexpr int IDC_REG_CHECK = 1055;
constexpr int IDC_REG_PREVIOUS = 1056;
constexpr UINT WM_REG_SHOW_PAGE = WM_USER + 100;  // wParam 0 page 1, 1 page 2
constexpr UINT WM_REG_MOVE_FOR_SIP = WM_USER + 101;  // wParam up, lParam offset

// Login dialog controls.
constexpr int IDC_LOGIN_USER = 1006;
constexpr int IDC_LOGIN_PASSWORD = 1007;
constexpr int IDC_LOGIN_NEW = 1033;

INT_PTR CALLBACK LoginDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ConfirmPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RegisterUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when the fields of page 1 (page 0) or page 2 (page 1) pass, else a box and 0.
int ValidateRegistration(HWND dialog, int page);
int CheckUserIdFree(HWND dialog);
int SubmitRegistration(HWND dialog);
BYTE* BuildRegUserForm(size_t* out, HWND dialog);
// A control's text (at most 128 characters) into buffer (129 characters), trimmed.
void GetTrimmedText(HWND dialog, int id, WCHAR* buffer);
// up: a dialog whose top edge is on the screen moves up by offset; down: one
// above the screen goes back to the saved position.
void MoveDialogForSip(HWND dialog, const RECT* saved, BOOL up, int offset);

void InitNetDialogFullScreen(HWND dialog);
void CenterWindowOnParent(HWND window, int dx, int dy);
void CenterWindowOnScreen(HWND window, int dx, int dy);
void MoveDlgItem(HWND dialog, int id, int left, int top, int right, int bottom);
void ShowMenuBarAndSipButton(HWND dialog, RECT* saved);
void HideMenuBarAndSipButton(HWND dialog);
void ToggleSipOnEditFocus(WPARAM wParam);
// Raises (1) or lowers (0) the input panel.
void NetSetInputPanel(BOOL up);
