// The Go Online dialogs: login, registration form, network error, find user,
// existing ID, ID applied, Refresh Device, and the progress dialogs whose
// workers run the server requests.
#pragma once

#include <atomic>
#include <functional>

#include "appframe/appframe.h"
#include "coursemanager/online.h"

namespace harblin {

#define RESULT_LOGIN 1009
#define RESULT_NEW_USER 1010
#define RESULT_SUBMIT 1015
#define RESULT_TRY_AGAIN 4
#define TIMER_PROGRESS 999
#define FIELD_CHARS 129  // an entry field's text, 128 bytes and a terminator

// The game server's host: the desktop's "Server" setting, else string 61212.
void ServerHost(char* out, int size);

class CLoginDlg : public CDialog {
 public:
  CLoginDlg(CWnd* parent, LPCSTR presetUserId);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNewUser();
  char m_userId[FIELD_CHARS] = {};
  char m_password[FIELD_CHARS] = {};
  DECLARE_MESSAGE_MAP()
};

class CRegisterUserDlg : public CDialog {
 public:
  explicit CRegisterUserDlg(CWnd* parent) : CDialog(150, parent) {}
  BOOL OnInitDialog() override;
  void OnOK() override;  // Enter submits
  void OnCheckId();
  void OnSubmit();
  void ReadFields();
  RegistrationFields Fields() const;
  char m_userId[FIELD_CHARS] = {}, m_password[FIELD_CHARS] = {}, m_confirm[FIELD_CHARS] = {};
  char m_name[FIELD_CHARS] = {}, m_email[FIELD_CHARS] = {}, m_comment[FIELD_CHARS] = {};
  DECLARE_MESSAGE_MAP()
};

class CNetworkErrorDlg : public CDialog {
 public:
  explicit CNetworkErrorDlg(CWnd* parent) : CDialog(151, parent) {}
  BOOL OnInitDialog() override;  // names the server host in the text
  void OnTryAgain() { EndDialog(RESULT_TRY_AGAIN); }
  void OnCancel() override { EndDialog(2); }
  DECLARE_MESSAGE_MAP()
};

class CFindUserDlg : public CDialog {
 public:
  explicit CFindUserDlg(CWnd* parent) : CDialog(159, parent) {}
  void DoDataExchange(CDataExchange* dx) override;
  int m_yes = 1, m_no = 0;
};

class CExistingIdDlg : public CDialog {
 public:
  explicit CExistingIdDlg(CWnd* parent) : CDialog(161, parent) {}
  void OnOK() override;
  char m_userId[FIELD_CHARS] = {};
  char m_password[FIELD_CHARS] = {};
};

// A small modal dialog with a busy bar (text 1020, progress 1001, Cancel)
// whose worker thread runs one request. Cancel ends it with
// EXCHANGE_CANCELLED; it is destroyed only once its worker has finished.
class CRequestProgressDlg : public CDialog {
 public:
  typedef std::function<int(const std::atomic<bool>& cancel)> Request;
  // workerEnds: the worker ends the dialog itself (156, 157); otherwise it
  // hands its result over and the next tick ends the dialog (158).
  CRequestProgressDlg(UINT templateId, CWnd* parent, Request request, bool workerEnds)
      : CDialog(templateId, parent), m_request(std::move(request)), m_workerEnds(workerEnds) {}
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  static DWORD WINAPI Worker(LPVOID self);

  Request m_request;
  bool m_workerEnds;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  std::atomic<int> m_result{0};
  HANDLE m_ended = nullptr;
  HANDLE m_thread = nullptr;
  int m_progress = 0;
  DECLARE_MESSAGE_MAP()
};

// The wrappers around the progress dialogs; each sets *error for the results
// that have a text.
int CheckUserIdFree(CWnd* parent, LPCSTR userId, const char** error);
int CheckLoginOnServer(CWnd* parent, LPCSTR userId, LPCSTR password, const char** error);
int SubmitRegistration(CRegisterUserDlg* form, const char** error);
int UploadScores(CWnd* parent, const BYTE* form, DWORD size, const char** error);

}  // namespace harblin
