// The handheld shell's calls: the task bar, menu bars with the input-panel
// button, full-screen dialogs and the input panel, an on-screen keyboard in the
// lower part of the screen whose keys type into the focused window.
#include <algorithm>
#include <mutex>

#include "platform/ui/controls_internal.h"

namespace plat::ui {
namespace {

// Keeps one state shared by the shell's public calls and window procedures. The task bar is made
// on demand, and the keyboard window when it is first raised. A tap on a menu bar's button goes
// through ShellInputPanelInfo, which shows or hides the keyboard, redraws the bars and then tells
// the top-level windows. A tap on the keyboard is matched against computed key rectangles and
// posted to the focused window. That works because these windows refuse activation, so the focus
// stays where the user was typing.
constexpr int kBarHeight = 26;
constexpr int kPanelHeight = 80;
constexpr WCHAR kTaskBarClass[] = u"HHTaskBar";
constexpr WCHAR kMenuBarClass[] = u"ShellMenuBar";
constexpr WCHAR kPanelClass[] = u"ShellInputPanel";

struct ShellState {
  HWND taskBar = nullptr;
  HWND panel = nullptr;
  bool panelUp = false;
  // One switch for all menu bars: hiding the button through one of them hides it on the others as
  // well.
  bool sipButton = true;
  bool broadcasting = false;
  bool shift = false;
  bool caps = false;
  // Index into the list KeyRects() returns, or -1 when no key is held.
  int pressedKey = -1;
  // Filled by ShellCreateMenuBar and emptied by each bar's WM_DESTROY, so it holds live windows.
  std::vector<HWND> menuBars;
};

ShellState& S() {
  static ShellState s;
  return s;
}

int ScreenW() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenH() { return GetSystemMetrics(SM_CYSCREEN); }

// In screen coordinates, directly above the strip the menu bar takes. On a screen 320 high the
// panel spans 214 to 294 and the bar 294 to 320.
RECT PanelRect() {
  const int h = ScreenH();
  return RECT{0, h - kBarHeight - kPanelHeight, ScreenW(), h - kBarHeight};
}

// ---------------------------------------------------------------------------
// Keyboard layout: five rows of keys; a key is a character or a command.

enum : WCHAR { kBack = 8, kEnter = 13, kShift = 1, kCaps = 2, kTab = 9 };

struct Key {
  // What the key types, or kShift or kCaps, which PanelProc handles itself. Command keys repeat
  // the same code in shifted, so Shift cannot change them.
  WCHAR ch;
  WCHAR shifted;
  // The units of each row add up to 24, so on a screen 240 wide a key of 2 units covers 20 pixels.
  int units;  // width in twentieths of the panel's width... of 240 pixels: 20 pixels each
  // When null, the key shows the character it would type now, so its face follows Shift and Caps.
  const char16_t* label;
};

const std::vector<std::vector<Key>>& Layout() {
  static const std::vector<std::vector<Key>> rows = {
      {{u'1', u'!', 2, nullptr}, {u'2', u'@', 2, nullptr}, {u'3', u'#', 2, nullptr}, {u'4', u'$', 2, nullptr},
       {u'5', u'%', 2, nullptr}, {u'6', u'^', 2, nullptr}, {u'7', u'&', 2, nullptr}, {u'8', u'*', 2, nullptr},
       {u'9', u'(', 2, nullptr}, {u'0', u')', 2, nullptr}, {kBack, kBack, 4, u"\u2190"}},
      {{kTab, kTab, 2, u"Tab"}, {u'q', u'Q', 2, nullptr}, {u'w', u'W', 2, nullptr}, {u'e', u'E', 2, nullptr},
       {u'r', u'R', 2, nullptr}, {u't', u'T', 2, nullptr}, {u'y', u'Y', 2, nullptr}, {u'u', u'U', 2, nullptr},
       {u'i', u'I', 2, nullptr}, {u'o', u'O', 2, nullptr}, {u'p', u'P', 2, nullptr}, {u'-', u'_', 2, nullptr}},
      {{kCaps, kCaps, 3, u"CAP"}, {u'a', u'A', 2, nullptr}, {u's', u'S', 2, nullptr}, {u'd', u'D', 2, nullptr},
       {u'f', u'F', 2, nullptr}, {u'g', u'G', 2, nullptr}, {u'h', u'H', 2, nullptr}, {u'j', u'J', 2, nullptr},
       {u'k', u'K', 2, nullptr}, {u'l', u'L', 2, nullptr}, {kEnter, kEnter, 3, u"Enter"}},
      {{kShift, kShift, 4, u"Shift"}, {u'z', u'Z', 2, nullptr}, {u'x', u'X', 2, nullptr}, {u'c', u'C', 2, nullptr},
       {u'v', u'V', 2, nullptr}, {u'b', u'B', 2, nullptr}, {u'n', u'N', 2, nullptr}, {u'm', u'M', 2, nullptr},
       {u',', u'<', 2, nullptr}, {u'.', u'>', 2, nullptr}, {u'/', u'?', 2, nullptr}},
      {{u'\'', u'"', 2, nullptr}, {u';', u':', 2, nullptr}, {u' ', u' ', 12, u""}, {u'=', u'+', 2, nullptr},
       {u'[', u'{', 2, nullptr}, {u']', u'}', 2, nullptr}, {u'\\', u'|', 2, nullptr}},
  };
  return rows;
}

// The key rectangles in panel coordinates, row by row.
std::vector<std::pair<RECT, Key>> KeyRects() {
  // Painting and hit testing both call this, and pressedKey is a position in the result, so the
  // order must stay the same from call to call.
  std::vector<std::pair<RECT, Key>> out;
  RECT pr = PanelRect();
  const int w = pr.right - pr.left, rowH = kPanelHeight / 5;
  for (size_t r = 0; r < Layout().size(); r++) {
    int units = 0;
    for (const Key& k : Layout()[r]) units += k.units;
    int x = 0, acc = 0;
    for (const Key& k : Layout()[r]) {
      acc += k.units;
      // Taking the edge from the running total keeps rounding from piling up. With 250 pixels and
      // 24 units the first edges are 20 and 41, and the last is exactly 250, so no gap is left at
      // the right.
      const int right = w * acc / units;
      out.push_back({RECT{x, (int)r * rowH, right, (int)(r + 1) * rowH}, k});
      x = right;
    }
  }
  return out;
}

// Shift reverses Caps: with both on, letters come out small.
bool Upper(const ShellState& s) { return s.shift != s.caps; }

WCHAR KeyChar(const ShellState& s, const Key& k) {
  // Caps acts on letters alone; digits and punctuation follow Shift.
  if (k.ch >= u'a' && k.ch <= u'z') return Upper(s) ? k.shifted : k.ch;
  return s.shift ? k.shifted : k.ch;
}

// Types one key into the focused window, through the message queue as keys do.
void Type(WCHAR c) {
  HWND f = GetFocus();
  // With no focused window the key press is dropped.
  if (!f) return;
  // Enter and Tab go out as real key presses, so code that looks for WM_KEYDOWN sees them. Posting
  // WM_CHAR as well would deliver the character twice.
  if (c == kEnter || c == kTab) {
    const UINT vk = c == kEnter ? VK_RETURN : VK_TAB;
    PostMessageW(f, WM_KEYDOWN, vk, 1);  // TranslateMessage adds the character
    // A repeat count of 1 with the two top bits set, as a key-up message carries them: the key was
    // down and is now being released.
    PostMessageW(f, WM_KEYUP, vk, LPARAM(1 | 0xC0000000u));
    return;
  }
  // All other keys, backspace included, arrive as a bare WM_CHAR without a key-down.
  PostMessageW(f, WM_CHAR, c, 1);
}

void PaintPanel(HWND h, HDC dc) {
  ShellState& s = S();
  RECT c;
  GetClientRect(h, &c);
  FillColor(dc, c, kBar);
  // Created on the first paint and kept for later ones, so it must not be deleted here.
  static HFONT keyFont = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY,
                                     DEFAULT_PITCH, u"Tahoma");
  HGDIOBJ of = SelectObject(dc, keyFont ? (HGDIOBJ)keyFont : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  auto keys = KeyRects();
  for (size_t i = 0; i < keys.size(); i++) {
    RECT r = keys[i].first;
    const Key& k = keys[i].second;
    // Shift and Caps stay lit while they are in force, other keys while they are held.
    const bool lit = (int)i == s.pressedKey || (k.ch == kShift && s.shift) || (k.ch == kCaps && s.caps);
    RECT face = r;
    InflateRect(&face, 0, 0);
    // Leaves a one-pixel line of the bar colour between neighbouring keys.
    face.right -= 1;
    face.bottom -= 1;
    FillColor(dc, face, lit ? kInk : kFace);
    FrameColor(dc, face, kGreyInk);
    SetTextColor(dc, lit ? kFace : kInk);
    std::u16string label = k.label ? std::u16string(k.label) : std::u16string(1, KeyChar(s, k));
    DrawTextW(dc, label.c_str(), (int)label.size(), &face, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, of);
}

LRESULT PanelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ShellState& s = S();
  switch (msg) {
    // Without this a tap would activate the panel and could take the focus from the window being
    // typed into.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_DESTROY:
      // Forgets the dead handle, so the next request to raise the panel makes a new window.
      if (s.panel == h) {
        s.panel = nullptr;
        s.panelUp = false;
      }
      return 0;
    // PaintPanel fills the whole client area, so erasing first would merely flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintPanel(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick taps arrives as this message
    // instead of a button-down. Without this case a doubled letter would lose its second tap.
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      auto keys = KeyRects();
      s.pressedKey = -1;
      for (size_t i = 0; i < keys.size(); i++) {
        if (PtInRect(&keys[i].first, p)) s.pressedKey = (int)i;
      }
      // The capture brings the button-up here even when the pointer has left the panel; otherwise
      // the key would stay lit.
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == h) ReleaseCapture();
      auto keys = KeyRects();
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const int i = s.pressedKey;
      s.pressedKey = -1;
      // A key counts when the pointer is released over the key it went down on, so sliding off
      // cancels it.
      if (i >= 0 && PtInRect(&keys[i].first, p)) {
        const Key& k = keys[i].second;
        if (k.ch == kShift) {
          s.shift = !s.shift;
        } else if (k.ch == kCaps) {
          s.caps = !s.caps;
        } else {
          Type(KeyChar(s, k));
          // Shift lasts for one typed key; Caps stays until it is tapped again.
          s.shift = false;
        }
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Task bar and menu bars.

LRESULT TaskBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillColor(dc, c, kHighlight);
      HWND fg = GetForegroundWindow();
      // The caption is empty when no window is in front or the bar itself is.
      std::u16string title = fg && fg != h ? WindowText(fg) : std::u16string();
      HGDIOBJ of = SelectObject(dc, GetStockObject(SYSTEM_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kHighlightInk);
      RECT t{c.left + 6, c.top, c.right - 4, c.bottom};
      DrawTextW(dc, title.c_str(), (int)title.size(), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      SelectObject(dc, of);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// In client coordinates. Painting and the tap test share it, so the picture and the active area
// cannot drift apart.
RECT SipButtonRect(HWND bar) {
  RECT c;
  GetClientRect(bar, &c);
  return RECT{c.right - 28, c.top + 3, c.right - 4, c.bottom - 3};
}

LRESULT MenuBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c;
      GetClientRect(h, &c);
      FillColor(dc, c, kBar);
      RECT top{c.left, c.top, c.right, c.top + 1};
      FillColor(dc, top, kInk);
      if (S().sipButton) {
        // A small keyboard: a frame with two rows of keys.
        RECT b = SipButtonRect(h);
        FillColor(dc, b, S().panelUp ? kInk : kFace);
        FrameColor(dc, b, kInk);
        const COLORREF keyInk = S().panelUp ? kFace : kInk;
        for (int row = 0; row < 2; row++) {
          // The button is 24 pixels wide, so x starts at 3, 7, 11, 15 and 19 from its left edge:
          // five keys a row, each 2 by 2 pixels.
          for (int x = b.left + 3; x + 2 < b.right - 2; x += 4) {
            RECT k{x, b.top + 4 + row * 6, x + 2, b.top + 6 + row * 6};
            FillColor(dc, k, keyInk);
          }
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONUP: {
      RECT b = SipButtonRect(h);
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (S().sipButton && PtInRect(&b, p)) {
        // Going through the public call, not setting panelUp here, also gets the bars redrawn and
        // the programs told.
        SIPINFO si{};
        si.cbSize = sizeof si;
        si.fdwFlags = S().panelUp ? SIPF_OFF : SIPF_ON;
        ShellInputPanelInfo(SPI_SETSIPINFO, 0, &si, 0);
      }
      return 0;
    }
    case WM_DESTROY: {
      auto& v = S().menuBars;
      v.erase(std::remove(v.begin(), v.end(), h), v.end());
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void EnsureTaskBar() {
  RegisterStandardClasses();
  ShellState& s = S();
  // A bar that was destroyed meanwhile is made again; an existing one keeps its visibility.
  if (s.taskBar && IsWindow(s.taskBar)) return;
  s.taskBar = CreateWindowExW(WS_EX_NOACTIVATE, kTaskBarClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, ScreenW(),
                              kBarHeight, nullptr, nullptr, nullptr, nullptr);
  // Behind the program's windows: a window that covers the top of the screen keeps it.
  if (s.taskBar) SetWindowPos(s.taskBar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RedrawMenuBars() {
  for (HWND b : S().menuBars) InvalidateRect(b, nullptr, FALSE);
}

void Broadcast() {
  ShellState& s = S();
  if (s.broadcasting) return;  // a handler's own change is not told again
  s.broadcasting = true;
  // The windows are gathered before any message is sent, because a handler may create, destroy or
  // reorder windows and upset the walk. For the same reason each one is checked again before its
  // turn.
  std::vector<HWND> tops;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != s.panel && w != s.taskBar) tops.push_back(w);
  }
  for (HWND w : tops) {
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  }
  s.broadcasting = false;
}

}  // namespace

void RegisterShellClasses() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TaskBarProc;
  wc.lpszClassName = kTaskBarClass;
  RegisterSystemClass(wc);
  wc.lpfnWndProc = MenuBarProc;
  wc.lpszClassName = kMenuBarClass;
  RegisterSystemClass(wc);
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = kPanelClass;
  // Set after the other two classes are registered from the same structure, so the panel alone
  // gets double-click messages.
  wc.style = CS_DBLCLKS;
  RegisterSystemClass(wc);
}

bool InputPanelUp() { return S().panelUp; }
bool TaskBarShown() {
  HWND t = S().taskBar;
  return t && IsWindow(t) && IsWindowVisible(t);
}
int TaskBarHeight() { return kBarHeight; }
// Gives the panel's place whether or not it is up; ask InputPanelUp for that.
RECT InputPanelRect() { return PanelRect(); }
HWND InputPanelWindow() { return S().panel; }

}  // namespace plat::ui

using namespace plat::ui;

BOOL ShellCreateMenuBar(SHMENUBARINFO* info) {
  // Sizes are the handheld's: the fields read end at 28 bytes, the handle out at 32.
  if (!info || info->cbSize < SHMENUBARINFO_READ_SIZE || !info->hwndParent) return FALSE;
  EnsureTaskBar();
  const DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
  // The bar is a popup owned by hwndParent, so the system destroys it along with that window, and
  // its WM_DESTROY takes it off the list.
  HWND bar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuBarClass, u"", style, 0, ScreenH() - kBarHeight,
                             ScreenW(), kBarHeight, info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) return FALSE;
  if (info->dwFlags & SHCMBF_HIDESIPBUTTON) S().sipButton = false;
  S().menuBars.push_back(bar);
  // A caller with the shorter structure still gets TRUE, but no handle is written past its end.
  if (info->cbSize >= SHMENUBARINFO_DEVICE_SIZE) info->hwndMB = bar;
  return TRUE;
}

BOOL ShellFullScreen(HWND hwnd, DWORD state) {
  if (!IsWindow(hwnd)) return FALSE;
  EnsureTaskBar();
  ShellState& s = S();
  // Hide flags are applied before show flags, so when both are given, show wins.
  if (state & SHFS_HIDETASKBAR) ShowWindow(s.taskBar, SW_HIDE);
  if (state & SHFS_SHOWTASKBAR) ShowWindow(s.taskBar, SW_SHOWNA);
  if (state & SHFS_HIDESIPBUTTON) s.sipButton = false;
  if (state & SHFS_SHOWSIPBUTTON) s.sipButton = true;
  RedrawMenuBars();
  return TRUE;
}

BOOL ShellInitDialog(SHINITDLGINFO* info) {
  if (!info || !IsWindow(info->hDlg)) return FALSE;
  EnsureTaskBar();
  // Without this mask bit dwFlags is not read, and the call succeeds without moving the dialog.
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  const DWORD f = info->dwFlags;
  if (f & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
    const int bottom = (f & SHIDIF_FULLSCREENNOMENUBAR) ? ScreenH() : ScreenH() - kBarHeight;
    int top = kBarHeight;
    int h = bottom - top;
    // Only the plain size flag makes room for the keyboard. On a screen 320 high the dialog is 268
    // high, or 188 with the panel up; the full-screen flags ignore the panel.
    if ((f & SHIDIF_SIZEDLG) && !(f & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) && S().panelUp) {
      h = PanelRect().top - top;  // above the input panel
    }
    SetWindowPos(info->hDlg, nullptr, 0, top, ScreenW(), h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (f & SHIDIF_SIPDOWN) {
    // The flags stay zero, and a request without SIPF_ON lowers the panel.
    SIPINFO si{};
    si.cbSize = sizeof si;
    ShellInputPanelInfo(SPI_SETSIPINFO, 0, &si, 0);
  }
  return TRUE;
}

BOOL ShellInputPanelInfo(UINT action, UINT param, PVOID info, UINT winIni) {
  (void)param;
  (void)winIni;
  SIPINFO* si = static_cast<SIPINFO*>(info);
  if (!si || si->cbSize < SIPINFO_READ_SIZE) return FALSE;
  ShellState& s = S();
  if (action == SPI_GETSIPINFO) {
    si->fdwFlags = SIPF_DOCKED | (s.panelUp ? SIPF_ON : 0);
    const RECT pr = PanelRect();
    si->rcSipRect = pr;
    // The area left between the task bar and whatever lies below: the panel when it is up, else
    // the menu bar. It does not check whether the task bar is hidden.
    si->rcVisibleDesktop = RECT{0, kBarHeight, ScreenW(), s.panelUp ? pr.top : ScreenH() - kBarHeight};
    // The trailing fields are written only as far as the caller's cbSize reaches.
    if (si->cbSize >= SIPINFO_READ_SIZE + 4) si->dwImDataSize = 0;
    if (si->cbSize >= SIPINFO_DEVICE_SIZE) si->pvImData = nullptr;
    return TRUE;
  }
  if (action != SPI_SETSIPINFO) return FALSE;
  RegisterStandardClasses();
  // SIPF_ON alone decides; anything else counts as off.
  const bool up = (si->fdwFlags & SIPF_ON) != 0;
  if (up) {
    if (!s.panel || !IsWindow(s.panel)) {
      const RECT pr = PanelRect();
      s.panel = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPanelClass, u"", WS_POPUP, pr.left, pr.top,
                                pr.right - pr.left, pr.bottom - pr.top, nullptr, nullptr, nullptr, nullptr);
    }
    if (s.panel) ShowWindow(s.panel, SW_SHOWNOACTIVATE);
  } else if (s.panel) {
    ShowWindow(s.panel, SW_HIDE);
  }
  // If the window could not be created, the state stays down although the call returns TRUE.
  s.panelUp = up && s.panel;
  RedrawMenuBars();
  // Comes last, so a program that asks for the panel's state in its handler gets the new one. It
  // is sent even when nothing changed.
  Broadcast();
  return TRUE;
}
