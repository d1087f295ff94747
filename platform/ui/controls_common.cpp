// Helpers shared by the standard controls, and their registration.
#include <algorithm>
#include <mutex>

#include "platform/ui/controls_internal.h"

namespace plat::ui {

// Registers the classes of the window system's own controls and gives their window procedures
// common drawing and messaging helpers. InitCommonControls and InitCommonControlsEx both end in
// RegisterStandardClasses, which runs the class modules' registration functions one time per
// process. A module may register through RegisterControlClass, which reserves one pointer of extra
// window bytes for the state that ControlState reads back. The drawing helpers work on the
// caller's DC and delete the brushes and pens they create.
void RegisterControlClass(const WCHAR* name, WNDPROC proc, UINT style) {
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.lpszClassName = name;
  RegisterSystemClass(wc);
}

bool RegisterStandardClasses() {
  static std::once_flag once;
  // A second thread waits here until the first has registered everything, so a return means that
  // the classes were set up, not merely begun.
  std::call_once(once, [] {
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterEditClass();
    RegisterStaticClass();
    RegisterListClasses();
    RegisterSmallControlClasses();
    RegisterShellClasses();
    RegisterCommonBarClasses();
  });
  return true;
}

std::vector<HWND> ChildrenInOrder(HWND parent) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  // Handles grow with each window made, so their order is the order of making.
  std::sort(v.begin(), v.end(), [](HWND a, HWND b) { return (UINT_PTR)a < (UINT_PTR)b; });
  return v;
}

void NotifyParent(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), (LPARAM)hwnd);
}

HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT ctlColorMessage) {
  // The default colours go into the DC before the message is sent, so the parent's handler can
  // replace them. Grey ink is set again afterwards, because a disabled control stays grey whatever
  // the parent chose.
  SetBkColor(hdc, kFace);
  SetTextColor(hdc, IsWindowEnabled(hwnd) ? kInk : kGreyInk);
  HWND parent = GetParent(hwnd);
  HBRUSH b = parent ? (HBRUSH)SendMessageW(parent, ctlColorMessage, (WPARAM)hdc, (LPARAM)hwnd) : nullptr;
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, kGreyInk);
  return b ? b : (HBRUSH)GetStockObject(WHITE_BRUSH);
}

HFONT ControlFont(HFONT set) { return set ? set : (HFONT)GetStockObject(SYSTEM_FONT); }

std::u16string WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One extra unit leaves room for the terminator; the resize then drops it and keeps just the
  // units copied.
  std::u16string s(n + 1, u'\0');
  const int got = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(got > 0 ? got : 0);
  return s;
}

void FillColor(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void FrameColor(HDC hdc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(hdc, &r, b);
  DeleteObject(b);
}

void DrawArrow(HDC hdc, const RECT& r, Arrow a, COLORREF c) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A quarter of the shorter side: a 16 by 20 rectangle gives 4, and tiny ones are held at 2 so
  // the triangle stays visible.
  int size = ((r.right - r.left) < (r.bottom - r.top) ? (r.right - r.left) : (r.bottom - r.top)) / 4;
  if (size < 2) size = 2;
  POINT p[3];
  switch (a) {
    case Arrow::Up: p[0] = {cx - size, cy + size / 2}; p[1] = {cx + size, cy + size / 2}; p[2] = {cx, cy - size / 2 - 1}; break;
    case Arrow::Down: p[0] = {cx - size, cy - size / 2}; p[1] = {cx + size, cy - size / 2}; p[2] = {cx, cy + size / 2 + 1}; break;
    case Arrow::Left: p[0] = {cx + size / 2, cy - size}; p[1] = {cx + size / 2, cy + size}; p[2] = {cx - size / 2 - 1, cy}; break;
    case Arrow::Right: p[0] = {cx - size / 2, cy - size}; p[1] = {cx - size / 2, cy + size}; p[2] = {cx + size / 2 + 1, cy}; break;
  }
  HBRUSH b = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, pen);
  Polygon(hdc, p, 3);
  // The old objects go back first, since a brush or pen must not be deleted while selected into a
  // DC.
  SelectObject(hdc, ob);
  SelectObject(hdc, op);
  DeleteObject(b);
  DeleteObject(pen);
}

}  // namespace plat::ui

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize < sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  return plat::ui::RegisterStandardClasses() ? TRUE : FALSE;
}

void InitCommonControls() { plat::ui::RegisterStandardClasses(); }
