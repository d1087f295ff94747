// SCROLLBAR, the progress bar and the up-down control (a spin pair).
#include <algorithm>
#include <cstdio>

#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Implements three small controls: a scroll bar, a progress bar and a pair of spin buttons. Each
// window procedure first calls Lifetime, which creates and frees the state object, then fetches
// that state and handles painting, taps and the control's own messages. The scroll bar only
// reports taps and waits for its parent to set a position, while the spin buttons change their
// position themselves, update an attached buddy window and then tell the parent. The progress bar
// takes no input and just redraws when its range or position changes.
LONG_PTR Style(HWND h) { return GetWindowLongW(h, GWL_STYLE); }

// Must be called before ControlState in each procedure. When it sets handled, the caller has to
// return the result at once, since after WM_NCDESTROY the state is gone. T needs usable default
// member values because no creation parameters are passed in.
template <class T>
LRESULT Lifetime(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  *handled = true;
  if (msg == WM_NCCREATE) {
    SetWindowLongW(h, 0, (LONG_PTR) new T);
    return DefWindowProcW(h, msg, wp, lp);
  }
  if (msg == WM_NCDESTROY) {
    delete ControlState<T>(h);
    SetWindowLongW(h, 0, 0);
    return DefWindowProcW(h, msg, wp, lp);
  }
  *handled = false;
  return 0;
}

// ---------------------------------------------------------------------------
// Scroll bar control: arrows move by a line, the track by a page; the owner
// gets WM_HSCROLL / WM_VSCROLL and sets the position itself.

struct ScrollBar {
  // The message handlers keep min <= pos <= max, which both the clamps and the thumb position
  // depend on.
  int min = 0, max = 100, pos = 0;
};

LRESULT ScrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = Lifetime<ScrollBar>(h, msg, wp, lp, &handled);
  if (handled) return r;
  ScrollBar* s = ControlState<ScrollBar>(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  const bool vert = (Style(h) & SBS_VERT) != 0;
  RECT c;
  GetClientRect(h, &c);
  // The arrows and the thumb are squares with the bar's thickness as their side, so the same code
  // serves both directions.
  const int len = vert ? c.bottom : c.right, thick = vert ? c.right : c.bottom;
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      FillColor(dc, c, kBar);
      FrameColor(dc, c, kInk);
      RECT a = vert ? RECT{0, 0, thick, thick} : RECT{0, 0, thick, thick};
      RECT b = vert ? RECT{0, len - thick, thick, len} : RECT{len - thick, 0, len, thick};
      for (RECT* e : {&a, &b}) {
        FillColor(dc, *e, kFace);
        FrameColor(dc, *e, kInk);
      }
      DrawArrow(dc, a, vert ? Arrow::Up : Arrow::Left, kInk);
      DrawArrow(dc, b, vert ? Arrow::Down : Arrow::Right, kInk);
      // Room for the thumb's leading edge: the length less two arrows and the thumb itself. With
      // length 100 and thickness 13 it is 61, so pos 50 of 0 to 100 gives 13 + 30 = 43, and pos
      // 100 gives 74, where the thumb just touches the far arrow at 87.
      const int track = len - 2 * thick - thick;
      if (track > 0 && s->max > s->min) {
        const int at = thick + track * (s->pos - s->min) / (s->max - s->min);
        RECT t = vert ? RECT{0, at, thick, at + thick} : RECT{at, 0, at + thick, thick};
        FillColor(dc, t, kFace);
        FrameColor(dc, t, kInk);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const int p = vert ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
      int code;
      if (p < thick) code = SB_LINEUP;
      else if (p >= len - thick) code = SB_LINEDOWN;
      else {
        const int track = len - 3 * thick;
        // Must match the thumb position in WM_PAINT. A tap before the thumb's leading edge pages
        // back; one on the thumb or beyond it pages forward. An empty range puts the edge right
        // after the first arrow.
        const int at = thick + (s->max > s->min ? track * (s->pos - s->min) / (s->max - s->min) : 0);
        code = p < at ? SB_PAGEUP : SB_PAGEDOWN;
      }
      HWND parent = GetParent(h);
      // The position is not changed here; the parent works it out and sends SBM_SETPOS. Each tap
      // is one complete scroll, closed by SB_ENDSCROLL.
      SendMessageW(parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), (LPARAM)h);
      SendMessageW(parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)h);
      return 0;
    }
    case SBM_SETRANGE:
      s->min = (int)wp;
      // A reversed range collapses onto min: 10 and 5 become 10 to 10. The position is then
      // brought inside the new limits.
      s->max = std::max((int)lp, s->min);
      s->pos = std::clamp(s->pos, s->min, s->max);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case SBM_GETRANGE:
      if (wp) *(LPINT)wp = s->min;
      if (lp) *(LPINT)lp = s->max;
      return 0;
    case SBM_SETPOS: {
      const int old = s->pos;
      // The value is clamped, not refused, and the previous position is returned. It shows at once
      // only if lp asks for a redraw.
      s->pos = std::clamp((int)wp, s->min, s->max);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return s->pos;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Progress bar: a frame filled from the left (or the bottom) in proportion.

struct Progress {
  int min = 0, max = 100, pos = 0, step = 10;
};

LRESULT ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = Lifetime<Progress>(h, msg, wp, lp, &handled);
  if (handled) return r;
  Progress* p = ControlState<Progress>(h);
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  // All position changes pass through here. It clamps, repaints only if the value really moved and
  // returns the old position, which becomes the result of the message.
  auto set = [&](int v) {
    const int old = p->pos;
    p->pos = std::clamp(v, p->min, p->max);
    if (p->pos != old) InvalidateRect(h, nullptr, TRUE);
    return old;
  };
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillColor(dc, c, kFace);
      FrameColor(dc, c, kInk);
      const int range = p->max - p->min;
      // An empty range would divide by zero, so only the frame is drawn. Otherwise the product is
      // taken in 64 bits: an inner width of 200 at 25 of 0 to 100 fills 50 pixels.
      if (range > 0) {
        RECT in = c;
        InflateRect(&in, -2, -2);
        if (Style(h) & PBS_VERTICAL) {
          // A vertical bar moves its top edge, so that it grows upwards from the bottom.
          in.top = in.bottom - (int)((long long)(in.bottom - in.top) * (p->pos - p->min) / range);
        } else {
          in.right = in.left + (int)((long long)(in.right - in.left) * (p->pos - p->min) / range);
        }
        if (in.right > in.left && in.bottom > in.top) FillColor(dc, in, kHighlight);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case PBM_SETRANGE: {
      const LRESULT old = MAKELRESULT(p->min, p->max);
      // The limits are signed 16-bit halves, and the casts keep negative ones negative.
      // PBM_SETRANGE32 below takes full integers instead.
      p->min = (short)LOWORD(lp);
      p->max = (short)HIWORD(lp);
      if (p->max < p->min) p->max = p->min;
      set(p->pos);
      // Needed even if the position did not change, because the same position fills a different
      // share of a new range.
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELRESULT(p->min, p->max);
      p->min = (int)wp;
      p->max = std::max((int)lp, p->min);
      set(p->pos);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE:
      if (lp) {
        ((int*)lp)[0] = p->min;
        ((int*)lp)[1] = p->max;
      }
      // The return value is a single limit chosen by wp: the lower one if it is nonzero, otherwise
      // the upper one. The optional pair receives both.
      return wp ? p->min : p->max;
    case PBM_SETPOS: return set((int)wp);
    case PBM_DELTAPOS: return set(p->pos + (int)wp);
    case PBM_SETSTEP: {
      const int old = p->step;
      p->step = (int)wp;
      return old;
    }
    case PBM_STEPIT: {
      int next = p->pos + p->step;
      // In a range of 0 to 100, position 95 with a step of 10 overshoots to 105 and continues at
      // 5.
      if (next > p->max) next = p->min + (next - p->max);  // wraps as on the platform
      return set(next);
    }
    case PBM_GETPOS: return p->pos;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Up-down control: two arrow buttons; a tap moves the position by one within
// the range and tells the owner with WM_VSCROLL (WM_HSCROLL with UDS_HORZ).

struct UpDown {
  // min may be larger than max. That reverses the direction of counting, so code needing ordered
  // limits has to take std::min and std::max of the two.
  int min = 100, max = 0;  // the platform's default range runs downwards
  int pos = 0;
  HWND buddy = nullptr;
  int pressed = 0;  // -1 lower or left button, 1 upper or right button
};

// Writes the position as decimal text, if there is a buddy and UDS_SETBUDDYINT is set. Sixteen
// characters suffice for any 32-bit value, and digits and sign widen one to one.
void UpdateBuddy(HWND h, UpDown* u) {
  if (!u->buddy || !(Style(h) & UDS_SETBUDDYINT)) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", u->pos);
  WCHAR w[16];
  int i = 0;
  for (; buf[i]; i++) w[i] = (WCHAR)buf[i];
  w[i] = 0;
  SetWindowTextW(u->buddy, w);
}

// With an alignment style the control takes its own width out of the buddy and sits beside it at
// the same height. A buddy 80 wide at x = 10 and a control 16 wide, aligned right, become 64 wide
// at 10 and 16 wide at 74. A null buddy just detaches.
void AttachBuddy(HWND h, UpDown* u, HWND buddy) {
  u->buddy = buddy;
  if (!buddy) return;
  const LONG_PTR st = Style(h);
  if (st & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT br, mr;
    GetWindowRect(buddy, &br);
    GetWindowRect(h, &mr);
    const int w = mr.right - mr.left;
    POINT tl{br.left, br.top};
    // Window rectangles are in screen coordinates, while SetWindowPos places a child relative to
    // its parent.
    ScreenToClient(GetParent(h), &tl);
    const int bw = br.right - br.left, bh = br.bottom - br.top;
    if (st & UDS_ALIGNRIGHT) {
      SetWindowPos(buddy, nullptr, tl.x, tl.y, bw - w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(h, nullptr, tl.x + bw - w, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(buddy, nullptr, tl.x + w, tl.y, bw - w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(h, nullptr, tl.x, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  UpdateBuddy(h, u);
}

// A dir of 1 steps from min towards max, so with the default 100 to 0 it counts down. Past an end
// the position stops, or jumps to the other end with UDS_WRAP. If nothing changes, the parent
// hears nothing.
void Spin(HWND h, UpDown* u, int dir) {
  const int lo = std::min(u->min, u->max), hi = std::max(u->min, u->max);
  const int delta = u->min <= u->max ? dir : -dir;
  int next = u->pos + delta;
  if (next > hi) next = (Style(h) & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (Style(h) & UDS_WRAP) ? hi : lo;
  if (next == u->pos) return;
  u->pos = next;
  UpdateBuddy(h, u);
  const UINT m = (Style(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // Sent after the position and the buddy are updated, so a parent that asks back gets the new
  // value. The message carries only the low 16 bits.
  SendMessageW(GetParent(h), m, MAKEWPARAM(SB_THUMBPOSITION, (WORD)u->pos), (LPARAM)h);
  SendMessageW(GetParent(h), m, MAKEWPARAM(SB_ENDSCROLL, (WORD)u->pos), (LPARAM)h);
}

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled;
  LRESULT r = Lifetime<UpDown>(h, msg, wp, lp, &handled);
  if (handled) return r;
  UpDown* u = ControlState<UpDown>(h);
  if (!u) return DefWindowProcW(h, msg, wp, lp);
  const bool horz = (Style(h) & UDS_HORZ) != 0;
  RECT c;
  GetClientRect(h, &c);
  // Each button takes half the client area; an odd pixel goes to the second one.
  const RECT first = horz ? RECT{0, 0, c.right / 2, c.bottom} : RECT{0, 0, c.right, c.bottom / 2};
  const RECT second = horz ? RECT{c.right / 2, 0, c.right, c.bottom} : RECT{0, c.bottom / 2, c.right, c.bottom};
  switch (msg) {
    case WM_CREATE:
      if (Style(h) & UDS_AUTOBUDDY) {
        // The control made just before this one.
        HWND prev = nullptr;
        // The search stops at this window itself. If it has no earlier sibling, prev stays null
        // and no buddy is attached.
        for (HWND c : ChildrenInOrder(GetParent(h))) {
          if (c == h) break;
          prev = c;
        }
        AttachBuddy(h, u, prev);
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      const bool en = IsWindowEnabled(h);
      const RECT* parts[2] = {&first, &second};
      for (int k = 0; k < 2; k++) {
        // The sign depends on the layout: the first half is the left button, -1, when horizontal,
        // but the upper button, 1, when vertical.
        const bool down = (k == 0 && u->pressed == (horz ? -1 : 1)) || (k == 1 && u->pressed == (horz ? 1 : -1));
        FillColor(dc, *parts[k], down ? kInk : kFace);
        FrameColor(dc, *parts[k], en ? kInk : kGreyInk);
        const Arrow a = horz ? (k == 0 ? Arrow::Left : Arrow::Right) : (k == 0 ? Arrow::Up : Arrow::Down);
        DrawArrow(dc, *parts[k], a, down ? kFace : (en ? kInk : kGreyInk));
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const bool inFirst = PtInRect(&first, p) != 0;
      u->pressed = horz ? (inFirst ? -1 : 1) : (inFirst ? 1 : -1);
      // The capture brings the release here even if the stylus has left the control; otherwise the
      // button would stay drawn as pressed.
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      Spin(h, u, u->pressed);
      return 0;
    }
    case WM_LBUTTONUP:
      if (u->pressed) {
        u->pressed = 0;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case UDM_SETRANGE:
      // The low word is the upper limit and the high word the lower one, both signed. The position
      // is not adjusted here; Spin and UDM_SETPOS limit it when they next run.
      u->min = (short)HIWORD(lp);
      u->max = (short)LOWORD(lp);
      return 0;
    case UDM_SETRANGE32:
      u->min = (int)wp;
      u->max = (int)lp;
      return 0;
    case UDM_GETRANGE: return MAKELRESULT((WORD)u->max, (WORD)u->min);
    case UDM_GETRANGE32:
      if (wp) *(int*)wp = u->min;
      if (lp) *(int*)lp = u->max;
      return 0;
    case UDM_SETPOS: {
      const int old = u->pos;
      // The low word is signed, so 0xFFFF means -1. Sorting the limits is required, since
      // std::clamp needs low <= high and the range may run downwards.
      u->pos = std::clamp((int)(short)LOWORD(lp), std::min(u->min, u->max), std::max(u->min, u->max));
      UpdateBuddy(h, u);
      return old;
    }
    case UDM_GETPOS: return MAKELRESULT((WORD)u->pos, 0);
    case UDM_SETBUDDY: {
      // Read before AttachBuddy replaces it, because the message returns the previous buddy.
      HWND old = u->buddy;
      AttachBuddy(h, u, (HWND)wp);
      return (LRESULT)old;
    }
    case UDM_GETBUDDY: return (LRESULT)u->buddy;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is left out, so the second of two quick taps arrives as another WM_LBUTTONDOWN and
// counts as a step of its own.
void RegisterSmallControlClasses() {
  RegisterControlClass(WC_SCROLLBARW, ScrollProc, CS_GLOBALCLASS);
  RegisterControlClass(PROGRESS_CLASSW, ProgressProc, CS_GLOBALCLASS);
  RegisterControlClass(UPDOWN_CLASSW, UpDownProc, CS_GLOBALCLASS);
}

}  // namespace plat::ui
