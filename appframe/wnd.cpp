// Windows of the layer: the handle map, the window and dialog procedures,
// message dispatch through the maps, commands, and dialog data exchange.
#include <map>
#include <mutex>

#include "appframe/appframe.h"

// Ties native window handles to CWnd objects and routes their messages. AfxWndProc and AfxDlgProc
// look the handle up in a shared map, and Deliver records the message in m_current before the
// object's message map is tried. CreateEx parks the object in t_creating so that the first message
// can claim the handle, while a dialog is paired at WM_INITDIALOG; WM_NCDESTROY undoes either
// pairing. Unhandled messages go to the window's previous procedure or back to the dialog manager.
// UpdateData runs the data exchange, which stops at the first failure.
CWnd* AfxTempWnd(HWND hwnd);  // core.cpp

namespace {

// Held for one lookup or change at a time and not while a message is handled, so handlers can
// create and destroy windows without a deadlock.
std::mutex g_mapMu;
std::map<HWND, CWnd*> g_permanent;
// The object whose window is being created. It is per thread because CreateWindowExW sends its
// first messages on the calling thread.
thread_local CWnd* t_creating = nullptr;
thread_local CWnd* t_inDefault = nullptr;  // a dialog passing a message to the dialog manager

void MapWindow(HWND h, CWnd* w) {
  std::lock_guard lock(g_mapMu);
  g_permanent[h] = w;
}

void UnmapWindow(HWND h) {
  std::lock_guard lock(g_mapMu);
  g_permanent.erase(h);
}

void RegisterLayerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = AFX_WND_CLASS;
    RegisterClassW(&wc);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // A system color given as a brush is its index plus one, since zero means no brush. The class
    // registered above has none.
    wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
    wc.lpszClassName = AFX_FRAME_OR_VIEW_CLASS;
    RegisterClassW(&wc);
  });
}

bool LayerClass(const TCHAR* cls) {
  // A class can be given as an atom instead of a pointer to text, and an atom must not be read as
  // a string.
  if (!cls || IS_INTRESOURCE(cls)) return false;
  const std::u16string c = cls;
  return c == AFX_WND_CLASS || c == AFX_FRAME_OR_VIEW_CLASS;
}

// Records what an update handler says, without touching menus or buttons.
class TestCmdUI : public CCmdUI {
 public:
  // Starts as TRUE so that a command without an update handler counts as enabled.
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(const TCHAR*) override {}
};

// Passes the message to the window after remembering it for Default.
LRESULT Deliver(CWnd* w, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  // Messages nest: if a WM_SIZE handler sends another message, the outer one is put back
  // afterwards, so a later Default in that handler still passes on WM_SIZE.
  MSG saved = w->m_current;
  w->m_current = MSG{w->m_hWnd, msg, wp, lp, 0, {0, 0}};
  LRESULT r = 0;
  if (handled)
    *handled = w->OnWndMsg(msg, wp, lp, &r);
  else
    r = w->WindowProc(msg, wp, lp);
  if (msg != WM_NCDESTROY) w->m_current = saved;
  return r;
}

}  // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}
const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT AfxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* w = CWnd::FromHandlePermanent(h);
  if (!w && t_creating) {
    w = t_creating;
    // Cleared before delivery, or a child window created by this message's handler would claim the
    // same object.
    t_creating = nullptr;
    w->m_hWnd = h;
    if (!w->m_pfnSuper) w->m_pfnSuper = DefWindowProcW;
    MapWindow(h, w);
  }
  if (!w) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = Deliver(w, msg, wp, lp, nullptr);
  // WM_NCDESTROY is a window's last message. PostNcDestroy comes after the unmapping and is the
  // last use of w, so an override may delete the object; the result is already in a local.
  if (msg == WM_NCDESTROY) {
    UnmapWindow(h);
    w->m_hWnd = nullptr;
    w->PostNcDestroy();
  }
  return r;
}

CWnd::~CWnd() {
  if (m_hWnd) {
    HWND h = m_hWnd;
    // An object that the map does not list for this handle leaves the window alone.
    if (FromHandlePermanent(h) == this) {
      // Unmapped first, so that messages sent during destruction do not reach an object already
      // being torn down. A subclassed control also gets its own procedure back, to clean up after
      // itself.
      UnmapWindow(h);
      m_hWnd = nullptr;
      if (m_pfnSuper && m_pfnSuper != DefWindowProcW) SetWindowLongW(h, GWL_WNDPROC, (LONG_PTR)m_pfnSuper);
      ::DestroyWindow(h);
    }
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard lock(g_mapMu);
  auto it = g_permanent.find(hwnd);
  return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  return AfxTempWnd(hwnd);
}

// Only pairs the object with the handle; the window procedure stays as it is. An object that
// already has a window is refused.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  m_hWnd = hwnd;
  MapWindow(hwnd, this);
  return TRUE;
}

// Ends the pairing without destroying the window; the caller gets the handle, or null if there was
// none.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) UnmapWindow(h);
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  // The object is mapped before the procedure is swapped, so AfxWndProc finds it from the first
  // redirected message. The old procedure is kept for DefWindowProc to call.
  m_pfnSuper = (WNDPROC)SetWindowLongW(hwnd, GWL_WNDPROC, (LONG_PTR)AfxWndProc);
  if (!m_pfnSuper) m_pfnSuper = DefWindowProcW;
  return TRUE;
}

// Overrides can change the creation data here, and returning FALSE makes CreateEx give up before a
// window exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    RegisterLayerClasses();
    cs.lpszClass = AFX_WND_CLASS;
  }
  return TRUE;
}

BOOL CWnd::Create(const TCHAR* className, const TCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const TCHAR* className, const TCHAR* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = (LONG)style;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  // For a child window the menu field carries the control id; other windows start without a menu.
  cs.hMenu = (style & WS_CHILD) ? (HMENU)(UINT_PTR)id : nullptr;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  // A desktop program's first frame sizes the display it shows on.
  if (!(cs.style & WS_CHILD) && !AfxGetMainWnd() && IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    plat::screen::SetDefaultSize(cs.cx, cs.cy);
  RegisterLayerClasses();
  // The layer's own classes call AfxWndProc from the start, so the object sees WM_CREATE. A window
  // of another class, such as a button, is subclassed only after creation and its object misses
  // the earlier messages.
  const bool ours = LayerClass(cs.lpszClass);
  CWnd* before = t_creating;
  if (ours) t_creating = this;
  HWND h = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                           cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Still set only if no message claimed the object, as when creation fails early. Left in place,
  // it would be bound to the next unmapped window whose message arrives.
  if (ours && t_creating == this) t_creating = before;
  if (!h) return FALSE;
  if (!ours) SubclassWindow(h);
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::ScreenToClient(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::GetWindowText(CString& out) const {
  const int n = ::GetWindowTextLengthW(m_hWnd);
  // One extra place for the closing zero: a title of 4 characters needs 5, and the resize then
  // cuts the string to the 4 copied.
  std::u16string s((size_t)std::max(0, n) + 1, u'\0');
  const int got = ::GetWindowTextW(m_hWnd, s.data(), (int)s.size());
  s.resize((size_t)std::max(0, got));
  out = CString(s);
}

int CWnd::MessageBox(const TCHAR* text, const TCHAR* caption, UINT type) {
  return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

HICON CWnd::SetIcon(HICON icon, BOOL big) { return (HICON)SendMessage(WM_SETICON, big ? 1 : 0, (LPARAM)icon); }

// TRUE reads the controls into the members, FALSE writes the members to the controls. The result
// is FALSE once an exchange has failed.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

void CWnd::DoDataExchange(CDataExchange* dx) { (void)dx; }

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  (void)msg;
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (!OnWndMsg(msg, wp, lp, &r)) r = DefWindowProc(msg, wp, lp);
  return r;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  LRESULT r = 0;
  if (msg == WM_COMMAND) {
    if (!OnCommand(wp, lp)) return FALSE;
  } else if (msg == WM_NOTIFY) {
    if (!OnNotify(wp, lp, &r)) return FALSE;
  } else {
    // GetMessageMap is virtual, so the search starts at the most derived class's map. Commands and
    // notifications take the branches above instead.
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), msg, 0, 0);
    if (!e) return FALSE;
    r = e->pfn(this, wp, lp, nullptr);
  }
  if (result) *result = r;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(m_pfnSuper ? m_pfnSuper : DefWindowProcW, m_hWnd, msg, wp, lp);
}

// Sends on the message as it arrived. Values a handler changed in its own parameters have no
// effect here.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp) {
  (void)lp;
  const UINT id = LOWORD(wp);
  UINT code = HIWORD(wp);
  if (code == 1 && !lp) code = CN_COMMAND;  // an accelerator
  if (code == CN_COMMAND) {
    // A command its update handler disables now is not carried out.
    TestCmdUI state;
    state.m_nID = id;
    OnCmdMsg(id, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE reports the command as handled, so neither the default procedure nor a dialog's
    // built-in OK and Cancel handling acts on it.
    if (!state.enabled) return TRUE;
  }
  return OnCmdMsg(id, (int)code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  (void)lp;
  (void)result;
  return FALSE;
}

CFrameWnd* CWnd::GetParentFrame() const {
  // Starts at the parent, so a frame does not find itself. Windows without a permanent object are
  // stepped over.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

int CWnd::OnCreate(LPCREATESTRUCT cs) {
  (void)cs;
  return (int)Default();
}
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR id) {
  (void)id;
  Default();
}
void CWnd::OnSize(UINT type, int cx, int cy) {
  (void)type, (void)cx, (void)cy;
  Default();
}
void CWnd::OnMove(int x, int y) {
  (void)x, (void)y;
  Default();
}
BOOL CWnd::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  return (BOOL)Default();
}
HCURSOR CWnd::OnQueryDragIcon() { return (HCURSOR)Default(); }
void CWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  (void)code, (void)pos, (void)bar;
  Default();
}
void CWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  (void)code, (void)pos, (void)bar;
  Default();
}
void CWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  (void)key, (void)repeat, (void)flags;
  Default();
}
void CWnd::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags, (void)point;
  Default();
}

// ---------------------------------------------------------------------------
// Dialogs

IMPLEMENT_DYNAMIC(CDialog, CWnd)

INT_PTR AfxDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // DoModal passes the object as the creation parameter. Messages before this one find no object
    // and are left to the dialog manager.
    CDialog* d = reinterpret_cast<CDialog*>(lp);
    if (!d) return FALSE;
    d->m_hWnd = h;
    d->m_pfnSuper = nullptr;
    MapWindow(h, d);
    MSG saved = d->m_current;
    d->m_current = MSG{h, msg, wp, lp, 0, {0, 0}};
    const BOOL r = d->OnInitDialog();
    d->m_current = saved;
    return r;
  }
  CWnd* w = CWnd::FromHandlePermanent(h);
  // DefDlgProcW calls this procedure again with the message it was given. FALSE lets it carry on
  // with its default action; delivering again would recurse without end.
  if (!w || t_inDefault == w) return FALSE;
  BOOL handled = FALSE;
  const LRESULT r = Deliver(w, msg, wp, lp, &handled);
  if (msg == WM_NCDESTROY) {
    UnmapWindow(h);
    w->m_hWnd = nullptr;
    w->PostNcDestroy();
    return FALSE;
  }
  if (!handled) return FALSE;
  // The dialog manager takes color message results straight from the return value. Others go
  // through DWLP_MSGRESULT, with TRUE meaning handled, if the handler has left the window in
  // existence.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return (INT_PTR)r;
  if (IsWindow(h)) SetWindowLongW(h, DWLP_MSGRESULT, r);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  return DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), parent, AfxDlgProc, (LPARAM)this);
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // On bad input the dialog stays open, with the focus on the control that failed.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wp, LPARAM lp) {
  // The message maps come first, so a handler for IDOK or IDCANCEL replaces the built-in action
  // below.
  if (CWnd::OnCommand(wp, lp)) return TRUE;
  if (HIWORD(wp) != BN_CLICKED) return FALSE;
  if (LOWORD(wp) == IDOK) {
    OnOK();
    return TRUE;
  }
  if (LOWORD(wp) == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* before = t_inDefault;
  t_inDefault = this;
  const LRESULT r = DefDlgProcW(m_hWnd, msg, wp, lp);
  // Restores the previous value rather than null, because one dialog's default handling can run
  // inside another's.
  t_inDefault = before;
  return r;
}

// ---------------------------------------------------------------------------
// Data exchange

HWND CDataExchange::PrepareCtrl(int id) {
  last_ = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  return last_;
}

void CDataExchange::Fail() {
  // The DDX functions return at once when this is set, so the focus stays on the first failing
  // control and later members are not changed.
  m_bFailed = TRUE;
  if (last_) ::SetFocus(last_);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (dx->m_bFailed) return;
  HWND c = dx->PrepareCtrl(id);
  if (!c) return dx->Fail();
  if (dx->m_bSaveAndValidate) {
    CWnd::FromHandle(c)->GetWindowText(value);
  } else {
    ::SetWindowTextW(c, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  HWND c = dx->PrepareCtrl(id);
  if (!c) return dx->Fail();
  if (!dx->m_bSaveAndValidate) {
    CString s;
    s.Format(u"%d", value);
    ::SetWindowTextW(c, s);
    return;
  }
  CString s;
  CWnd::FromHandle(c)->GetWindowText(s);
  s.Trim();
  const std::u16string& t = s.str();
  size_t i = 0;
  bool neg = false;
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) {
    neg = t[0] == u'-';
    i = 1;
  }
  long long v = 0;
  // Empty text or a lone sign has no digits and is refused.
  bool ok = i < t.size();
  for (; ok && i < t.size(); ++i) {
    // Checked after each digit, so v cannot overflow however long the text is. The bound is one
    // above the int maximum to admit -2147483648; the same digits without a minus are refused
    // below.
    if (t[i] < u'0' || t[i] > u'9') ok = false;
    else if ((v = v * 10 + (t[i] - u'0')) > 2147483648LL) ok = false;
  }
  if (ok && !neg && v > 2147483647LL) ok = false;
  if (!ok) {
    AfxMessageBox(u"Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
    return dx->Fail();
  }
  // Reached only by valid input, so a failure leaves the old value. For "-12", v goes 1, 12 and
  // the result is -12.
  value = (int)(neg ? -v : v);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  HWND c = dx->PrepareCtrl(id);
  if (!c) return dx->Fail();
  if (dx->m_bSaveAndValidate)
    value = (int)::SendMessageW(c, BM_GETCHECK, 0, 0);
  else
    ::SendMessageW(c, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  HWND c = dx->PrepareCtrl(id);
  if (!c) return dx->Fail();
  // The group: this button and the radio buttons after it up to the next WS_GROUP.
  std::vector<HWND> group{c};
  // The search wraps around within the group, so coming back to the first button ends it; the size
  // limit also bounds the loop.
  for (HWND n = ::GetNextDlgGroupItem(dx->m_pDlgWnd->m_hWnd, c, FALSE); n && n != c && group.size() < 64;
       n = ::GetNextDlgGroupItem(dx->m_pDlgWnd->m_hWnd, n, FALSE))
    group.push_back(n);
  if (dx->m_bSaveAndValidate) {
    // The value is a zero-based position in the group: 1 means the second button, and -1 means
    // none is checked. Writing -1 clears them all.
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (::SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = (int)i;
  } else {
    for (size_t i = 0; i < group.size(); ++i)
      ::SendMessageW(group[i], BM_SETCHECK, (int)i == value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}
