// The Course Manager program: application, document, main frame, the course
// list view with its item windows and the device storage gauge.
#pragma once

#include "appframe/appframe.h"
#include "library/maskedbitmap.h"

namespace harblin {

constexpr UINT kUpdateDevice = 10001, kDeleteCourse = 10002, kGoOnline = 10003, kShowHelp = 10004;
constexpr UINT kRefreshDevice = 32776, kAbout = 57664;
constexpr UINT_PTR kTimerConnectFirst = 1024, kTimerDevicePoll = 1025;
constexpr int kRowHeight = 60, kFirstItemId = 1024, kMaxItems = 200;
#define COURSE_ITEM_CLASS "Zentrik_LS_Style_Button"

// Where the gauge draws: the frame, the scale's seven short ticks, the right
// edges of the other-data and selected bars, and the percentage, drawn inside
// the bar (right-aligned at its end) or after it.
struct GaugeLayout {
  RECT frame;
  int ticks[7];
  bool bars;
  int otherEnd, selectedEnd;
  char text[16];
  bool inside;
};
GaugeLayout LayoutGauge(const RECT& client, int captionBottom, DWORD store, DWORD other, DWORD selected);
// A course item's size line: "%uk : %u%% of storage if downloaded".
void CourseSizeText(char* out, size_t cap, DWORD fileSize, DWORD storeBytes);

class CDevStatView : public CView {
  DECLARE_DYNCREATE(CDevStatView)
 public:
  int Connect();
  void Disconnect();
  void RefreshStoreInfo();
  void OnDraw(CDC* dc) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnMove(int x, int y);
  BOOL OnEraseBkgnd(CDC* dc);

  DWORD m_storeBytes = 0, m_selectedBytes = 0, m_otherBytes = 0;
  STORE_INFORMATION m_info{};
  int m_connected = 0;
  DECLARE_MESSAGE_MAP()
};
// The gauge the course items move bytes in.
extern CDevStatView* g_gauge;

class CHarblinView : public CScrollView {
  DECLARE_DYNCREATE(CHarblinView)
 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  int FillCourseList();
  void ClearCourseList();
};

// One course row; kept in its window's user data.
struct CourseListItem {
  DWORD flags;  // bit 0 focused, bit 1 captured, bit 2 selected
  RECT checkBox;
  char name[64];
  char fileName[32];
  DWORD fileSize;
  int totalPar;
  CMaskedBitmap* logo;
};
#define ITEM_FOCUSED 1u
#define ITEM_CAPTURED 2u
#define ITEM_SELECTED 4u

struct CourseItemIterator {
  int index;
  int selected;
  int focused;
  char name[64];
  char fileName[32];
};
static_assert(sizeof(CourseItemIterator) == 108, "CourseItemIterator is 108 bytes");

void BuildCourseItems(CHarblinView* view, int rowHeight, int firstId);
void DestroyCourseItems();
int CourseItemCount();
HWND CourseItemWindow(int index);
void BeginCourseItemScan(CourseItemIterator* it);
int NextCourseItem(CourseItemIterator* it);
int FindFocusedCourseItem(CourseItemIterator* it);

// What Go Online carries between its dialogs.
struct GoOnlineState {
  char preset[129];    // the login dialog's user ID
  char userId[129];    // as logged in
  char password[129];
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  void OnUpdateDevice();
  void OnDeleteCourse();
  void OnGoOnline();
  void OnShowHelp();
  void OnRefreshDevice();
  void OnUpdateConnectedCmd(CCmdUI* ui);
  void OnUpdateDeleteCourse(CCmdUI* ui);
  void SetConnectState(int connect);
  int CheckDeviceInstall();
  int EngraveUserId(LPCSTR userId, DWORD size);
  void DeleteCachedValues(int onDevice, int onDesktop);
  void OpenScoreSite();
  int RunLogin(GoOnlineState* st);
  bool UploadStep(GoOnlineState* st, int* action);
  void RegisterStep();
  int ExistingIdStep(GoOnlineState* st);

  CToolBar m_helpBar, m_commandBar;
  CStatusBar m_status;
  CReBar m_rebar;
  CImageList m_cmdNormal, m_cmdHot, m_helpNormal, m_helpHot;
  int m_connected = 0;
  int m_firstConnection = 1;
  int m_updateRuns = 0;  // Update Device passes run
  CDevStatView* m_gauge = nullptr;
  DECLARE_MESSAGE_MAP()
};

int IsDeviceReachable();
// Sets the device's "UTIME" to 0; 1 when 0 reads back.
int ResetDeviceUpdateTime();

class CHarblinDoc : public CDocument {
  DECLARE_DYNCREATE(CHarblinDoc)
 public:
  BOOL OnNewDocument() override;
};

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent) : CDialog(100, parent) {}
};

class CHarblinApp : public CWinApp {
 public:
  CHarblinApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
  void OnAppAbout();
  DECLARE_MESSAGE_MAP()
};

}  // namespace harblin
