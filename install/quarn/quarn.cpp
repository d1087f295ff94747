// The install page launcher: a dialog program that opens the install web page
// in the browser and ends at once.
#include "appframe/appframe.h"
#include "install/installpage.h"

namespace {
constexpr UINT IDD_LAUNCHER = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT_PTR TIMER_LAUNCHER_CLOSE = 999;
}  // namespace

class CLauncherDlg : public CDialog {
 public:
  CLauncherDlg() : CDialog(IDD_LAUNCHER), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  HCURSOR OnQueryDragIcon();

 protected:
  HICON m_hIcon;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
ON_WM_TIMER()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

BOOL CLauncherDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // Whether a browser could be started is not examined: the launcher ends either way.
  ShellExecuteA(m_hWnd, "open", INSTALL_PAGE_URL, nullptr, nullptr, SW_SHOWNORMAL);
  SetTimer(TIMER_LAUNCHER_CLOSE, 10, nullptr);
  return TRUE;
}

void CLauncherDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_LAUNCHER_CLOSE) {
    KillTimer(TIMER_LAUNCHER_CLOSE);
    DestroyWindow();  // ends the modal loop and with it the program
    return;
  }
  CDialog::OnTimer(id);
}

HCURSOR CLauncherDlg::OnQueryDragIcon() { return (HCURSOR)m_hIcon; }

class CLauncherApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CLauncherApp::InitInstance() {
  CLauncherDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;  // the dialog object ends here
  return FALSE;          // the program ends with its dialog
}

CLauncherApp theApp;
