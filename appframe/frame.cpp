// Frames, views, the scroll view, documents, the single-document template,
// the application and its command line.
#include <algorithm>

#include "appframe/appframe.h"

namespace {

// The one application object. The CWinApp constructor sets it and the destructor clears it.
CWinApp* g_app = nullptr;

// On failure this is an empty string, which matches none of the bar classes in RecalcLayout.
std::u16string ClassOf(HWND h) {
  WCHAR buf[64];
  const int n = GetClassNameW(h, buf, 64);
  return std::u16string(buf, n > 0 ? (size_t)n : 0);
}

// Part n of a text with "\n" between its parts.
CString Part(const CString& s, int n) {
  // Each pass moves start behind one more line break. For "a\nb\nc" and part 1, start becomes 2
  // and the next break is at 3, which gives "b". A part that is not there comes back empty, so
  // callers test IsEmpty.
  int start = 0;
  for (int i = 0; i < n; ++i) {
    const int nl = s.Find(u'\n', start);
    if (nl < 0) return CString();
    start = nl + 1;
  }
  const int end = s.Find(u'\n', start);
  return s.Mid(start, end < 0 ? -1 : end - start);
}

// Lists a window before its own children. The depth limit bounds the recursion.
void Descendants(HWND h, std::vector<HWND>* out, int depth) {
  if (depth > 16) return;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out->push_back(c);
    Descendants(c, out, depth + 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  // OnCreate runs inside CreateEx below and loads the menu by this id, so it must be set first.
  m_nIDResource = id;
  CString title;
  // The string resource holds several parts split by line breaks; the first is the window title.
  // Without a string the application name is used.
  if (title.LoadString(id)) title = Part(title, 0);
  m_strTitle = title.IsEmpty() ? CString(AfxGetAppName()) : title;
  m_hAccelTable = LoadAcceleratorsW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
  // FWS_ADDTOTITLE is meant for the frame, not for the window system, so it is remembered in
  // addToTitle_ and removed from the window style.
  const DWORD ws = style & ~(DWORD)FWS_ADDTOTITLE;
  addToTitle_ = (style & FWS_ADDTOTITLE) != 0;
  // After a failed creation the frame may already have deleted itself in PostNcDestroy, so no
  // member is touched on this path.
  if (!CreateEx(0, nullptr, m_strTitle, ws, CRect(0, 0, 400, 300), parent, 0, context)) return FALSE;
  OnUpdateFrameTitle(TRUE);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AFX_FRAME_OR_VIEW_CLASS;
  cs.style |= WS_CLIPCHILDREN;
  return TRUE;
}

// The frame frees itself with its window, so it must be allocated with new and must not be deleted
// while the window exists. Setting the flag first tells OpenDocumentFile that its pointer is gone.
void CFrameWnd::PostNcDestroy() {
  if (m_pDestroyed) *m_pDestroyed = true;
  delete this;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (m_nIDResource)
    if (HMENU menu = LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDResource))) ::SetMenu(m_hWnd, menu);
  CCreateContext* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  // Returning -1 makes the window creation fail, so LoadFrame reports FALSE when the view could
  // not be made.
  if (ctx && ctx->m_pNewViewClass && !CreateView(ctx)) return -1;
  return 0;
}

// Creates a view through its run-time class and makes it a child of this frame. The context is
// passed on so that CView::OnCreate can join the document.
CView* CFrameWnd::CreateView(CCreateContext* ctx, UINT id) {
  CObject* o = ctx->m_pNewViewClass->CreateObject();
  CView* v = dynamic_cast<CView*>(o);
  if (!v) {
    // The class made something that is not a view, and nobody else owns it.
    delete o;
    return nullptr;
  }
  bool made = false;
  if (!v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, ctx)) {
    made = v->m_hWnd != nullptr;
    if (!made) delete v;
    return nullptr;
  }
  // The first view becomes the active one; later views do not take its place.
  if (!m_pViewActive) m_pViewActive = v;
  RecalcLayout();
  return v;
}

void CFrameWnd::SetActiveView(CView* view) { m_pViewActive = view; }

CDocument* CFrameWnd::GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

// Shares out the client area in child order. Toolbars and rebars stack from the top, status bars
// from the bottom, and the main pane gets what is left. With a height of 300, a toolbar of 30 and
// a status bar of 20, the pane starts at 30 and is 250 high.
void CFrameWnd::RecalcLayout(BOOL notify) {
  (void)notify;
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  int top = c.top, bottom = c.bottom;
  HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // Hidden bars take no room. The pane waits until the bars have been placed, because its size
    // depends on them.
    if (!(::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) || h == pane) continue;
    const std::u16string cls = ClassOf(h);
    RECT r;
    ::GetWindowRect(h, &r);
    int height = r.bottom - r.top;
    // A rebar is as high as its rows of bands, which may differ from the current height of its
    // window.
    if (cls == REBARCLASSNAMEW) height = (int)::SendMessageW(h, RB_GETBARHEIGHT, 0, 0);
    if (cls == REBARCLASSNAMEW || cls == TOOLBARCLASSNAMEW) {
      ::MoveWindow(h, c.left, top, c.Width(), height, TRUE);
      top += height;
    } else if (cls == STATUSCLASSNAMEW) {
      bottom -= height;
      ::MoveWindow(h, c.left, bottom, c.Width(), height, TRUE);
    }
  }
  // In a very small window the bars can need more than there is, so the height stops at 0.
  if (pane) ::MoveWindow(pane, c.left, top, c.Width(), std::max(0, bottom - top), TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!m_hWnd) return;
  CString caption = m_strTitle;
  CDocument* doc = GetActiveDocument();
  // With a document "Notes" in a program "Editor" the caption is "Notes - Editor". The frame title
  // stands alone if the caller or the frame's style does not ask for more, or if the document has
  // no title.
  if (addToTitle && addToTitle_ && doc && !doc->GetTitle().IsEmpty()) caption = doc->GetTitle() + u" - " + m_strTitle;
  CString now;
  GetWindowText(now);
  // Setting an unchanged caption would just redraw the title bar.
  if (now != caption) SetWindowText(caption);
}

void CFrameWnd::SetTitle(const TCHAR* title) {
  m_strTitle = title;
  OnUpdateFrameTitle(TRUE);
}

CWnd* CFrameWnd::GetMessageBar() const {
  HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR) : nullptr;
  return h ? CWnd::FromHandle(h) : nullptr;
}

void CFrameWnd::SetMessageText(const TCHAR* text) {
  // This text replaces a running prompt, so a later EndPrompt must not put the older saved text
  // back over it.
  prompting_ = false;
  if (CWnd* bar = GetMessageBar()) bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT id) {
  CString s;
  s.LoadString(id);
  // The first part of a command's string is its status bar text; OnNotify uses the second for the
  // tooltip.
  SetMessageText(Part(s, 0));
}

// Shows the help text of a menu item or a button for as long as it is highlighted.
void CFrameWnd::ShowPrompt(UINT id) {
  CWnd* bar = GetMessageBar();
  if (!bar) return;
  CString s;
  // A command without a string gets no prompt, and one left from the previous item is taken down.
  if (!s.LoadString(id)) return EndPrompt();
  // The bar's own text is saved just at the first of a run of prompts. Moving from "Ready" through
  // two items and then ending brings back "Ready", not the text of the first item.
  if (!prompting_) bar->GetWindowText(savedText_);
  prompting_ = true;
  bar->SetWindowText(Part(s, 0));
}

void CFrameWnd::EndPrompt() {
  if (!prompting_) return;
  prompting_ = false;
  if (CWnd* bar = GetMessageBar()) bar->SetWindowText(savedText_);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  // A frame without an active view takes the document's first one, so the caption and the command
  // route work from the start.
  if (!m_pViewActive && doc && !doc->Views().empty()) m_pViewActive = doc->Views().front();
  if (doc) {
    // Works on a copy, because a view may add or remove views while it is being updated.
    std::vector<CView*> views = doc->Views();
    for (CView* v : views) v->OnInitialUpdate();
  }
  OnUpdateFrameTitle(TRUE);
  if (makeVisible) {
    ShowWindow(SW_SHOW);
    UpdateWindow();
  }
}

// Walks the whole tree of child windows, so toolbars inside a rebar are found as well. Handles are
// collected first, because update handlers run in the second loop and could change the tree.
void CFrameWnd::OnIdleUpdateCmdUI() {
  if (!m_hWnd) return;
  std::vector<HWND> all;
  Descendants(m_hWnd, &all, 0);
  for (HWND h : all)
    if (CToolBar* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(h))) bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
}

// CWinApp::PreTranslateMessage comes here while it walks up the parents, so the accelerators work
// when a child has the focus. TRUE means the key is used up and must not be dispatched.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
      TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg))
    return TRUE;
  return FALSE;
}

// The route of a command: the active view, which also asks its document and template, then the
// frame, then the application. The first that handles it ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, info)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  return g_app && g_app->OnCmdMsg(id, code, extra, info);
}

BOOL CFrameWnd::OnCommand(WPARAM wp, LPARAM lp) { return CWnd::OnCommand(wp, lp); }

// Serves toolbar notifications: highlighted buttons drive the status bar prompt and tooltips get
// their text. The rest goes to the base class.
BOOL CFrameWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
  const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
  if (!n) return FALSE;
  if (n->code == TBN_HOTITEMCHANGE) {
    const NMTBHOTITEM* hot = reinterpret_cast<const NMTBHOTITEM*>(lp);
    CToolBar* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(n->hwndFrom));
    if (bar && (bar->GetBarStyle() & CBRS_FLYBY)) {
      // An id of 0 means that no button is highlighted any more.
      if (hot->idNew)
        ShowPrompt((UINT)hot->idNew);
      else
        EndPrompt();
    }
    // FALSE leaves the change of highlight to the control; the prompt is just a side effect.
    return FALSE;
  }
  if (n->code == TTN_GETDISPINFOW) {
    NMTTDISPINFOW* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
    CString s;
    // Here idFrom is the button's command id, which is also the id of its string.
    if (!s.LoadString((UINT)n->idFrom)) return FALSE;
    // For "Open a file\nOpen" the tooltip is "Open". Without a second part no tooltip text is
    // supplied.
    const CString tip = Part(s, 1);
    if (tip.IsEmpty()) return FALSE;
    // szText has 80 places, so 79 characters and the terminator fit.
    const int len = std::min(tip.GetLength(), 79);
    std::copy(tip.str().begin(), tip.str().begin() + len, di->szText);
    di->szText[len] = 0;
    if (result) *result = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wp, lp, result);
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The items are brought up to date just before the popup appears. Toolbars are refreshed on idle
  // instead.
  if (msg == WM_INITMENUPOPUP) {
    HMENU popup = (HMENU)wp;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count && i < 256; ++i) {
      const UINT id = GetMenuItemID(popup, i);
      if (id == 0 || id == 0xFFFFFFFFu) continue;  // separators and popups
      CCmdUI ui;
      ui.m_nID = id;
      // The position is needed because CCmdUI changes menu items by position.
      ui.m_nIndex = (UINT)i;
      ui.m_hMenu = popup;
      ui.DoUpdate(this, m_bAutoMenuEnable);
    }
    return 0;
  }
  if (msg == WM_MENUSELECT) {
    const UINT id = LOWORD(wp), flags = HIWORD(wp);
    // Flags of 0xFFFF with no menu handle tell that the menu was closed, so the saved status text
    // comes back.
    if (flags == 0xFFFF && !lp)
      EndPrompt();
    else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id)
      ShowPrompt(id);
    return 0;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  (void)cx, (void)cy;
  // A minimized frame has no usable client area, and its layout is best left as it was for the
  // restore.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnDestroy() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = nullptr;
  // Just the main window ends the program. The pointer is cleared because the frame deletes itself
  // soon after, in PostNcDestroy.
  if (g_app && g_app->m_pMainWnd == this) {
    g_app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
}

// ---------------------------------------------------------------------------
// Views

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView() {
  // Takes the view off the document's list. The CDocument destructor clears the opposite link, so
  // view and document can be destroyed in either order.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AFX_FRAME_OR_VIEW_CLASS;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  cs.style |= WS_CLIPCHILDREN;
  return TRUE;
}

// Joins the document named in the creation context. Later updates and the command route both
// depend on this link.
int CView::OnCreate(LPCREATESTRUCT cs) {
  CCreateContext* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // This must come before drawing: CScrollView shifts the origin here, so OnDraw can use document
  // coordinates.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// The default repaints the whole view. A derived view can use the hint to repaint less.
void CView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  (void)sender, (void)hint, (void)hintObject;
  Invalidate(TRUE);
}

// The view's own handlers come first and those of its document second.
BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

// ---------------------------------------------------------------------------
// Scroll view

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

// Sets the content size and the scroll steps. A page or line of 0 is derived: a total height of
// 1000 gives a page of 100 and a line of 10. Each derived step is at least 1, so small content
// still scrolls.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  m_nMapMode = mapMode;
  m_total = CSize(std::max(0, (int)total.cx), std::max(0, (int)total.cy));
  pageSet_ = page;
  lineSet_ = line;
  m_page = CSize(page.cx > 0 ? page.cx : std::max(1, (int)m_total.cx / 10), page.cy > 0 ? page.cy : std::max(1, (int)m_total.cy / 10));
  m_line = CSize(line.cx > 0 ? line.cx : std::max(1, (int)m_page.cx / 10), line.cy > 0 ? line.cy : std::max(1, (int)m_page.cy / 10));
  UpdateBars();
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar changes the client size, which sends WM_SIZE and leads back here
  // through OnSize. The flag stops that recursion.
  if (!m_hWnd || updating_) return;
  updating_ = true;
  // The client area without bars decides which bars the content needs.
  CRect c;
  GetClientRect(&c);
  const DWORD style = GetStyle();
  // Each visible bar counts as 16 pixels and is added back, so the decision does not depend on
  // which bars are shown now.
  int w = c.Width() + ((style & WS_VSCROLL) ? 16 : 0), h = c.Height() + ((style & WS_HSCROLL) ? 16 : 0);
  // One bar can make the other necessary. With room for 300 by 200 and content of 290 by 250, the
  // vertical bar is needed; that leaves a width of 284, so the horizontal one is needed too.
  bool needV = m_total.cy > h, needH = m_total.cx > w - (needV ? 16 : 0);
  // The same in the other direction: a horizontal bar takes 16 from the height. One check is
  // enough, because needH is already true here.
  if (needH && !needV) needV = m_total.cy > h - 16;
  ShowScrollBar(m_hWnd, SB_VERT, needV);
  ShowScrollBar(m_hWnd, SB_HORZ, needH);
  // The bars now shown have changed the client area, and the page sizes below must use the new
  // one.
  GetClientRect(&c);
  // The range ends at total - 1 because the control counts the page as part of it. For a height of
  // 500 and a page of 200 the thumb stops at 499 - 200 + 1 = 300, the same limit as in
  // ScrollToPosition.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, (int)m_total.cy - 1), (UINT)c.Height(), 0, 0};
  const CPoint want = m_pos;
  si.nPos = want.y;
  SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  si.nMax = std::max(0, (int)m_total.cx - 1);
  si.nPage = (UINT)c.Width();
  si.nPos = want.x;
  SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  updating_ = false;
  // A larger window may leave the old position beyond the new limit. This call clamps it and moves
  // the picture, and it follows the flag because the work on the bars is done.
  ScrollToPosition(want);
}

// Moves the view to a point in the content. The point is clamped so that the last screenful is the
// furthest one, and content smaller than the window stays at 0.
void CScrollView::ScrollToPosition(POINT pt) {
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  const CPoint to(std::clamp((int)pt.x, 0, std::max(0, (int)m_total.cx - c.Width())),
                  std::clamp((int)pt.y, 0, std::max(0, (int)m_total.cy - c.Height())));
  const CPoint from = m_pos;
  // Stored before the window scrolls, so that the repaint that follows draws with the new origin.
  m_pos = to;
  SetScrollPos(m_hWnd, SB_HORZ, to.x, TRUE);
  SetScrollPos(m_hWnd, SB_VERT, to.y, TRUE);
  // Moves the pixels already drawn and leaves just the uncovered strip to be painted. Going from 0
  // to 20 gives an offset of -20, so the picture moves up.
  if (!(from == to)) ScrollWindow(m_hWnd, from.x - to.x, from.y - to.y, nullptr, nullptr);
}

// At position 40 the origin is -40, so the content at y 40 appears at the top edge of the window.
void CScrollView::OnPrepareDC(CDC* dc) { dc->SetViewportOrg(-m_pos.x, -m_pos.y); }

void CScrollView::OnSize(UINT type, int cx, int cy) {
  (void)type, (void)cx, (void)cy;
  UpdateBars();
}

namespace {
// Works out the new position for one axis. It does no clamping, since ScrollToPosition does:
// SB_BOTTOM may return the full size and SB_LINEUP at 0 a negative value. The horizontal codes
// have the same numbers, so both axes share it.
int Step(UINT code, UINT pos, int at, int line, int page, int end) {
  switch (code) {
    case SB_LINEUP: return at - line;
    case SB_LINEDOWN: return at + line;
    case SB_PAGEUP: return at - page;
    case SB_PAGEDOWN: return at + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return end;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return (int)pos;
  }
  // Other codes, such as the end of scrolling, leave the position alone.
  return at;
}
}  // namespace

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  (void)bar;
  ScrollToPosition(CPoint(m_pos.x, Step(code, pos, m_pos.y, m_line.cy, m_page.cy, m_total.cy)));
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  (void)bar;
  ScrollToPosition(CPoint(Step(code, pos, m_pos.x, m_line.cx, m_page.cx, m_total.cx), m_pos.y));
}

// ---------------------------------------------------------------------------
// Documents and templates

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() {
  // Views can outlive the document, so their pointers are cleared; otherwise the CView destructor
  // would call into a deleted object.
  for (CView* v : m_viewList) v->m_pDocument = nullptr;
}

void CDocument::SetTitle(const TCHAR* title) {
  m_strTitle = title;
  // The caption contains the document's title, so the frame around each view has to refresh it.
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// Resets the document for reuse. The modified flag is cleared after the contents, so changes made
// by DeleteContents do not count, and the title is the template's document name or "Untitled".
BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_bModified = FALSE;
  CString name;
  if (!m_pDocTemplate || !m_pDocTemplate->GetDocString(name, CDocTemplate::docName)) name = u"Untitled";
  SetTitle(name);
  return TRUE;
}

void CDocument::AddView(CView* view) {
  // Adding a view twice would make it receive each update twice.
  if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
  view->m_pDocument = nullptr;
}

// Tells the views of a change, leaving out the sender, which has already shown it; a null sender
// reaches them all. The list is copied because an update may change it.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  std::vector<CView*> views = m_viewList;
  for (CView* v : views)
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, info);
}

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT id, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(id), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  m_strDocStrings.LoadString(id);
}

// Picks one part of the template's string by its index. An empty or missing part gives FALSE, so
// the caller can fall back on a default.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out = Part(m_strDocStrings, (int)index);
  return !out.IsEmpty();
}

CSingleDocTemplate::~CSingleDocTemplate() { delete m_pOnlyDoc; }

// The first call builds the document, the frame and, through the frame, the view. Later calls
// reset that one document and keep its windows. A null result means the document could not be
// created or reset.
CDocument* CSingleDocTemplate::OpenDocumentFile(const TCHAR* path, BOOL makeVisible) {
  (void)path;
  if (m_pOnlyDoc) {
    if (!m_pOnlyDoc->OnNewDocument()) return nullptr;
    std::vector<CView*> views = m_pOnlyDoc->Views();
    for (CView* v : views) v->OnInitialUpdate();
    return m_pOnlyDoc;
  }
  CObject* d = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  CDocument* doc = dynamic_cast<CDocument*>(d);
  if (!doc) {
    delete d;
    return nullptr;
  }
  // OnNewDocument reads the template to find the title, so the link is made before that call.
  doc->m_pDocTemplate = this;
  CObject* f = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(f);
  if (!frame) {
    delete f;
    delete doc;
    return nullptr;
  }
  CCreateContext ctx;
  ctx.m_pCurrentDoc = doc;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pNewDocTemplate = this;
  ctx.m_pCurrentFrame = frame;
  // The flag lives here, outside the frame, so it can still be read after the frame has deleted
  // itself during a failed creation.
  bool destroyed = false;
  frame->m_pDestroyed = &destroyed;
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
    // Three cases are left after a failure: the frame is already gone; its window still exists,
    // and destroying it frees the frame; or it has no window and must be deleted by hand.
    if (!destroyed) {
      if (frame->m_hWnd)
        frame->DestroyWindow();
      else
        delete frame;
    }
    delete doc;
    return nullptr;
  }
  // The flag is about to go out of scope and the frame will outlive it, so the frame must not keep
  // its address.
  frame->m_pDestroyed = nullptr;
  m_pOnlyDoc = doc;
  if (g_app && !g_app->m_pMainWnd) g_app->m_pMainWnd = frame;
  if (!doc->OnNewDocument()) {
    // Destroying the window also frees the frame, so just the document is left to delete.
    frame->DestroyWindow();
    m_pOnlyDoc = nullptr;
    delete doc;
    return nullptr;
  }
  // Shown last, once the document has its contents and title, so that the first paint is complete.
  frame->InitialUpdateFrame(doc, makeVisible);
  return doc;
}

// ---------------------------------------------------------------------------
// Command line

void CCommandLineInfo::ParseParam(const TCHAR* param, BOOL flag, BOOL last) {
  (void)last;
  // The first argument that is not a flag becomes the file to open. Flags and further names have
  // no effect.
  if (flag || !param || m_strFileName.GetLength()) return;
  m_strFileName = param;
  m_nShellCommand = FileOpen;
}

// ---------------------------------------------------------------------------
// Application

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const TCHAR* appName) : m_pszAppName(appName) {
  // Registers the application at construction, so it has to exist before AfxWinInit is called.
  g_app = this;
  // Gives message loops outside Run the same filtering and idle work. The hooks look up g_app at
  // each call instead of holding this pointer, and one idle period has at most 8 rounds.
  plat::ui::SetLoopHooks([](MSG* m) { return g_app && g_app->PreTranslateMessage(m); },
                         [] {
                           for (LONG n = 0; g_app && n < 8 && g_app->OnIdle(n); ++n) {
                           }
                         });
}

CWinApp::~CWinApp() {
  // The templates were handed over in AddDocTemplate. Deleting a CSingleDocTemplate deletes its
  // document too.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  // A later application object may have taken over; then its registration and hooks are left
  // alone.
  if (g_app == this) {
    g_app = nullptr;
    plat::ui::SetLoopHooks({}, {});
  }
}

// The main loop: idle work while the queue is empty, then a wait for the next message. It ends at
// WM_QUIT or an error and returns the result of ExitInstance.
int CWinApp::Run() {
  MSG msg{};
  for (;;) {
    // The message is just looked at, not removed, so GetMessageW below still receives it. Idle
    // rounds stop when a message arrives or OnIdle has no more to do.
    for (LONG n = 0; !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(n); ++n) {
    }
    const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r <= 0) {
      // 0 means WM_QUIT, whose wParam is the exit code; a negative result is a failure.
      m_nExitCode = r == 0 ? (int)msg.wParam : -1;
      break;
    }
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count) {
  // The work here is done in round 0. Returning FALSE lets Run block instead of spinning.
  if (count > 0) return FALSE;
  if (CFrameWnd* f = dynamic_cast<CFrameWnd*>(m_pMainWnd)) f->OnIdleUpdateCmdUI();
  // Comes after the toolbars, because their update handlers may create temporary wrappers. No
  // handler is running now that could still hold one.
  AfxDeleteTempObjects();
  return FALSE;
}

// Offers the message to the target window and then to each parent in turn, so the innermost window
// has the first say. TRUE means it was used and is not dispatched.
BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL CWinApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
  for (CDocTemplate* t : m_templates)
    if (t->OnCmdMsg(id, code, extra, info)) return TRUE;
  return FALSE;
}

// The application takes ownership. The first template added is the one that new and opened
// documents use.
void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
  if (tmpl) m_templates.push_back(tmpl);
}

// Splits the line at spaces and tabs outside quotes. A line of /n "my file.txt" gives two
// parameters: n as a flag, then my file.txt as the last one.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  std::vector<std::u16string> args;
  const std::u16string& line = m_lpCmdLine.str();
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string a;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t')); ++i) {
      // A quote switches the mode and is itself dropped. It may stand in the middle of an
      // argument, and an empty pair gives an empty argument.
      if (line[i] == u'"')
        quoted = !quoted;
      else
        a += line[i];
    }
    args.push_back(a);
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const bool flag = !args[i].empty() && (args[i][0] == u'/' || args[i][0] == u'-');
    info.ParseParam(args[i].c_str() + (flag ? 1 : 0), flag, i + 1 == args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    // OnFileNew reports nothing, so success is judged by whether there is a main window.
    case CCommandLineInfo::FileNew: OnFileNew(); return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return !m_templates.empty() && m_templates.front()->OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing: return TRUE;
  }
  return FALSE;
}

// The registry path is built from both names set here, so this must precede
// LoadStdProfileSettings.
void CWinApp::SetRegistryKey(const TCHAR* company) {
  m_pszRegistryKey = company;
  m_pszProfileName = m_pszAppName;
}

// Reads the recent files, at most 16, from the user's registry settings. Without a registry key
// set, or without stored data, the list is just empty.
void CWinApp::LoadStdProfileSettings(UINT maxFiles) {
  m_nMaxMRU = std::min<UINT>(maxFiles, 16);
  m_recentFiles.clear();
  if (m_pszRegistryKey.IsEmpty()) return;
  const std::string key =
      "Software\\" + m_pszRegistryKey.Ansi() + "\\" + m_pszProfileName.Ansi() + "\\Recent File List";
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  for (UINT i = 1; i <= m_nMaxMRU; ++i) {
    // The buffer is one byte larger than the size given to the query, so the terminator added
    // below fits even when the value fills it. Registry strings need not end in a null.
    char name[16], value[MAX_PATH + 1];
    std::snprintf(name, sizeof name, "File%u", i);
    DWORD type = 0, size = MAX_PATH;
    // Missing entries and those that are not plain strings are skipped and the rest move up, so
    // the list has no gaps.
    if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > MAX_PATH)
      continue;
    value[size] = 0;
    if (value[0]) m_recentFiles.push_back(CString(value));
  }
  RegCloseKey(k);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT cmd) {
  WinHelpA(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, m_pszHelpFilePath.Ansi().c_str(), cmd, data);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() { OnFileNew(); }

void CWinApp::OnAppExit() {
  // Posted rather than sent, so the current command handler finishes before the window is
  // destroyed.
  if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTEXT); }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() {
  // Before AfxWinInit has stored a handle, the module of the running program is used, so resources
  // can be loaded early.
  return g_app && g_app->m_hInstance ? g_app->m_hInstance : (HINSTANCE)GetModuleHandleW(nullptr);
}

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

const TCHAR* AfxGetAppName() { return g_app ? (const TCHAR*)g_app->m_pszAppName : u""; }

// Fills in what the application object does not have yet; a name or help path that was already set
// is kept. It fails if no CWinApp object exists.
BOOL AfxWinInit(HINSTANCE inst, const TCHAR* cmdLine) {
  if (!g_app) return FALSE;
  // Stored first, because the LoadString below looks in this module.
  g_app->m_hInstance = inst;
  g_app->m_lpCmdLine = cmdLine;
  if (g_app->m_pszAppName.IsEmpty()) {
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE)) g_app->m_pszAppName = title;
  }
  if (g_app->m_pszHelpFilePath.IsEmpty()) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, and then the help path stays empty.
    if (n > 0 && n < MAX_PATH) {
      std::string p(path, n);
      const size_t dot = p.rfind('.'), slash = p.find_last_of("\\/");
      // The extension is removed only if the dot belongs to the file name. C:\bin\tool.exe gives
      // C:\bin\tool.HLP, while C:\my.app\tool keeps its folder and gives C:\my.app\tool.HLP.
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
      g_app->m_pszHelpFilePath = CString((p + ".HLP").c_str());
    }
  }
  return TRUE;
}

// The program's course from start to end. If InitInstance fails, the message loop is skipped, but
// a main window made so far is destroyed and ExitInstance still runs.
int AfxWinMain(HINSTANCE inst, HINSTANCE prev, LPWSTR cmdLine, int show) {
  (void)prev, (void)show;
  if (!AfxWinInit(inst, cmdLine)) return -1;
  if (!g_app->InitInstance()) {
    if (g_app->m_pMainWnd) g_app->m_pMainWnd->DestroyWindow();
    return g_app->ExitInstance();
  }
  return g_app->Run();
}

void AfxEnableControlContainer() {}

int AfxMessageBox(const TCHAR* text, UINT type) {
  HWND owner = GetActiveWindow();
  // With no active window on this thread the main window becomes the owner, so that the box stays
  // in front of it and blocks it.
  if (!owner && g_app && g_app->m_pMainWnd) owner = g_app->m_pMainWnd->m_hWnd;
  return MessageBoxW(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type) {
  CString s;
  s.LoadString(textId);
  return AfxMessageBox(s, type);
}

// Shows the wait cursor for the lifetime of the object and keeps the previous cursor for the
// destructor.
CWaitCursor::CWaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
CWaitCursor::~CWaitCursor() { SetCursor(old_); }
// Puts the wait cursor back if something, such as a message box, changed it meanwhile.
void CWaitCursor::Restore() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
