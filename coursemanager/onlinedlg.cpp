// The Go Online dialogs and the progress dialogs of the server requests.
#include "coursemanager/onlinedlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "coursemanager/devicelink.h"
#include "coursemanager/userrecords.h"

namespace harblin {

namespace {
// An edit's text, cut to the field and trimmed at both ends.
void ReadTrimmed(HWND dlg, int id, char* out) {
  // The buffer starts empty so that a failed read counts as an empty entry.
  out[0] = 0;
  GetDlgItemTextA(dlg, id, out, FIELD_CHARS);
  // TrimText measures the string, so a terminator must be certain before it runs.
  out[FIELD_CHARS - 1] = 0;
  TrimText(out);
}

void FocusItem(HWND dlg, int id) { ::SetFocus(::GetDlgItem(dlg, id)); }

void ErrorBox(HWND owner, const char* text, const char* caption) { MessageBoxA(owner, text, caption, MB_ICONERROR); }
}  // namespace

void ServerHost(char* out, int size) {
  // An empty buffer also marks that no setting was found: a missing or empty registry value leaves
  // it so, and the string resource is then loaded.
  out[0] = 0;
  DWORD bytes = 0;
  BYTE* value = DesktopRegRead(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, CM_SERVER_VALUE, nullptr, &bytes);
  // The read buffer always ends in a terminator after a text value.
  if (value) lstrcpynA(out, reinterpret_cast<LPCSTR>(value), size);
  delete[] value;
  if (!out[0]) LoadStringA(AfxGetInstanceHandle(), 61212, out, size);
}

// ---------------------------------------------------------------------------
// Login

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
ON_BN_CLICKED(RESULT_LOGIN, OnOK)
ON_BN_CLICKED(RESULT_NEW_USER, OnNewUser)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* parent, LPCSTR presetUserId) : CDialog(149, parent) {
  // Longer IDs are cut to 128 characters; a null preset leaves the member empty.
  if (presetUserId) lstrcpynA(m_userId, presetUserId, sizeof m_userId);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A preset of three or more characters is shown locked and only the password is asked for. A
  // shorter one is not shown, and the user types an ID.
  if (std::strlen(m_userId) >= 3) {
    SetDlgItemTextA(m_hWnd, 1007, m_userId);
    ::SendMessageW(::GetDlgItem(m_hWnd, 1007), EM_SETREADONLY, TRUE, 0);
    FocusItem(m_hWnd, 1008);
  } else {
    FocusItem(m_hWnd, 1007);
  }
  // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its default
  // control.
  return FALSE;
}

void CLoginDlg::OnOK() {
  ReadTrimmed(m_hWnd, 1007, m_userId);
  ReadTrimmed(m_hWnd, 1008, m_password);
  // The password is lowercased before its rule is checked, and the caller gets it in that form.
  // The cast is needed because tolower is undefined for negative char values.
  for (char* p = m_password; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
  const char* error = nullptr;
  // The first failing rule supplies the text, as the password is not checked after a bad user ID.
  // The dialog then stays open for another try.
  if (!CheckUserIdRule(m_userId, &error) || !CheckPasswordRule(m_password, &error)) {
    ErrorBox(m_hWnd, error, "Login error");
    return;
  }
  EndDialog(RESULT_LOGIN);
}

void CLoginDlg::OnNewUser() { EndDialog(RESULT_NEW_USER); }

// ---------------------------------------------------------------------------
// Registration form

BEGIN_MESSAGE_MAP(CRegisterUserDlg, CDialog)
ON_BN_CLICKED(1013, OnCheckId)
ON_BN_CLICKED(RESULT_SUBMIT, OnSubmit)
END_MESSAGE_MAP()

BOOL CRegisterUserDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A form shown again keeps what was entered.
  const struct {
    int id;
    const char* text;
  } fields[] = {{1007, m_userId}, {1008, m_password}, {1012, m_confirm},
                {1014, m_name},   {1016, m_email},    {1017, m_comment}};
  for (const auto& f : fields) SetDlgItemTextA(m_hWnd, f.id, f.text);
  return TRUE;
}

// These control IDs must match the table in OnInitDialog, or a form shown again would put text
// into the wrong edit.
void CRegisterUserDlg::ReadFields() {
  ReadTrimmed(m_hWnd, 1007, m_userId);
  ReadTrimmed(m_hWnd, 1008, m_password);
  ReadTrimmed(m_hWnd, 1012, m_confirm);
  ReadTrimmed(m_hWnd, 1014, m_name);
  ReadTrimmed(m_hWnd, 1016, m_email);
  ReadTrimmed(m_hWnd, 1017, m_comment);
}

RegistrationFields CRegisterUserDlg::Fields() const {
  // The record holds pointers into this dialog's buffers, not copies. It is valid only while the
  // dialog object lives, and a later ReadFields changes what it points to.
  return RegistrationFields{m_userId, m_password, m_name, m_email, m_comment};
}

void CRegisterUserDlg::OnCheckId() {
  ReadFields();
  const char* error = nullptr;
  // The server is asked only when the local rule passes. Whichever check fails sets the error
  // text.
  if (CheckUserIdRule(m_userId, &error) && CheckUserIdFree(this, m_userId, &error)) {
    MessageBoxA(m_hWnd, "UserID O.K.", "Check ID", MB_ICONINFORMATION);
    return;
  }
  ErrorBox(m_hWnd, error, "Check ID Error");
  // Any failure, including a cancelled or failed request, empties both the member and the edit.
  m_userId[0] = 0;
  SetDlgItemTextA(m_hWnd, 1007, "");
  FocusItem(m_hWnd, 1007);
}

// The base OnOK would close the form without the checks in OnSubmit.
void CRegisterUserDlg::OnOK() { OnSubmit(); }

void CRegisterUserDlg::OnSubmit() {
  ReadFields();
  const char* error = nullptr;
  // Reports one error, empties the listed edits and sets the focus. Only the edits are cleared;
  // the members keep their text until the next ReadFields.
  auto fail = [&](const char* text, int focus, std::initializer_list<int> clear) {
    ErrorBox(m_hWnd, text, "Form Error");
    for (int id : clear) SetDlgItemTextA(m_hWnd, id, "");
    FocusItem(m_hWnd, focus);
  };
  if (!CheckUserIdRule(m_userId, &error)) return fail(error, 1007, {1007});
  // Both password edits are emptied together, since the confirmation has to match whatever is
  // typed next.
  if (!CheckPasswordRule(m_password, &error)) return fail(error, 1008, {1008, 1012});
  if (std::strcmp(m_password, m_confirm) != 0)
    return fail("Password does not match. Please re-enter your password", 1008, {1008, 1012});
  // At least two characters are required after trimming, so "A" is refused.
  if (std::strlen(m_name) <= 1) return fail("Please enter your name", 1014, {});
  if (std::strlen(m_email) <= 1) return fail("Please enter e-mail address", 1016, {});
  // Nothing has been sent yet; SubmitRegistration does that with the members kept in this object.
  EndDialog(RESULT_SUBMIT);
}

// ---------------------------------------------------------------------------
// Network error, find user, existing ID

BEGIN_MESSAGE_MAP(CNetworkErrorDlg, CDialog)
ON_BN_CLICKED(1016, OnTryAgain)
ON_BN_CLICKED(1017, OnCancel)
END_MESSAGE_MAP()

BOOL CNetworkErrorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  char host[128], text[256];
  ServerHost(host, sizeof host);
  // The fixed words take 72 characters and the host at most 127, so the 199 characters fit the
  // buffer.
  std::snprintf(text, sizeof text, "The score server %s cannot be contacted. Do you have any network problems?", host);
  SetDlgItemTextA(m_hWnd, 1018, text);
  return TRUE;
}

void CFindUserDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 1021, m_yes);
  DDX_Check(dx, 1022, m_no);
}

void CExistingIdDlg::OnOK() {
  ReadTrimmed(m_hWnd, 1007, m_userId);
  ReadTrimmed(m_hWnd, 1008, m_password);
  // Trimming has already run, so an entry of blanks counts as empty. The user ID and password
  // rules are not applied here.
  if (m_userId[0] && m_password[0]) {
    EndDialog(IDOK);
    return;
  }
  CString app;
  app.LoadString(AFX_IDS_APP_TITLE);
  ::MessageBoxW(m_hWnd, u"Please Fill The Blanks!", app, MB_OK);
}

// ---------------------------------------------------------------------------
// Progress dialogs

BEGIN_MESSAGE_MAP(CRequestProgressDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CRequestProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(TIMER_PROGRESS, 100, nullptr);
  // The progress and flags are reset before the thread is created, because the worker may read and
  // set them at once.
  m_progress = 0;
  m_cancel = false;
  m_done = false;
  m_ended = CreateEventW(nullptr, FALSE, FALSE, u"ended");
  // The worker signals the event as its last act, so no thread is started without one.
  m_thread = m_ended ? CreateThread(nullptr, 0, Worker, this, 0, nullptr) : nullptr;
  if (!m_thread) {
    // No worker: the request counts as a network failure.
    if (m_ended) CloseHandle(m_ended);
    // With both handles null, OnDestroy skips its waits.
    m_ended = nullptr;
    EndDialog(EXCHANGE_NETWORK_ERROR);
  }
  return TRUE;
}

DWORD WINAPI CRequestProgressDlg::Worker(LPVOID p) {
  CRequestProgressDlg* d = static_cast<CRequestProgressDlg*>(p);
  // Setting the text sends a message to the dialog's thread and blocks until it is handled, which
  // is why OnDestroy must serve messages while it waits.
  SetDlgItemTextA(d->m_hWnd, 1020, "Contacting Server...");
  int r = d->m_request(d->m_cancel);
  if (d->m_workerEnds) {
    // After a cancel the dialog has already been given EXCHANGE_CANCELLED, so the worker leaves
    // that result alone.
    if (!d->m_cancel.load()) ::EndDialog(d->m_hWnd, r);
  } else {
    // The result is stored before the flag, so a tick that sees the flag reads the finished value.
    d->m_result = r;
    d->m_done = true;
  }
  SetEvent(d->m_ended);  // nothing of the dialog is touched after this
  return 0;
}

void CRequestProgressDlg::OnTimer(UINT_PTR id) {
  if (id != TIMER_PROGRESS) return CDialog::OnTimer(id);
  ::SendMessageW(::GetDlgItem(m_hWnd, 1001), PBM_SETPOS, WPARAM(m_progress), 0);
  // The bar only shows activity: it runs from 0 to 99 and starts over, about ten seconds a sweep
  // at 100 ms a tick.
  m_progress = m_progress >= 99 ? 0 : m_progress + 1;
  // The exchange clears the flag as it reads it, so one result ends the dialog once.
  if (!m_workerEnds && m_done.exchange(false)) EndDialog(m_result.load());
}

void CRequestProgressDlg::OnCancel() {
  // The worker learns of the cancel only through this flag. OnDestroy still waits for it, so
  // closing takes as long as the request needs to notice.
  m_cancel = true;
  EndDialog(EXCHANGE_CANCELLED);
}

void CRequestProgressDlg::OnDestroy() {
  KillTimer(TIMER_PROGRESS);
  if (m_ended) {
    // The worker may still be setting the status text: its messages are served.
    WaitHandlingSentMessages(1, &m_ended, INFINITE);
    CloseHandle(m_ended);
    m_ended = nullptr;
  }
  if (m_thread) {
    // The event is set shortly before the thread returns, so the thread itself is awaited too.
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  CDialog::OnDestroy();
}

int CheckUserIdFree(CWnd* parent, LPCSTR userId, const char** error) {
  char host[256];
  ServerHost(host, sizeof host);
  std::string id = userId;
  // The lambda borrows host and id from this frame. That holds because the dialog's destruction
  // waits for the worker before DoModal returns.
  CRequestProgressDlg dlg(158, parent, [&](const std::atomic<bool>& c) { return RequestCheckUserId(host, id.c_str(), c); },
                          false);
  return CheckUserIdOutcome(int(dlg.DoModal()), error);
}

int CheckLoginOnServer(CWnd* parent, LPCSTR userId, LPCSTR password, const char** error) {
  char host[256];
  ServerHost(host, sizeof host);
  std::string id = userId, pw = password;
  CRequestProgressDlg dlg(
      158, parent, [&](const std::atomic<bool>& c) { return RequestCheckLogin(host, id.c_str(), pw.c_str(), c); },
      false);
  return CheckLoginOutcome(int(dlg.DoModal()), error);
}

int SubmitRegistration(CRegisterUserDlg* form, const char** error) {
  char host[256];
  ServerHost(host, sizeof host);
  // The fields point into the form, so it must stay alive and unchanged until DoModal returns.
  RegistrationFields fields = form->Fields();
  // Submitting ends the form's own window, so the progress dialog is given the form's parent.
  CRequestProgressDlg dlg(157, form->m_pParentWnd,
                          [&](const std::atomic<bool>& c) { return RequestRegister(host, fields, c); }, true);
  int r = int(dlg.DoModal());
  // Success, a network failure and a cancel have no text and leave *error untouched, so the caller
  // must tell them apart by the returned code.
  if (const char* text = RegistrationResultText(r)) *error = text;
  return r;
}

int UploadScores(CWnd* parent, const BYTE* form, DWORD size, const char** error) {
  char host[256];
  ServerHost(host, sizeof host);
  // The score data is not copied; the worker reads the caller's buffer while the dialog is up.
  CRequestProgressDlg dlg(156, parent, [&](const std::atomic<bool>& c) { return RequestUpload(host, form, size, c); },
                          true);
  int r = int(dlg.DoModal());
  if (const char* text = UploadResultText(r)) *error = text;
  return r;
}

}  // namespace harblin
