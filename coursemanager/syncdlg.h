// The progress dialogs of the course copies: the synchronisation at every
// connection and the update of Update Device, each with a worker thread.
#pragma once

#include <atomic>
#include <vector>

#include "appframe/appframe.h"
#include "coursemanager/coursesync.h"

namespace harblin {

// Lists the device's courses and copies those the desktop lacks: 0,
// RESULT_SYNC_FAILED or RESULT_DEVICE_ERROR (device unreachable).
class CSyncDeviceDlg : public CDialog {
 public:
  explicit CSyncDeviceDlg(CWnd* parent) : CDialog(140, parent) {}
  BOOL OnInitDialog() override;
  void OnCancel() override {}  // no button: the copy runs to its end
  void OnDestroy();
  void AddProgressBytes(DWORD n);
  static DWORD WINAPI Worker(LPVOID self);

  DWORD m_total = 0;
  DWORD m_copied = 0;  // worker only
  bool m_holdsRapi = false;
  HANDLE m_thread = nullptr;
  DECLARE_MESSAGE_MAP()
};

// Deletes the unchosen device courses and brings the chosen ones to their
// newest release on both sides: 0, RESULT_DEVICE_ERROR, or IDCANCEL.
class CUpdateDeviceDlg : public CDialog {
 public:
  CUpdateDeviceDlg(CWnd* parent, std::vector<CourseChoice> courses)
      : CDialog(144, parent), m_courses(std::move(courses)) {}
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnDestroy();
  // Called by the worker after each block.
  virtual void SetProgress(double total, double done, double fileSize, double fileDone);
  static DWORD WINAPI Worker(LPVOID self);

  std::vector<CourseChoice> m_courses;
  std::atomic<bool> m_cancel{false};
  bool m_holdsRapi = false;
  HANDLE m_event = nullptr;  // "update event", set by the worker last
  HANDLE m_thread = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace harblin
