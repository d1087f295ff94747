// Toolbar, rebar and status bar objects over the common controls, and image lists.
#include <algorithm>

#include "appframe/appframe.h"

// ---------------------------------------------------------------------------
// Image lists

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // A list already held is destroyed first, so a second Create on the same object does not leak
  // the earlier handle.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

// Builds a list from one bitmap resource holding a strip of images. The caller gives the image
// width and the bitmap supplies the height, so a 64 by 16 strip with cx 16 gives four images. The
// resource is loaded before the old list is dropped, so a missing bitmap leaves the current list
// in place.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  CBitmap bmp;
  BITMAP bm{};
  if (!bmp.LoadBitmap(bitmapId) || bmp.GetBitmap(&bm) != (int)sizeof(bm)) return FALSE;
  if (!Create(cx, std::abs((int)bm.bmHeight), ILC_MASK | ILC_COLOR24, 0, grow)) return FALSE;
  // A list without its images is of no use to the caller, so it is destroyed and m_hImageList is
  // null again on this failure.
  if (Add(&bmp, mask) < 0) {
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

// Returns the index of the first image added, or -1 for a null bitmap or a failed call.
int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
  return bitmap ? ImageList_AddMasked(m_hImageList, *bitmap, mask) : -1;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Toolbar

IMPLEMENT_DYNAMIC(CToolBar, CWnd)
IMPLEMENT_DYNAMIC(CReBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

namespace {
// Bar styles share the low word with the control's own styles: they are kept apart.
constexpr DWORD kBarStyleMask = 0xFFFF;
}  // namespace

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  (void)borders;
  // The low word of style is kept in m_dwStyle, while the window's own low word comes from
  // ctrlStyle. With style 0x50000010 and ctrlStyle 0x0800, m_dwStyle is 0x0010 and the window
  // style starts from 0x50000800.
  m_dwStyle = style & kBarStyleMask;
  // These CCS flags stop the control from placing and sizing itself. Fit and the frame's
  // RecalcLayout do that instead.
  DWORD ws = (style & ~kBarStyleMask) | (ctrlStyle & kBarStyleMask) | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (m_dwStyle & CBRS_TOOLTIPS) ws |= TBSTYLE_TOOLTIPS;
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, ws, CRect(0, 0, 100, 30), parent, id)) return FALSE;
  // The control must be told the structure size before it receives a button, so this comes
  // straight after creation.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return TRUE;
}

// Sizes the window to its buttons: the width is the largest right edge among the items and the
// height is that of one button. Items ending at 24, 48 and 56 give a width of 56; an empty bar
// gets a width of 1.
void CToolBar::Fit() {
  const int n = GetCount();
  int width = 0;
  for (int i = 0; i < n; ++i) {
    RECT r{};
    GetItemRect(i, &r);
    width = std::max(width, (int)r.right);
  }
  const int height = HIWORD(SendMessage(TB_GETBUTTONSIZE));
  CRect wr;
  GetWindowRect(&wr);
  // GetWindowRect gives screen coordinates but MoveWindow expects those of the parent's client
  // area, so without this step the bar would jump.
  if (CWnd* p = GetParent()) p->ScreenToClient(&wr);
  MoveWindow(wr.left, wr.top, std::max(width, 1), height, TRUE);
}

// Replaces the whole set of buttons; a count of 0 just clears the bar. A bad count or a null array
// is refused before the old buttons are touched.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || count > 256 || (count && !ids)) return FALSE;
  while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons((size_t)count);
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[(size_t)i];
    b = TBBUTTON{};
    // Marks the button as having no text; SetButtonText can add it later.
    b.iString = -1;
    if (ids[i] == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator the control reads iBitmap as a width in pixels, not as an image index.
      b.iBitmap = 8;
    } else {
      b.idCommand = (int)ids[i];
      // Images are counted over real buttons alone. A button, a separator and another button use
      // images 0 and 1, so the strip needs no gap for the separator.
      b.iBitmap = image++;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    }
  }
  if (count) SendMessage(TB_ADDBUTTONSW, (WPARAM)count, (LPARAM)buttons.data());
  Fit();
  return TRUE;
}

// Swaps the button for a copy of itself that carries the text. The button is read before it is
// deleted, so its command, image and state survive, and a null text becomes an empty one.
BOOL CToolBar::SetButtonText(int index, const TCHAR* text) {
  TBBUTTON b{};
  if (!SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b)) return FALSE;
  const CString copy(text ? text : u"");
  b.iString = (INT_PTR)(const TCHAR*)copy;
  SendMessage(TB_DELETEBUTTON, (WPARAM)index);
  SendMessage(TB_INSERTBUTTONW, (WPARAM)index, (LPARAM)&b);
  Fit();
  return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
  // The new button size is read back from the control, so this must follow both messages.
  Fit();
}

// Of the bar style bits, just the tooltip one is passed on to the live window; the rest are
// recorded in m_dwStyle.
void CToolBar::SetBarStyle(DWORD style) {
  m_dwStyle = style & kBarStyleMask;
  DWORD ws = GetStyle();
  ws = (m_dwStyle & CBRS_TOOLTIPS) ? (ws | TBSTYLE_TOOLTIPS) : (ws & ~(DWORD)TBSTYLE_TOOLTIPS);
  SetWindowLongW(m_hWnd, GWL_STYLE, (LONG_PTR)ws);
}

UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b{};
  // An index with no button gives 0, which CCmdUI::DoUpdate ignores.
  if (!SendMessage(TB_GETBUTTON, (WPARAM)index, (LPARAM)&b)) return 0;
  return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)b.idCommand;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    const UINT id = GetItemID(i);
    if (id == ID_SEPARATOR) continue;
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_nIndex = (UINT)i;
    // Setting m_pOther and no menu makes Enable and SetCheck talk to this toolbar by command id.
    ui.m_pOther = this;
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

// ---------------------------------------------------------------------------
// Rebar

BOOL CReBar::Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  // Unlike the toolbar, the rebar is not given CCS_NORESIZE here. The low word of style is masked
  // off.
  const DWORD ws = (style & ~kBarStyleMask) | (ctrlStyle & kBarStyleMask) | CCS_NOPARENTALIGN | CCS_NODIVIDER;
  return CWnd::CreateEx(0, REBARCLASSNAMEW, nullptr, ws, CRect(0, 0, 100, 30), parent, id);
}

// Appends the bar as a new last band. Its current size becomes the band's minimum, so a toolbar
// should have its buttons and sizes set before it is added.
BOOL CReBar::AddBar(CWnd* bar, const TCHAR* text, CBitmap* background, DWORD style) {
  (void)background;
  if (!bar || !bar->m_hWnd) return FALSE;
  CRect r;
  bar->GetWindowRect(&r);
  CString label(text ? text : u"");
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | (text ? RBBIM_TEXT : 0);
  info.fStyle = style;
  info.hwndChild = bar->m_hWnd;
  info.cxMinChild = (UINT)r.Width();
  info.cyMinChild = (UINT)r.Height();
  // The structure holds just a pointer, so label has to live until InsertBand returns.
  info.lpText = text ? label.GetBuffer(0) : nullptr;
  return InsertBand((UINT)-1, &info);
}

// ---------------------------------------------------------------------------
// Status bar

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  const DWORD ws = (style & ~kBarStyleMask) | CCS_BOTTOM;
  return CWnd::CreateEx(0, STATUSCLASSNAMEW, u"", ws, CRect(0, 0, 100, 20), parent, id);
}

// Only the first id has an effect, because the bar has a single pane. A missing string leaves the
// pane as it was and the call still succeeds.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 1 || !ids) return FALSE;
  if (ids[0] != ID_SEPARATOR) {
    CString s;
    if (s.LoadString(ids[0])) SetPaneText(0, s);
  }
  return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const TCHAR* text, BOOL update) {
  if (index != 0) return FALSE;
  SendMessage(SB_SETTEXTW, 0, (LPARAM)text);
  if (update) UpdateWindow();
  return TRUE;
}

void CStatusBar::GetPaneText(int index, CString& out) const {
  if (index != 0) {
    out.Empty();
    return;
  }
  // The text of the first pane is also the window text of a status bar.
  GetWindowText(out);
}
