/*
 * Runs a single-document window whose rows are painted by a scroll view, with two toolbars in a
 * rebar, a status bar and a modal settings dialog. InitInstance registers one template that ties
 * document, view and frame together, and processing the command line leads to their creation.
 * Commands arrive through the message maps. The frame holds the connection flag, the settings and
 * two counters, and its update handlers turn the flag into the enabled or checked state of the
 * command items.
 */
#include "tests/appframe/demo_app.h"

namespace demo {

// Red and green wrap modulo 256 while blue stays at 200: row 3 gives (111, 17, 200), because 3 *
// 91 = 273 wraps to 17.
COLORREF RowColour(int i) { return RGB((i * 37) % 256, (i * 91) % 256, 200); }

void CSettingsDlg::DoDataExchange(CDataExchange* dx) {
  // The same three calls serve both directions: the exchange object decides whether members fill
  // the controls or the controls fill the members.
  DDX_Text(dx, kNameEdit, m_name);
  DDX_Text(dx, kCountEdit, m_count);
  DDX_Check(dx, kNotifyCheck, m_notify);
}

IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)

BOOL CDemoDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(u"Rows");
  return TRUE;
}

IMPLEMENT_DYNCREATE(CDemoView, CScrollView)

void CDemoView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // A view can get its initial update again when its document is reused, so the check keeps a
  // second button from being made. The button sits 8 below the top of row 5, at y = 208.
  if (!m_rowButton)
    m_rowButton = CreateWindowExW(0, u"BUTTON", u"Row five", WS_CHILD | WS_VISIBLE, 10, 5 * kRowHeight + 8, 100, 24,
                                  m_hWnd, (HMENU)(UINT_PTR)2000, nullptr, nullptr);
  // The content is 30 * 40 = 1200 high; a page step moves four rows and a line step one.
  SetScrollSizes(MM_TEXT, CSize(300, kRows * kRowHeight), CSize(0, 4 * kRowHeight), CSize(0, kRowHeight));
}

void CDemoView::OnDraw(CDC* dc) {
  // Without transparent mode each text would paint its own background box over the row colour.
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < kRows; ++i) {
    CRect r(0, i * kRowHeight, 2000, (i + 1) * kRowHeight);
    dc->FillSolidRect(&r, RowColour(i));
    CString s;
    s.Format(u"Row %02d", i);
    dc->TextOut(150, i * kRowHeight + 12, s);
  }
}

IMPLEMENT_DYNCREATE(CDemoFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(kUpdate, OnUpdateRows)
ON_COMMAND(kDelete, OnDeleteRow)
ON_COMMAND(kSettings, OnSettings)
ON_COMMAND(kConnect, OnConnect)
ON_UPDATE_COMMAND_UI(kUpdate, OnUpdateConnectedCmd)
ON_UPDATE_COMMAND_UI(kDelete, OnUpdateConnectedCmd)
ON_UPDATE_COMMAND_UI(kConnect, OnUpdateConnect)
END_MESSAGE_MAP()

BOOL CDemoFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.cx = 500;
  cs.cy = 500;
  return CFrameWnd::PreCreateWindow(cs);
}

int CDemoFrame::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 from the create handler makes window creation fail, as do the later checks.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  const DWORD bar = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP;
  if (!m_commandBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, bar) ||
      !m_helpBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, bar))
    return -1;
  m_commandBar.SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(50, 150));
  m_helpBar.SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(50, 150));
  if (!m_normal.Create(139, 20, 0, RGB(255, 0, 0)) || !m_hot.Create(137, 20, 0, RGB(255, 0, 0)) ||
      !m_helpNormal.Create(139, 20, 0, RGB(255, 0, 0)) || !m_helpHot.Create(137, 20, 0, RGB(255, 0, 0)))
    return -1;
  m_commandBar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)m_normal.m_hImageList);
  m_commandBar.SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)m_hot.m_hImageList);
  m_helpBar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)m_helpNormal.m_hImageList);
  m_helpBar.SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)m_helpHot.m_hImageList);
  const UINT commands[] = {kUpdate, kDelete, kSettings, kSpare};
  m_commandBar.SetButtons(commands, 4);
  for (int i = 0; i < 4; ++i) {
    CString text;
    // String ids follow the button order, 61204 to 61207, so reordering the commands means
    // reordering the strings.
    text.LoadString(61204 + i);
    m_commandBar.SetButtonText(i, text);
  }
  const UINT help[] = {kAbout};
  m_helpBar.SetButtons(help, 1);
  CString helpText;
  helpText.LoadString(61208);
  m_helpBar.SetButtonText(0, helpText);
  RECT first;
  // Measured only after the texts are set, since they affect the button size; the first button
  // sizes both bars.
  m_commandBar.GetItemRect(0, &first);
  const CSize button(first.right - first.left, first.bottom - first.top + 5);
  m_commandBar.SetSizes(button, CSize(20, 20));
  m_helpBar.SetSizes(button, CSize(20, 20));

  if (!m_rebar.Create(this)) return -1;
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_STYLE;
  band.hwndChild = m_commandBar.m_hWnd;
  band.cxMinChild = (UINT)button.cx + 10;
  band.cyMinChild = (UINT)button.cy;
  band.cx = band.cxIdeal = (UINT)button.cx * 4 + 10;
  m_rebar.InsertBand((UINT)-1, &band);
  // The struct is reused: mask, style and minimum height carry over, and only child and widths
  // change.
  band.hwndChild = m_helpBar.m_hWnd;
  band.cxMinChild = band.cx = band.cxIdeal = (UINT)button.cx;
  m_rebar.InsertBand((UINT)-1, &band);
  m_commandBar.SetBarStyle(m_commandBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_helpBar.SetBarStyle(m_helpBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

  if (!m_status.Create(this)) return -1;
  const UINT indicators[] = {ID_SEPARATOR};
  m_status.SetIndicators(indicators, 1);
  m_status.SetPaneText(0, u"Disconnected");
  CString title;
  title.LoadString(AFX_IDS_APP_TITLE);
  SetTitle(title);
  RecalcLayout();
  return 0;
}

void CDemoFrame::OnUpdateRows() { ++m_updates; }
void CDemoFrame::OnDeleteRow() { ++m_deletes; }

void CDemoFrame::OnSettings() {
  CSettingsDlg dlg(this);
  dlg.m_name = m_name;
  dlg.m_count = m_count;
  dlg.m_notify = m_notify;
  // The dialog edits copies, so cancelling leaves the frame's settings as they were.
  if (dlg.DoModal() != IDOK) return;
  m_name = dlg.m_name;
  m_count = dlg.m_count;
  m_notify = dlg.m_notify;
}

void CDemoFrame::OnConnect() {
  m_connected = !m_connected;
  m_status.SetPaneText(0, m_connected ? u"Ready" : u"Disconnected");
  if (CDocument* doc = GetActiveDocument()) doc->SetTitle(m_connected ? u"My Device" : u"Rows");
}

void CDemoFrame::OnUpdateConnectedCmd(CCmdUI* ui) { ui->Enable(m_connected); }
void CDemoFrame::OnUpdateConnect(CCmdUI* ui) { ui->SetCheck(m_connected ? 1 : 0); }

BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
ON_COMMAND(kAbout, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

BOOL CDemoApp::InitInstance() {
  AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoFrame), RUNTIME_CLASS(CDemoView)));
  CCommandLineInfo info;
  ParseCommandLine(info);
  // The main window exists only once this has succeeded, so showing it must come after.
  if (!ProcessShellCommand(info)) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

void CDemoApp::OnAppAbout() { ++m_abouts; }

}  // namespace demo
