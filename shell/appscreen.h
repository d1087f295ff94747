// The menu screens' framework: the base of every screen, the full-screen modeless dialog each
// one lives in, how a screen ends (its exit code posted to the dispatcher), its place above the
// input panel, and the runner of a modal dialog with its own message loop.
#pragma once

#include <cstdint>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "platform/ui.h"

// Sees every message of the screen's dialog first; nonzero swallows it.
typedef int32_t (*ScreenPreFilter)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class CAppScreen {
 public:
  explicit CAppScreen(HINSTANCE instance);
  // The background bitmap at (0, 0), then black under the screen's last rows.
  virtual void OnEraseBkgnd(HDC hdc);
  virtual void OnInitDialog(HWND hwnd);
  virtual void OnPaint(HWND hwnd, HDC hdc);
  virtual void OnCommand(HWND hwnd, WPARAM wParam);
  // Unloads the screen's bank.
  virtual ~CAppScreen();
  // Subclasses look their bitmaps up by id.
  virtual void SetBitmaps(CBitmapBank* bank);

  CAppScreen(const CAppScreen&) = delete;
  CAppScreen& operator=(const CAppScreen&) = delete;

  HINSTANCE instance;
  DWORD bankId = 0;
  CPlainBitmap* background = nullptr;
  ScreenPreFilter preFilter = nullptr;
  DWORD defaultButton = 0;
  RECT savedRect = {0, 0, 0, 0};
  DWORD sipUp = 0;
  DWORD sipSuspended = 0;
};

// The open screen's dialog lives in g_hwndScreen (shell/mainwnd.h).
// The last screen dialog's rectangle.
extern RECT g_screenRect;
// The input panel is up over a screen or dialog.
extern int32_t g_sipUp;

// The in-memory template of the screens' dialogs: WS_POPUP | DS_SETFONT, no items, "Tahoma" 10.
#pragma pack(push, 2)
struct ScreenDialogTemplate {
  DLGTEMPLATE head;
  WORD menu;
  WORD windowClass;
  WORD title;
  WORD pointSize;
  WCHAR face[7];
  WORD pad[2];
};
#pragma pack(pop)
static_assert(sizeof(ScreenDialogTemplate) == 44, "the screen template is 44 bytes");
// That template at width x height dialog units.
ScreenDialogTemplate AppScreenTemplate(int width, int height);
// The menu bar shown or hidden (SW_SHOW, SW_HIDE) while it exists.
void AppScreenShowMenuBar(int show);
// The input panel set to the flags (SIPF_ON, SIPF_OFF).
void AppScreenSetInputPanel(DWORD flags);

// A modeless dialog at (0, 0) of width x height (x and y are not used); instance 0 means the
// shell's instance.
HWND AppScreenCreateDialog(int x, int y, int width, int height, DLGPROC procedure, LPARAM parameter, HWND parent,
                           HINSTANCE instance);
// The dialog procedure of every screen; the init parameter is the CAppScreen*.
INT_PTR CALLBACK AppScreenDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Loads the bank and hands it to the screen: 1, or 0 when the bank cannot be loaded.
int32_t AppScreenLoadBitmaps(CAppScreen* screen, HWND hwnd, DWORD bankId);
// Posts the exit code to the main window, destroys the dialog and deletes the screen.
void AppScreenFinish(CAppScreen* screen, HWND hwnd, int32_t code);
// Around a nested dialog: lowers the input panel, puts the screen back at its place and, with
// suspend, ignores input-panel changes until called again without.
void AppScreenRestorePosition(CAppScreen* screen, HWND hwnd, DWORD suspend);

// A modal dialog on the screens' template sized to the work area, with an optional bank and
// its own message loop.
struct ModalRunner {
  HWND parent;
  HINSTANCE instance;
  DWORD bankId;
  ScreenDialogTemplate dialog;
  CBitmapBank* bank;
  int32_t result;
};
int32_t ModalRunInit(ModalRunner* runner, HINSTANCE instance, HWND parent, DWORD bankId);
// Hides the round's visible strips while the dialog runs and shows them again after; ends as
// well when the main window closes meanwhile (WM_QUIT posted again for the outer loop). Returns
// the code given to ModalRunEnd (0 when the loop ended otherwise).
int32_t ModalRun(ModalRunner* runner, DLGPROC procedure, LPARAM parameter);
int32_t ModalRunEnd(ModalRunner* runner, HWND hwnd, int32_t code);
void ModalRunFree(ModalRunner* runner);

// Helpers of the screens: an image button of two images (off, pressed; either stands for a
// missing other) in the rectangle, its window returned (NULL when it cannot be made); buttons
// destroyed while they still exist; bitmaps looked up by consecutive ids (NULL where the bank
// has none).
HWND AppScreenButton(HINSTANCE instance, HWND parent, const RECT& rect, DWORD id, DWORD style, CPlainBitmap* off,
                     CPlainBitmap* pressed);
HWND AppScreenButton(CAppScreen* screen, HWND parent, const RECT& rect, DWORD id, DWORD style, CPlainBitmap* off,
                     CPlainBitmap* pressed);
void AppScreenDestroyButtons(HWND* buttons, int count);
void AppScreenFindBitmaps(CBitmapBank* bank, WORD firstId, CPlainBitmap** out, int count);
// Loads the screen's bank and shows its 240 x 320 dialog over the main window: 1, or 0 with the
// screen deleted.
int32_t AppScreenOpen(CAppScreen* screen, HWND mainWindow, DWORD bankId);
// The screen object of the open screen dialog (NULL for another window).
CAppScreen* AppScreenOf(HWND hwnd);
