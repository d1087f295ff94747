// Scroll bars of windows with WS_VSCROLL / WS_HSCROLL: their state, drawing in
// the frame, taps on arrows and track, and ScrollWindow.
#include <algorithm>

#include "platform/ui/controls_internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// Keeps a range, page and position for each of a window's two bars, draws them beside the client
// area and turns presses into scroll messages. Drawing and hit testing share BarRect and Thumb, so
// what is pressed matches what is shown. A press only sends WM_VSCROLL or WM_HSCROLL; the position
// changes when SetScrollInfo is called, which the other setters go through. ScrollWindow moves
// child windows and invalidates, leaving the content to be repainted.
Window::Scroll* BarOf(Window* w, int bar) {
  if (bar == SB_VERT) return &w->vscroll;
  if (bar == SB_HORZ) return &w->hscroll;
  return nullptr;
}

// The last position is the one where the page ends exactly at max: with min 0, max 99 and page 10
// it is 90. A page longer than the range gives min, so the result is never below min, as
// std::clamp in Clamp requires.
int MaxPos(const Window::Scroll& s) {
  const int top = s.page > 0 ? s.max - s.page + 1 : s.max;
  return std::max(s.min, top);
}

void Clamp(Window::Scroll* s) { s->pos = std::clamp(s->pos, s->min, MaxPos(*s)); }

// The bar's rectangle in window coordinates.
RECT BarRect(int bar, const RECT& client) {
  // The bars lie just outside the client area, along its right and bottom edges.
  if (bar == SB_VERT) return RECT{client.right, client.top, client.right + kScrollBarSize, client.bottom};
  return RECT{client.left, client.bottom, client.right, client.bottom + kScrollBarSize};
}

// The thumb along the track (from, to), in bar coordinates along its length.
void Thumb(const Window::Scroll& s, int track, int* from, int* to) {
  const int range = s.max - s.min + 1;
  // The whole range fits on one page. Equal ends tell both callers that there is no thumb.
  if (range <= 0 || (s.page > 0 && s.page >= range)) {
    *from = *to = 0;
    return;
  }
  // The length is the page's share of the track, and the offset is the position's share of the
  // space left over. With track 100, range 0 to 99, page 10 and position 45, the length is 10 and
  // the thumb runs from 45 to 55. The products are taken in 64 bits because a large range times
  // the track can exceed an int.
  int len = s.page > 0 ? (int)((long long)track * s.page / range) : kScrollBarSize;
  len = std::clamp(len, 8, track);
  const int span = MaxPos(s) - s.min;
  const int at = span > 0 ? (int)((long long)(track - len) * (s.pos - s.min) / span) : 0;
  *from = at;
  *to = at + len;
}

void DrawBar(HDC dc, const Window::Scroll& s, const RECT& r, bool vert) {
  FillColor(dc, r, kBar);
  const int thick = kScrollBarSize;
  RECT a = vert ? RECT{r.left, r.top, r.right, r.top + thick} : RECT{r.left, r.top, r.left + thick, r.bottom};
  RECT b = vert ? RECT{r.left, r.bottom - thick, r.right, r.bottom} : RECT{r.right - thick, r.top, r.right, r.bottom};
  for (RECT* e : {&a, &b}) {
    FillColor(dc, *e, kFace);
    FrameColor(dc, *e, kInk);
  }
  DrawArrow(dc, a, vert ? Arrow::Up : Arrow::Left, kInk);
  DrawArrow(dc, b, vert ? Arrow::Down : Arrow::Right, kInk);
  // The track is what remains between the two arrow boxes; Thumb's offsets start after the first
  // box.
  const int track = (vert ? r.bottom - r.top : r.right - r.left) - 2 * thick;
  int from, to;
  Thumb(s, std::max(0, track), &from, &to);
  if (to > from) {
    RECT t = vert ? RECT{r.left + 1, r.top + thick + from, r.right - 1, r.top + thick + to}
                  : RECT{r.left + thick + from, r.top + 1, r.left + thick + to, r.bottom - 1};
    FillColor(dc, t, kFace);
    FrameColor(dc, t, kInk);
  }
}

}  // namespace

void DrawScrollBars(Window* w, HDC dc, const RECT& client) {
  const DWORD bars = FrameScrollBars(w);
  if (bars & WS_VSCROLL) DrawBar(dc, w->vscroll, BarRect(SB_VERT, client), true);
  if (bars & WS_HSCROLL) DrawBar(dc, w->hscroll, BarRect(SB_HORZ, client), false);
  // With both bars present, neither one covers the square where they meet.
  if ((bars & WS_VSCROLL) && (bars & WS_HSCROLL))
    FillColor(dc, RECT{client.right, client.bottom, client.right + kScrollBarSize, client.bottom + kScrollBarSize},
              kBar);
}

bool ScrollBarPress(Window* w, int sx, int sy) {
  RECT wr = ScreenWindowRect(w);
  RECT cr = ClientInWindow(w);
  // The press arrives in screen coordinates, while BarRect works relative to the window's corner.
  POINT pt{sx - wr.left, sy - wr.top};
  for (int bar : {SB_VERT, SB_HORZ}) {
    if (!(FrameScrollBars(w) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    RECT r = BarRect(bar, cr);
    if (!PtInRect(&r, pt)) continue;
    const bool vert = bar == SB_VERT;
    const int along = vert ? pt.y - r.top : pt.x - r.left;
    const int len = vert ? r.bottom - r.top : r.right - r.left;
    const Window::Scroll s = *BarOf(w, bar);
    int code;
    if (along < kScrollBarSize) {
      code = SB_LINEUP;
    } else if (along >= len - kScrollBarSize) {
      code = SB_LINEDOWN;
    } else {
      int from, to;
      Thumb(s, std::max(0, len - 2 * kScrollBarSize), &from, &to);
      // Shifted past the first arrow box to match Thumb's offsets. A press before the thumb pages
      // back and one after it pages on; a press on the thumb is consumed without a message.
      const int t = along - kScrollBarSize;
      if (to <= from) return true;  // nothing to scroll
      if (t < from)
        code = SB_PAGEUP;
      else if (t >= to)
        code = SB_PAGEDOWN;
      else
        return true;
    }
    const UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
    // The handle is taken first because the program's handler may destroy the window during the
    // first message. From then on only the handle is used, and IsWindow decides whether
    // SB_ENDSCROLL still has a receiver.
    const HWND h = w->Handle();
    SendMessageW(h, msg, MAKEWPARAM(code, 0), 0);
    if (IsWindow(h)) SendMessageW(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    return true;
  }
  return false;
}

}  // namespace plat::ui

using namespace plat::ui;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  Window* w = LookupWindow(hwnd);
  Window::Scroll* s = w && info ? BarOf(w, bar) : nullptr;
  if (!s) return 0;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    // Keeps max from falling below min, which the clamping relies on.
    s->max = std::max(info->nMin, info->nMax);
  }
  // Capped to the largest int, since an unsigned page above that would turn negative when stored.
  if (info->fMask & SIF_PAGE) s->page = (int)std::min<UINT>(info->nPage, 0x7FFFFFFF);
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  // Runs after all fields are stored and even when no position was given, because a smaller range
  // can strand the old one. At position 80, a new range of 0 to 49 with page 10 moves it to 40.
  Clamp(s);
  if (redraw) {
    w->ncDirty = true;
    WakeQueues();
  }
  return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  Window* w = LookupWindow(hwnd);
  Window::Scroll* s = w && info ? BarOf(w, bar) : nullptr;
  if (!s) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = (UINT)s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  // No separate drag position is kept, so the tracking position equals the current one.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  // Read before the change, since the previous position is the return value.
  const int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, min, max, 0, 0, 0};
  Window* w = LookupWindow(hwnd);
  // Checked here because SetScrollInfo returns a position, and its 0 could mean either failure or
  // position zero.
  if (!w || !BarOf(w, bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : 0;
  if (!bits) return FALSE;
  const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  // An unchanged style skips the frame update.
  if (style == w->style) return TRUE;
  w->style = style;
  FrameChanged(w);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  (void)clip;
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  if (!rect) {
    // Handles are collected first because moving a child can run program code that changes the
    // child list or destroys windows. Each handle is looked up again just before use.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->Handle());
    for (HWND k : kids) {
      Window* c = LookupWindow(k);
      if (!c) continue;
      // Redrawing is held back here because the parent and its children are invalidated together
      // below. A dy of -16 takes a child from top 40 to 24.
      SetWindowPos(k, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  // Looked up again, since the window itself may have gone while its children moved.
  if ((w = LookupWindow(hwnd))) {
    InvalidateRect(hwnd, rect, TRUE);
    for (Window* c : w->children) InvalidateRect(c->Handle(), nullptr, TRUE);
  }
  return TRUE;
}
