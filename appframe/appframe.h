// The application layer of desktop programs: application, frame, views,
// document and template, dialogs with data exchange, bars, command routing
// through message maps, and the string, DC, GDI and geometry helpers.
// Texts are TCHAR (UTF-16); 8-bit texts convert through the desktop code page.
#pragma once

#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/desktop/desktop.h"
#include "platform/ui.h"

class CObject;
class CCmdTarget;
class CWnd;
class CDC;
class CView;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CScrollBar;  // never made: the window scroll bars are the view's own
class CArchive;    // never made: documents here save nothing

// ---------------------------------------------------------------------------
// Geometry

struct CPoint : POINT {
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

struct CSize : SIZE {
  CSize() : SIZE{0, 0} {}
  CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
  CSize(SIZE s) : SIZE(s) {}
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  operator LPRECT() { return this; }
  operator const RECT*() const { return this; }
};

// ---------------------------------------------------------------------------
// Strings

class CString {
 public:
  CString() = default;
  CString(const TCHAR* s) : s_(s ? s : u"") {}
  CString(const char* s);  // 8-bit desktop text
  CString(TCHAR c, int count) : s_(count > 0 ? (size_t)count : 0, c) {}
  CString(const std::u16string& s) : s_(s) {}

  int GetLength() const { return (int)s_.size(); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  operator const TCHAR*() const { return s_.c_str(); }
  TCHAR GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[(size_t)i] : 0; }
  TCHAR operator[](int i) const { return GetAt(i); }
  const std::u16string& str() const { return s_; }

  CString& operator=(const TCHAR* s) { s_ = s ? s : u""; return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(TCHAR c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
  int Compare(const TCHAR* o) const;
  int CompareNoCase(const TCHAR* o) const;

  // The string resource of the program's module; FALSE (and empty) when missing.
  BOOL LoadString(UINT id);
  // %d %i %u %x %X %c %s (TCHAR text) and %%, with flags '-' '0', width and an l size.
  void Format(const TCHAR* format, ...);
  CString Left(int n) const;
  CString Right(int n) const;
  CString Mid(int first, int count = -1) const;
  int Find(TCHAR c, int start = 0) const;
  int Find(const TCHAR* sub, int start = 0) const;
  int ReverseFind(TCHAR c) const;
  void MakeLower();
  void MakeUpper();
  void TrimLeft();
  void TrimRight();
  void Trim() { TrimRight(); TrimLeft(); }
  // A buffer of at least minLength characters; ReleaseBuffer(-1) ends it at its terminator.
  TCHAR* GetBuffer(int minLength);
  void ReleaseBuffer(int length = -1);
  std::string Ansi() const;  // in the desktop code page

 private:
  std::u16string s_;
};

// ---------------------------------------------------------------------------
// Run-time classes

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;
  CObject* CreateObject() const;  // NULL for a class without DECLARE_DYNCREATE
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(c) (&c::class##c)
#define DECLARE_DYNAMIC(c) \
 public:                   \
  static CRuntimeClass class##c; \
  CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(c) \
  DECLARE_DYNAMIC(c)         \
  static CObject* CreateObject();
#define IMPLEMENT_DYNAMIC(c, base) \
  CRuntimeClass c::class##c = {#c, (int)sizeof(c), nullptr, RUNTIME_CLASS(base)}; \
  CRuntimeClass* c::GetRuntimeClass() const { return RUNTIME_CLASS(c); }
#define IMPLEMENT_DYNCREATE(c, base) \
  CObject* c::CreateObject() { return new c; } \
  CRuntimeClass c::class##c = {#c, (int)sizeof(c), c::CreateObject, RUNTIME_CLASS(base)}; \
  CRuntimeClass* c::GetRuntimeClass() const { return RUNTIME_CLASS(c); }

class CObject {
 public:
  virtual ~CObject() = default;
  static CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
  virtual void Serialize(CArchive& ar);
};

// ---------------------------------------------------------------------------
// Message maps and commands

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)

// One entry: a window message (nCode 0), or WM_COMMAND with a command or
// notification code over the ids nID..nLastID. The thunk calls the member.
typedef LRESULT (*AFX_THUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, void* extra);
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_THUNK pfn;
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 public:
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                              \
    typedef theClass ThisClass;                                                  \
    typedef baseClass TheBaseClass;                                              \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                  \
  {0, 0, 0, 0, nullptr}};                                                  \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                             \
  }

#define AFX_ENTRY(msg, code, id, last, body) \
  {msg, code, id, last, [](CCmdTarget* t_, WPARAM wp_, LPARAM lp_, void* x_) -> LRESULT { \
     (void)wp_; (void)lp_; (void)x_; ThisClass* self_ = static_cast<ThisClass*>(t_); body }},
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self_->fn(); return 0;)
#define ON_COMMAND_RANGE(id, last, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, last, self_->fn((UINT)wp_); return 0;)
#define ON_UPDATE_COMMAND_UI(id, fn) \
  AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, self_->fn(static_cast<CCmdUI*>(x_)); return 0;)
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, code, id, id, self_->fn(); return 0;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_MESSAGE(msg, fn) AFX_ENTRY(msg, 0, 0, 0, return self_->fn(wp_, lp_);)
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, 0, 0, return self_->OnCreate((LPCREATESTRUCT)lp_);)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, self_->OnDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, self_->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, self_->OnPaint(); return 0;)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, 0, self_->OnTimer((UINT_PTR)wp_); return 0;)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, 0, 0, self_->OnSize((UINT)wp_, (short)LOWORD(lp_), (short)HIWORD(lp_)); return 0;)
#define ON_WM_MOVE() AFX_ENTRY(WM_MOVE, 0, 0, 0, self_->OnMove((short)LOWORD(lp_), (short)HIWORD(lp_)); return 0;)
#define ON_WM_ERASEBKGND() AFX_ENTRY(WM_ERASEBKGND, 0, 0, 0, return self_->OnEraseBkgnd(CDC::FromHandle((HDC)wp_));)
#define ON_WM_QUERYDRAGICON() AFX_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, return (LRESULT)self_->OnQueryDragIcon();)
#define ON_WM_VSCROLL() \
  AFX_ENTRY(WM_VSCROLL, 0, 0, 0, self_->OnVScroll(LOWORD(wp_), (short)HIWORD(wp_), (CScrollBar*)nullptr); return 0;)
#define ON_WM_HSCROLL() \
  AFX_ENTRY(WM_HSCROLL, 0, 0, 0, self_->OnHScroll(LOWORD(wp_), (short)HIWORD(wp_), (CScrollBar*)nullptr); return 0;)
#define ON_WM_KEYDOWN() \
  AFX_ENTRY(WM_KEYDOWN, 0, 0, 0, self_->OnKeyDown((UINT)wp_, LOWORD(lp_), HIWORD(lp_)); return 0;)
#define ON_WM_LBUTTONDOWN() \
  AFX_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, self_->OnLButtonDown((UINT)wp_, CPoint((short)LOWORD(lp_), (short)HIWORD(lp_))); return 0;)

#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_SETICON
#define WM_SETICON 0x0080
#endif

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Carries out (CN_COMMAND), updates (CN_UPDATE_COMMAND_UI, extra a CCmdUI)
  // or, with handlerInfo, only looks for the handler of a command.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  // The entry for a message (code 0) or a command, searching the base maps.
  static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT msg, UINT code, UINT id);
};

// The state of one menu item or toolbar button in the command-update pass.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  HMENU m_hMenu = nullptr;    // the popup of a menu item
  CWnd* m_pOther = nullptr;   // the toolbar of a button
  BOOL m_bEnableChanged = FALSE;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetText(const TCHAR* text);
  // Asks target's update handler; without one, an item without a command
  // handler is disabled when disableIfNoHandler.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// ---------------------------------------------------------------------------
// GDI objects and device contexts

class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  HGDIOBJ m_hObject = nullptr;
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() override { DeleteObject(); }
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);  // not deleted later
  int GetObject(int size, void* out) const { return ::GetObjectW(m_hObject, size, out); }

 protected:
  bool stock_ = false;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  operator HPEN() const { return (HPEN)m_hObject; }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, const TCHAR* face);
  operator HFONT() const { return (HFONT)m_hObject; }
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id);  // a bitmap resource of the program's module
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  HDC m_hDC = nullptr;
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  ~CDC() override;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // A wrapper of a DC owned elsewhere, valid until the application's next idle time.
  static CDC* FromHandle(HDC hdc);
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  // Each returns the object it replaced, as a wrapper valid until the next idle time.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  CGdiObject* SelectStockObject(int index);

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const;
  void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, (HBRUSH)brush->m_hObject); }
  void FillSolidRect(const RECT* r, COLORREF c);
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL TextOut(int x, int y, const CString& s) { return ::TextOutW(m_hDC, x, y, s, s.GetLength()); }
  int DrawText(const CString& s, RECT* r, UINT format) { return ::DrawTextW(m_hDC, s, s.GetLength(), r, format); }
  CSize GetTextExtent(const CString& s) const;
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
  }
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  HWND hwnd_;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND hwnd_;
};

// Frees the wrappers FromHandle and SelectObject handed out (at idle time).
void AfxDeleteTempObjects();

// ---------------------------------------------------------------------------
// Windows

typedef CREATESTRUCTW CREATESTRUCT;
typedef CREATESTRUCTW* LPCREATESTRUCT;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_REBAR 0xE804
#define AFX_IDW_PANE_FIRST 0xE900

// Window classes the layer registers for its windows.
#define AFX_WND_CLASS u"AfxWnd"
#define AFX_FRAME_OR_VIEW_CLASS u"AfxFrameOrView"

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  HWND m_hWnd = nullptr;
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object of a window made by this layer, else a wrapper valid until the next idle time.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes a window made elsewhere (a control) through this object's message map.
  BOOL SubclassWindow(HWND hwnd);

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL Create(const TCHAR* className, const TCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, CCreateContext* context = nullptr);
  BOOL CreateEx(DWORD exStyle, const TCHAR* className, const TCHAR* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  BOOL RedrawWindow(const RECT* r = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN) {
    return ::RedrawWindow(m_hWnd, r, nullptr, flags);
  }
  void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
  void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(RECT* r) const;
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(const RECT* r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
  void SetWindowText(const TCHAR* text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE); }
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
  int MessageBox(const TCHAR* text, const TCHAR* caption = nullptr, UINT type = MB_OK);
  CDC* GetDC();
  int ReleaseDC(CDC* dc);
  HICON SetIcon(HICON icon, BOOL big);

  // Dialog data exchange: TRUE reads the controls into the members.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* dx);

  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual BOOL OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default();  // the default handling of the message in progress
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
  virtual void PostNcDestroy() {}
  CFrameWnd* GetParentFrame() const;

  // Handlers the message-map entries call; each does the default handling.
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnClose();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  BOOL OnEraseBkgnd(CDC* dc);
  HCURSOR OnQueryDragIcon();
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnLButtonDown(UINT flags, CPoint point);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 public:
  WNDPROC m_pfnSuper = nullptr;  // the class's own procedure of a subclassed control
  MSG m_current{};               // the message in progress, for Default
};

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ---------------------------------------------------------------------------
// Dialogs and data exchange

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;
  HWND PrepareCtrl(int id);  // the control, remembered for Fail
  void Fail();               // the exchange stops; the control gets the focus

 private:
  HWND last_ = nullptr;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);  // refuses text that is not a number
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);  // index in the group starting at id, -1 none

INT_PTR AfxDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  virtual BOOL OnInitDialog();  // exchanges the members into the controls
  virtual void OnOK();          // exchanges the controls into the members, then ends with IDOK
  virtual void OnCancel();
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
};

// ---------------------------------------------------------------------------
// Bars and image lists

// Bar styles kept by the bar objects (not window styles).
#define CBRS_ALIGN_TOP 0x1000
#define CBRS_ALIGN_BOTTOM 0x4000
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020
#define CBRS_SIZE_DYNAMIC 0x0400
#define CBRS_GRIPPER 0x0040
#define ID_SEPARATOR 0
#define RBBS_GRIPPERALWAYS 0x0080
#define RBBS_FIXEDBMP 0x0020

class CImageList : public CObject {
 public:
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList() override { DeleteImageList(); }
  operator HIMAGELIST() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // cx-wide images of a bitmap resource with mask as the transparent colour.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  int Add(CBitmap* bitmap, COLORREF mask);
  BOOL Draw(CDC* dc, int image, POINT at, UINT style) { return ImageList_Draw(m_hImageList, image, *dc, at.x, at.y, style); }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL DeleteImageList();
};

class CToolBar : public CWnd {
  DECLARE_DYNAMIC(CToolBar)
 public:
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                UINT id = AFX_IDW_TOOLBAR);
  // Buttons with these commands (ID_SEPARATOR: a gap), image i for the i-th button.
  BOOL SetButtons(const UINT* ids, int count);
  BOOL SetButtonText(int index, const TCHAR* text);
  void SetSizes(SIZE button, SIZE image);
  void SetBarStyle(DWORD style);
  DWORD GetBarStyle() const { return m_dwStyle; }
  int CommandToIndex(UINT id) const { return (int)SendMessage(TB_COMMANDTOINDEX, id); }
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* r) const { SendMessage(TB_GETITEMRECT, (WPARAM)index, (LPARAM)r); }
  int GetCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
  // Runs the command-update pass over the buttons.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

 private:
  void Fit();
  DWORD m_dwStyle = 0;
};

class CReBar : public CWnd {
  DECLARE_DYNAMIC(CReBar)
 public:
  using CWnd::Create;
  BOOL Create(CWnd* parent, DWORD ctrlStyle = RBS_BANDBORDERS,
              DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
              UINT id = AFX_IDW_REBAR);
  // A band holding bar, sized to the bar's window.
  BOOL AddBar(CWnd* bar, const TCHAR* text = nullptr, CBitmap* background = nullptr,
              DWORD style = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
  // A band with its sizes given (REBARBANDINFOW, RBBIM_* in fMask).
  BOOL InsertBand(UINT index, REBARBANDINFOW* info) { return (BOOL)SendMessage(RB_INSERTBANDW, index, (LPARAM)info); }
};

class CStatusBar : public CWnd {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  using CWnd::Create;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // One pane is shown; ids name the panes' texts (ID_SEPARATOR: none).
  BOOL SetIndicators(const UINT* ids, int count);
  BOOL SetPaneText(int index, const TCHAR* text, BOOL update = TRUE);
  void GetPaneText(int index, CString& out) const;
};

// ---------------------------------------------------------------------------
// Frames, views, documents and templates

#define FWS_ADDTOTITLE 0x00008000L

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;
  // Makes the frame with the menu, the accelerators and the title (string)
  // of resource id; the context's view class becomes the client view.
  BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                 CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view);
  CDocument* GetActiveDocument() const;
  virtual void RecalcLayout(BOOL notify = TRUE);
  // The caption: "document title - frame title" (with FWS_ADDTOTITLE).
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void SetTitle(const TCHAR* title);
  CString GetTitle() const { return m_strTitle; }
  // The status bar's text, or the prompt (the part before "\n") of string id.
  void SetMessageText(const TCHAR* text);
  void SetMessageText(UINT id);
  CWnd* GetMessageBar() const;
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  // The command-update pass over the toolbars (idle time).
  void OnIdleUpdateCmdUI();
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;
  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;
  bool* m_pDestroyed = nullptr;  // set when the window goes and the object with it

  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnDestroy();

 protected:
  CView* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  CString m_strTitle;
  CView* m_pViewActive = nullptr;
  void ShowPrompt(UINT id);
  void EndPrompt();
  UINT m_nIDResource = 0;
  bool addToTitle_ = true;
  CString savedText_;  // the status text under a menu prompt
  bool prompting_ = false;
  DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC* dc) { (void)dc; }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void PostNcDestroy() override { delete this; }
  ~CView() override;

  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();

 protected:
  CDocument* m_pDocument = nullptr;
  friend class CDocument;
  DECLARE_MESSAGE_MAP()
};

#define MM_TEXT 1

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  static const SIZE sizeDefault;
  // Total, page and line sizes in pixels (MM_TEXT); the default page is a
  // tenth of the total and the default line a tenth of the page.
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  CPoint GetScrollPosition() const { return m_pos; }
  CSize GetTotalSize() const { return m_total; }
  // Scrolls so that pt is the top-left corner, kept within the content.
  void ScrollToPosition(POINT pt);
  void OnPrepareDC(CDC* dc) override;

  void OnSize(UINT type, int cx, int cy);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

 protected:
  void UpdateBars();
  int m_nMapMode = 0;
  CSize m_total, m_page, m_line;
  CSize pageSet_, lineSet_;
  CPoint m_pos;
  bool updating_ = false;
  DECLARE_MESSAGE_MAP()
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  ~CDocument() override;
  const CString& GetTitle() const { return m_strTitle; }
  // Sets the title and shows it in the frames of the views.
  virtual void SetTitle(const TCHAR* title);
  virtual BOOL OnNewDocument();
  virtual void DeleteContents() {}
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  BOOL IsModified() const { return m_bModified; }
  void AddView(CView* view);
  void RemoveView(CView* view);
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  const std::vector<CView*>& Views() const { return m_viewList; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  CDocTemplate* m_pDocTemplate = nullptr;

 protected:
  CString m_strTitle;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_viewList;
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  CDocTemplate(UINT id, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  // Part n of the template string ("\n" between parts); FALSE when it is empty.
  BOOL GetDocString(CString& out, DocStringIndex index) const;
  virtual CDocument* OpenDocumentFile(const TCHAR* path, BOOL makeVisible = TRUE) = 0;
  UINT m_nIDResource;

 protected:
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT id, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
      : CDocTemplate(id, docClass, frameClass, viewClass) {}
  ~CSingleDocTemplate() override;
  // The one document, made with its frame and view at the first call and
  // made new again later; NULL when the frame or the document fails.
  CDocument* OpenDocumentFile(const TCHAR* path, BOOL makeVisible = TRUE) override;
  CDocument* GetDocument() const { return m_pOnlyDoc; }

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

// ---------------------------------------------------------------------------
// Application, command line, helpers

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
  CString m_strFileName;
  // One argument: a flag (after '/' or '-', without it) or a parameter.
  virtual void ParseParam(const TCHAR* param, BOOL flag, BOOL last);
};

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP 0xE146
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(const TCHAR* appName = nullptr);
  ~CWinApp() override;
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return m_nExitCode; }
  // The message loop: idle passes while the queue is empty; the WM_QUIT code.
  virtual int Run();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG* msg);
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  void AddDocTemplate(CDocTemplate* tmpl);  // owned by the application
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  void SetRegistryKey(const TCHAR* company);
  // Reads the recent-file list (at most maxFiles names) under the registry key.
  void LoadStdProfileSettings(UINT maxFiles = 4);
  const std::vector<CString>& RecentFiles() const { return m_recentFiles; }
  BOOL Enable3dControlsStatic() { return TRUE; }  // every dialog control here is drawn flat
  void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);
  HCURSOR LoadStandardCursor(const TCHAR* id) const { return ::LoadCursorW(nullptr, id); }
  HICON LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

  void OnFileNew();
  void OnFileOpen();  // the document holds no file: a fresh document
  void OnAppExit();
  void OnHelp();

  HINSTANCE m_hInstance = nullptr;
  CString m_pszAppName;
  CString m_pszRegistryKey;
  CString m_pszProfileName;
  CString m_pszHelpFilePath;
  CString m_lpCmdLine;
  CWnd* m_pMainWnd = nullptr;
  int m_nExitCode = 0;  // of WM_QUIT

 protected:
  std::vector<CDocTemplate*> m_templates;
  std::vector<CString> m_recentFiles;
  UINT m_nMaxMRU = 0;
  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
CWnd* AfxGetMainWnd();
const TCHAR* AfxGetAppName();
// The program's start: module, command line, the application's InitInstance
// and Run; the exit code.
int AfxWinMain(HINSTANCE inst, HINSTANCE prev, LPWSTR cmdLine, int show);
// Sets the application's module and command line (done by AfxWinMain; tests call it).
BOOL AfxWinInit(HINSTANCE inst, const TCHAR* cmdLine);
void AfxEnableControlContainer();  // controls are plain windows here: nothing to start
int AfxMessageBox(const TCHAR* text, UINT type = MB_OK);
int AfxMessageBox(UINT textId, UINT type = MB_OK);

// The wait cursor while the object lives.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();

 private:
  HCURSOR old_ = nullptr;
};

// A desktop program's screen: its frame's size on the display; tests take a larger one.
constexpr int kDesktopTestScreenWidth = 800;
constexpr int kDesktopTestScreenHeight = 600;
