// A small desktop program on the application layer: a frame with a menu and
// accelerators, two toolbars in a rebar, a status bar, a scroll view taller
// than the frame and a settings dialog with data exchange.
#pragma once

#include "appframe/appframe.h"

namespace demo {

constexpr UINT kUpdate = 10001, kDelete = 10002, kSettings = 10003, kSpare = 10004, kConnect = 10005;
constexpr UINT kAbout = 57664, kExit = 57665;
constexpr UINT kNameEdit = 1001, kCountEdit = 1002, kNotifyCheck = 1003;
constexpr int kRowHeight = 40, kRows = 30;
// The colour of content row i.
COLORREF RowColour(int i);

class CSettingsDlg : public CDialog {
 public:
  explicit CSettingsDlg(CWnd* parent) : CDialog(100, parent) {}
  CString m_name;
  int m_count = 0;
  int m_notify = 0;
  void DoDataExchange(CDataExchange* dx) override;
};

class CDemoDoc : public CDocument {
  DECLARE_DYNCREATE(CDemoDoc)
 public:
  BOOL OnNewDocument() override;
};

class CDemoView : public CScrollView {
  DECLARE_DYNCREATE(CDemoView)
 public:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  HWND m_rowButton = nullptr;  // a child window on row 5: it scrolls with the content
};

class CDemoFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CDemoFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnUpdateRows();
  void OnDeleteRow();
  void OnSettings();
  void OnConnect();
  void OnUpdateConnectedCmd(CCmdUI* ui);
  void OnUpdateConnect(CCmdUI* ui);

  CToolBar m_commandBar, m_helpBar;
  CReBar m_rebar;
  CStatusBar m_status;
  CImageList m_normal, m_hot, m_helpNormal, m_helpHot;
  bool m_connected = false;
  int m_updates = 0, m_deletes = 0;
  CString m_name = u"Ann";
  int m_count = 3, m_notify = 0;
  DECLARE_MESSAGE_MAP()
};

class CDemoApp : public CWinApp {
 public:
  CDemoApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
  void OnAppAbout();
  int m_abouts = 0;
  DECLARE_MESSAGE_MAP()
};

}  // namespace demo
