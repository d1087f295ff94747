// EDIT: single and multi-line text entry with caret, selection, a text limit,
// password and read-only modes, and the change notifications.
#include <algorithm>

#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Implements the EDIT window class on one heap-allocated state per window, holding the text, the
// selection and a table of laid-out lines. EditProc turns messages into edits or caret moves.
// Edits by typing, deleting or EM_REPLACESEL pass through Replace, which enforces the limit and
// then calls Changed to rebuild the lines, scroll, repaint and notify the parent. Painting, hit
// testing and caret movement read that line table, so Layout must run after a change of text, font
// or size and before they do.
constexpr int kMargin = 2;
// One below the largest 32-bit int, so positions within the limit fit the int fields used for the
// caret and the lines.
constexpr size_t kMaxLimit = 0x7FFFFFFE;

struct Line {
  // Both ends are offsets into the text, with end exclusive. At a soft wrap one line's end equals
  // the next line's start; at a hard break the two differ by the break characters.
  int start;
  int end;  // the line's text ends here; a CR LF after it belongs to no line
};

struct Edit {
  HFONT font = nullptr;
  std::u16string text;
  // The selection runs between anchor and caret, in either order, and is empty when they are
  // equal. The caret is the end that moves, so code needing a range takes the min and max of the
  // two.
  int anchor = 0;
  int caret = 0;
  // Applies to single-line edits; WM_NCCREATE raises it for multi-line ones, and EM_LIMITTEXT can
  // change it.
  size_t limit = 30000;
  int scrollX = 0;
  int firstLine = 0;
  bool modified = false;
  bool focused = false;
  bool tracking = false;
  WCHAR password = 0;
  // Starts with one empty line and Layout always leaves at least one, so lookups can index the
  // table without testing for empty.
  std::vector<Line> lines{{0, 0}};
  int lineHeight = 13;
};

LONG_PTR Style(HWND h) { return GetWindowLongW(h, GWL_STYLE); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }

// The text as drawn. Masking keeps the length, so offsets into the real text also index this
// string, and widths must be measured on it rather than on the text.
std::u16string Shown(const Edit* e) {
  return e->password ? std::u16string(e->text.size(), e->password) : e->text;
}

// A DC with the control's font selected, released on scope exit.
struct FontDC {
  // Members initialise in declaration order: old is obtained by selecting into dc, so dc has to
  // stay ahead of it.
  HWND h;
  HDC dc;
  HGDIOBJ old;
  FontDC(HWND hwnd, HFONT f) : h(hwnd), dc(GetDC(hwnd)), old(SelectObject(dc, ControlFont(f))) {}
  ~FontDC() {
    SelectObject(dc, old);
    ReleaseDC(h, dc);
  }
};

int Width(HDC dc, const char16_t* s, int n) {
  if (n <= 0) return 0;
  SIZE sz{0, 0};
  GetTextExtentPoint32W(dc, s, n, &sz);
  return sz.cx;
}

RECT TextArea(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  InflateRect(&r, -kMargin, 0);
  if (Multi(h)) r.top += 1;
  return r;
}

// Rebuilds the line table and line height from the text, font, style and client width. A
// single-line edit gets one line over the whole text. A multi-line one is split at line breaks,
// and each paragraph is wrapped to the width unless ES_AUTOHSCROLL is set.
void Layout(HWND h, Edit* e) {
  FontDC f(h, e->font);
  TEXTMETRICW tm{};
  GetTextMetricsW(f.dc, &tm);
  // The fallback keeps the height above zero, as VisibleLines and HitTest divide by it.
  e->lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
  e->lines.clear();
  if (!Multi(h)) {
    e->lines.push_back({0, (int)e->text.size()});
    return;
  }
  const bool wrap = !(Style(h) & ES_AUTOHSCROLL);
  const RECT area = TextArea(h);
  const int maxW = std::max<int>(1, area.right - area.left);
  const std::u16string shown = Shown(e);
  int i = 0;
  const int n = (int)shown.size();
  for (;;) {
    int end = i;
    while (end < n && shown[end] != u'\r' && shown[end] != u'\n') end++;
    int s = i;
    if (wrap && end > s) {
      // Sized for the whole paragraph, so it also holds the shorter remainders measured on later
      // turns.
      std::vector<INT> dx(end - s);
      while (s < end) {
        int fit = 0;
        SIZE sz;
        GetTextExtentExPointW(f.dc, shown.c_str() + s, end - s, maxW, &fit, dx.data(), &sz);
        if (fit >= end - s) break;
        // At least one character is taken even when none fits; otherwise s would not advance and
        // the loop would add empty lines forever.
        if (fit < 1) fit = 1;
        int cut = s + fit;
        int space = cut;
        while (space > s && shown[space - 1] != u' ') space--;
        // Breaks after the last space that fits, or in mid-word when there is none. For "hello
        // world" with 8 characters fitting, the cut goes back from 8 to 6, giving "hello " and
        // "world".
        if (space > s) cut = space;
        e->lines.push_back({s, cut});
        s = cut;
      }
    }
    e->lines.push_back({s, end});
    if (end >= n) break;
    // CR LF counts as one break and a lone CR or LF as another. Text that ends in a break gets a
    // final empty line: "ab" plus CR LF yields {0,2} and {4,4}, so the caret has a line to stand
    // on.
    i = end + ((shown[end] == u'\r' && end + 1 < n && shown[end + 1] == u'\n') ? 2 : 1);
    if (i >= n) {
      e->lines.push_back({n, n});
      break;
    }
  }
}

// Searches from the last line back, so an offset shared by two lines at a soft wrap belongs to the
// later one. An offset inside a CR LF falls to the line before it.
int LineOf(const Edit* e, int index) {
  for (int i = (int)e->lines.size() - 1; i >= 0; i--) {
    if (index >= e->lines[i].start) return i;
  }
  return 0;
}

int VisibleLines(HWND h, const Edit* e) {
  RECT r = TextArea(h);
  // Never less than one, so a page scroll still moves when the control is lower than a line of
  // text.
  return std::max<int>(1, (r.bottom - r.top) / e->lineHeight);
}

int AlignOffset(HWND h, HDC dc, const Edit* e, const std::u16string& shown, const Line& l) {
  const LONG_PTR st = Style(h);
  if (!(st & (ES_CENTER | ES_RIGHT))) return 0;
  RECT a = TextArea(h);
  const int w = Width(dc, shown.c_str() + l.start, l.end - l.start);
  const int room = (a.right - a.left) - w;
  // Text wider than the area starts at the left whatever its alignment. With 100 pixels of area
  // and 60 of text, the offset is 40 for right and 20 for centred. Paint and HitTest both add this
  // offset, which keeps clicks on the characters drawn.
  if (room <= 0) return 0;
  return (st & ES_RIGHT) ? room : room / 2;
  (void)e;
}

void ScrollToCaret(HWND h, Edit* e) {
  if (Multi(h)) {
    const int line = LineOf(e, e->caret);
    const int vis = VisibleLines(h, e);
    if (line < e->firstLine) e->firstLine = line;
    if (line >= e->firstLine + vis) e->firstLine = line - vis + 1;
    return;
  }
  if (!(Style(h) & ES_AUTOHSCROLL)) {
    e->scrollX = 0;
    return;
  }
  FontDC f(h, e->font);
  const std::u16string shown = Shown(e);
  const int x = Width(f.dc, shown.c_str(), e->caret);
  RECT a = TextArea(h);
  const int w = std::max<int>(1, a.right - a.left);
  // Jumps by more than needed, so that typing on does not scroll at each character. With w 90, x
  // 100 and no scroll yet, scrollX becomes 40 and the caret stands at 60, a third of the width
  // inside the edge.
  if (x - e->scrollX > w) e->scrollX = x - w + w / 3;
  if (x < e->scrollX) e->scrollX = std::max(0, x - w / 3);
  if (e->scrollX < 0) e->scrollX = 0;
}

void Changed(HWND h, Edit* e) {
  // Calls the default procedure directly; sending WM_SETTEXT to the window would enter EditProc
  // again, reset the caret and come back here. Notifications go last, so a parent that queries the
  // control sees the new text and lines.
  DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)e->text.c_str());  // keeps the window text in step
  Layout(h, e);
  ScrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  NotifyParent(h, EN_UPDATE);
  NotifyParent(h, EN_CHANGE);
}

// Replaces the selection with text, within the limit. With fit set (typing in
// a single-line edit without ES_AUTOHSCROLL) the text must fit the width too.
bool Replace(HWND h, Edit* e, std::u16string ins, bool fit) {
  const int a = std::min(e->anchor, e->caret), b = std::max(e->anchor, e->caret);
  // A single-line edit keeps only what precedes the first line break, so pasted lines after it are
  // dropped.
  if (!Multi(h)) {
    size_t nl = ins.find_first_of(u"\r\n");
    if (nl != std::u16string::npos) ins.resize(nl);
  }
  // The selected text is about to go, so it does not count against the limit. With limit 10, 9
  // characters and 2 of them selected, 7 are kept and an insertion of 5 is cut to 3.
  const size_t kept = e->text.size() - (size_t)(b - a);
  if (kept + ins.size() > e->limit) {
    ins.resize(e->limit > kept ? e->limit - kept : 0);
    NotifyParent(h, EN_MAXTEXT);
    // Stops only when nothing would change; with a selection, the deletion still goes ahead even
    // though no new text fits.
    if (ins.empty() && a == b) return false;
  }
  if (fit && !Multi(h) && !(Style(h) & ES_AUTOHSCROLL)) {
    // The width is tried on a copy, so a refusal leaves text, selection and the modified flag as
    // they were.
    std::u16string next = e->text;
    next.replace(a, b - a, ins);
    FontDC f(h, e->font);
    const std::u16string shown = e->password ? std::u16string(next.size(), e->password) : next;
    RECT area = TextArea(h);
    if (Width(f.dc, shown.c_str(), (int)shown.size()) > area.right - area.left) {
      NotifyParent(h, EN_MAXTEXT);
      return false;
    }
  }
  e->text.replace(a, b - a, ins);
  e->anchor = e->caret = a + (int)ins.size();
  e->modified = true;
  Changed(h, e);
  return true;
}

// Maps a client point to the nearest text offset, undoing the scroll and alignment that Paint
// applies. The line is clamped to the table, and a point past the line's end gives its end.
int HitTest(HWND h, Edit* e, int x, int y) {
  FontDC f(h, e->font);
  const std::u16string shown = Shown(e);
  RECT a = TextArea(h);
  int line = 0;
  if (Multi(h)) {
    line = e->firstLine + (y - a.top) / e->lineHeight;
    // Division rounds toward zero, so a point just above the area would count as the first visible
    // line. This picks the line before it, which lets an upward drag scroll.
    if (y < a.top) line = e->firstLine - 1;
    line = std::clamp(line, 0, (int)e->lines.size() - 1);
  }
  const Line& l = e->lines[line];
  const int px = x - a.left + e->scrollX - AlignOffset(h, f.dc, e, shown, l);
  int best = l.start;
  for (int i = l.start; i <= l.end; i++) {
    const int w = Width(f.dc, shown.c_str() + l.start, i - l.start);
    if (w <= px) best = i;
    const int next = i < l.end ? Width(f.dc, shown.c_str() + l.start, i + 1 - l.start) : w;
    // The boundary is the middle of each character. With characters 10 wide, px 14 gives offset 1
    // and px 16 gives offset 2.
    if (px < (w + next) / 2) return i;
    if (w > px) break;
  }
  return best;
}

void DeleteSelection(HWND h, Edit* e) { Replace(h, e, u"", false); }

void MoveCaret(HWND h, Edit* e, int to, bool extend) {
  to = std::clamp(to, 0, (int)e->text.size());
  // Never between CR and LF.
  if (to > 0 && to < (int)e->text.size() && e->text[to - 1] == u'\r' && e->text[to] == u'\n') {
    // Steps on in the direction of travel. In "ab", CR LF, "cd", going right from 2 asks for 3 and
    // lands on 4, and going left from 4 lands on 2.
    to += to > e->caret ? 1 : -1;
  }
  e->caret = to;
  if (!extend) e->anchor = to;
  ScrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
}

void Paint(HWND h, Edit* e, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  const bool ro = (Style(h) & ES_READONLY) || !IsWindowEnabled(h);
  HBRUSH bg = ControlBrush(h, dc, ro ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read back after ControlBrush, so colours set by the parent are used for the unselected runs.
  const COLORREF ink = GetTextColor(dc);
  const COLORREF paper = GetBkColor(dc);
  FillRect(dc, &r, bg);
  HGDIOBJ of = SelectObject(dc, ControlFont(e->font));
  const std::u16string shown = Shown(e);
  RECT a = TextArea(h);
  // Set after the background fill, so the margins are painted but scrolled text cannot run into
  // them.
  IntersectClipRect(dc, a.left, 0, a.right, r.bottom);
  const bool showSel = e->focused || (Style(h) & ES_NOHIDESEL);
  const int s0 = std::min(e->anchor, e->caret), s1 = std::max(e->anchor, e->caret);
  const int vis = VisibleLines(h, e);
  const int first = Multi(h) ? e->firstLine : 0;
  // One line beyond the full ones is drawn, to cover a partly visible line at the bottom.
  for (int li = first; li < (int)e->lines.size() && li < first + vis + 1; li++) {
    const Line& l = e->lines[li];
    const int y = Multi(h) ? a.top + (li - first) * e->lineHeight : (r.bottom - e->lineHeight) / 2;
    int x = a.left - e->scrollX + AlignOffset(h, dc, e, shown, l);
    // Up to three runs: before, inside and after the selection.
    const int cuts[4] = {l.start, std::clamp(s0, l.start, l.end), std::clamp(s1, l.start, l.end), l.end};
    for (int k = 0; k < 3; k++) {
      const int n = cuts[k + 1] - cuts[k];
      if (n <= 0) continue;
      const bool sel = k == 1 && showSel && s0 != s1;
      const int w = Width(dc, shown.c_str() + cuts[k], n);
      SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
      SetBkColor(dc, sel ? kHighlight : paper);
      SetTextColor(dc, sel ? kHighlightInk : ink);
      TextOutW(dc, x, y, shown.c_str() + cuts[k], n);
      x += w;
    }
    // An offset at a soft wrap lies within two lines; the LineOf test draws the caret on just one
    // of them.
    if (e->focused && e->caret >= l.start && e->caret <= l.end && LineOf(e, e->caret) == li) {
      const int cx = a.left - e->scrollX + AlignOffset(h, dc, e, shown, l) +
                     Width(dc, shown.c_str() + l.start, e->caret - l.start);
      RECT c{cx, y, cx + 1, y + e->lineHeight};
      FillColor(dc, c, kInk);
    }
  }
  SelectObject(dc, of);
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Edit* e = ControlState<Edit>(h);
  switch (msg) {
    case WM_NCCREATE: {
      Edit* n = new Edit;
      const CREATESTRUCTW* cs = (const CREATESTRUCTW*)lp;
      if (cs->style & ES_PASSWORD) n->password = u'*';
      if (cs->style & ES_MULTILINE) n->limit = kMaxLimit;
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) n->text = cs->lpszName;
      // From here on ControlState finds the object. The window owns it until WM_NCDESTROY, which
      // deletes it and clears the slot, so later messages take the null path to the default
      // procedure.
      SetWindowLongW(h, 0, (LONG_PTR)n);
      return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_NCDESTROY:
      delete e;
      SetWindowLongW(h, 0, 0);
      return DefWindowProcW(h, msg, wp, lp);
  }
  if (!e) return DefWindowProcW(h, msg, wp, lp);
  const int len = (int)e->text.size();
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
      // Wrapping depends on the client width, so each resize lays the text out again before
      // scrolling.
      Layout(h, e);
      ScrollToCaret(h, e);
      return 0;
    case WM_SETFONT:
      e->font = (HFONT)wp;
      Layout(h, e);
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)e->font;
    // Reports the background as erased, because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, e, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Asks the dialog manager for all keys, so Enter reaches the edit as a new line and does not
      // press the default button.
      if (Multi(h) && (Style(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      const WCHAR* t = (const WCHAR*)lp;
      e->text = t ? std::u16string(t) : std::u16string();
      if (!Multi(h)) {
        size_t nl = e->text.find_first_of(u"\r\n");
        if (nl != std::u16string::npos) e->text.resize(nl);
      }
      // Reset before Changed, since old offsets could lie past the end of the new text. The text
      // limit is not applied on this path.
      e->anchor = e->caret = 0;
      e->scrollX = 0;
      e->firstLine = 0;
      e->modified = false;
      Changed(h, e);
      return TRUE;
    }
    case WM_GETTEXT: {
      WCHAR* buf = (WCHAR*)lp;
      if (!buf || wp == 0) return 0;
      // Keeps a place for the terminator: a buffer of 5 receives 4 characters of "abcdef", and 4
      // is returned.
      const int n = std::min<int>(len, (int)wp - 1);
      std::copy(e->text.begin(), e->text.begin() + n, buf);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return len;
    case WM_SETFOCUS:
      e->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->tracking = false;
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      const int at = HitTest(h, e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (msg == WM_LBUTTONDBLCLK) {
        // Widens the hit to a word bounded by spaces or line breaks. The forward scan stops at CR,
        // so the break stays unselected, and the early return means no drag starts.
        int a = at, b = at;
        while (a > 0 && e->text[a - 1] != u' ' && e->text[a - 1] != u'\n') a--;
        while (b < len && e->text[b] != u' ' && e->text[b] != u'\r') b++;
        e->anchor = a;
        e->caret = b;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      MoveCaret(h, e, at, (wp & MK_SHIFT) != 0);
      e->tracking = true;
      // Capture keeps mouse moves and the button release coming when the pointer leaves the
      // control, so a drag can go on outside it.
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) MoveCaret(h, e, HitTest(h, e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CHAR: {
      WCHAR c = (WCHAR)wp;
      if (Style(h) & ES_READONLY) return 0;
      if (c == 8) {
        if (e->anchor != e->caret) {
          DeleteSelection(h, e);
        } else if (e->caret > 0) {
          // Takes CR LF as a pair, as half a break left behind would still split the line. The
          // deletion works by selecting back from the caret and removing that selection.
          const int back = (e->caret >= 2 && e->text[e->caret - 1] == u'\n' && e->text[e->caret - 2] == u'\r') ? 2 : 1;
          e->anchor = e->caret - back;
          DeleteSelection(h, e);
        }
        return 0;
      }
      if (c == u'\r' || c == u'\n') {
        if (Multi(h)) Replace(h, e, u"\r\n", false);
        return 0;
      }
      if (c == u'\t') {
        if (Multi(h)) Replace(h, e, u"\t", false);
        return 0;
      }
      if (c < 32) return 0;
      const LONG_PTR st = Style(h);
      if ((st & ES_NUMBER) && (c < u'0' || c > u'9')) {
        MessageBeep(0);
        return 0;
      }
      if ((st & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = (WCHAR)(c - 32);
      if ((st & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = (WCHAR)(c + 32);
      // Typed characters alone ask for the width check; line breaks, tabs, deletions and
      // EM_REPLACESEL pass false.
      Replace(h, e, std::u16string(1, c), true);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const int line = LineOf(e, e->caret);
      switch (wp) {
        case VK_LEFT:
          // Without Shift, an arrow key first collapses a selection to its near end instead of
          // moving one character.
          if (!shift && e->anchor != e->caret) MoveCaret(h, e, std::min(e->anchor, e->caret), false);
          else MoveCaret(h, e, e->caret - 1, shift);
          return 0;
        case VK_RIGHT:
          if (!shift && e->anchor != e->caret) MoveCaret(h, e, std::max(e->anchor, e->caret), false);
          else MoveCaret(h, e, e->caret + 1, shift);
          return 0;
        case VK_HOME: MoveCaret(h, e, e->lines[line].start, shift); return 0;
        case VK_END: MoveCaret(h, e, e->lines[line].end, shift); return 0;
        case VK_UP:
        case VK_DOWN: {
          if (!Multi(h)) return 0;
          const int to = line + (wp == VK_UP ? -1 : 1);
          if (to < 0 || to >= (int)e->lines.size()) return 0;
          // The column is counted in characters and not remembered: going from column 8 through a
          // line of 3 characters leaves the caret at column 3.
          const int col = e->caret - e->lines[line].start;
          MoveCaret(h, e, std::min(e->lines[to].start + col, e->lines[to].end), shift);
          return 0;
        }
        case VK_DELETE:
          if (Style(h) & ES_READONLY) return 0;
          if (e->anchor == e->caret && e->caret < len) {
            e->caret += (e->caret + 1 < len && e->text[e->caret] == u'\r' && e->text[e->caret + 1] == u'\n') ? 2 : 1;
          }
          DeleteSelection(h, e);
          return 0;
      }
      return 0;
    }
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) DeleteSelection(h, e);
      return 0;
    case EM_GETSEL: {
      const int a = std::min(e->anchor, e->caret), b = std::max(e->anchor, e->caret);
      if (wp) *(DWORD*)wp = (DWORD)a;
      if (lp) *(DWORD*)lp = (DWORD)b;
      // The packed result has 16 bits for each end. Larger positions give -1, and the caller must
      // use the two pointers, which receive full values.
      return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(a, b);
    }
    case EM_SETSEL: {
      int a = (int)(INT_PTR)wp, b = (int)lp;
      // A start of -1 drops the selection at the caret. A negative or too large end means the end
      // of the text, so 0 and -1 select everything.
      if (a == -1) {
        e->anchor = e->caret;
      } else {
        if (b < 0 || b > len) b = len;
        if (a < 0 || a > len) a = len;
        e->anchor = a;
        e->caret = b;
      }
      ScrollToCaret(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL: {
      const WCHAR* t = (const WCHAR*)lp;
      Replace(h, e, t ? std::u16string(t) : std::u16string(), false);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is not cut; the limit acts on the
      // next insertion.
      e->limit = wp == 0 ? kMaxLimit : std::min<size_t>(wp, kMaxLimit);
      return 0;
    case EM_GETLIMITTEXT: return (LRESULT)e->limit;
    case EM_GETLINECOUNT: return (LRESULT)e->lines.size();
    case EM_LINEINDEX: {
      const int l = (INT_PTR)wp == -1 ? LineOf(e, e->caret) : (int)wp;
      return l >= 0 && l < (int)e->lines.size() ? e->lines[l].start : -1;
    }
    case EM_LINELENGTH: {
      // The argument is a character offset, not a line number; -1 stands for the caret.
      const int at = (INT_PTR)wp == -1 ? e->caret : std::clamp((int)wp, 0, len);
      const Line& l = e->lines[LineOf(e, at)];
      return l.end - l.start;
    }
    case EM_LINEFROMCHAR: return LineOf(e, (INT_PTR)wp == -1 ? e->caret : std::clamp((int)wp, 0, len));
    case EM_GETLINE: {
      const int l = (int)wp;
      WCHAR* buf = (WCHAR*)lp;
      if (!buf || l < 0 || l >= (int)e->lines.size()) return 0;
      // On entry the buffer's first word holds its capacity, so it must be read before the copy
      // overwrites it. No terminator is written; the caller relies on the returned count.
      const int max = *(const WORD*)buf;
      const int n = std::min(max, e->lines[l].end - e->lines[l].start);
      std::copy(e->text.begin() + e->lines[l].start, e->text.begin() + e->lines[l].start + n, buf);
      return n;
    }
    case EM_LINESCROLL:
      if (Multi(h)) {
        e->firstLine = std::clamp(e->firstLine + (int)lp, 0, std::max(0, (int)e->lines.size() - 1));
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    case EM_SCROLL: {
      if (!Multi(h)) return FALSE;
      const int vis = VisibleLines(h, e);
      const int before = e->firstLine;
      const int step = wp == SB_LINEUP ? -1 : wp == SB_LINEDOWN ? 1 : wp == SB_PAGEUP ? -vis : wp == SB_PAGEDOWN ? vis : 0;
      e->firstLine = std::clamp(e->firstLine + step, 0, std::max(0, (int)e->lines.size() - 1));
      InvalidateRect(h, nullptr, TRUE);
      return MAKELRESULT(e->firstLine - before, TRUE);
    }
    case EM_SCROLLCARET:
      ScrollToCaret(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_GETFIRSTVISIBLELINE: return Multi(h) ? e->firstLine : 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wp != 0; return 0;
    case EM_SETREADONLY: {
      LONG_PTR st = Style(h);
      // The mode lives in the window style alone, which the input handlers read afresh, so it
      // takes effect at the next key.
      SetWindowLongW(h, GWL_STYLE, wp ? st | ES_READONLY : st & ~(LONG_PTR)ES_READONLY);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (Multi(h)) return 0;
      e->password = (WCHAR)wp;
      Layout(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return e->password;
    case EM_CANUNDO:
    case EM_UNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER: return 0;
    case EM_GETRECT:
      if (lp) *(RECT*)lp = TextArea(h);
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; without it, word selection by double-click
// would not work.
void RegisterEditClass() { RegisterControlClass(WC_EDITW, EditProc, CS_DBLCLKS | CS_GLOBALCLASS); }

}  // namespace plat::ui
