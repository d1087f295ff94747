/*
 * Runs the play screen's window timers, its modal popup and its short stack of text lines. The
 * table in g_GameTimers records each running timer, and both the popup and the text lines start
 * and stop theirs through it. PopupRun creates the window, PopupInit darkens its patch of the back
 * buffer and raises g_popupOpen, and the loop in PopupRun pumps messages until ClosePopup lowers
 * that flag. New text enters the stack at index 0, is drawn by MessageLinesDraw and leaves through
 * MessageLinesExpire.
 */
#include "round/gametimer.h"

#include <cstring>

#include "library/messagehook.h"
#include "renderer/framebuffer.h"
#include "renderer/rendercontext.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/screenmode.h"
#include "round/viewutil.h"
#include "shell/scorecard.h"

GameTimerTable g_GameTimers;
int32_t g_popupOpen = 0;
MessageLine g_MessageLines[kMessageLines];

namespace {

PopupInfo g_popupCopy;
// Position in back buffer pixels with the size of the popup's client area; erasing and painting
// take their geometry from it.
RECT g_popupBox;

// Searching for id 0 finds the first free slot, which is how GameTimerSet allocates.
GameTimerSlot* FindTimer(UINT id) {
  for (GameTimerSlot& s : g_GameTimers.slots)
    if (s.id == id) return &s;
  return nullptr;
}

// Stops at the terminator, at maxChars or at capacity - 1, whichever comes first, then writes a
// zero, so capacity must be at least 1. The count returned leaves the zero out, which lets callers
// append at dst + n.
int32_t CopyText(WCHAR* dst, int32_t capacity, LPCWSTR src, int32_t maxChars) {
  int32_t n = 0;
  if (src)
    while (src[n] && n < maxChars && n < capacity - 1) {
      dst[n] = src[n];
      ++n;
    }
  dst[n] = 0;
  return n;
}

int32_t TextLength(LPCWSTR text) {
  int32_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

// Ends only the timer and the flag. The window lives on until PopupRun has left its loop and
// destroys it.
void ClosePopup(HWND hwnd) {
  GameTimerKill(TIMER_POPUP);
  g_popupOpen = 0;
  (void)hwnd;
}

void PopupInit(HWND hwnd, const PopupInfo* info) {
  g_popupCopy = *info;
  GameTimerSet(hwnd, TIMER_POPUP, info->duration);
  g_popupCopy.width = 200;
  const int32_t fw = g_FrameBuffer.width, fh = g_FrameBuffer.height;
  int32_t x, y;
  if (g_ScreenInfo.wide) {
    y = (fh - 200) / 2;
    x = (fw - 40) / 2 + 30;
    MoveWindow(hwnd, x, y + 25, 39, 200, FALSE);
  } else {
    // On a 240 x 320 buffer this gives x = 20 and y = 90, while the window itself goes to y = 115.
    x = (fw - 200) / 2;
    y = (fh - 40) / 2 - 50;
    MoveWindow(hwnd, x, y + 25, 200, 39, FALSE);
  }
  g_popupCopy.x = x;
  g_popupCopy.y = y;
  g_popupOpen = 1;
  RECT client;
  GetClientRect(hwnd, &client);
  g_popupBox = {x, y, x + client.right, y + client.bottom};
  if (!g_FrameBuffer.backBits) return;
  if (g_Round.viewMode == VIEW_GREEN && g_FrameBuffer.backDc) {
    HDC dc = GetDC(g_hwndMain);
    BitBlt(g_FrameBuffer.backDc, g_popupBox.left, g_popupBox.top, client.right, client.bottom, dc, g_popupBox.left,
           g_popupBox.top, SRCCOPY);
    ReleaseDC(g_hwndMain, dc);
  }
  DarkenRect(&g_RenderContext, g_FrameBuffer.backBits, &g_popupBox);
  if (g_popupCopy.marker) {
    // The render context is shared, so its target and colour are put back once the marker square
    // is drawn.
    uint8_t* saved = g_RenderContext.drawTarget;
    const uint32_t colour = g_RenderContext.flatColour;
    g_RenderContext.SetDrawTarget(g_FrameBuffer.backBits);
    g_RenderContext.flatColour = PlayerColour(RoundGetCurrentPlayer());
    g_RenderContext.FillRect(g_popupBox.left + 10, g_popupBox.top + 10, g_popupBox.left + 25, g_popupBox.top + 25);
    g_RenderContext.flatColour = colour;
    g_RenderContext.SetDrawTarget(saved);
  }
}

void PopupErase(HWND hwnd, HDC dc) {
  if (!g_FrameBuffer.backBits || !g_FrameBuffer.backDc) return;
  DarkenRect(&g_RenderContext, g_FrameBuffer.backBits, &g_popupBox);
  (void)hwnd;
  BitBlt(dc, 0, 0, g_popupBox.right - g_popupBox.left, g_popupBox.bottom - g_popupBox.top, g_FrameBuffer.backDc,
         g_popupBox.left, g_popupBox.top, SRCCOPY);
}

void PopupPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  SetBkMode(dc, TRANSPARENT);
  const int32_t w = g_popupBox.right - g_popupBox.left, h = g_popupBox.bottom - g_popupBox.top;
  // The marker takes up the start of the box, so the text centre moves on by 10: 200 / 2 + 10 =
  // 110.
  const int32_t mark = g_popupCopy.marker ? 10 : 0;
  if (g_ScreenInfo.wide) {
    SetTextColor(dc, RGB(10, 10, 10));
    ScreenTextDraw(&g_ScreenInfo, dc, 10, h / 2 + mark, g_popupCopy.text, RGB(255, 255, 255), 0, 0, 0);
  } else {
    ScreenTextDraw(&g_ScreenInfo, dc, w / 2 + mark, 10, g_popupCopy.text, RGB(255, 255, 255), 0, 0, 0);
  }
  EndPaint(hwnd, &ps);
}

INT_PTR PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PopupInit(hwnd, reinterpret_cast<const PopupInfo*>(lParam));
      return TRUE;
    case WM_ERASEBKGND:
      PopupErase(hwnd, reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_PAINT:
      PopupPaint(hwnd);
      return TRUE;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
      ClosePopup(hwnd);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) ClosePopup(hwnd);
      return TRUE;
    case WM_TIMER:
      if (wParam == TIMER_POPUP) ClosePopup(hwnd);
      return TRUE;
    default:
      return FALSE;
  }
}

// A dialog template with no items: WS_POPUP at (0, 0), 20 x 20.
struct PopupTemplate {
  DLGTEMPLATE head;
  // Win32 reads these words straight after the head; zeros mean no menu, the default dialog class
  // and no title.
  WORD menu, cls, title;
};

}  // namespace

void GameTimerSet(HWND window, UINT id, UINT periodMs) {
  // An id that is already running keeps its old period; kill it first to change it.
  if (id == 0 || FindTimer(id)) return;
  GameTimerSlot* slot = FindTimer(0);
  if (!slot) return;
  if (SetTimer(window, id, periodMs, nullptr)) *slot = {window, id};
}

int32_t GameTimerKill(UINT id) {
  GameTimerSlot* slot = id ? FindTimer(id) : nullptr;
  if (!slot) return -1;
  const BOOL ok = KillTimer(slot->window, id);
  if (ok) *slot = {nullptr, 0};
  return ok;
}

// Leaves out TIMER_POPUP, which ClosePopup ends.
void GameTimerKillAll() {
  for (UINT id : {TIMER_PLAY, TIMER_NET_POLL, TIMER_NET_RESEND, TIMER_MESSAGE_LINES, TIMER_FILE_TRANSFER, TIMER_FLIGHT})
    GameTimerKill(id);
}

int32_t GameTimerIsSet(UINT id) { return id && FindTimer(id) ? 1 : 0; }

void PopupRun(LPCWSTR text, uint32_t durationMs, uint32_t marker) {
  static PopupInfo info;
  std::memset(&info, 0, sizeof info);
  CopyText(info.text, kPopupTextChars, text, kPopupTextChars - 1);
  info.duration = durationMs;
  info.marker = marker;
  info.width = 200;
  g_appMode = APPMODE_MODAL;
  PopupTemplate t = {};
  t.head.style = WS_POPUP;
  t.head.cx = 20;
  t.head.cy = 20;
  // WM_INITDIALOG is handled inside this call, so g_popupOpen is already 1 when the loop below
  // first tests it.
  HWND popup = CreateDialogIndirectParamW(g_hInstance, &t.head, g_hwndMain, PopupProc, reinterpret_cast<LPARAM>(&info));
  if (popup) {
    ShowWindow(popup, SW_SHOW);
    MSG msg;
    while (g_popupOpen) {
      // The null window filter takes messages for every window of the thread, so the main window's
      // timers and events keep running behind the popup.
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // The program is closing: hand the quit on to the outer loop.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      DispatchMessageHooks(&msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (g_modalAbort) {
        PostQuitMessage(0);
        break;
      }
    }
    // After an early exit the timer is still in the table. It has to be killed while its window
    // exists, or KillTimer fails, the slot stays taken and the next popup's GameTimerSet does
    // nothing.
    if (g_popupOpen) ClosePopup(popup);
  }
  g_appMode = APPMODE_ROUND;
  if (popup) DestroyWindow(popup);
}

void PopupShow(RoundState*, LPCWSTR text, uint32_t durationMs) { PopupRun(text, durationMs, 0); }
void PopupShowMarked(LPCWSTR text, uint32_t durationMs) { PopupRun(text, durationMs, 1); }

void WindowMoveToParent(HWND hwnd, int32_t dx, int32_t dy) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HWND parent = GetParent(hwnd);
  RECT p = {0, 0, 0, 0};
  if (parent) GetWindowRect(parent, &p);
  MoveWindow(hwnd, p.left + dx, p.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

int32_t MessageLinesAdd(LPCWSTR name, LPCWSTR text) {
  const int32_t length = TextLength(text);
  if (length < 1) return 0;
  const WCHAR kind = text[length - 1];
  if (kind != u'1' && kind != u'2') return 0;
  // Runs from the oldest end so that no line is overwritten before it has been copied; with all
  // four in use the oldest drops out.
  for (int32_t i = kMessageLines - 1; i > 0; --i)
    if (g_MessageLines[i - 1].text[0]) g_MessageLines[i] = g_MessageLines[i - 1];
  MessageLine& line = g_MessageLines[0];
  WCHAR body[kMessageLineChars];
  CopyText(body, kMessageLineChars, text, length - 1 < 99 ? length - 1 : 99);
  if (kind == u'1') {
    line.colour = RGB(255, 255, 255);
    int32_t n = CopyText(line.text, kMessageLineChars, name, 19);
    // The parts come to at most 19 + 2 + 99 = 120 characters, so they fit the 124 with their zero.
    // Name "Ann" and text "Hi1" give "Ann: Hi".
    n += CopyText(line.text + n, kMessageLineChars - n, u": ", 2);
    CopyText(line.text + n, kMessageLineChars - n, body, 99);
  } else {
    line.colour = RGB(255, 0, 0);
    CopyText(line.text, kMessageLineChars, body, 99);
  }
  line.expiry = GetTickCount() + kMessageLineMs;
  // Does nothing while the timer is already running, so it can be called for each new line.
  if (g_hwndMain) GameTimerSet(g_hwndMain, TIMER_MESSAGE_LINES, 1000);
  PlaySoundId(SND_MESSAGE_LINE);
  if (g_hwndMain) ViewRefresh();
  return 1;
}

int32_t MessageLinesAddLocalChat(LPCWSTR text) { return MessageLinesAdd(RoundGetCurrentPlayerName(), text); }

int32_t MessageLinesAddNetChat(const uint8_t* payload, uint32_t size) {
  constexpr uint32_t kNameBytes = 16, kTextOffset = 18;
  if (!payload || size < kTextOffset + 2) return 0;
  WCHAR name[16];
  int32_t n = 0;
  for (; n < 15 && payload[n]; ++n) name[n] = WCHAR(payload[n]);
  name[n] = 0;
  static_assert(kNameBytes >= 16);
  // The text: UTF-16 from offset 18, up to its terminator or the end of the payload.
  WCHAR text[kMessageLineChars + 2];
  // An odd last byte is ignored: a size of 25 gives (25 - 18) / 2 = 3 units.
  const uint32_t units = (size - kTextOffset) / 2;
  uint32_t k = 0;
  for (; k < units && k < uint32_t(kMessageLineChars + 1); ++k) {
    const WCHAR c = WCHAR(payload[kTextOffset + 2 * k] | (payload[kTextOffset + 2 * k + 1] << 8));
    if (!c) break;
    text[k] = c;
  }
  text[k] = 0;
  return MessageLinesAdd(name, text);
}

void MessageLinesDraw(HDC dc) {
  const int32_t x = int32_t(110.0f * g_HudLayout.xScale);
  const int32_t step = int32_t(15.0f * g_HudLayout.yScale);
  for (int32_t i = 0; i < kMessageLines; ++i) {
    const MessageLine& line = g_MessageLines[i];
    // The newest line is lowest. At a scale of 1 the rows are 80, 65, 50 and 35.
    if (line.text[0]) ScreenTextDraw(&g_ScreenInfo, dc, x, 80 - i * step, line.text, line.colour, 0, 0, 1);
  }
}

int32_t MessageLinesExpire(uint32_t now) {
  int32_t dropped = 0;
  // The signed difference stays right when the tick count wraps: with expiry 0xFFFFFFF0 and now
  // 0x10 it is 32, so the line goes.
  for (MessageLine& line : g_MessageLines)
    if (line.text[0] && int32_t(now - line.expiry) > 0) {
      line.text[0] = 0;
      dropped = 1;
    }
  return dropped;
}

int32_t MessageLinesInUse() {
  int32_t n = 0;
  for (const MessageLine& line : g_MessageLines)
    if (line.text[0]) ++n;
  return n;
}

void MessageLinesClear() { std::memset(g_MessageLines, 0, sizeof g_MessageLines); }
