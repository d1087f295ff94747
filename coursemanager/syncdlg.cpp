// The synchronisation and update dialogs and their copy workers.
#include "coursemanager/syncdlg.h"

#include <cstdio>

#include "coursemanager/devicelink.h"

namespace harblin {

namespace {
// A bar position: part / whole x 100, truncated; 0 for an empty whole.
int ProgressPercent(double part, double whole) { return whole > 0 ? int(part / whole * 100) : 0; }

// Takes the handle by address so that it can be cleared once closed; for a thread that was not
// started, or on a second call, it returns at once.
void WaitForWorker(HANDLE* thread) {
  if (!*thread) return;
  // The worker may still be talking to the dialog: its messages are served.
  WaitHandlingSentMessages(1, thread, INFINITE);
  CloseHandle(*thread);
  *thread = nullptr;
}

// From a worker, SendMessageW returns after the dialog's thread has handled the message, so that
// thread must serve sent messages while it waits for the worker, or both would hang.
void SetBar(HWND dlg, int id, int pos) { ::SendMessageW(::GetDlgItem(dlg, id), PBM_SETPOS, WPARAM(pos), 0); }
}  // namespace

// ---------------------------------------------------------------------------
// Synchronisation

BEGIN_MESSAGE_MAP(CSyncDeviceDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CSyncDeviceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A connection that does not come up holds nothing, so an unplug stays visible.
  if (RapiConnect(1) != 0) {
    MessageBoxA(m_hWnd, "Can't connect to device", "Syncronization", MB_ICONERROR);
    EndDialog(RESULT_DEVICE_ERROR);
    return TRUE;
  }
  // Set after RapiConnect has succeeded, so that OnDestroy disconnects only a connection this
  // dialog really made.
  m_holdsRapi = true;
  bool any = false;
  m_total = DeviceCourseBytes(&any);
  if (!any) {
    EndDialog(0);
    return TRUE;
  }
  // Reset before the thread exists; from then on the worker does the adding.
  m_copied = 0;
  m_thread = CreateThread(nullptr, 0, Worker, this, 0, nullptr);
  if (!m_thread) EndDialog(RESULT_SYNC_FAILED);
  return TRUE;
}

// Adds one block and redraws the bar from the running sum: 300 of 1200 bytes copied gives position
// 25.
void CSyncDeviceDlg::AddProgressBytes(DWORD n) {
  m_copied += n;
  SetBar(m_hWnd, 1001, ProgressPercent(m_copied, m_total));
}

DWORD WINAPI CSyncDeviceDlg::Worker(LPVOID p) {
  CSyncDeviceDlg* d = static_cast<CSyncDeviceDlg*>(p);
  int r = SyncDeviceCourses([d](DWORD bytes, LPCSTR name, int percent) {
    d->AddProgressBytes(bytes);
    char text[96];
    // The name is cut to 40 characters, so the text stays below the 96 bytes of the buffer with
    // any int as percent.
    std::snprintf(text, sizeof text, "downloading %.40s(%d%%)", name, percent);
    SetDlgItemTextA(d->m_hWnd, 1002, text);
  });
  ::EndDialog(d->m_hWnd, r);
  return 0;
}

void CSyncDeviceDlg::OnDestroy() {
  // The worker goes first: it uses both this object and the device connection, which the next line
  // gives up.
  WaitForWorker(&m_thread);
  if (m_holdsRapi) RapiDisconnect();
  m_holdsRapi = false;
  CDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// Update

BEGIN_MESSAGE_MAP(CUpdateDeviceDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CUpdateDeviceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_event = nullptr;
  if (RapiConnect(1) != 0) {
    EndDialog(RESULT_DEVICE_ERROR);
    return TRUE;
  }
  m_holdsRapi = true;
  m_cancel = false;
  m_event = CreateEventW(nullptr, FALSE, FALSE, u"update event");
  m_thread = m_event ? CreateThread(nullptr, 0, Worker, this, 0, nullptr) : nullptr;
  if (!m_thread) EndDialog(RESULT_DEVICE_ERROR);
  return TRUE;
}

// Moves two bars, 1004 for the whole update and 1006 for the current file; a size of 0 leaves its
// bar at 0.
void CUpdateDeviceDlg::SetProgress(double total, double done, double fileSize, double fileDone) {
  SetBar(m_hWnd, 1004, ProgressPercent(done, total));
  SetBar(m_hWnd, 1006, ProgressPercent(fileDone, fileSize));
}

DWORD WINAPI CUpdateDeviceDlg::Worker(LPVOID p) {
  CUpdateDeviceDlg* d = static_cast<CUpdateDeviceDlg*>(p);
  UpdateProgress progress;
  progress.bars = [d](double total, double done, double fileSize, double fileDone) {
    d->SetProgress(total, done, fileSize, fileDone);
  };
  progress.label = [d](LPCSTR name) { SetDlgItemTextA(d->m_hWnd, 1005, name ? name : ""); };
  // The atomic flag itself is handed over, not a copy, so a Cancel during the copy can be seen
  // inside the call.
  int r = UpdateDeviceCourses(d->m_courses, progress, d->m_cancel);
  // A cancelled worker ends nothing: Cancel has ended the dialog already.
  if (r != RESULT_CANCELLED && !d->m_cancel.load()) ::EndDialog(d->m_hWnd, r);
  SetEvent(d->m_event);  // nothing of the dialog is touched after this
  return 0;
}

void CUpdateDeviceDlg::OnCancel() {
  // The flag goes up before the dialog ends, so a worker that checks it from then on skips its own
  // EndDialog and leaves IDCANCEL as the result.
  m_cancel = true;
  EndDialog(IDCANCEL);
}

void CUpdateDeviceDlg::OnDestroy() {
  if (m_event) {
    WaitHandlingSentMessages(1, &m_event, INFINITE);
    CloseHandle(m_event);
    m_event = nullptr;
  }
  WaitForWorker(&m_thread);
  if (m_holdsRapi) RapiDisconnect();
  m_holdsRapi = false;
  CDialog::OnDestroy();
}

}  // namespace harblin
