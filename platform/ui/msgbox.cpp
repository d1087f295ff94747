// Message boxes: a modal popup with text, an icon and buttons, run by its own
// message loop; in unattended runs answered from a script and recorded.
#include <algorithm>
#include <deque>

#include "platform/ui/internal.h"

namespace plat::ui {

// Shows a modal box and returns its answer. MessageBoxW measures the text, disables the windows
// behind, creates the box with its buttons and takes the answer from the script, from the default
// button or from its own message loop. A tapped button sends WM_COMMAND to the box, whose
// procedure only fills in the BoxState on MessageBoxW's stack; the loop sees done, and MessageBoxW
// restores the other windows and destroys the box. Scripted answers are used up in the order they
// were pushed, and each call adds a record.
ATOM RegisterSystemClass(const WNDCLASSW& wc);

namespace {

// Held whenever g_answers or g_records is changed.
std::mutex g_mbMu;
std::deque<int> g_answers;
std::vector<MessageBoxRecord> g_records;
bool g_interactive = false;

// Lives on the stack of MessageBoxW. The box window keeps a raw pointer to it in GWL_USERDATA,
// which is null until the box is set up and again before it is destroyed, so the window procedures
// must test it.
struct BoxState {
  std::u16string text;
  UINT type = 0;
  int result = 0;
  bool done = false;
  std::vector<int> buttons;
  RECT textRect{};
  HFONT font = nullptr;
};

const char16_t* ButtonText(int id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"Abort";
    case IDRETRY: return u"Retry";
    case IDIGNORE: return u"Ignore";
    case IDYES: return u"Yes";
    case IDNO: return u"No";
  }
  return u"";
}

std::vector<int> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the end falls back to the last
// button: MB_DEFBUTTON3 on an OK/Cancel box gives 2, which becomes 1. The list must not be empty;
// ButtonsFor returns at least OK.
int DefaultButton(UINT type, const std::vector<int>& b) {
  size_t i = ((type & MB_DEFMASK) >> 8);
  return b[std::min(i, b.size() - 1)];
}

// The answer of Escape or closing the box; 0 when the box has no such button.
int CancelAnswer(const std::vector<int>& b) {
  if (std::find(b.begin(), b.end(), IDCANCEL) != b.end()) return IDCANCEL;
  // A lone OK counts as the cancel answer too. Yes/No and Abort/Retry/Ignore boxes reach the 0
  // below and so ignore Escape and closing.
  if (b.size() == 1 && b[0] == IDOK) return IDOK;
  return 0;
}

// Escape or closing: ends the box when it has a button for that.
void Cancel(BoxState* st) {
  if (int c = CancelAnswer(st->buttons)) {
    st->result = c;
    st->done = true;
  }
}

// The pressed flag is kept in the button's own GWL_USERDATA, while the font comes from the
// BoxState behind the parent's GWL_USERDATA.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      // With the capture, a release outside the button still arrives here and takes the pressed
      // look back.
      SetCapture(hwnd);
      SetWindowLongW(hwnd, GWL_USERDATA, 1);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      bool pressed = GetWindowLongW(hwnd, GWL_USERDATA) != 0;
      SetWindowLongW(hwnd, GWL_USERDATA, 0);
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      RECT r;
      GetClientRect(hwnd, &r);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Letting go outside the button cancels the tap. Inside, the box gets the button's id in the
      // low word of wParam.
      if (pressed && PtInRect(&r, p))
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0), (LPARAM)hwnd);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      bool pressed = GetWindowLongW(hwnd, GWL_USERDATA) != 0;
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
      RECT in = r;
      InflateRect(&in, -1, -1);
      DrawEdge(dc, &in, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      HWND box = GetParent(hwnd);
      auto* st = reinterpret_cast<BoxState*>(GetWindowLongW(box, GWL_USERDATA));
      HGDIOBJ old = st && st->font ? SelectObject(dc, st->font) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      WCHAR t[32];
      GetWindowTextW(hwnd, t, 32);
      if (pressed) OffsetRect(&r, 1, 1);
      DrawTextW(dc, t, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (old) SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Expects a value already masked with MB_ICONMASK. Zero draws nothing, and a kind without a branch
// of its own gets the blue disc with an i.
void DrawIcon(HDC dc, UINT icon, int x, int y) {
  if (!icon) return;
  COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(230, 190, 0) : RGB(0, 0, 180);
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ ob = SelectObject(dc, b);
  HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, x, y, x + 24, y + 24);
  // The old objects go back into the dc first, because a GDI object must not be deleted while it
  // is selected.
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(b);
  const char16_t* mark = icon == MB_ICONHAND ? u"X" : icon == MB_ICONQUESTION ? u"?" : icon == MB_ICONEXCLAMATION ? u"!" : u"i";
  HFONT f = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT r{x, y, x + 24, y + 24};
  DrawTextW(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, of);
  DeleteObject(f);
}

// Records the answer and leaves destroying the window to MessageBoxW. WM_CLOSE returns 0 for that
// reason: the default procedure would destroy the box.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = reinterpret_cast<BoxState*>(GetWindowLongW(hwnd, GWL_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (st) {
        st->result = LOWORD(wp);
        st->done = true;
      }
      return 0;
    case WM_CLOSE:
      if (st) {
        Cancel(st);
      }
      return 0;
    case WM_KEYDOWN:
      if (!st) return 0;
      // The box itself is given the focus, so Enter is answered here from the type flags and not
      // by a button window.
      if (wp == VK_RETURN) {
        st->result = DefaultButton(st->type, st->buttons);
        st->done = true;
      } else if (wp == VK_ESCAPE) {
        Cancel(st);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (st) {
        DrawIcon(dc, st->type & MB_ICONMASK, 8, 10);
        HGDIOBJ old = SelectObject(dc, st->font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT r = st->textRect;
        DrawTextW(dc, st->text.c_str(), (int)st->text.size(), &r, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The class names are registered with the first box; later calls return at once.
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = BoxProc;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = u"MessageBox";
  RegisterSystemClass(wc);
  WNDCLASSW bc{};
  bc.lpfnWndProc = ButtonProc;
  bc.lpszClassName = u"MessageBoxButton";
  RegisterSystemClass(bc);
}

}  // namespace

// One answer serves one box. It is returned as pushed, without a check that the box has such a
// button.
void PushMessageBoxAnswer(int answer) {
  std::lock_guard lock(g_mbMu);
  g_answers.push_back(answer);
}

void ClearMessageBoxAnswers() {
  std::lock_guard lock(g_mbMu);
  g_answers.clear();
}

// Refers to the live list, so later boxes and ClearMessageBoxRecords change what the caller sees.
const std::vector<MessageBoxRecord>& MessageBoxRecords() { return g_records; }

void ClearMessageBoxRecords() {
  std::lock_guard lock(g_mbMu);
  g_records.clear();
}

// With true, a box without a scripted answer waits for input even when the backend is not
// interactive. A scripted answer still comes first.
void SetMessageBoxInteractive(bool interactive) { g_interactive = interactive; }

}  // namespace plat::ui

using namespace plat::ui;

// Null text gives an empty message and a null caption becomes "Error". If the box window cannot be
// created, the call returns 0, records that and leaves the script as it is.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  RegisterClasses();
  EnsureScreen();
  BoxState st;
  st.text = text ? std::u16string(text) : std::u16string();
  st.type = type;
  st.buttons = ButtonsFor(type);
  st.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  std::u16string cap = caption ? std::u16string(caption) : std::u16string(u"Error");

  // Layout: icon at the left, text beside it, the buttons in a row below.
  int sw = plat::screen::Width(), sh = plat::screen::Height();
  int margin = 8, iconW = (type & MB_ICONMASK) ? 32 : 0;
  int btnW = 56, btnH = 22, gap = 6;
  int nb = (int)st.buttons.size();
  int rowW = nb * btnW + (nb - 1) * gap;
  // On a screen 240 wide with an icon this is 240 - 16 - 16 - 32 - 2 = 174. Text that wide makes
  // clientW 32 + 174 + 16 = 222, within the limit of sw - 16 = 224.
  int maxTextW = std::max(40, sw - 16 - 2 * margin - iconW - 2);
  HDC sdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(sdc, st.font);
  RECT tr{0, 0, maxTextW, 0};
  // DT_CALCRECT draws nothing; it wraps at maxTextW and sets tr to the size needed. The other
  // flags must match those of BoxProc's WM_PAINT, or the text would wrap differently there.
  DrawTextW(sdc, st.text.c_str(), (int)st.text.size(), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(sdc, old);
  ReleaseDC(nullptr, sdc);
  int textW = std::min<int>(tr.right - tr.left, maxTextW);
  int textH = tr.bottom - tr.top;
  int clientW = std::max(rowW + 2 * margin, iconW + textW + 2 * margin);
  clientW = std::min(clientW, sw - 16);
  int top = std::max(textH, iconW ? 24 : 0);
  // Text 14 high gives 8 + 14 + 8 + 22 + 8 = 60. With an icon the upper row is at least 24 high,
  // which makes it 70.
  int clientH = margin + top + margin + btnH + margin;
  int boxW = clientW + 2, boxH = clientH + 2 + GetSystemMetrics(SM_CYCAPTION);
  boxH = std::min(boxH, sh);
  st.textRect = RECT{margin + iconW, margin, margin + iconW + textW, margin + textH};

  // The box is modal to its owner, or to every window of the program without one.
  std::vector<HWND> disabled;
  // Only windows that are enabled now go into the list, so one that was already disabled stays so
  // after the box. An owner that is a child window stands for its top-level window.
  HWND ownerTop = owner;
  while (ownerTop && (GetWindowLongW(ownerTop, GWL_STYLE) & WS_CHILD)) ownerTop = GetParent(ownerTop);
  if (ownerTop) {
    if (IsWindowEnabled(ownerTop)) disabled.push_back(ownerTop);
  } else {
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h) && IsWindowEnabled(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId())
        disabled.push_back(h);
  }
  HWND prevFocus = GetFocus();
  HWND prevActive = GetActiveWindow();
  for (HWND h : disabled) EnableWindow(h, FALSE);

  HWND box = CreateWindowExW(WS_EX_TOPMOST, u"MessageBox", cap.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             (sw - boxW) / 2, (sh - boxH) / 2, boxW, boxH, ownerTop, nullptr, nullptr, nullptr);
  int answer = 0;
  bool scripted = false;
  if (box) {
    SetWindowLongW(box, GWL_USERDATA, (LONG_PTR)&st);
    int x = (clientW - rowW) / 2, y = clientH - margin - btnH;
    for (int id : st.buttons) {
      CreateWindowExW(0, u"MessageBoxButton", ButtonText(id), WS_CHILD | WS_VISIBLE, x, y, btnW, btnH, box,
                      (HMENU)(UINT_PTR)id, nullptr, nullptr);
      x += btnW + gap;
    }
    ShowWindow(box, SW_SHOW);
    SetFocus(box);
    UpdateWindow(box);
    // Painted at once, since a scripted or unattended box returns without running a message loop.
    for (HWND b = GetWindow(box, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) UpdateWindow(b);
    {
      std::lock_guard lock(g_mbMu);
      if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
        scripted = true;
      }
    }
    Backend* be = CurrentBackend();
    bool interactive = g_interactive || (be && be->Interactive());
    if (!scripted && !interactive) answer = DefaultButton(type, st.buttons);
    if (!scripted && interactive) {
      MSG m;
      // No window filter is used, so the thread's other windows still paint and get their timers
      // while the box is up.
      while (!st.done) {
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0) {
          // The program is quitting: the box ends and the request stays.
          PostQuitMessage((int)m.wParam);
          break;
        }
        if (r < 0) break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
        // A handler may have destroyed the box; if done is not set by then, the answer is 0.
        if (!IsWindow(box)) break;
      }
      answer = st.done ? st.result : 0;
    }
    // Messages sent while the box is destroyed then find no state.
    SetWindowLongW(box, GWL_USERDATA, 0);
  }
  // Enabled before the box goes, because a disabled window cannot take over the activation.
  for (HWND h : disabled) EnableWindow(h, TRUE);
  if (box) DestroyWindow(box);
  // Handlers run by the loop may have destroyed either window. Activation comes first because it
  // can move the focus.
  if (IsWindow(prevActive)) SetActiveWindow(prevActive);
  if (IsWindow(prevFocus)) SetFocus(prevFocus);
  DeleteObject(st.font);
  {
    std::lock_guard lock(g_mbMu);
    g_records.push_back(MessageBoxRecord{cap, st.text, type, answer, scripted});
  }
  return answer;
}
