// Window classes, the window tree, geometry, visibility, the visible regions
// that clip drawing, focus, capture, activation, painting and the default
// window procedure.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/ui/controls_internal.h"
#include "platform/ui/internal.h"

namespace plat::ui {

// Keeps windows as heap objects owned by one table and known to callers by numeric ids. Window
// procedures run in the middle of most operations here and may destroy the very window at hand, so
// code that goes on after such a call looks the id up again. Child lists run from front to back,
// and hit testing, clipping and activation follow that order. Geometry and visibility changes add
// to a window's update region and wake the queues; BeginPaint later takes that region over. The
// mutex guards the table, the class list and relinking, and is recursive because lookups happen
// inside locked sections.
std::recursive_mutex g_windowMutex;

namespace {

// Caption height in pixels, and also the width of the close box, so the box is square.
constexpr int kCaption = 20;

// The map holds the only owning pointer to a window; parent and child links are raw. Erasing an
// entry therefore frees the window, and it has to be unlinked from its parent first. Window
// addresses stay valid when the map grows, since only the owning pointers move.
struct WindowTable {
  std::unordered_map<UINT_PTR, std::unique_ptr<Window>> windows;
  // Ids rise by 4 and are not handed out again: 0x10010, 0x10014, 0x10018. A kept handle of a
  // destroyed window thus finds nothing, and a lower id means an older window, which MainWindow
  // relies on.
  UINT_PTR next = 0x10010;
  std::vector<std::unique_ptr<WindowClass>> classes;
  // Atoms must fit in 16 bits, because FindClass tells an atom from a name pointer by its small
  // value.
  ATOM nextAtom = 0xC000;
};

// The table is never deleted, so a lookup made while static objects are being torn down at exit
// still finds it.
WindowTable& WT() {
  static WindowTable* t = new WindowTable;
  return *t;
}

// Focus, capture and activation are kept as ids, with 0 for none. A pointer would dangle once its
// window is destroyed, while an old id just fails the lookup.
UINT_PTR g_focus = 0;
UINT_PTR g_capture = 0;
UINT_PTR g_active = 0;
RECT g_workArea{0, 0, 0, 0};
// While false, the work area is worked out afresh at each query from the screen and the task bar.
bool g_workAreaSet = false;
HCURSOR g_cursor = nullptr;

// The window of a kept id, or null when it is gone.
HWND LiveHandle(UINT_PTR id) { return id && LookupWindow((HWND)id) ? (HWND)id : nullptr; }

// Lower-cases A to Z only, so "EDIT" and "Edit" match while accented letters have to match
// exactly. Null gives an empty string.
std::u16string Fold(const WCHAR* s) {
  std::u16string out;
  for (; s && *s; ++s) {
    char16_t c = *s;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    out.push_back(c);
  }
  return out;
}

// Callers hold g_windowMutex while this walks the class list. The result points into that list and
// stays good until the class is unregistered.
WindowClass* FindClass(LPCWSTR name) {
  WindowTable& t = WT();
  if (!name) return nullptr;
  // This test has to come before Fold, which would read the small integer of an atom as a string
  // address.
  if (IS_INTRESOURCE(name)) {
    ATOM a = ATOM((UINT_PTR)name);
    for (auto& c : t.classes)
      if (c->atom == a) return c.get();
    return nullptr;
  }
  std::u16string f = Fold(name);
  for (auto& c : t.classes)
    if (c->folded == f) return c.get();
  return nullptr;
}

// Climbs until the parent is the desktop or missing. The desktop and a detached window are
// therefore their own top, and null stays null.
Window* TopLevelOf(Window* w) {
  while (w && w->parent && w->parent != Desktop()) w = w->parent;
  return w;
}

// Goes by the actual parent and not by WS_CHILD, so a child-style window moved onto the desktop
// counts as top-level.
bool IsTopLevel(const Window* w) { return w->parent == Desktop(); }

// Marks the client area and frame of w and of its visible descendants. A hidden child ends the
// descent, since nothing below it can show.
void InvalidateTree(Window* w) {
  RECT c = ClientInWindow(w);
  InvalidateWindow(w, nullptr, true);
  (void)c;
  w->ncDirty = true;
  for (Window* ch : w->children)
    if (ch->style & WS_VISIBLE) InvalidateTree(ch);
}

// Serves both for linking a new window and for moving a linked one, because removing an absent
// entry changes nothing. The parent must be set. If "after" is given but is not a sibling, "front"
// decides instead.
void PlaceInZOrder(Window* w, Window* after, bool front) {
  auto& sib = w->parent->children;
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  if (after) {
    auto it = std::find(sib.begin(), sib.end(), after);
    if (it != sib.end()) {
      // Lists run front to back, so the next slot is directly beneath: with siblings A, B, C and
      // after = A, the order becomes A, w, B, C.
      sib.insert(it + 1, w);
      return;
    }
  }
  if (front) {
    // Topmost windows stay above the others.
    auto it = sib.begin();
    // With T1 and T2 topmost and A plain, a plain w lands as T1, T2, w, A, while a topmost w goes
    // ahead of T1.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (it != sib.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
    sib.insert(it, w);
  } else {
    sib.push_back(w);
  }
}

void BringToFront(Window* w) {
  if (!w->parent) return;
  // Remembered before the move, so raising a window that already leads its siblings causes no
  // repaint.
  bool wasTop = !w->parent->children.empty() && w->parent->children.front() == w;
  PlaceInZOrder(w, nullptr, true);
  if (IsTopLevel(w)) {
    // Windows it owns stay above it.
    std::vector<Window*> owned;
    // Collected first, because PlaceInZOrder changes the list being walked.
    for (Window* s : Desktop()->children)
      if (s->owner == w->id) owned.push_back(s);
    // Placed back to front so that they keep their order: for owned A above B, B goes to the front
    // first and A then lands above it.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) PlaceInZOrder(*it, nullptr, true);
  }
  if (!wasTop && VisibleChain(w)) InvalidateTree(w);
}

// Sends the client size, width in the low word and height in the high word. The procedure may
// destroy w, so callers look it up again before using it further.
void SendSize(Window* w) {
  RECT c = ClientInWindow(w);
  CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
}

// Reports the client origin, not the window corner. A child whose rect starts at x = 10 with a
// one-pixel border reports 11, counted from its parent's client area; a top-level window reports
// screen coordinates.
void SendMove(Window* w) {
  RECT c = ScreenClientRect(w);
  POINT p{c.left, c.top};
  if (!IsTopLevel(w)) {
    RECT pc = ScreenClientRect(w->parent);
    p.x -= pc.left;
    p.y -= pc.top;
  }
  CallProc(w, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
}

// Picks a top-level window to activate after w goes away or hides.
void ActivateOther(Window* w) {
  // Does nothing unless w holds the activation. A visible owner is the first choice, so closing a
  // dialog returns to the window it belongs to; otherwise the frontmost visible top-level window
  // that is not being destroyed takes over.
  if (g_active != w->id) return;
  g_active = 0;
  Window* next = nullptr;
  if (w->owner) {
    Window* o = LookupWindow((HWND)w->owner);
    if (o && VisibleChain(o) && o != w) next = o;
  }
  if (!next)
    for (Window* s : Desktop()->children)
      if (s != w && (s->style & WS_VISIBLE) && !s->destroying) {
        next = s;
        break;
      }
  if (next) {
    // The next window's WM_ACTIVATE names the one that goes.
    g_active = w->id;
    SetActive(next, false);
  } else {
    CallProc(w, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  if (g_focus && (g_focus == w->id || IsChild(w->Handle(), (HWND)g_focus))) g_focus = 0;
}

// Returns whether the window was visible before, which becomes the result of ShowWindow. The
// visible bit is set before WM_SHOWWINDOW when showing but cleared after it when hiding, so the
// handler finds the bit set both times.
bool ShowInternal(Window* w, bool show, bool activate) {
  bool was = (w->style & WS_VISIBLE) != 0;
  // Without a change no message is sent, but showing a visible window can still activate it.
  if (show == was) {
    if (show && activate && IsTopLevel(w)) SetActive(w, false);
    return was;
  }
  if (show) {
    w->style |= WS_VISIBLE;
    CallProc(w, WM_SHOWWINDOW, TRUE, 0);
    if (!LookupWindow(w->Handle())) return was;
    if (VisibleChain(w)) InvalidateTree(w);
    if (activate && IsTopLevel(w)) SetActive(w, false);
  } else {
    // Place and visibility are taken before the message and before the bit is cleared; afterwards
    // VisibleChain would say no and nothing would be exposed.
    RECT old = ScreenWindowRect(w);
    bool visibleBefore = VisibleChain(w);
    CallProc(w, WM_SHOWWINDOW, FALSE, 0);
    if (!LookupWindow(w->Handle())) return was;
    w->style &= ~WS_VISIBLE;
    // Comes after the bit is cleared, so w itself is skipped and the area goes to what lies
    // beneath.
    if (visibleBefore) ExposeScreen(old);
    if (IsTopLevel(w)) ActivateOther(w);
    if (g_focus && (g_focus == w->id || IsChild(w->Handle(), (HWND)g_focus))) {
      Window* top = TopLevelOf(w);
      // Cleared before SetFocus, which then finds no old focus and sends no WM_KILLFOCUS to the
      // hidden window. For a hidden child the focus passes to its visible top-level window.
      g_focus = 0;
      if (!IsTopLevel(w) && top && VisibleChain(top)) SetFocus(top->Handle());
    }
  }
  WakeQueues();
  return was;
}

// Messages go WM_DESTROY to the parent, then the whole teardown of the children, then WM_NCDESTROY
// to the parent, so a parent can still reach its children in WM_DESTROY. The flag set first makes
// a nested DestroyWindow on the same window return at once.
void DestroyRec(Window* w) {
  w->destroying = true;
  UINT_PTR id = w->id;
  CallProc(w, WM_DESTROY, 0, 0);
  if (!LookupWindow((HWND)id)) return;
  // Ids are copied because each destroyed child takes itself out of w->children, and because one
  // child's procedure may destroy another.
  std::vector<UINT_PTR> kids;
  for (Window* c : w->children) kids.push_back(c->id);
  for (UINT_PTR k : kids)
    if (Window* c = LookupWindow((HWND)k))
      if (!c->destroying) DestroyRec(c);
  CallProc(w, WM_NCDESTROY, 0, 0);
  ForgetWindow(w);
  ForgetMenus(w);
  // Dropped without messages, since the window can no longer answer them.
  if (g_focus == id) g_focus = 0;
  if (g_capture == id) g_capture = 0;
  if (g_active == id) g_active = 0;
  // The lock is taken only after the last message has been sent, so the procedure does not run
  // under it.
  std::lock_guard lock(g_windowMutex);
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
  // Children still linked, such as ones created during the teardown, must not keep a pointer to
  // the parent about to be freed. With no parent they fail VisibleChain.
  for (Window* c : w->children) c->parent = nullptr;
  // This frees w, so nothing may use it from here on.
  WT().windows.erase(id);
}

// Sets text and background colours in the device context and returns the brush of the same
// background. Edit and list box messages get the window colour, the others the button face.
LRESULT DefDlgLikeCtlColor(HDC hdc, UINT msg) {
  int idx = (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE;
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(idx));
  return (LRESULT)GetSysColorBrush(idx);
}

}  // namespace

// Builds the root of the tree on first use: it has no class and is always marked visible, which is
// where VisibleChain ends. The initializer goes to the table directly because LookupWindow calls
// this function and would re-enter the unfinished initialization.
Window* Desktop() {
  static Window* d = [] {
    auto w = std::make_unique<Window>();
    w->id = 0x10000;
    w->style = WS_VISIBLE;
    w->created = true;
    Window* p = w.get();
    WT().windows.emplace(w->id, std::move(w));
    return p;
  }();
  // Written only when the screen changed size: any thread looks windows up.
  const RECT screen{0, 0, plat::screen::Width(), plat::screen::Height()};
  if (!EqualRect(&d->rect, &screen)) d->rect = screen;
  return d;
}

// Null, unknown and destroyed handles all give null. The lock covers the search only, so the
// pointer holds just until the window is destroyed.
Window* LookupWindow(HWND h) {
  if (!h) return nullptr;
  std::lock_guard lock(g_windowMutex);
  // Makes sure the desktop entry exists, so its handle resolves even on the very first lookup.
  Desktop();
  auto& m = WT().windows;
  auto it = m.find((UINT_PTR)h);
  return it == m.end() ? nullptr : it->second.get();
}

// Gives the client area relative to the window's own corner by taking off the border, edge,
// caption, menu bar and scroll bars. A 200 by 100 captioned window without edge, menu or scroll
// bars gives {1, 21, 199, 99}, a client of 198 by 78. DrawNonClient paints into the same margins,
// so the two must agree.
RECT ClientInWindow(const Window* w) {
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  if (w == Desktop()) return r;
  int b = 0;
  if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) b = 1;
  if (w->exStyle & WS_EX_CLIENTEDGE) b += 2;
  else if (w->exStyle & WS_EX_STATICEDGE) b += 1;
  r.left += b;
  r.top += b;
  r.right -= b;
  r.bottom -= b;
  // The caption style is made of two bits, the border and the dialog frame, so the full mask is
  // compared; a bare border would pass a simple nonzero test.
  if ((w->style & WS_CAPTION) == WS_CAPTION) r.top += kCaption;
  r.top += MenuBarHeight(w);
  if (FrameScrollBars(w) & WS_VSCROLL) r.right -= kScrollBarSize;
  if (FrameScrollBars(w) & WS_HSCROLL) r.bottom -= kScrollBarSize;
  // A window smaller than its frame gets an empty client area and not a negative one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A child's rect is relative to its parent's client area, so this and ScreenClientRect call each
// other up to the top-level window, whose rect is already in screen coordinates. With a parent at
// (100, 50), border 1 and caption 20, the client origin is (101, 71) and a child at (10, 20) lands
// at (111, 91).
RECT ScreenWindowRect(const Window* w) {
  if (!w->parent || w->parent == Desktop() || w == Desktop()) return w->rect;
  RECT pc = ScreenClientRect(w->parent);
  RECT r = w->rect;
  OffsetRect(&r, pc.left, pc.top);
  return r;
}

RECT ScreenClientRect(const Window* w) {
  RECT wr = ScreenWindowRect(w);
  RECT c = ClientInWindow(w);
  OffsetRect(&c, wr.left, wr.top);
  return c;
}

// One hidden ancestor is enough to say no. A window whose chain does not reach the desktop, as
// after its parent was freed, also counts as hidden.
bool VisibleChain(const Window* w) {
  for (; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w == Desktop()) return true;
  }
  return false;
}

// Unlike IsWindowEnabled, which looks at the window alone, this also says no when an ancestor is
// disabled.
bool EnabledChain(const Window* w) {
  for (; w && w != Desktop(); w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

// Works in screen coordinates: start with the window or client rect, cut it down to the ancestors'
// client areas, then take out whatever lies in front. A window that is not visible gives an empty
// region.
Region VisibleRegion(const Window* w, bool client) {
  Region r;
  if (!VisibleChain(w)) return r;
  r.Set(client ? ScreenClientRect(w) : ScreenWindowRect(w));
  for (const Window* a = w->parent; a && a != Desktop(); a = a->parent) r.Intersect(ScreenClientRect(a));
  // Visible children are cut out whatever the style, so a parent does not paint over them.
  for (const Window* c : w->children)
    if (c->style & WS_VISIBLE) r.Subtract(ScreenWindowRect(c));
  // Repeats the sibling test at each level, since a window is also covered by what lies in front
  // of its ancestors. For a child of B with top-level order A, B, C, the step at B's level removes
  // A and stops before C.
  for (const Window* x = w; x->parent; x = x->parent) {
    for (const Window* s : x->parent->children) {
      if (s == x) break;
      if (s->style & WS_VISIBLE) r.Subtract(ScreenWindowRect(s));
    }
  }
  return r;
}

// Takes client coordinates, with null for the whole client area. Rects pile up in the update
// region until it is painted or validated. The erase mark is only ever set here, so a later call
// without erase does not cancel an earlier request.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase) {
  RECT c = ClientInWindow(w);
  RECT full{0, 0, c.right - c.left, c.bottom - c.top};
  RECT r = clientRect ? RectIntersect(*clientRect, full) : full;
  if (!RectEmpty(r)) w->update.Add(r);
  if (erase) w->erase = true;
  WakeQueues();
}

// Lists parents before their children and front siblings before back ones. The stack returns the
// last entry first, hence the reversed pushes. The desktop itself is left out.
std::vector<Window*> AllWindows() {
  std::vector<Window*> out;
  std::vector<Window*> stack;
  Window* d = Desktop();
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    Window* w = stack.back();
    stack.pop_back();
    out.push_back(w);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// Takes a screen rect and marks whatever visible windows have there. Call it after the tree or the
// visible bit has changed, as it judges by the current state.
void ExposeScreen(const RECT& rect) {
  for (Window* w : AllWindows()) {
    if (!VisibleChain(w)) continue;
    RECT sc = ScreenClientRect(w);
    RECT i = RectIntersect(sc, rect);
    if (!RectEmpty(i)) {
      OffsetRect(&i, -sc.left, -sc.top);
      InvalidateWindow(w, &i, true);
    }
    // Only a window whose outer rect differs from its client rect has a frame to redraw.
    RECT sw = ScreenWindowRect(w);
    if (!RectEmpty(RectIntersect(sw, rect)) && !EqualRect(&sw, &sc)) w->ncDirty = true;
  }
  // What no window covers shows the desktop.
  EnsureScreen();
  Surface& s = ScreenSurface();
  // The part of the rect on the screen, less the visible top-level windows, is filled at once, as
  // the desktop gets no paint message of its own.
  Region bare;
  bare.Set(RectIntersect(rect, RECT{0, 0, s.width, s.height}));
  for (Window* t : Desktop()->children)
    if (t->style & WS_VISIBLE) bare.Subtract(ScreenWindowRect(t));
  if (!bare.Empty()) {
    Target tg;
    tg.surf = &s;
    tg.clip = bare;
    FillDeviceRect(tg, RECT{0, 0, s.width, s.height}, s.ColorToRaw(GetSysColor(COLOR_BACKGROUND)));
  }
}

// Draws in window coordinates, with (0, 0) at the outer corner. The mark is cleared first, so a
// request that comes in while drawing is kept.
void DrawNonClient(Window* w) {
  w->ncDirty = false;
  RECT wr = ScreenWindowRect(w);
  RECT cr = ClientInWindow(w);
  // The client area fills the whole window, so there is no frame to draw.
  if (cr.left == 0 && cr.top == 0 && cr.right == wr.right - wr.left && cr.bottom == wr.bottom - wr.top) return;
  HDC dc = GetWindowDC(w->Handle());
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  int b = (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? 1 : 0;
  if (b) {
    RECT all{0, 0, W, H};
    FrameRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  if (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    RECT e{b, b, W - b, H - b};
    DrawEdge(dc, &e, (w->exStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    bool active = TopLevelOf(w) && TopLevelOf(w)->id == g_active;
    RECT cap{b, b, W - b, b + kCaption};
    HBRUSH br = GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillRect(dc, &cap, br);
    HFONT f = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT tr = cap;
    tr.left += 4;
    // Keeps the title from running under the close box.
    tr.right -= (w->style & WS_SYSMENU) ? kCaption : 0;
    DrawTextW(dc, w->text.c_str(), (int)w->text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (w->style & WS_SYSMENU) {
      // The close box: an X at the right end of the bar.
      int x0 = W - b - kCaption + 5, y0 = b + 5, n = kCaption - 10;
      HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_CAPTIONTEXT));
      HGDIOBJ op = SelectObject(dc, pen);
      // With W = 200 and b = 1, x0 is 184, y0 is 6 and n is 10, so the first stroke runs from
      // (184, 6) to (194, 16), centred in the box between 179 and 199.
      MoveToEx(dc, x0, y0, nullptr);
      LineTo(dc, x0 + n, y0 + n);
      MoveToEx(dc, x0 + n - 1, y0, nullptr);
      LineTo(dc, x0 - 1, y0 + n);
      // The old pen goes back in first, because a pen must not be deleted while it is selected
      // into a device context. The font below follows the same rule.
      SelectObject(dc, op);
      DeleteObject(pen);
    }
    SelectObject(dc, old);
    DeleteObject(f);
  }
  // The client top already includes the menu height, so the bar fills the mh pixels just above it.
  if (int mh = MenuBarHeight(w)) DrawMenuBar(w, dc, RECT{cr.left, cr.top - mh, cr.right, cr.top});
  if (FrameScrollBars(w)) DrawScrollBars(w, dc, cr);
  ReleaseDC(w->Handle(), dc);
}

// For changes that leave the outer rect alone but may move the client area inside it. The whole
// window is redrawn and WM_SIZE goes out without checking whether the client size really differs.
void FrameChanged(Window* w) {
  UINT_PTR id = w->id;
  if (VisibleChain(w)) {
    ExposeScreen(ScreenWindowRect(w));
    InvalidateTree(w);
  }
  w->ncDirty = true;
  if ((w = LookupWindow((HWND)id))) SendSize(w);
  WakeQueues();
}

// Takes screen coordinates. The border can be a fixed 1 because the caption style includes the
// border bits. For a window with right = 200 and top = 0 the box takes x from 179 to 198 and y
// from 1 to 20, as PtInRect leaves out the right and bottom edges.
bool InCloseBox(Window* w, int sx, int sy) {
  if ((w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU)) return false;
  RECT wr = ScreenWindowRect(w);
  int b = 1;
  RECT box{wr.right - b - kCaption, wr.top + b, wr.right - b, wr.top + b + kCaption};
  return PtInRect(&box, POINT{sx, sy});
}

// Picks the lowest id, that is the oldest window, among top-level windows that have no owner, are
// not being destroyed and are not of a system class. Z-order plays no part.
Window* MainWindow() {
  Window* best = nullptr;
  for (Window* w : Desktop()->children) {
    if (w->owner || w->destroying || (w->cls && w->cls->system)) continue;
    if (!best || w->id < best->id) best = w;
  }
  return best;
}

// Goes down one level at a time, taking the first visible child under the point, which is the
// frontmost. Disabled windows are hit like others.
Window* HitTest(int sx, int sy) {
  Window* cur = Desktop();
  POINT p{sx, sy};
  for (;;) {
    Window* hit = nullptr;
    for (Window* c : cur->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      RECT r = ScreenWindowRect(c);
      if (PtInRect(&r, p)) {
        hit = c;
        break;
      }
    }
    // Nothing deeper lies under the point: the answer is the window reached so far, or null over
    // the bare desktop.
    if (!hit) return cur == Desktop() ? nullptr : cur;
    RECT cr = ScreenClientRect(hit);
    // A point on the frame belongs to the window itself, and its children are not searched.
    if (!PtInRect(&cr, p)) return hit;
    cur = hit;
  }
}

// Calls the procedure directly on the current thread, without a queue. The procedure may destroy
// w, so the pointer must not be trusted after this returns.
LRESULT CallProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w) return 0;
  WNDPROC p = w->proc;
  if (!p) return DefWindowProcW(w->Handle(), msg, wp, lp);
  return p(w->Handle(), msg, wp, lp);
}

Window* FocusWindow() { return LookupWindow((HWND)g_focus); }
Window* CaptureWindow() { return LookupWindow((HWND)g_capture); }
Window* ActiveWindow() { return LookupWindow((HWND)g_active); }

// Raises the top-level window of w even when it is already active. The new id is stored before the
// messages go out, so a handler that asks for the active window, or calls SetFocus, sees the new
// state and does not start the change again.
void SetActive(Window* w, bool mouse) {
  w = TopLevelOf(w);
  if (!w || w == Desktop()) return;
  BringToFront(w);
  if (g_active == w->id) return;
  Window* old = ActiveWindow();
  g_active = w->id;
  w->ncDirty = true;
  if (old) {
    old->ncDirty = true;
    CallProc(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)w->id);
  }
  // The old window's handler ran in between and may have destroyed the new one.
  if (Window* now = LookupWindow((HWND)w->id))
    CallProc(now, WM_ACTIVATE, mouse ? WA_CLICKACTIVE : WA_ACTIVE, old ? (LPARAM)old->id : 0);
  WakeQueues();
}

// Comparing handles works because LoadCursorW builds the same value for the same resource each
// time.
bool WaitCursorShown() { return g_cursor == LoadCursorW(nullptr, IDC_WAIT); }

}  // namespace plat::ui

using namespace plat::ui;

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassW(const WNDCLASSW* wc) {
  // A class needs a real string name; an integer is refused here, while lookups accept atoms.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  if (wc->cbWndExtra < 0 || wc->cbWndExtra > 4096 || wc->cbClsExtra < 0) return 0;
  std::lock_guard lock(g_windowMutex);
  if (FindClass(wc->lpszClassName)) {
    SetLastError(1410);  // the class exists
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = std::u16string(wc->lpszClassName);
  c->folded = Fold(wc->lpszClassName);
  c->wc = *wc;
  // The copied structure still points at the caller's string, which may not last, so it is pointed
  // at the class's own copy. That copy stays put when the owning pointer moves into the list.
  c->wc.lpszClassName = c->name.c_str();
  c->wc.lpszMenuName = nullptr;
  c->atom = WT().nextAtom++;
  ATOM a = c->atom;
  WT().classes.push_back(std::move(c));
  return a;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE inst) {
  (void)inst;
  std::lock_guard lock(g_windowMutex);
  WindowClass* c = FindClass(className);
  if (!c) return FALSE;
  // Windows hold a raw pointer to their class, so a class with a live window must stay.
  for (auto& [id, w] : WT().windows)
    if (w->cls == c) return FALSE;  // still in use
  auto& v = WT().classes;
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR className, LPWNDCLASSW wc) {
  (void)inst;
  std::lock_guard lock(g_windowMutex);
  WindowClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = c->wc;
  return TRUE;
}

// Cuts the name to fit and always ends it: "Button" with max = 4 gives "But" and returns 3.
int GetClassNameW(HWND hwnd, LPWSTR buf, int max) {
  Window* w = LookupWindow(hwnd);
  if (!w || !w->cls || !buf || max <= 0) return 0;
  int n = std::min<int>((int)w->cls->name.size(), max - 1);
  std::memcpy(buf, w->cls->name.data(), sizeof(WCHAR) * n);
  buf[n] = 0;
  return n;
}

namespace plat::ui {
// Registers a class used by the window system itself (not listed as the main window).
ATOM RegisterSystemClass(const WNDCLASSW& wc) {
  ATOM a = RegisterClassW(&wc);
  if (a) {
    std::lock_guard lock(g_windowMutex);
    if (WindowClass* c = FindClass(wc.lpszClassName)) c->system = true;
  } else {
    std::lock_guard lock(g_windowMutex);
    // Registering a name that exists already is not an error here; the caller gets the atom of the
    // first registration.
    if (WindowClass* c = FindClass(wc.lpszClassName)) return c->atom;
  }
  return a;
}
}  // namespace plat::ui

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  WindowClass* cls;
  {
    std::lock_guard lock(g_windowMutex);
    cls = FindClass(className);
  }
  // The lock is released before the standard classes are registered, then the name is looked up a
  // second time.
  if (!cls && RegisterStandardClasses()) {  // the dialog and control classes exist from the first use
    std::lock_guard lock(g_windowMutex);
    cls = FindClass(className);
  }
  if (!cls) {
    SetLastError(1407);  // no such class
    return nullptr;
  }
  Window* par = nullptr;
  UINT_PTR owner = 0;
  // WS_CHILD decides what the parent argument means: for a child it is the real parent and must
  // exist, otherwise it names an owner and the desktop becomes the parent.
  if (style & WS_CHILD) {
    par = LookupWindow(parent);
    if (!par) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else {
    par = Desktop();
    if (parent) {
      Window* o = LookupWindow(parent);
      if (!o) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // Owners are top-level windows, so passing a button as the parent makes the window that
      // holds it the owner.
      o = TopLevelOf(o);
      owner = o->id;
    }
  }
  EnsureScreen();
  RECT wa;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  // Default values come from the work area for top-level windows and are 0 for children. With a
  // work area of {0, 20, 240, 320}, all defaults give position (0, 20) and size 240 by 300. A
  // default x on a child also resets y, whatever was passed.
  if (x == CW_USEDEFAULT) {
    x = par == Desktop() ? wa.left : 0;
    if (y == CW_USEDEFAULT || (style & WS_CHILD)) y = par == Desktop() ? wa.top : 0;
  }
  if (y == CW_USEDEFAULT) y = par == Desktop() ? wa.top : 0;
  if (width == CW_USEDEFAULT) {
    width = par == Desktop() ? wa.right - wa.left : 0;
    if (height == CW_USEDEFAULT || height == 0) height = par == Desktop() ? wa.bottom - wa.top : 0;
  }
  if (height == CW_USEDEFAULT) height = par == Desktop() ? wa.bottom - wa.top : 0;
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  auto wp = std::make_unique<Window>();
  Window* w = wp.get();
  {
    std::lock_guard lock(g_windowMutex);
    w->id = WT().next;
    WT().next += 4;
    w->cls = cls;
    // The visible bit is held back, so the window stays hidden through WM_CREATE and ShowInternal
    // later sees a real change and sends WM_SHOWWINDOW.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = par;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->text = windowName ? std::u16string(windowName) : std::u16string();
    w->proc = cls->wc.lpfnWndProc;
    w->inst = inst;
    // For a child the menu argument carries the control id that GetDlgItem searches for.
    w->ctrlId = (style & WS_CHILD) ? (LONG_PTR)menu : 0;
    w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
    w->threadId = GetCurrentThreadId();
    WT().windows.emplace(w->id, std::move(wp));
    // A new window starts in front of its siblings, below topmost ones unless it is topmost
    // itself.
    PlaceInZOrder(w, nullptr, true);
  }
  HWND h = w->Handle();
  // The fields go in the structure's own order, which has height before width and y before x.
  CREATESTRUCTW cs{param, inst, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  // The handheld has no non-client creation step: a procedure that swallows
  // WM_NCCREATE still gets its window.
  CallProc(w, WM_NCCREATE, 0, (LPARAM)&cs);
  if (!LookupWindow(h)) return nullptr;
  // A result of -1 refuses the creation. The window was not shown by this function yet, so it is
  // torn down without exposing the screen.
  if (CallProc(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    if (LookupWindow(h)) DestroyRec(w);
    return nullptr;
  }
  if (!LookupWindow(h)) return nullptr;
  w->created = true;
  // Size and position are reported before the window is shown, so a procedure can lay out its
  // children before the first paint. Each message may end the window, hence the repeated lookups.
  SendSize(w);
  if (!LookupWindow(h)) return nullptr;
  SendMove(w);
  if (!LookupWindow(h)) return nullptr;
  if (style & WS_VISIBLE) ShowInternal(w, true, !(exStyle & WS_EX_NOACTIVATE));
  if (par == Desktop()) PublishWindows();
  return LookupWindow(h) ? h : nullptr;
}

// Runs on the window's own thread, so its procedure gets the closing messages there.
BOOL DestroyWindow(HWND hwnd) {
  if (OnOtherThread(hwnd)) return (BOOL)RunOnWindowThread(hwnd, [=] { return (LRESULT)DestroyWindow(hwnd); });
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  // The teardown is already under way further up the call stack.
  if (w->destroying) return TRUE;
  // Windows it owns go first.
  if (IsTopLevel(w)) {
    // Gathered by id first, since each destruction changes the desktop's list and may take other
    // owned windows along.
    std::vector<UINT_PTR> owned;
    for (Window* s : Desktop()->children)
      if (s->owner == w->id) owned.push_back(s->id);
    for (UINT_PTR o : owned) DestroyWindow((HWND)o);
    w = LookupWindow(hwnd);
    if (!w) return TRUE;
  }
  // Visibility and place are saved now, because ExposeScreen needs them after the window object is
  // gone.
  bool visible = VisibleChain(w);
  RECT old = ScreenWindowRect(w);
  bool top = IsTopLevel(w);
  if (visible) w->style &= ~WS_VISIBLE;
  // Another window is activated while w can still receive its WM_ACTIVATE, before the teardown
  // starts.
  if (top) ActivateOther(w);
  w = LookupWindow(hwnd);
  if (!w) return TRUE;
  if (g_focus && (g_focus == w->id || IsChild(hwnd, (HWND)g_focus))) {
    g_focus = 0;
    if (!top) {
      Window* t = TopLevelOf(w);
      // The focus moves to the active top-level window by id alone, so no focus messages are sent
      // here.
      if (t && t->id == g_active) g_focus = t->id;
    }
  }
  DestroyRec(w);
  if (visible) ExposeScreen(old);
  if (top) PublishWindows();
  WakeQueues();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Tree and state

BOOL IsWindow(HWND hwnd) {
  if (LookupWindow(hwnd)) return TRUE;
  return IsSharedHandle(hwnd) ? SharedIsWindow(hwnd) : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  return w && VisibleChain(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// Looks through ancestors only, so a window is not its own child. The walk stops before the
// desktop, which therefore has no children by this test.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = LookupWindow(parent);
  Window* w = LookupWindow(hwnd);
  if (!p || !w) return FALSE;
  for (Window* a = w->parent; a && a != Desktop(); a = a->parent)
    if (a == p) return TRUE;
  return FALSE;
}

// WS_CHILD picks the answer: the parent for a child, the owner for other windows. The desktop is
// reported as null.
HWND GetParent(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return nullptr;
  if (w->style & WS_CHILD) return w->parent && w->parent != Desktop() ? w->parent->Handle() : nullptr;
  return w->owner ? (HWND)w->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return nullptr;
  Window* np = parent ? LookupWindow(parent) : Desktop();
  if (!np) return nullptr;
  // Refuses w itself or one of its descendants as the new parent; that would close a loop which
  // the walks up the parent chain could not leave.
  for (Window* a = np; a; a = a->parent)
    if (a == w) return nullptr;
  HWND old = w->parent ? w->parent->Handle() : nullptr;
  bool vis = VisibleChain(w);
  RECT before = ScreenWindowRect(w);
  {
    std::lock_guard lock(g_windowMutex);
    // Taken out of the old list before the parent changes, because PlaceInZOrder only searches the
    // new parent's list. The rect keeps its numbers and now counts from the new parent.
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    w->parent = np;
    PlaceInZOrder(w, nullptr, true);
  }
  if (vis) ExposeScreen(before);
  if (VisibleChain(w)) InvalidateTree(w);
  return old == Desktop()->Handle() ? nullptr : old;
}

// The child and owner requests look at the window itself; the others move through its sibling
// list, where first means frontmost and next means one further back.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = LookupWindow(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->Handle();
  if (cmd == GW_OWNER) return w->owner ? (HWND)w->owner : nullptr;
  if (!w->parent) return nullptr;
  auto& sib = w->parent->children;
  auto it = std::find(sib.begin(), sib.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return sib.front()->Handle();
    case GW_HWNDLAST: return sib.back()->Handle();
    case GW_HWNDNEXT: return (it != sib.end() && it + 1 != sib.end()) ? (*(it + 1))->Handle() : nullptr;
    case GW_HWNDPREV: return (it != sib.begin() && it != sib.end()) ? (*(it - 1))->Handle() : nullptr;
  }
  return nullptr;
}

HWND GetDesktopWindow() { return Desktop()->Handle(); }

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  WindowClass* c = nullptr;
  if (className) {
    std::lock_guard lock(g_windowMutex);
    c = FindClass(className);
  }
  // A class name unknown here rules out a local match, so the loop is skipped. Null for either
  // argument matches anything, and titles compare without regard to A to Z case.
  if (c || !className) {
    std::u16string name = windowName ? Fold(windowName) : u"";
    for (Window* w : Desktop()->children) {
      if (w->destroying) continue;
      if (c && w->cls != c) continue;
      if (windowName && Fold(w->text.c_str()) != name) continue;
      return w->Handle();
    }
  }
  // None here: a window that another process on the device root shares.
  return FindSharedWindow(className, windowName);
}

// Searches direct children only, front to back, so with duplicate ids the frontmost one is
// returned.
HWND GetDlgItem(HWND parent, int id) {
  Window* p = LookupWindow(parent);
  if (!p) return nullptr;
  for (Window* c : p->children)
    if ((int)c->ctrlId == id) return c->Handle();
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  return w ? (int)w->ctrlId : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  Window* p = LookupWindow(parent);
  if (!p || !proc) return FALSE;
  // The ids are gathered before the first callback, which may create or destroy windows. Windows
  // gone by their turn are skipped, and the result is TRUE even when the callback stops the walk.
  std::vector<UINT_PTR> ids;
  std::vector<Window*> stack(p->children.rbegin(), p->children.rend());
  while (!stack.empty()) {
    Window* w = stack.back();
    stack.pop_back();
    ids.push_back(w->id);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  for (UINT_PTR id : ids)
    if (LookupWindow((HWND)id) && !proc((HWND)id, param)) break;
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  Window* w = HitTest(pt.x, pt.y);
  return w ? w->Handle() : nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = LookupWindow(parent);
  if (!p) return nullptr;
  RECT c = ClientInWindow(p);
  RECT full{0, 0, c.right - c.left, c.bottom - c.top};
  if (!PtInRect(&full, pt)) return nullptr;
  // Child rects count from the parent's client area, as the point does, so they compare directly.
  // Hidden children are found too, and a point on none of them gives the parent.
  for (Window* ch : p->children)
    if (PtInRect(&ch->rect, pt)) return ch->Handle();
  return parent;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the wanted state, so no WM_ENABLE is sent. The result tells whether the window was
  // disabled before.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Focus and capture are taken away before WM_ENABLE, so the handler finds them already gone.
  if (!enable && g_focus && (g_focus == w->id || IsChild(hwnd, (HWND)g_focus))) SetFocus(nullptr);
  if (!enable && g_capture == w->id) ReleaseCapture();
  CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

HWND SetFocus(HWND hwnd) {
  HWND old = LiveHandle(g_focus);
  if (!hwnd) {
    g_focus = 0;
    if (Window* o = LookupWindow(old)) CallProc(o, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return nullptr;
  if (g_focus == w->id) return old;
  Window* top = TopLevelOf(w);
  // The top-level window is activated first. Its WM_ACTIVATE handler may set the focus by itself,
  // as the default procedure does, so the window and the old focus are both read again afterwards.
  if (top && top->id != g_active) {
    SetActive(top, false);
    w = LookupWindow(hwnd);
    if (!w) return old;
    if (g_focus == w->id) return old;
    old = LiveHandle(g_focus);
  }
  // Stored before the messages, so GetFocus called from the WM_KILLFOCUS handler already names the
  // new window.
  g_focus = w->id;
  if (Window* o = LookupWindow(old)) CallProc(o, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  if (Window* n = LookupWindow(hwnd)) CallProc(n, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetFocus() { return LiveHandle(g_focus); }

// An unknown handle leaves the capture as it is. WM_CAPTURECHANGED goes to the old holder only
// when a different window takes over.
HWND SetCapture(HWND hwnd) {
  HWND old = GetCapture();
  Window* w = LookupWindow(hwnd);
  if (!w) return old;
  g_capture = w->id;
  if (old && old != hwnd)
    if (Window* o = LookupWindow(old)) CallProc(o, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  return old;
}

BOOL ReleaseCapture() {
  HWND old = GetCapture();
  // Cleared before the message, so the handler sees no capture.
  g_capture = 0;
  if (Window* o = LookupWindow(old)) CallProc(o, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return LiveHandle(g_capture); }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Window* w = LookupWindow(hwnd);
  if (!w) return nullptr;
  SetActive(w, false);
  return old;
}

HWND GetActiveWindow() { return LiveHandle(g_active); }

BOOL SetForegroundWindow(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w && IsSharedHandle(hwnd)) return SharedSetForeground(hwnd);  // its process brings it up
  if (!w || w == Desktop()) return FALSE;
  SetActive(w, false);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL BringWindowToTop(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  if (IsTopLevel(w))
    SetActive(w, false);
  else
    BringToFront(w);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Window* w = LookupWindow(hwnd);
  // A window shared by another process has a process id to report but no thread id, so 0 is
  // returned even on success.
  if (!w && IsSharedHandle(hwnd)) {
    if (processId) *processId = SharedProcessId(hwnd);
    return 0;
  }
  if (!w) return 0;
  if (processId) *processId = DWORD(getpid());
  return w->threadId;
}

// ---------------------------------------------------------------------------
// Geometry

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (OnOtherThread(hwnd)) return (BOOL)RunOnWindowThread(hwnd, [=] { return (LRESULT)ShowWindow(hwnd, cmd); });
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  switch (cmd) {
    // Minimizing is the same as hiding here.
    case SW_HIDE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: return ShowInternal(w, false, false);
    case SW_SHOWMAXIMIZED: {
      RECT wa;
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
      // Only size and place change at this step; ShowInternal below does the showing and
      // activating.
      SetWindowPos(hwnd, nullptr, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      w = LookupWindow(hwnd);
      return w ? ShowInternal(w, true, true) : FALSE;
    }
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: return ShowInternal(w, true, false);
    default: return ShowInternal(w, true, true);
  }
}

// The order is z-order, new rect, hiding, repaint marks, WM_MOVE, WM_SIZE, showing and at last
// activation. The window is looked up again between the steps that can run its procedure.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = LookupWindow(hwnd);
  if (!w || w == Desktop()) return FALSE;
  bool visible = VisibleChain(w);
  RECT oldScreen = ScreenWindowRect(w);
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    int wdt = r.right - r.left, hgt = r.bottom - r.top;
    r = RECT{x, y, x + wdt, y + hgt};
  }
  // Negative sizes become 0, so the rect cannot turn inside out.
  if (!(flags & SWP_NOSIZE)) r = RECT{r.left, r.top, r.left + std::max(0, cx), r.top + std::max(0, cy)};
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  bool zchanged = false;
  if (!(flags & SWP_NOZORDER)) {
    std::lock_guard lock(g_windowMutex);
    auto& sib = w->parent->children;
    // The index is compared before and after, so asking for the top when already there marks
    // nothing for repaint.
    size_t before = std::find(sib.begin(), sib.end(), w) - sib.begin();
    if (insertAfter == HWND_TOPMOST) {
      // PlaceInZOrder reads this bit to choose the slot, so it has to change before the call.
      w->exStyle |= WS_EX_TOPMOST;
      PlaceInZOrder(w, nullptr, true);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
      PlaceInZOrder(w, nullptr, true);
    } else if (insertAfter == HWND_BOTTOM) {
      PlaceInZOrder(w, nullptr, false);
    } else if (insertAfter == HWND_TOP) {
      PlaceInZOrder(w, nullptr, true);
    } else if (Window* a = LookupWindow(insertAfter)) {
      // Another window counts only if it is a sibling; otherwise the order stays as it was.
      if (a != w && a->parent == w->parent) PlaceInZOrder(w, a, true);
    }
    zchanged = (size_t)(std::find(sib.begin(), sib.end(), w) - sib.begin()) != before;
  }
  w->rect = r;
  if (flags & SWP_HIDEWINDOW) ShowInternal(w, false, false);
  w = LookupWindow(hwnd);
  if (!w) return TRUE;
  if ((moved || sized || zchanged) && visible && VisibleChain(w) && !(flags & SWP_NOREDRAW)) {
    ExposeScreen(oldScreen);
    InvalidateTree(w);
  } else if ((moved || sized) && visible && VisibleChain(w)) {
    // With SWP_NOREDRAW the window itself is still redrawn at its new place, but the screen it
    // left is not exposed.
    InvalidateTree(w);
  }
  if (moved) SendMove(w);
  if ((w = LookupWindow(hwnd)) && sized) SendSize(w);
  if ((w = LookupWindow(hwnd)) && (flags & SWP_SHOWWINDOW)) ShowInternal(w, true, !(flags & SWP_NOACTIVATE));
  if ((w = LookupWindow(hwnd)) && !(flags & SWP_NOACTIVATE) && IsTopLevel(w) && (w->style & WS_VISIBLE) &&
      !(flags & SWP_NOZORDER))
    SetActive(w, false);
  WakeQueues();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = LookupWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenWindowRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = LookupWindow(hwnd);
  if (!w || !rect) return FALSE;
  RECT c = ClientInWindow(w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  Window* w = LookupWindow(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = ScreenClientRect(w);
  pt->x += c.left;
  pt->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  Window* w = LookupWindow(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = ScreenClientRect(w);
  pt->x -= c.left;
  pt->y -= c.top;
  return TRUE;
}

// Null on either side stands for the screen. The result packs the shift, x in the low word. From a
// client origin of (101, 71) to one of (11, 31) the shift is (90, 40), so (5, 5) becomes (95, 45).
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  POINT o{0, 0};
  if (from) {
    Window* w = LookupWindow(from);
    if (!w) return 0;
    RECT c = ScreenClientRect(w);
    o.x += c.left;
    o.y += c.top;
  }
  if (to) {
    Window* w = LookupWindow(to);
    if (!w) return 0;
    RECT c = ScreenClientRect(w);
    o.x -= c.left;
    o.y -= c.top;
  }
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += o.x;
    pts[i].y += o.y;
  }
  return MAKELONG(o.x, o.y);
}

// ---------------------------------------------------------------------------
// Text and window longs

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  // Read before the message, since its handler may destroy the window.
  const bool top = IsTopLevel(w);
  const BOOL r = (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : u""));
  if (top) PublishWindows();
  return r;
}

int GetWindowTextW(HWND hwnd, LPWSTR buf, int max) {
  Window* w = LookupWindow(hwnd);
  if (!w || !buf || max <= 0) return 0;
  // The stored text is read directly for a window of another thread, so the caller does not depend
  // on that thread answering.
  if (w->threadId != GetCurrentThreadId()) {
    int n = std::min<int>((int)w->text.size(), max - 1);
    std::memcpy(buf, w->text.data(), sizeof(WCHAR) * n);
    buf[n] = 0;
    return n;
  }
  // A procedure that ignores WM_GETTEXT then still leaves an ended, empty string.
  buf[0] = 0;
  return (int)SendMessageW(hwnd, WM_GETTEXT, (WPARAM)max, (LPARAM)buf);
}

int GetWindowTextLengthW(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w) return 0;
  if (w->threadId != GetCurrentThreadId()) return (int)w->text.size();
  return (int)SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  Window* w = LookupWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_HINSTANCE: return (LONG_PTR)w->inst;
    case GWL_HWNDPARENT: return (LONG_PTR)GetParent(hwnd);
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)w->exStyle;
    case GWL_USERDATA: return w->userData;
    case GWL_ID: return w->ctrlId;
  }
  // Indexes from 0 up are byte offsets into the extra bytes. A pointer-sized value is read where
  // it fits, otherwise a LONG. With 12 extra bytes and 8-byte pointers, offset 0 reads 8 bytes and
  // offset 8 reads 4. The copy allows offsets that are not aligned.
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  if (index >= 0 && (size_t)index + sizeof(LONG) <= w->extra.size()) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(1413);  // invalid index
  return 0;
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = LookupWindow(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongW(hwnd, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = (WNDPROC)value; return old;
    case GWL_HINSTANCE: w->inst = (HINSTANCE)value; return old;
    case GWL_HWNDPARENT: w->owner = value ? (UINT_PTR)value : 0; return old;
    case GWL_STYLE: {
      // The visible bit cannot be changed this way, as showing and hiding also need messages and
      // exposure.
      DWORD keep = w->style & WS_VISIBLE;
      w->style = (DWORD(value) & ~WS_VISIBLE) | keep;
      w->ncDirty = true;
      return old;
    }
    case GWL_EXSTYLE: w->exStyle = DWORD(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_ID: w->ctrlId = value; return old;
  }
  // Uses the same width rule as GetWindowLongW, so a value is read back with the width it was
  // stored in.
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (index >= 0 && (size_t)index + sizeof(LONG) <= w->extra.size()) {
    LONG v = LONG(value);
    std::memcpy(w->extra.data() + index, &v, sizeof v);
    return old;
  }
  SetLastError(1413);
  return 0;
}

// ---------------------------------------------------------------------------
// System settings, cursors, keys

BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni) {
  (void)uiParam;
  (void)winIni;
  if (action == SPI_GETWORKAREA) {
    if (!pvParam) return FALSE;
    // The screen less the task bar while it shows, as on the handheld.
    RECT wa{0, 0, plat::screen::Width(), plat::screen::Height()};
    if (plat::ui::TaskBarShown()) wa.top = plat::ui::TaskBarHeight();
    *static_cast<RECT*>(pvParam) = g_workAreaSet ? g_workArea : wa;
    return TRUE;
  }
  if (action == SPI_SETWORKAREA) {
    // Null returns to the computed work area.
    if (!pvParam) {
      g_workAreaSet = false;
    } else {
      g_workArea = *static_cast<RECT*>(pvParam);
      g_workAreaSet = true;
    }
    return TRUE;
  }
  return FALSE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return plat::screen::Width();
    case SM_CYSCREEN: return plat::screen::Height();
    case SM_CYFULLSCREEN: return plat::screen::Height() - kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 13;
    case SM_CYCAPTION:
    case SM_CYMENU: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    // Frame and edge sizes repeat the 1 and 2 pixels that ClientInWindow takes off; change them
    // together.
    case SM_CYFRAME: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
  }
  return 0;
}

// Nothing is loaded: the handle is a fixed tag combined with the resource number, so 5 gives
// 0x7F000005. String names all share the number 1.
HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name) {
  (void)inst;
  if (!name) return nullptr;
  return (HCURSOR)(0x7F000000u | (UINT_PTR)(IS_INTRESOURCE(name) ? (WORD)(UINT_PTR)name : 1));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

HICON LoadIconW(HINSTANCE inst, LPCWSTR name) {
  (void)inst;
  if (!name) return nullptr;
  // A different tag keeps an icon from equalling a cursor with the same number.
  return (HICON)(0x7E000000u | (UINT_PTR)(IS_INTRESOURCE(name) ? (WORD)(UINT_PTR)name : 1));
}

BOOL DestroyIcon(HICON icon) { return icon != nullptr; }

BOOL MessageBeep(UINT type) {
  (void)type;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // A null window means the whole screen, including the bare desktop.
  if (!hwnd) {
    EnsureScreen();
    ExposeScreen(RECT{0, 0, plat::screen::Width(), plat::screen::Height()});
    return TRUE;
  }
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  InvalidateWindow(w, rect, erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  if (rect)
    w->update.Subtract(*rect);
  else
    w->update.Clear();
  // With nothing left to paint, a pending erase would only carry over to a later, unrelated paint.
  if (w->update.Empty()) w->erase = false;
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  auto* r = LookupAs<RegionObj>(rgn, ObjKind::Region);
  // A handle that is not a region marks the whole client area, while an empty region marks
  // nothing.
  if (!r) return InvalidateRect(hwnd, nullptr, erase);
  for (const RECT& rc : r->rgn.rects) InvalidateWindow(w, &rc, erase != 0);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  (void)erase;
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  RECT b = w->update.Bounds();
  if (rect) *rect = b;
  return !RectEmpty(b);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = LookupWindow(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  // UpdateWindow compares this count to learn whether the procedure really painted.
  w->paintCount++;
  if (w->ncDirty && VisibleChain(w)) DrawNonClient(w);
  HDC hdc = GetDC(hwnd);
  DCObj* dc = LookupDC(hdc);
  Region rgn = w->update;
  RECT sc = ScreenClientRect(w);
  // Taken before the offset, so rcPaint stays in client coordinates while the region kept in the
  // device context is in screen coordinates.
  ps->rcPaint = rgn.Bounds();
  rgn.Offset(sc.left, sc.top);
  dc->painting = true;
  dc->paintRgn = rgn;
  bool erase = w->erase;
  // Cleared before WM_ERASEBKGND goes out, so anything invalidated while erasing or painting stays
  // for the next paint.
  w->update.Clear();
  w->erase = false;
  ps->hdc = hdc;
  if (erase) {
    // A zero answer means the background was not erased, and fErase then leaves that to the
    // caller.
    ps->fErase = CallProc(w, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
  }
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // Only the device context is left to give back, since BeginPaint has already emptied the update
  // region.
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  if (!VisibleChain(w)) return TRUE;
  // With no client area to paint, no WM_PAINT will come, so the frame is drawn right here.
  if (w->ncDirty && w->update.Empty()) DrawNonClient(w);
  if (!w->update.Empty()) {
    int before = w->paintCount;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    // The procedure took WM_PAINT without calling BeginPaint; the region is emptied so the same
    // paint is not asked for again and again.
    if ((w = LookupWindow(hwnd)) && w->paintCount == before) ValidateRect(hwnd, nullptr);
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  Window* w = LookupWindow(hwnd);
  if (!w) return FALSE;
  // Targets are kept by id because the updates at the end run procedures that may destroy some of
  // them.
  std::vector<UINT_PTR> targets{w->id};
  if (flags & RDW_ALLCHILDREN) {
    std::vector<Window*> stack(w->children.begin(), w->children.end());
    while (!stack.empty()) {
      Window* c = stack.back();
      stack.pop_back();
      targets.push_back(c->id);
      stack.insert(stack.end(), c->children.begin(), c->children.end());
    }
  }
  for (UINT_PTR id : targets) {
    HWND h = (HWND)id;
    if (h == GetDesktopWindow()) {
      // Invalidating the desktop redraws the whole screen, whatever rect was passed.
      if (flags & RDW_INVALIDATE) InvalidateRect(nullptr, nullptr, TRUE);
      continue;
    }
    // The rect and region apply to the named window only; descendants are marked or validated in
    // full.
    bool self = id == w->id;
    if (flags & RDW_INVALIDATE) {
      if (self && rgn)
        InvalidateRgn(h, rgn, (flags & RDW_ERASE) != 0);
      else
        InvalidateRect(h, self ? rect : nullptr, (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE) ValidateRect(h, self ? rect : nullptr);
  }
  // Painting starts only after the marks are set on the whole list.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    for (UINT_PTR id : targets)
      if ((HWND)id != GetDesktopWindow()) UpdateWindow((HWND)id);
  return TRUE;
}

// ---------------------------------------------------------------------------
// The default window procedure

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = LookupWindow(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case kNonClientPress: {
      // The cast keeps the sign, so 0xFFFF is read as -1 for a point left of or above the origin.
      const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
      // The menu bar is asked first, and the scroll bars get the press only if it did not take it.
      if (!MenuBarTap(w, x, y)) ScrollBarPress(w, x, y);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits are masked off because the system uses them itself: 0xF063 still means
      // close.
      if ((wParam & 0xFFF0) == 0xF060) SendMessageW(hwnd, WM_CLOSE, 0, 0);  // SC_CLOSE
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH b = w->cls ? w->cls->wc.hbrBackground : nullptr;
      // Returning 0 tells BeginPaint that nothing was erased.
      if (!b) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect((HDC)wParam, &r, b);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Even with nothing to draw, this erases the background and empties the update region, which
      // ends the paint request.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      const WCHAR* t = (const WCHAR*)lParam;
      w->text = t ? std::u16string(t) : std::u16string();
      // Only a caption shows the text, so other windows need no redraw of the frame.
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        w->ncDirty = true;
        WakeQueues();
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      WCHAR* buf = (WCHAR*)lParam;
      int max = (int)wParam;
      if (!buf || max <= 0) return 0;
      int n = std::min<int>((int)w->text.size(), max - 1);
      std::memcpy(buf, w->text.data(), sizeof(WCHAR) * n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND f = GetFocus();
        // Focus already on the window or inside it is left there, so a handler that chose a child
        // keeps its choice.
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_NCHITTEST: return HTCLIENT;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return DefDlgLikeCtlColor((HDC)wParam, msg);
    case WM_SETCURSOR: return 0;
    case WM_GETDLGCODE: return 0;
  }
  return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}
