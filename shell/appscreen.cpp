// The screens' framework: the base screen, the shared dialog procedure and the modal runner.
#include "shell/appscreen.h"

#include <cstring>

#include "round/playscreen.h"
#include "shell/banks.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/shellcalls.h"

RECT g_screenRect = {0, 0, 240, 320};
int32_t g_sipUp = 0;

// Everything not set here stays zero: no controls, no menu, the default dialog class and an empty
// title. DS_SETFONT makes the dialog manager read the point size and face right after the title,
// so the order of the struct's fields matters.
ScreenDialogTemplate AppScreenTemplate(int width, int height) {
  ScreenDialogTemplate t = {};
  t.head.style = WS_POPUP | DS_SETFONT;
  t.head.cx = static_cast<short>(width);
  t.head.cy = static_cast<short>(height);
  t.pointSize = 10;
  const char16_t face[7] = u"Tahoma";
  std::memcpy(t.face, face, sizeof t.face);
  return t;
}

void AppScreenShowMenuBar(int show) {
  if (g_hwndMenuBar != nullptr && IsWindow(g_hwndMenuBar)) ShowWindow(g_hwndMenuBar, show);
}

void AppScreenSetInputPanel(DWORD flags) {
  SIPINFO sip = {};
  sip.cbSize = sizeof sip;
  sip.fdwFlags = flags;
  ShellInputPanelInfo(SPI_SETSIPINFO, 0, &sip, 0);
}

namespace {

// One buffer, refilled by every call.
ScreenDialogTemplate g_screenTemplate;

CAppScreen* AppScreenOfDialog(HWND hwnd) { return reinterpret_cast<CAppScreen*>(GetWindowLongPtrW(hwnd, GWL_USERDATA)); }

void MoveToSavedPlace(CAppScreen* screen, HWND hwnd) {
  SetWindowPos(hwnd, nullptr, screen->savedRect.left, screen->savedRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Answers a change of the input panel by moving the dialog, without resizing it. savedRect is only
// read here, so the way back stays known however often the panel goes up and down.
void OnInputPanelChange(CAppScreen* screen, HWND hwnd) {
  SIPINFO sip = {};
  sip.cbSize = sizeof sip;
  if (!ShellInputPanelInfo(SPI_GETSIPINFO, 0, &sip, 0)) return;
  if (sip.fdwFlags & SIPF_ON) {
    screen->sipUp = 1;
    const int height = screen->savedRect.bottom - screen->savedRect.top;
    // The dialog's bottom edge is put on the panel's top edge. With savedRect running from row 0
    // to 320 and a panel starting at 240, the new top is 240 - 320 = -80, so the upper 80 rows
    // leave the display.
    SetWindowPos(hwnd, nullptr, screen->savedRect.left, sip.rcSipRect.top - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    AppScreenShowMenuBar(SW_SHOW);
    g_sipUp = 1;
  } else {
    screen->sipUp = 0;
    MoveToSavedPlace(screen, hwnd);
    ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
    AppScreenShowMenuBar(SW_HIDE);
    SetFocus(hwnd);
    g_sipUp = 0;
  }
}

}  // namespace

CAppScreen::CAppScreen(HINSTANCE inst) : instance(inst) {}

// AppScreenLoadBitmaps sets bankId only after a successful load, so a screen whose bank failed
// unloads nothing.
CAppScreen::~CAppScreen() {
  if (bankId != 0) BankUnload(bankId);
}

void CAppScreen::OnEraseBkgnd(HDC hdc) {
  if (background != nullptr) background->Draw(hdc, 0, 0);
  const RECT band = {0, 294, 240, 320};
  FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CAppScreen::OnInitDialog(HWND) {}
void CAppScreen::OnPaint(HWND, HDC) {}
void CAppScreen::OnCommand(HWND, WPARAM) {}
void CAppScreen::SetBitmaps(CBitmapBank*) {}

HWND AppScreenCreateDialog(int x, int y, int width, int height, DLGPROC procedure, LPARAM parameter, HWND parent,
                           HINSTANCE instance) {
  (void)x;
  (void)y;
  g_screenTemplate = AppScreenTemplate(width, height);
  return CreateDialogIndirectParamW(instance != nullptr ? instance : g_shellInstance, &g_screenTemplate.head, parent,
                                    procedure, parameter);
}

// The screen arrives as the lParam of WM_INITDIALOG and is kept in the window's user data from
// then on. Messages that come before that, or after WM_NCDESTROY has cleared it, find null and get
// the default handling.
INT_PTR CALLBACK AppScreenDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppScreen* screen = message == WM_INITDIALOG ? reinterpret_cast<CAppScreen*>(lParam)
                                                : reinterpret_cast<CAppScreen*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
  if (screen == nullptr) return FALSE;
  // The filter sees WM_INITDIALOG and WM_NCDESTROY too and has to let both through, or the screen
  // is not attached to its window or not deleted with it.
  if (screen->preFilter != nullptr && screen->preFilter(hwnd, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO info = {SHIDIM_FLAGS, hwnd, SHIDIF_FULLSCREENNOMENUBAR};
      ShellInitDialog(&info);
      SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(screen));
      screen->OnInitDialog(hwnd);
      // Measured after the full-screen sizing and the screen's own setup, so this is the place the
      // dialog returns to when the input panel goes down.
      GetWindowRect(hwnd, &screen->savedRect);
      g_screenRect = screen->savedRect;
      g_hwndScreen = hwnd;
      ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
      SetFocus(hwnd);
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE) {
        if (screen->sipUp) {
          MoveToSavedPlace(screen, hwnd);
          AppScreenShowMenuBar(SW_HIDE);
          screen->sipUp = 0;
        }
        ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
        SetFocus(hwnd);
      }
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      screen->OnPaint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_ERASEBKGND:
      screen->OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_COMMAND:
      // OnCommand may end the screen through AppScreenFinish and so delete it; nothing may touch
      // screen after this call.
      screen->OnCommand(hwnd, wParam);
      return FALSE;
    case WM_NCDESTROY:
      // However the dialog goes, its screen goes with it.
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      // A following screen may already have put its own window here, and that one must stay.
      if (g_hwndScreen == hwnd) g_hwndScreen = nullptr;
      delete screen;
      return FALSE;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETSIPINFO && !screen->sipSuspended) OnInputPanelChange(screen, hwnd);
      return FALSE;
    default:
      return FALSE;
  }
}

int32_t AppScreenLoadBitmaps(CAppScreen* screen, HWND hwnd, DWORD bankId) {
  HDC dc = GetDC(hwnd);
  const int ok = BankLoad(screen->instance, dc, 0, bankId);
  if (dc != nullptr) ReleaseDC(hwnd, dc);
  if (!ok) return 0;
  screen->SetBitmaps(BankFind(bankId));
  screen->bankId = bankId;
  return 1;
}

void AppScreenFinish(CAppScreen* screen, HWND hwnd, int32_t code) {
  g_hwndScreen = nullptr;
  HWND parent = GetParent(hwnd);
  // The code is posted, so it is handled when the message loop runs again, after this dialog and
  // its screen are gone.
  PostMessageW(parent != nullptr ? parent : g_hwndMain, WM_GAME_COMMAND, static_cast<WPARAM>(code), 0);
  // The window deletes the screen only when it is attached to this very screen. A screen without a
  // live dialog is deleted directly, so either way it is freed once.
  if (hwnd != nullptr && IsWindow(hwnd) && AppScreenOfDialog(hwnd) == screen)
    DestroyWindow(hwnd);  // its last message deletes the screen
  else
    delete screen;
}

void AppScreenRestorePosition(CAppScreen* screen, HWND hwnd, DWORD suspend) {
  // Set before the panel is lowered, since lowering it can bring a WM_SETTINGCHANGE that would
  // otherwise run OnInputPanelChange.
  screen->sipSuspended = suspend;
  AppScreenSetInputPanel(SIPF_OFF);
  g_sipUp = 0;
  screen->sipUp = 0;
  MoveToSavedPlace(screen, hwnd);
  ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
  AppScreenShowMenuBar(SW_HIDE);
  SetFocus(hwnd);
}

// Prepares a runner for ModalRun. When it returns 0 the bank pointer is null and no bank stays
// loaded, so ModalRunFree has nothing to undo.
int32_t ModalRunInit(ModalRunner* runner, HINSTANCE instance, HWND parent, DWORD bankId) {
  RECT work = {0, 0, 240, 320};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  runner->parent = parent;
  runner->instance = instance;
  runner->bankId = bankId;
  runner->dialog = AppScreenTemplate(work.right - work.left, work.bottom - work.top);
  runner->bank = nullptr;
  runner->result = 0;
  if (bankId == 0) return 1;
  HDC dc = GetDC(parent);
  const int ok = BankLoad(instance, dc, 0, bankId);
  if (dc != nullptr) ReleaseDC(parent, dc);
  if (!ok) return 0;
  runner->bank = BankFind(bankId);
  if (runner->bank == nullptr) {
    BankUnload(bankId);
    return 0;
  }
  return 1;
}

// Control stays in the loop here until the WM_QUIT of ModalRunEnd makes GetMessageW return 0, an
// error makes it return -1, or the main window closes. The dialog is destroyed here after the
// loop, so its procedure only needs to call ModalRunEnd.
int32_t ModalRun(ModalRunner* runner, DLGPROC procedure, LPARAM parameter) {
  // Only the strips that were up come back.
  HWND strips[3] = {g_hwndStatusStrip, g_hwndInfoWrapper, g_hwndMenuWrapper};
  bool shown[3];
  for (int i = 0; i < 3; ++i) {
    shown[i] = strips[i] != nullptr && IsWindow(strips[i]) && IsWindowVisible(strips[i]);
    if (shown[i]) ShowWindow(strips[i], SW_HIDE);
  }
  HWND dialog = CreateDialogIndirectParamW(runner->instance, &runner->dialog.head, runner->parent, procedure, parameter);
  if (dialog != nullptr) {
    ShowWindow(dialog, SW_SHOW);
    // The main window closed meanwhile: WM_QUIT again for the outer loop. Looked at after each
    // message, so that the close itself ends the loop without waiting for another.
    MSG msg;
    while (!g_modalAbort && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (g_modalAbort) PostQuitMessage(0);
  }
  // The mode goes back to the round even when the dialog could not be created.
  g_appMode = APPMODE_ROUND;
  if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
  for (int i = 0; i < 3; ++i)
    if (shown[i] && IsWindow(strips[i])) ShowWindow(strips[i], SW_SHOW);
  return runner->result;
}

// The loop in ModalRun takes this WM_QUIT. Called while that loop is not running, it would end the
// outer message loop instead.
int32_t ModalRunEnd(ModalRunner* runner, HWND hwnd, int32_t code) {
  (void)hwnd;
  runner->result = code;
  PostQuitMessage(0);
  return 1;
}

void ModalRunFree(ModalRunner* runner) {
  if (runner->bankId != 0 && runner->bank != nullptr) BankUnload(runner->bankId);
  runner->bank = nullptr;
}

HWND AppScreenButton(HINSTANCE instance, HWND parent, const RECT& rect, DWORD id, DWORD style, CPlainBitmap* off,
                     CPlainBitmap* pressed) {
  // After these two lines either both images are set or both are null; the second case makes a
  // button without images.
  if (off == nullptr) off = pressed;
  if (pressed == nullptr) pressed = off;
  CImageButton* b = off != nullptr ? BitmapButtonCreate(instance, parent, &rect, id, style, nullptr, nullptr, nullptr, off,
                                                        pressed, static_cast<CPlainBitmap*>(nullptr))
                                   : BitmapButtonCreate(instance, parent, &rect, id, style, nullptr, nullptr, nullptr,
                                                        static_cast<CPlainBitmap*>(nullptr));
  if (b == nullptr) return nullptr;
  SetWindowLongPtrW(b->hwnd, GWL_ID, static_cast<LONG_PTR>(id));  // found by GetDlgItem
  return b->hwnd;
}

HWND AppScreenButton(CAppScreen* screen, HWND parent, const RECT& rect, DWORD id, DWORD style, CPlainBitmap* off,
                     CPlainBitmap* pressed) {
  return AppScreenButton(screen->instance, parent, rect, id, style, off, pressed);
}

void AppScreenDestroyButtons(HWND* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (buttons[i] != nullptr && IsWindow(buttons[i])) DestroyWindow(buttons[i]);
    // An emptied slot makes a second call skip this button, even if the system has given its
    // handle to another window.
    buttons[i] = nullptr;
  }
}

void AppScreenFindBitmaps(CBitmapBank* bank, WORD firstId, CPlainBitmap** out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = bank != nullptr ? bank->FindBitmap(static_cast<WORD>(firstId + i), nullptr) : nullptr;
}

// The bank is loaded before the dialog exists, so that OnInitDialog already finds the bitmaps for
// its buttons.
int32_t AppScreenOpen(CAppScreen* screen, HWND mainWindow, DWORD bankId) {
  if (!AppScreenLoadBitmaps(screen, mainWindow, bankId)) {
    delete screen;
    return 0;
  }
  HWND dialog =
      AppScreenCreateDialog(0, 0, 240, 320, AppScreenDlgProc, reinterpret_cast<LPARAM>(screen), mainWindow, nullptr);
  if (dialog == nullptr) {
    if (g_hwndScreen == nullptr) delete screen;
    return 0;
  }
  ShowWindow(dialog, SW_SHOWNORMAL);
  return 1;
}

CAppScreen* AppScreenOf(HWND hwnd) {
  // User data is read only from the window known to be the open screen, as another window's value
  // would be mistaken for a CAppScreen pointer.
  if (hwnd == nullptr || !IsWindow(hwnd) || hwnd != g_hwndScreen) return nullptr;
  return reinterpret_cast<CAppScreen*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
}
