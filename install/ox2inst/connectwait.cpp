// Waiting for the handheld: a splash when it is already in its cradle, else
// the connect-wait dialog whose thread tries the Remote API once a second.
#include <cstring>

#include "install/ox2inst/ox2inst.h"
#include "library/ssound.h"

namespace {

// Thirty tries of up to 1000 ms each make the wait last about 30 seconds before it counts as timed
// out.
constexpr int kConnectTries = 30;
constexpr DWORD kTryMs = 1000;
constexpr UINT kAnimationMs = 50;
constexpr UINT kDockedPauseMs = 1500;
constexpr UINT_PTR kSplashTimer = 999;
// 21 ticks of 50 ms are about one second. At two frames a tick, tick 11 reaches frame 22, past the
// slide, so the docked device is seen for the second half.
constexpr int kSplashTicks = 21;

// The dialog's state; one wait runs at a time.
ConnectAnimation* g_animation = nullptr;
LONG g_state = 0;            // CONNECT_STATE_*, written by the thread
int g_result = CONNECT_WAIT_FAILED;
bool g_resultTaken = false;
bool g_endTimer = false;      // the animation is over; the timer now ends the dialog
HANDLE g_cancelEvent = nullptr;
HANDLE g_thread = nullptr;
RECT g_dialogRect;
int g_splashTicks = 0;

// Exchanging 0 for 0 changes nothing and serves as an atomic read.
LONG State() { return InterlockedCompareExchange(&g_state, 0, 0); }
// Adds bits atomically, retrying if the state changed in between. CONNECT_STATE_ENDED must go in
// the same call as its outcome bit: seen alone, it means cancelled.
void SetState(LONG bits) {
  LONG old = State();
  while (InterlockedCompareExchange(&g_state, old | bits, old) != old) old = State();
}

// Each try opens the Remote API, waits up to a second for the device or for Cancel, and closes it
// again. The thread touches no window; it reports through g_state, which the dialog's timer reads.
DWORD ConnectWaitThreadProc(LPVOID) {
  for (int i = 0; i < kConnectTries; ++i) {
    RAPIINIT init = {sizeof(RAPIINIT), 0, 0};
    if (FAILED(CeRapiInitEx(&init))) {
      SetState(CONNECT_STATE_ENDED | CONNECT_STATE_ERROR);
      return 0;
    }
    // Cancel stands first because the wait returns the lowest signalled index, so it wins when
    // both events are set.
    HANDLE handles[2] = {g_cancelEvent, RapiInitEvent(init)};
    DWORD w = WaitForMultipleObjects(2, handles, FALSE, kTryMs);
    // Copied before the uninit; it is used below only if the init event was signalled.
    HRESULT hr = init.hrRapiInit;
    // Closed before the outcome is looked at, so no path out of the loop leaves an initialisation
    // open.
    CeRapiUninit();
    if (w == WAIT_OBJECT_0) {
      SetState(CONNECT_STATE_ENDED);
      return 0;
    }
    if (w == WAIT_OBJECT_0 + 1) {
      SetState(FAILED(hr) ? CONNECT_STATE_ENDED | CONNECT_STATE_ERROR : CONNECT_STATE_ENDED | CONNECT_STATE_CONNECTED);
      return 0;
    }
    if (w != WAIT_TIMEOUT) {
      SetState(CONNECT_STATE_ENDED | CONNECT_STATE_ERROR);
      return 0;
    }
  }
  SetState(CONNECT_STATE_ENDED | CONNECT_STATE_TIMEDOUT);
  return 0;
}

void PaintAnimation(HWND dlg, BOOL connected) {
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as painted, so it is needed even when there is no animation
  // to draw; otherwise WM_PAINT would keep coming.
  HDC hdc = BeginPaint(dlg, &ps);
  DrawConnectAnimation(g_animation, hdc, connected);
  EndPaint(dlg, &ps);
}

void InvalidateCanvas(HWND dlg) {
  RECT canvas = ConnectCanvasRect();
  // FALSE leaves the background unerased: the canvas copy covers the whole rectangle, and erasing
  // first would flicker.
  InvalidateRect(dlg, &canvas, FALSE);
}

// The Cancel event is closed once the thread has ended (WaitForDeviceConnection).
void EndConnectWait(HWND dlg, int result) { EndDialog(dlg, result); }

// The timer drives everything: it moves the animation, polls the thread's state and ends the
// dialog. Failure and cancel end it at once, while a connection lets the device finish docking
// first.
INT_PTR CALLBACK ConnectWaitDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  UINT_PTR timer = UINT_PTR(dlg);
  switch (msg) {
    case WM_INITDIALOG: {
      // Reset before the thread is created, so that none of its bits can be lost.
      InterlockedExchange(&g_state, 0);
      g_resultTaken = false;
      g_endTimer = false;
      g_result = CONNECT_WAIT_FAILED;
      // Timer, event and thread are made in turn, each only if the one before succeeded, so
      // testing g_thread below covers all three.
      bool ok = SetTimer(dlg, timer, kAnimationMs, nullptr) != 0;
      g_cancelEvent = ok ? CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr;
      g_thread = g_cancelEvent ? CreateThread(nullptr, 0, ConnectWaitThreadProc, nullptr, 0, nullptr) : nullptr;
      if (!g_thread) {
        KillTimer(dlg, timer);
        EndConnectWait(dlg, CONNECT_WAIT_FAILED);
        return TRUE;
      }
      MoveWindow(dlg, g_dialogRect.left, g_dialogRect.top, CONNECT_DIALOG_SIZE, CONNECT_DIALOG_SIZE, TRUE);
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      RECT r;
      if (cancel && GetWindowRect(cancel, &r)) {
        int w = r.right - r.left, h = r.bottom - r.top;
        // Puts the button's lower right corner at (340, 320) whatever size the font gave it: a
        // button of 80 by 24 goes to (260, 296).
        MoveWindow(cancel, 340 - w, 320 - h, w, h, TRUE);
      }
      return TRUE;
    }
    case WM_PAINT:
      PaintAnimation(dlg, (State() & CONNECT_STATE_CONNECTED) != 0);
      return TRUE;
    case WM_COMMAND:
      // Cancel does not close the dialog itself. The event wakes the thread, which sets
      // CONNECT_STATE_ENDED, and a following timer tick ends the dialog. Once the thread has
      // finished, it has no effect.
      if (LOWORD(wParam) == IDCANCEL && g_cancelEvent) SetEvent(g_cancelEvent);
      return TRUE;
    case WM_TIMER:
      if (wParam != timer) return FALSE;
      if (g_endTimer) {
        KillTimer(dlg, timer);
        EndConnectWait(dlg, g_result);
        return TRUE;
      }
      if (AdvanceConnectAnimation(g_animation, 1)) {
        // The device sits in the cradle: show it a moment, then end.
        KillTimer(dlg, timer);
        // Uses the same timer ID with a longer period, so the next tick is the one that ends the
        // dialog.
        SetTimer(dlg, timer, kDockedPauseMs, nullptr);
        g_endTimer = true;
      }
      InvalidateCanvas(dlg);
      // The result is taken once. The docked picture needs the connected bit, so g_result is set
      // by the time the pause above runs out.
      if ((State() & CONNECT_STATE_ENDED) && !g_resultTaken) {
        g_result = GetConnectWaitResult(State());
        g_resultTaken = true;
        if (g_result != CONNECT_WAIT_CONNECTED) {
          KillTimer(dlg, timer);
          EndConnectWait(dlg, g_result);
        }
      }
      return TRUE;
  }
  return FALSE;
}

// Has no thread and no result: it plays the animation as connected and closes after a fixed number
// of ticks, so the return value of AdvanceConnectAnimation is not needed.
INT_PTR CALLBACK ConnectedSplashDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      MoveWindow(dlg, g_dialogRect.left, g_dialogRect.top, CONNECT_DIALOG_SIZE, CONNECT_DIALOG_SIZE, TRUE);
      g_splashTicks = 0;
      SetTimer(dlg, kSplashTimer, kAnimationMs, nullptr);
      return TRUE;
    case WM_PAINT:
      PaintAnimation(dlg, TRUE);
      return TRUE;
    case WM_TIMER:
      if (wParam != kSplashTimer) return FALSE;
      AdvanceConnectAnimation(g_animation, 2);
      InvalidateCanvas(dlg);
      if (++g_splashTicks >= kSplashTicks) {
        KillTimer(dlg, kSplashTimer);
        EndDialog(dlg, 0);
      }
      return TRUE;
  }
  return FALSE;
}

// Template writers: words, and strings as UTF-16 with their terminator.
void AppendTemplateWord(std::vector<BYTE>& t, WORD w) {
  // Low byte first, the order in which Windows reads the words of a template.
  t.push_back(BYTE(w));
  t.push_back(BYTE(w >> 8));
}
void AppendTemplateString(std::vector<BYTE>& t, const char16_t* s) {
  // The test comes after the write, so the terminator is appended too, even for an empty string.
  do AppendTemplateWord(t, WORD(*s));
  while (*s++);
}
void AppendTemplateBytes(std::vector<BYTE>& t, const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  t.insert(t.end(), b, b + n);
}

std::vector<BYTE> SplashTemplate() {
  std::vector<BYTE> t;
  DLGTEMPLATE head = {WS_POPUP | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 0, CONNECT_DIALOG_SIZE, CONNECT_DIALOG_SIZE};
  AppendTemplateBytes(t, &head, sizeof head);
  AppendTemplateWord(t, 0);  // no menu
  AppendTemplateWord(t, 0);  // the dialog class
  AppendTemplateWord(t, 0);  // no title
  // DS_SETFONT makes the dialog manager expect a point size and a typeface name after the title.
  AppendTemplateWord(t, 10);
  AppendTemplateString(t, u"Tahoma");
  return t;
}

void ShowConnectedSplash(HINSTANCE instance, HWND owner) {
  g_animation = CreateConnectAnimation(instance);
  // Must be set before the dialog opens, because WM_INITDIALOG places the window by it.
  g_dialogRect = CentredOn(owner, CONNECT_DIALOG_SIZE, CONNECT_DIALOG_SIZE);
  SoundPlay(instance, IDW_CONNECTED);
  std::vector<BYTE> t = SplashTemplate();
  DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner, ConnectedSplashDlgProc, 0);
  FreeConnectAnimation(g_animation);
  g_animation = nullptr;
}

}  // namespace

// Only the ended bit on its own means cancelled, hence the exact comparison; with an error or
// timeout bit beside it the wait has failed.
int GetConnectWaitResult(LONG state) {
  if (state & CONNECT_STATE_CONNECTED) return CONNECT_WAIT_CONNECTED;
  return state == CONNECT_STATE_ENDED ? CONNECT_WAIT_CANCELLED : CONNECT_WAIT_FAILED;
}

std::vector<BYTE> BuildConnectWaitTemplate() {
  std::vector<BYTE> t;
  DLGTEMPLATE head = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 1, 0, 0, CONNECT_DIALOG_SIZE,
                      CONNECT_DIALOG_SIZE};
  AppendTemplateBytes(t, &head, sizeof head);
  AppendTemplateWord(t, 0);  // no menu
  AppendTemplateWord(t, 0);  // the dialog class
  AppendTemplateString(t, u"Trying To Connect Mobile Device...");
  AppendTemplateWord(t, 10);
  AppendTemplateString(t, u"System");
  while (t.size() % 4) t.push_back(0);
  // An item template has to start on a 4-byte boundary, which the padding above provides.
  DLGITEMTEMPLATE item = {WS_CHILD | WS_VISIBLE, 0, 292, 328, 50, 14, IDCANCEL};
  AppendTemplateBytes(t, &item, sizeof item);
  // 0xFFFF says that a predefined class atom follows instead of a class name.
  AppendTemplateWord(t, 0xFFFF);
  AppendTemplateWord(t, DLG_ATOM_BUTTON);
  AppendTemplateString(t, u"Cancel");
  AppendTemplateWord(t, 0);  // no creation data
  return t;
}

// Asks for a device without waiting first. If it is there, the short splash is shown; otherwise
// the dialog runs with its thread. The globals are cleaned up before returning, so another wait
// can follow.
int WaitForDeviceConnection(HINSTANCE instance, HWND owner) {
  RAPIINIT init = {sizeof(RAPIINIT), 0, 0};
  if (FAILED(CeRapiInitEx(&init))) return CONNECT_WAIT_FAILED;
  // hrRapiInit has a meaning only once the event is signalled, so the event is tested first.
  bool there = WaitForSingleObject(RapiInitEvent(init), 0) == WAIT_OBJECT_0 && SUCCEEDED(init.hrRapiInit);
  CeRapiUninit();
  if (there) {
    ShowConnectedSplash(instance, owner);
    return CONNECT_WAIT_CONNECTED;
  }
  std::vector<BYTE> t = BuildConnectWaitTemplate();
  g_animation = CreateConnectAnimation(instance);
  g_dialogRect = CentredOn(owner, CONNECT_DIALOG_SIZE, CONNECT_DIALOG_SIZE);
  INT_PTR result = DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner,
                                           ConnectWaitDlgProc, 0);
  if (g_thread) {
    // The thread ends by itself once its state is set; after a failed dialog it is told to.
    if (g_cancelEvent) SetEvent(g_cancelEvent);
    // The thread must be gone before the Cancel event it waits on is closed below.
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    g_thread = nullptr;
  }
  if (g_cancelEvent) {
    CloseHandle(g_cancelEvent);
    g_cancelEvent = nullptr;
  }
  FreeConnectAnimation(g_animation);
  g_animation = nullptr;
  // A dialog that could not be created returns a negative value, which counts as failed.
  return result < 0 ? CONNECT_WAIT_FAILED : int(result);
}
