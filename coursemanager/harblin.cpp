// The Course Manager's main frame, storage gauge, document and application.
#include "coursemanager/harblin.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "coursemanager/coursesync.h"
#include "coursemanager/devicelink.h"
#include "coursemanager/onlinedlg.h"
#include "coursemanager/syncdlg.h"
#include "coursemanager/userrecords.h"
#include "library/desktop/desktoplib.h"

namespace harblin {

// Runs the main window around one connected or disconnected state. A first timer looks for the
// device and a second then polls it; both lead to SetConnectState, which synchronises courses,
// fills the gauge and the course list, or resets them all. The commands for updating, deleting and
// going online end in the same method whenever the device's state may have changed. Remote API
// references nest, so a command can hold one while its helpers take their own. This pointer lets
// the plain callback ReadStoreInfo reach the gauge, and stays NULL until the frame has created it.
CDevStatView* g_gauge = nullptr;

namespace {

// Each call creates a new font, which the caller must delete.
HFONT GaugeFont() { return RotCreateFont("tahoma", 15, 400, FALSE, 0); }

// Runs inside RunWithRapi, so the connection is held. The course sizes come from the device table,
// which the synchronisation must have filled beforehand.
void ReadStoreInfo(HWND) {
  if (!g_gauge) return;
  STORE_INFORMATION info{};
  // A failed query gives a store size of 0, which LayoutGauge takes as unknown and draws without
  // bars.
  if (!CeGetStoreInformation(&info)) info = STORE_INFORMATION{0, 0};
  g_gauge->m_info = info;
  g_gauge->m_storeBytes = info.dwStoreSize;
  g_gauge->m_selectedBytes = SumDeviceCourseSizes();
  // Whatever is neither free nor courses counts as other: a store of 1000 with 600 free and 100 in
  // courses leaves 300. The 64-bit sum cannot wrap, and a sum above the store size gives 0 instead
  // of a huge unsigned difference.
  uint64_t used = uint64_t(info.dwFreeSize) + g_gauge->m_selectedBytes;
  g_gauge->m_otherBytes = used < info.dwStoreSize ? DWORD(info.dwStoreSize - used) : 0;
  ::InvalidateRect(g_gauge->m_hWnd, nullptr, TRUE);
}
}  // namespace

// ---------------------------------------------------------------------------
// Storage gauge

GaugeLayout LayoutGauge(const RECT& client, int captionBottom, DWORD store, DWORD other, DWORD selected) {
  // Pure arithmetic with no drawing. For a client 100 wide the frame runs from 4 to 96, so w is 92
  // and a tick step is 92 / 8 = 11, giving ticks at 15, 26 and so on up to 81.
  GaugeLayout g{};
  g.frame = RECT{client.left + 4, captionBottom + 5, client.right - 4, client.bottom - 2};
  const int w = g.frame.right - g.frame.left;
  for (int i = 0, x = g.frame.left + w / 8; i < 7; ++i, x += w / 8) g.ticks[i] = x;
  // No bars for an unknown store size: they would divide by it.
  g.bars = store != 0;
  g.otherEnd = g.selectedEnd = g.frame.left + 1;
  if (!g.bars) return g;
  // With w = 92, a store of 1000, other 300 and selected 100, the first bar ends at 4 + 27 = 31
  // and the second at 31 + 9 = 40. The text is then "40%", placed outside because the share is
  // below one half.
  g.otherEnd = g.frame.left + int(double(w) * other / store);
  g.selectedEnd = g.otherEnd + (selected ? int(double(w) * selected / store) : 0);
  double f = (double(other) + selected) / store;
  std::snprintf(g.text, sizeof g.text, "%d%%", int(f * 100));
  g.inside = f >= 0.5;
  return g;
}

IMPLEMENT_DYNCREATE(CDevStatView, CView)

BEGIN_MESSAGE_MAP(CDevStatView, CView)
ON_WM_CREATE()
ON_WM_MOVE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CDevStatView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  m_connected = 0;
  return 0;
}

void CDevStatView::OnMove(int, int) { ::InvalidateRect(m_hWnd, nullptr, TRUE); }

// Lets the parent paint its own background through this window's DC. Moving the origin back by the
// child's position in the parent keeps both backgrounds aligned; the old origin must return before
// drawing goes on.
BOOL CDevStatView::OnEraseBkgnd(CDC* dc) {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return FALSE;
  POINT origin{0, 0};
  MapWindowPoints(m_hWnd, parent, &origin, 1);
  CPoint old = dc->SetViewportOrg(-origin.x, -origin.y);
  LRESULT r = ::SendMessageW(parent, WM_ERASEBKGND, (WPARAM)dc->m_hDC, 0);
  dc->SetViewportOrg(old.x, old.y);
  return (BOOL)r;
}

int CDevStatView::Connect() {
  // Must be set before the refresh, which does nothing while the gauge is disconnected.
  m_connected = 1;
  RefreshStoreInfo();
  return 1;
}

void CDevStatView::Disconnect() {
  // The stored sizes stay as they were; OnDraw passes a store size of 0 while disconnected, so no
  // bars appear.
  m_connected = 0;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDevStatView::RefreshStoreInfo() {
  if (m_connected) RunWithRapi(ReadStoreInfo, m_hWnd);
}

void CDevStatView::OnDraw(CDC* dc) {
  HDC hdc = dc->m_hDC;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  HFONT font = GaugeFont();
  HGDIOBJ oldFont = SelectObject(hdc, font);
  SetTextColor(hdc, RGB(0, 0, 0));
  SetBkColor(hdc, RGB(192, 192, 192));
  RECT caption = c;
  // DT_CALCRECT only measures the text; the height found here places the caption and, below it,
  // the frame.
  DrawTextA(hdc, "My Pocket PC", -1, &caption, DT_CALCRECT);
  int captionHeight = caption.bottom - caption.top;
  caption = RECT{c.left, c.top + 3, c.right, c.top + 3 + captionHeight};
  DrawTextA(hdc, "My Pocket PC", -1, &caption, DT_CENTER);
  GaugeLayout g = LayoutGauge(c, caption.bottom, m_connected ? m_storeBytes : 0, m_otherBytes, m_selectedBytes);
  const int left = g.frame.left, top = g.frame.top, right = g.frame.right, bottom = g.frame.bottom;
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(hdc, m_connected ? GetStockObject(BLACK_PEN) : grey);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(m_connected ? WHITE_BRUSH : LTGRAY_BRUSH));
  Rectangle(hdc, left, top, right, bottom);
  // The scale: long ticks at both ends, short ones at every eighth.
  MoveToEx(hdc, right - 1, top - 8, nullptr);
  // Rectangle leaves out its right and bottom edges, so the frame's last column is right - 1 and
  // the end tick must stand there.
  LineTo(hdc, right - 1, top);
  MoveToEx(hdc, left, top - 8, nullptr);
  LineTo(hdc, left, top);
  for (int x : g.ticks) {
    MoveToEx(hdc, x, top - 4, nullptr);
    LineTo(hdc, x, top);
  }
  if (g.bars) {
    // One pixel is left free at the left, top and bottom so that the fill does not cover the
    // frame's outline.
    RECT other{left + 1, top + 1, g.otherEnd, bottom - 1};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(hdc, &other, blue);
    DeleteObject(blue);
    if (m_selectedBytes) {
      RECT sel{g.otherEnd, top + 1, g.selectedEnd, bottom - 1};
      HBRUSH light = CreateSolidBrush(RGB(0, 128, 255));
      FillRect(hdc, &sel, light);
      DeleteObject(light);
    }
    CPlainBitmap label;
    // The colours go with the raster operation below: black leaves the destination unchanged under
    // SRCPAINT, and white does so under SRCAND. The second colour therefore vanishes and the first
    // remains.
    if (BitmapCreateText(&label, g.text, hdc, font, g.inside ? RGB(255, 255, 255) : RGB(0, 0, 0),
                         g.inside ? RGB(0, 0, 0) : RGB(255, 255, 255))) {
      int y = top + (bottom - top - label.height) / 2;
      // From one half upwards the label ends where the bars end; below that it starts there, on
      // the empty part.
      int x = g.inside ? g.selectedEnd - label.width : g.selectedEnd;
      label.DrawPart(hdc, x, y, label.width, label.height, 0, 0, g.inside ? SRCPAINT : SRCAND);
      label.Free();
    }
  }
  // GDI objects must be selected out of the DC before they are deleted, so the old ones go back
  // first.
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldFont);
  DeleteObject(grey);
  DeleteObject(font);
}

// ---------------------------------------------------------------------------
// Main frame

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_COMMAND(kUpdateDevice, OnUpdateDevice)
ON_COMMAND(kDeleteCourse, OnDeleteCourse)
ON_COMMAND(kGoOnline, OnGoOnline)
ON_COMMAND(kShowHelp, OnShowHelp)
ON_COMMAND(kRefreshDevice, OnRefreshDevice)
ON_UPDATE_COMMAND_UI(kUpdateDevice, OnUpdateConnectedCmd)
ON_UPDATE_COMMAND_UI(kGoOnline, OnUpdateConnectedCmd)
ON_UPDATE_COMMAND_UI(kRefreshDevice, OnUpdateConnectedCmd)
ON_UPDATE_COMMAND_UI(kDeleteCourse, OnUpdateDeleteCourse)
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.cx = 500;
  cs.cy = 500;
  return CFrameWnd::PreCreateWindow(cs);
}

// Returning -1 makes window creation fail. The order matters: the bars and the gauge need their
// windows before the rebar can take them as bands, and the button size is measured only after the
// images and texts are set.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  const DWORD bar = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP;
  if (!m_commandBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, bar) ||
      !m_helpBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, bar))
    return -1;
  m_commandBar.SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(50, 150));
  m_helpBar.SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(50, 150));
  if (!m_cmdNormal.Create(139, 20, 0, RGB(255, 0, 0)) || !m_cmdHot.Create(137, 20, 0, RGB(255, 0, 0)) ||
      !m_helpNormal.Create(138, 20, 0, RGB(255, 0, 0)) || !m_helpHot.Create(136, 20, 0, RGB(255, 0, 0)))
    return -1;
  m_commandBar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)m_cmdNormal.m_hImageList);
  m_commandBar.SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)m_cmdHot.m_hImageList);
  m_helpBar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)m_helpNormal.m_hImageList);
  m_helpBar.SendMessage(TB_SETHOTIMAGELIST, 0, (LPARAM)m_helpHot.m_hImageList);
  const UINT commands[] = {kUpdateDevice, kDeleteCourse, kGoOnline};
  m_commandBar.SetButtons(commands, 3);
  // String resources 61204 to 61206 hold the texts, in the order of the commands array.
  for (int i = 0; i < 3; ++i) {
    CString text;
    text.LoadString(61204 + i);
    m_commandBar.SetButtonText(i, text);
  }
  const UINT help[] = {kShowHelp};
  m_helpBar.SetButtons(help, 1);
  CString helpText;
  helpText.LoadString(61207);
  m_helpBar.SetButtonText(0, helpText);
  RECT first;
  m_commandBar.GetItemRect(0, &first);
  const CSize button(first.right - first.left, first.bottom - first.top + 5);
  m_commandBar.SetSizes(button, CSize(30, 20));
  m_helpBar.SetSizes(button, CSize(30, 20));

  // Created disabled, so it takes no mouse or keyboard input.
  m_gauge = new CDevStatView();
  if (!m_gauge->Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 100, 40), this, 0xE900, nullptr))
    return -1;
  g_gauge = m_gauge;

  if (!m_rebar.Create(this)) return -1;
  // One structure serves all three bands; fields not assigned again, such as the mask and the
  // minimum height, carry over from the band before.
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_STYLE;
  band.hwndChild = m_commandBar.m_hWnd;
  band.cxMinChild = (UINT)button.cx + 10;
  band.cyMinChild = (UINT)button.cy;
  band.cx = band.cxIdeal = (UINT)button.cx * 3 + 10;
  m_rebar.InsertBand((UINT)-1, &band);
  band.hwndChild = m_gauge->m_hWnd;
  band.cxMinChild = band.cx = band.cxIdeal = 100;
  m_rebar.InsertBand((UINT)-1, &band);
  band.hwndChild = m_helpBar.m_hWnd;
  band.cxMinChild = band.cx = band.cxIdeal = (UINT)button.cx;
  m_rebar.InsertBand((UINT)-1, &band);
  m_commandBar.SetBarStyle(m_commandBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_helpBar.SetBarStyle(m_helpBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

  if (!m_status.Create(this)) return -1;
  const UINT indicators[] = {ID_SEPARATOR};
  m_status.SetIndicators(indicators, 1);
  m_status.SetPaneText(0, u"Disconnected");
  // The first connection attempt waits for this timer, so creation can finish before any library
  // call or modal dialog.
  SetTimer(kTimerConnectFirst, 1000, nullptr);
  m_connected = 0;
  CString title;
  title.LoadString(AFX_IDS_APP_TITLE);
  SetTitle(title);

  DWORD size = 0;
  BYTE* dir = DesktopRegRead(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, CM_DESKTOP_DIR_VALUE, nullptr, &size);
  if (!dir) {
    MessageBoxA(m_hWnd, "Can't find where the Course Manager is! Would you reinstall Ulmex again?", "Course Manager",
                MB_ICONERROR);
    return -1;
  }
  dir[size ? size - 1 : 0] = 0;  // a stored text without its terminator stays inside the buffer
  SetDesktopDir(reinterpret_cast<LPCSTR>(dir));
  delete[] dir;
  RecalcLayout();
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kTimerConnectFirst) {
    // Stopped first because the message boxes and dialogs below run their own message loops, in
    // which this timer would fire again.
    KillTimer(kTimerConnectFirst);
    HMODULE lib = LoadLibraryA("ox2inst.dll");
    if (!lib) {
      MessageBoxA(m_hWnd, "can't find dll. please reinstall", "DLL open error", MB_ICONERROR);
      PostQuitMessage(-1);
      return;
    }
    typedef int(WINAPI * WaitFn)(HWND, DWORD, LPCSTR);
    WaitFn wait = reinterpret_cast<WaitFn>(GetProcAddress(lib, "WaitForConnectDevice"));
    if (wait) {
      // Only a result of 2 counts as connected, and even then the game must be found on the
      // device.
      int connected = wait(m_hWnd, 0, nullptr) == 2;
      if (connected && !CheckDeviceInstall()) {
        MessageBoxA(m_hWnd, "Ulmex has not been installed", "Error", MB_ICONERROR);
        connected = 0;
      }
      SetConnectState(connected);
      SetTimer(kTimerDevicePoll, 3000, nullptr);
    }
    // The function pointer is dead after this, so the library is released only once the wait is
    // over.
    FreeLibrary(lib);
    return;
  }
  if (id == kTimerDevicePoll) {
    int reachable = IsDeviceReachable();
    // Acts only when the state changes; a steady state costs just the reachability test every
    // three seconds.
    if (reachable && !m_connected) SetConnectState(CheckDeviceInstall());
    else if (!reachable && m_connected) SetConnectState(0);
    return;
  }
  CFrameWnd::OnTimer(id);
}

// If a reference is already held, RapiConnect succeeds at once and the answer is 1 without asking
// the device again.
int IsDeviceReachable() {
  if (RapiConnect(1) != 0) return 0;
  RapiDisconnect();
  return 1;
}

// Installed means that the folder value exists and the program in that folder can be opened. On
// the way it sets the device prefix that later paths are built from, and on success it puts the
// owner's name in the document title. Every exit drops the reference taken here.
int CMainFrame::CheckDeviceInstall() {
  if (RapiConnect(1) != 0) return 0;
  DWORD size = 0;
  BYTE* dir = DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, CM_GAME_DIR_VALUE, nullptr, &size);
  if (!dir) {
    RapiDisconnect();
    return 0;
  }
  SetDeviceDir(reinterpret_cast<LPCSTR>(dir));
  delete[] dir;
  char path[MAX_PATH];
  WCHAR* wide = MakeDevicePath(path, CM_GAME_PROGRAM) ? AnsiToWide(path) : nullptr;
  HANDLE h = wide ? CeCreateFile(wide, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) : INVALID_HANDLE_VALUE;
  delete[] wide;
  if (h == INVALID_HANDLE_VALUE) {
    RapiDisconnect();
    return 0;
  }
  CeCloseHandle(h);
  BYTE* owner = DeviceRegRead(HKEY_CURRENT_USER, "ControlPanel\\Owner", "Owner", nullptr, &size);
  char name[129] = "My Pocket PC";
  // Cut to 128 characters and a terminator; the default name stays when the owner value is missing
  // or empty.
  if (owner && owner[0]) lstrcpynA(name, reinterpret_cast<LPCSTR>(owner), sizeof(name));
  delete[] owner;
  if (CDocument* doc = GetActiveDocument()) doc->SetTitle(plat::AnsiToWide(name).c_str());
  RapiDisconnect();
  return 1;
}

// Connected is reached only if the synchronisation, the gauge and the course list all succeed, in
// that order, since the gauge sums the table the synchronisation fills. Anything else falls
// through to the reset below. Calling it with 1 while connected repeats the synchronisation and
// rebuilds the list.
void CMainFrame::SetConnectState(int connect) {
  int was = m_connected;
  CHarblinView* view = dynamic_cast<CHarblinView*>(GetActiveView());
  bool connected = false;
  if (connect) {
    // Set before the modal dialog, whose message loop still delivers the poll timer; at 0, a poll
    // would start a second synchronisation.
    m_connected = 1;
    CSyncDeviceDlg sync(this);
    int result = int(sync.DoModal());
    if (result != 0) {
      MessageBoxA(m_hWnd, "Communication Error", "Syncronize", MB_ICONERROR);
    } else if (m_gauge->Connect() && view && view->FillCourseList()) {
      connected = true;
      m_status.SetPaneText(0, u"Ready");
      if (m_firstConnection) {
        // Cleared before the update passes, because OnUpdateDevice calls this method again and
        // would otherwise start them anew.
        m_firstConnection = 0;
        const char* line = GetCommandLineA();
        // The request for automatic updates: a slash, then one u per pass.
        const char* arg = line ? std::strchr(line, '/') : nullptr;
        // The slash must open the line or follow a space, so one inside a path does not count. A
        // line ending in " /uu" runs two passes, and a pass does nothing once the connection is
        // lost.
        if (arg && (arg == line || arg[-1] == ' '))
          for (const char* p = arg + 1; *p == 'u' || *p == 'U'; ++p) OnUpdateDevice();
      }
    }
  }
  if (!connected) {
    m_connected = 0;
    m_gauge->Disconnect();
    if (view) view->ClearCourseList();
    m_status.SetPaneText(0, u"Disconnected");
  }
  if (was != m_connected) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Copies the list's choices into a vector that the dialog takes over, so the update does not
// depend on the view's items while it runs.
void CMainFrame::OnUpdateDevice() {
  if (!m_connected) return;
  CWaitCursor wait;
  std::vector<CourseChoice> courses;
  CourseItemIterator it;
  BeginCourseItemScan(&it);
  int selected = 0;
  while (NextCourseItem(&it)) {
    CourseChoice c{};
    lstrcpynA(c.fileName, it.fileName, sizeof(c.fileName));
    lstrcpynA(c.name, it.name, sizeof(c.name));
    c.selected = it.selected != 0;
    selected += c.selected;
    courses.push_back(c);
  }
  ++m_updateRuns;
  // An update deletes unchosen courses from the device, so an empty choice would clear it. It is
  // refused, and the synchronisation rebuilds the list.
  if (!selected) {
    MessageBoxA(m_hWnd, "At least one course file should exist!", "Delete All?", MB_OK);
    SetConnectState(1);
    return;
  }
  CUpdateDeviceDlg update(this, std::move(courses));
  int result = int(update.DoModal());
  // Any result but 0 drops to disconnected; the next poll connects again if the device is
  // reachable and the game is found.
  SetConnectState(result == 0 ? 1 : 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMainFrame::OnDeleteCourse() {
  CourseItemIterator it;
  if (!FindFocusedCourseItem(&it)) {
    MessageBoxA(m_hWnd, "Select course first", "Delete course", MB_ICONERROR);
    return;
  }
  if (MessageBoxA(m_hWnd, "Course will be permanently deleted. Are you OK?", "Delete course",
                  MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  CWaitCursor wait;
  char path[MAX_PATH];
  // Both copies are deleted, since the synchronisation at the end would bring a course still on
  // the device back to the desktop.
  if (RapiConnect(1) == 0) {
    if (MakeDevicePath(path, it.fileName)) {
      WCHAR* wide = AnsiToWide(path);
      if (wide) CeDeleteFile(wide);
      delete[] wide;
    }
    RapiDisconnect();
  }
  if (MakeDesktopPath(path, it.fileName)) DeleteFileA(path);
  SetConnectState(1);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMainFrame::OpenScoreSite() {
  char url[256] = {};
  LoadStringA(AfxGetInstanceHandle(), 61215, url, sizeof url);
  ShellExecuteA(m_hWnd, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

// The upload of the logged-in user's records; false when the login dialog was
// shown again and its new result is in *action.
bool CMainFrame::UploadStep(GoOnlineState* st, int* action) {
  // Has two roles: with a NULL form it tells why nothing was built, otherwise it goes to
  // UploadScores along with the form.
  DWORD code = 0;
  PackedTime packedAt = 0;
  BYTE* form = BuildScoreUpload(&code, st->userId, st->password, m_hWnd, EXCHANGE_MAX_PAYLOAD, &packedAt);
  if (!form) {
    if (code == UPLOAD_NOTHING_NEW) {
      MessageBoxA(m_hWnd, "Nothing to update!", "Going Online", MB_OK);
      OpenScoreSite();
    } else if (code != UPLOAD_TOO_BIG) {
      SetConnectState(0);
    }
    return true;
  }
  // Frees the form on every way out of the loop.
  std::unique_ptr<BYTE[]> owned(form);
  for (;;) {
    const char* error = nullptr;
    int r = UploadScores(this, form, code, &error);
    // Only records the server took stop being new.
    if (r == 0 || r == 1) StoreUploadTime(packedAt);
    if (r == 0) {
      MessageBoxA(m_hWnd, "Successfuly update.", "Information", MB_OK);
      OpenScoreSite();
    } else if (r == 1) {
      if (MessageBoxA(m_hWnd, "Your rank/score is changed. Do you want to see it?", "Information",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenScoreSite();
    } else if (r == 2 || r == 3) {
      // A refused login asks for new credentials and returns false, so the caller builds a new
      // form with them if the login is confirmed.
      MessageBoxA(m_hWnd, error, "Login error", MB_OK);
      *action = RunLogin(st);
      return false;
    } else if (r == EXCHANGE_NETWORK_ERROR) {
      CNetworkErrorDlg retry(this);
      // Trying again sends the same form, with no new read of the records.
      if (retry.DoModal() == RESULT_TRY_AGAIN) continue;
    }
    return true;
  }
}

void CMainFrame::RegisterStep() {
  CRegisterUserDlg form(this);
  // The outer loop shows the same dialog object again after a refused registration; the inner one
  // resends its data after a network error without showing the form.
  while (form.DoModal() == RESULT_SUBMIT) {
    for (;;) {
      const char* error = nullptr;
      int r = SubmitRegistration(&form, &error);
      if (r == 0) {
        if (!EngraveUserId(form.m_userId, DWORD(std::strlen(form.m_userId) + 1))) SetConnectState(0);
        return;
      }
      if (r == 1) {
        MessageBoxA(m_hWnd, error, "Registration Error", MB_OK);
        break;  // the form again
      }
      if (r != EXCHANGE_NETWORK_ERROR) return;
      CNetworkErrorDlg retry(this);
      if (retry.DoModal() != RESULT_TRY_AGAIN) return;
    }
  }
}

int CMainFrame::RunLogin(GoOnlineState* st) {
  CLoginDlg login(this, st->preset);
  int r = int(login.DoModal());
  // The credentials are copied only for a confirmed login, so any other result leaves the earlier
  // ones in place.
  if (r == RESULT_LOGIN) {
    lstrcpynA(st->userId, login.m_userId, sizeof st->userId);
    lstrcpynA(st->password, login.m_password, sizeof st->password);
  }
  return r;
}

// The existing-ID dialog until the entered ID is accepted (1) or it is cancelled (0).
int CMainFrame::ExistingIdStep(GoOnlineState* st) {
  for (;;) {
    CExistingIdDlg existing(this);
    if (existing.DoModal() != IDOK) return 0;
    const char* error = nullptr;
    if (CheckLoginOnServer(this, existing.m_userId, existing.m_password, &error)) {
      lstrcpynA(st->userId, existing.m_userId, sizeof st->userId);
      lstrcpynA(st->password, existing.m_password, sizeof st->password);
      // The accepted name also becomes the preset that RunLogin passes to its dialog.
      lstrcpynA(st->preset, existing.m_userId, sizeof st->preset);
      return 1;
    }
    MessageBoxA(m_hWnd, error, "Checking ID and Password", MB_OK);
  }
}

void CMainFrame::OnGoOnline() {
  // Held until the end, so the nested connects in the helpers only raise the count.
  if (RapiConnect(1) != 0) {
    SetConnectState(0);
    return;
  }
  GoOnlineState st{};
  int action = IDCANCEL;
  BYTE* deviceUser = DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "NetworkUser", nullptr, nullptr);
  if (deviceUser) {
    lstrcpynA(st.preset, reinterpret_cast<LPCSTR>(deviceUser), sizeof st.preset);
    BYTE* desktopUser = DesktopRegRead(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "NetworkUser", nullptr, nullptr);
    // The device's user is copied to a desktop that has none, and the desktop's cached values are
    // dropped with it.
    if (!desktopUser) {
      DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "NetworkUser", REG_SZ,
                      reinterpret_cast<const BYTE*>(st.preset), DWORD(std::strlen(st.preset) + 1));
      DeleteCachedValues(0, 1);
    }
    delete[] desktopUser;
    delete[] deviceUser;
    action = RunLogin(&st);
  } else {
    CFindUserDlg find(this);
    if (find.DoModal() == IDOK) {
      if (!find.m_no) {
        action = RESULT_NEW_USER;
      } else if (ExistingIdStep(&st)) {
        if (EngraveUserId(st.userId, DWORD(std::strlen(st.userId) + 1))) action = RESULT_LOGIN;
        else SetConnectState(0);
      }
    }
  }
  // Each round uploads with the current credentials. True ends the loop; false brings a new
  // action, so confirming the login uploads again, cancelling stops, and choosing a new user leads
  // to the registration below.
  while (action == RESULT_LOGIN && !UploadStep(&st, &action)) {
  }
  if (action == RESULT_NEW_USER) RegisterStep();
  RapiDisconnect();
}

void CMainFrame::OnShowHelp() {
  char path[MAX_PATH];
  MakeDesktopPath(path, "cmhelp.hlp");
  WinHelpA(m_hWnd, path, HELP_FORCEFILE, 0);
}

int ResetDeviceUpdateTime() {
  if (RapiConnect(1) != 0) return 0;
  DWORD zero = 0, back = 1;
  DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "UTIME", REG_DWORD, reinterpret_cast<BYTE*>(&zero), 4);
  // The write's own result is not used; success means that the value reads back as 0.
  bool ok = DeviceRegReadDword("UTIME", &back) && back == 0;
  RapiDisconnect();
  return ok;
}

void CMainFrame::OnRefreshDevice() {
  CDialog ask(165, this);
  if (ask.DoModal() != IDOK) return;
  if (ResetDeviceUpdateTime()) {
    MessageBoxA(m_hWnd, "Update time has been refreshed. Please press 'Go Online'", "Refresh Device", MB_OK);
  } else {
    MessageBoxA(m_hWnd, "Device failed", "Refresh Device", MB_OK);
    SetConnectState(0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

void CMainFrame::OnUpdateConnectedCmd(CCmdUI* ui) { ui->Enable(m_connected); }

void CMainFrame::OnUpdateDeleteCourse(CCmdUI* ui) {
  CourseItemIterator it;
  ui->Enable(m_connected && FindFocusedCourseItem(&it));
}

// The size must include the terminator, because the desktop write stores it as given. A result of
// 1 says that the connection was held, not that each write succeeded.
int CMainFrame::EngraveUserId(LPCSTR userId, DWORD size) {
  if (RapiConnect(1) != 0) return 0;
  DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "NetworkUser", REG_SZ, reinterpret_cast<const BYTE*>(userId), size);
  DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "NetworkUser", REG_SZ, reinterpret_cast<const BYTE*>(userId),
                  size);
  // Must come before the disconnect, as the device half needs the connection.
  DeleteCachedValues(1, 1);
  RapiDisconnect();
  CDialog applied(162, this);
  applied.DoModal();
  return 1;
}

// With onDevice set the caller must hold a connection. Values that do not exist are passed over,
// since no result is checked.
void CMainFrame::DeleteCachedValues(int onDevice, int onDesktop) {
  static const char* const kValues[] = {"UDLH", "UDST", "UDSTUT", "UTIME"};
  for (const char* v : kValues) {
    if (onDevice) DeviceRegDelete(HKEY_LOCAL_MACHINE, CM_GAME_KEY, v);
    if (onDesktop) {
      HKEY k = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
        RegDeleteValueA(k, v);
        RegCloseKey(k);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Document and application

IMPLEMENT_DYNCREATE(CHarblinDoc, CDocument)

BOOL CHarblinDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // Stands until CheckDeviceInstall replaces it with the owner's name.
  SetTitle(u"Connecting Device");
  return TRUE;
}

BEGIN_MESSAGE_MAP(CHarblinApp, CWinApp)
ON_COMMAND(kAbout, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

BOOL CHarblinApp::InitInstance() {
  // The template must be registered before the shell command runs, because opening the new
  // document creates the frame and view from it. A frame that fails in OnCreate makes the command
  // fail and ends the program.
  AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CHarblinDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CHarblinView)));
  CCommandLineInfo info;
  ParseCommandLine(info);
  if (!ProcessShellCommand(info)) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

void CHarblinApp::OnAppAbout() {
  CAboutDlg dlg(m_pMainWnd);
  dlg.DoModal();
}

}  // namespace harblin
