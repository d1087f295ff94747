// Login and registration dialogs and the network dialogs' window helpers.
#include "net/netdialogs.h"

#include <cstring>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/registry.h"
#include "net/netbanks.h"
#include "net/netclient.h"
#include "renderer/util.h"
#include "shell/settings.h"

// ---------------------------------------------------------------------------
// Window helpers

void NetSetInputPanel(BOOL up) {
  SIPINFO si{};
  si.cbSize = SIPINFO_DEVICE_SIZE;
  si.fdwFlags = up ? SIPF_ON : SIPF_OFF;
  ShellInputPanelInfo(SPI_SETSIPINFO, 0, &si, 0);
}

// Sizes the dialog to the full screen, then moves it below the task bar.
void InitNetDialogFullScreen(HWND dialog) {
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  ShellInitDialog(&info);
  RECT r{};
  GetWindowRect(dialog, &r);
  int y = 0;
  HWND bar = FindWindowW(u"HHTaskBar", u"");
  RECT b{};
  // A bar ending within the top 50 pixels counts as lying at the top: a bottom of 26 puts the
  // dialog at y 26, a bottom of 320 leaves it at 0.
  if (bar && GetWindowRect(bar, &b)) y = b.bottom > 50 ? 0 : b.bottom;
  SetWindowPos(dialog, nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Uses the parent's client size but its window corner as origin: a parent at left 10 with client
// width 240 puts a window 200 wide at x 30 plus dx. Without a parent p stays zero and the screen
// size is used.
void CenterWindowOnParent(HWND window, int dx, int dy) {
  HWND parent = GetParent(window);
  RECT w{}, p{}, c{};
  GetWindowRect(window, &w);
  if (parent) {
    GetWindowRect(parent, &p);
    GetClientRect(parent, &c);
  } else {
    c = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int width = w.right - w.left, height = w.bottom - w.top;
  const int x = p.left + (c.right - width) / 2 + dx, y = p.top + (c.bottom - height) / 2 + dy;
  MoveWindow(window, x, y, width, height, FALSE);
}

void CenterWindowOnScreen(HWND window, int dx, int dy) {
  RECT w{};
  GetWindowRect(window, &w);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (w.right - w.left)) / 2 + dx;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (w.bottom - w.top)) / 2 + dy;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// right and bottom are inclusive, hence the + 1: 65 to 220 is 156 wide. An id the dialog doesn't
// have is ignored.
void MoveDlgItem(HWND dialog, int id, int left, int top, int right, int bottom) {
  HWND item = GetDlgItem(dialog, id);
  if (item) SetWindowPos(item, nullptr, left, top, right - left + 1, bottom - top + 1, SWP_NOZORDER);
}

// The rectangle is saved after the full-screen call and before any shift for the input panel,
// because MoveDialogForSip returns the dialog to it.
void ShowMenuBarAndSipButton(HWND dialog, RECT* saved) {
  if (g_netGame.menuBar) ShowWindow(g_netGame.menuBar, SW_SHOW);
  ShellFullScreen(dialog, SHFS_SHOWSIPBUTTON);
  SetFocus(dialog);
  if (saved) GetWindowRect(dialog, saved);
  NetSetInputPanel(FALSE);
}

void HideMenuBarAndSipButton(HWND dialog) {
  if (g_netGame.menuBar) ShowWindow(g_netGame.menuBar, SW_HIDE);
  ShellFullScreen(dialog, SHFS_HIDESIPBUTTON);
}

void ToggleSipOnEditFocus(WPARAM wParam) {
  if (HIWORD(wParam) == EN_SETFOCUS) NetSetInputPanel(TRUE);
  else if (HIWORD(wParam) == EN_KILLFOCUS) NetSetInputPanel(FALSE);
}

// A negative top marks the dialog as shifted, so a repeated up does not add up and a down without
// a shift does nothing. From top 26, an offset of 57 gives -31. The offset must therefore be
// larger than the top, or the shift is not recognised on the way back.
void MoveDialogForSip(HWND dialog, const RECT* saved, BOOL up, int offset) {
  RECT r{};
  GetWindowRect(dialog, &r);
  if (up) {
    if (r.top >= 0) SetWindowPos(dialog, nullptr, r.left, r.top - offset, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  } else if (r.top < 0 && saved) {
    SetWindowPos(dialog, nullptr, saved->left, saved->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

// The buffer must hold 129 characters, terminator included. It is emptied first, so a missing
// control yields an empty text.
void GetTrimmedText(HWND dialog, int id, WCHAR* buffer) {
  buffer[0] = 0;
  GetDlgItemTextW(dialog, id, buffer, 129);
  buffer[128] = 0;
  TrimBlanks(buffer);
}

// ---------------------------------------------------------------------------
// Login

INT_PTR CALLBACK LoginDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // Ends with 1 after a successful login and 0 otherwise, which NetStart checks. The dialog is the
  // top notify window from WM_INITDIALOG to WM_DESTROY.
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindowOnParent(dialog, 0, 0);
      // The name is a new[] array owned by this code, and may be null.
      WCHAR* name = SettingsGetDefaultPlayerName();
      if (name) SetDlgItemTextW(dialog, IDC_LOGIN_USER, name);
      delete[] name;
      // From here on network messages go to this dialog, and reply waits poll; the pop in
      // WM_DESTROY is the counterpart.
      g_netClient.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      NetPlaySound(NET_SND_OK);
      ShellFullScreen(dialog, SHFS_SHOWSIPBUTTON);
      if (g_netGame.menuBar) ShowWindow(g_netGame.menuBar, SW_SHOW);
      NetSetInputPanel(TRUE);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          NetPlaySound(NET_SND_OK);
          WCHAR text[16];
          char id[NET_USERID_SIZE] = {}, password[NET_USERID_SIZE] = {};
          // Reads at most 15 characters plus the terminator. The conversion is limited to one less
          // than the array, sparing its zeroed last byte.
          GetDlgItemTextW(dialog, IDC_LOGIN_USER, text, 16);
          WideToNarrowLow(id, text, NET_USERID_SIZE - 1);
          GetDlgItemTextW(dialog, IDC_LOGIN_PASSWORD, text, 16);
          WideToNarrowLow(password, text, NET_USERID_SIZE - 1);
          // A failed login closes the dialog too; there is no second try within it. errorCode
          // stays for NetStart to show.
          if (!g_netClient.Login(id, password)) {
            UtilErrorBox("Login Failed", "Error");
            EndDialog(dialog, 0);
          } else {
            EndDialog(dialog, 1);
          }
          return TRUE;
        }
        case IDCANCEL:
          // Keeps NetStart from reporting an earlier error after a cancel.
          g_netClient.errorCode = 0;
          NetPlaySound(NET_SND_CANCEL);
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_LOGIN_NEW: {
          REGUSERFORM form{};
          // The form is filled only when registration ends with 1; any other result returns to the
          // login fields unchanged.
          if (DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_REGISTER_USER), dialog, RegisterUserDlgProc,
                              (LPARAM)&form) != 1)
            return TRUE;
          WCHAR text[NET_USERID_SIZE];
          // The BYTE cast prevents sign extension: the char 0xE9 becomes 0x00E9 and not 0xFFE9.
          for (size_t i = 0; i < NET_USERID_SIZE; ++i) text[i] = (BYTE)form.userId[i];
          text[NET_USERID_SIZE - 1] = 0;
          SetDlgItemTextW(dialog, IDC_LOGIN_USER, text);
          for (size_t i = 0; i < NET_USERID_SIZE; ++i) text[i] = (BYTE)form.password[i];
          text[NET_USERID_SIZE - 1] = 0;
          SetDlgItemTextW(dialog, IDC_LOGIN_PASSWORD, text);
          Sleep(1000);
          // Logs in with the new account as if OK had been pressed. The call is synchronous, so
          // EndDialog has already been called when it returns.
          SendMessageW(dialog, WM_COMMAND, IDOK, 0);
          return TRUE;
        }
      }
      return FALSE;
    default:
      if (message == NET_WM_NET_MESSAGES) {
        // Takes messages off the ring without looking at them; wParam says how many were
        // announced, and fewer may be left by now. A reply is not lost to its waiter, as
        // AwaitReply keeps a copy.
        for (WPARAM i = 0; i < wParam; ++i)
          if (!g_netClient.GetMessage(TRUE)) break;
        return TRUE;
      }
      if (message == WM_DESTROY) {
        g_netClient.PopNotifyWindow();
        NetSetInputPanel(FALSE);
        ShellFullScreen(dialog, SHFS_HIDESIPBUTTON);
        if (g_netGame.menuBar) ShowWindow(g_netGame.menuBar, SW_HIDE);
        ShellFullScreen(dialog, SHFS_HIDESIPBUTTON);
      }
      return FALSE;
  }
}

// Asks for the password again and compares it with the one passed in lParam, which must stay valid
// while the dialog is open. A mismatch keeps the dialog open; a match ends it with 1, cancel with
// 0.
INT_PTR CALLBACK ConfirmPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    const char* kept = reinterpret_cast<const char*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    WCHAR text[30];
    char typed[30] = {};
    // Up to 29 characters are converted into a zeroed array of 30, so the comparison meets a
    // terminator.
    GetDlgItemTextW(dialog, IDC_LOGIN_PASSWORD, text, 30);
    WideToNarrowLow(typed, text, 29);
    if (!kept || std::strncmp(typed, kept, sizeof typed) != 0) {
      UtilErrorBox("Password not matched", "Error");
      return TRUE;
    }
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// One image button: the page it belongs to, its position, and the bitmap numbers for its normal
// and pressed look.
struct RegButtonSpec {
  int id, page, x, y, normal, pressed;
};
// RegState::buttons has the same order and ShowPage indexes both together, so a new entry also
// means changing the array size and the loops that count to 5.
constexpr RegButtonSpec kRegButtons[] = {
    {IDC_REG_CHECK, 0, 149, 56, 140, 141}, {IDC_REG_NEXT, 0, 106, 248, 130, 131}, {IDCANCEL, 0, 171, 248, 110, 111},
    {IDC_REG_PREVIOUS, 1, 106, 248, 120, 121}, {IDOK, 1, 171, 248, 150, 151},
};
// One edit field with its page and inclusive corners, as MoveDlgItem takes them: 79 to 99 is 21
// high.
struct RegEditSpec {
  int id, page, left, top, right, bottom;
};
constexpr RegEditSpec kRegEdits[] = {
    {IDC_REG_USERID, 0, 65, 79, 220, 99},   {IDC_REG_PASSWORD, 0, 65, 136, 220, 156},
    {IDC_REG_PASSWORD2, 0, 65, 193, 220, 213}, {IDC_REG_NAME, 1, 69, 54, 224, 74},
    {IDC_REG_EMAIL, 1, 69, 90, 224, 110},   {IDC_REG_COMMENT, 1, 13, 148, 224, 244},
};

// Made in WM_INITDIALOG, kept in the window's user data and deleted in WM_DESTROY. form belongs to
// the caller who opened the dialog; the bank is given back through BankUnload.
struct RegState {
  REGUSERFORM* form = nullptr;
  CBitmapBank* bank = nullptr;
  CImageButton* buttons[5] = {};
  CPlainBitmap* pictures[3] = {};  // 100 title, 101 page 1, 102 page 2
  int page = 0;
  // The unshifted position, to which the dialog returns when the input panel closes.
  RECT saved{};
};

// Null before WM_INITDIALOG has stored the state and again after WM_DESTROY, which is why the
// handlers test it.
RegState* State(HWND dialog) { return reinterpret_cast<RegState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

// Both pages are controls of one dialog and only shown or hidden, so the texts of the hidden page
// are kept and can still be read on submit.
void ShowPage(HWND dialog, RegState* s, int page) {
  s->page = page;
  for (const RegEditSpec& e : kRegEdits) ShowWindow(GetDlgItem(dialog, e.id), e.page == page ? SW_SHOW : SW_HIDE);
  for (size_t i = 0; i < 5; ++i)
    if (s->buttons[i]) ShowWindow(s->buttons[i]->hwnd, kRegButtons[i].page == page ? SW_SHOW : SW_HIDE);
  // Erasing is requested so that WM_ERASEBKGND draws the picture of the new page.
  InvalidateRect(dialog, nullptr, TRUE);
}

void RegBox(HWND dialog, const WCHAR* text, const WCHAR* caption) { MessageBoxW(dialog, text, caption, MB_OK); }

}  // namespace

// Checks one page and returns 1 when it is complete; the first problem found shows its box and
// gives 0. The comma expressions show the box, then return 0.
int ValidateRegistration(HWND dialog, int page) {
  WCHAR a[129], b[129];
  if (page == 0) {
    GetTrimmedText(dialog, IDC_REG_USERID, a);
    if (!a[0]) return RegBox(dialog, u"Enter User ID", u"Error"), 0;
    if (!IsEightBitText(a)) return RegBox(dialog, u"Use English For Your ID", u"Error"), 0;
    GetTrimmedText(dialog, IDC_REG_PASSWORD, a);
    if (!a[0]) return RegBox(dialog, u"Enter Password", u"Error"), 0;
    if (!IsEightBitText(a)) return RegBox(dialog, u"Use English For Your Password", u"Error"), 0;
    GetTrimmedText(dialog, IDC_REG_PASSWORD2, b);
    if (std::u16string(a) != std::u16string(b)) return RegBox(dialog, u"Password Unmatch", u"Error"), 0;
    // Comes last, so the id is checked for being free only when the local tests have passed.
    if (!CheckUserIdFree(dialog)) return RegBox(dialog, u"User Not Identical. Try Another UserID!", u"Check ID"), 0;
    return 1;
  }
  GetTrimmedText(dialog, IDC_REG_NAME, a);
  if (!a[0]) return RegBox(dialog, u"Enter Your Name", u"Error"), 0;
  GetTrimmedText(dialog, IDC_REG_EMAIL, a);
  // The e-mail address may be left empty; only its characters are tested, not its form.
  if (a[0] && !IsEightBitText(a)) return RegBox(dialog, u"Invalid e-mail address", u"Error"), 0;
  return 1;
}

int CheckUserIdFree(HWND dialog) {
  WCHAR id[129];
  GetTrimmedText(dialog, IDC_REG_USERID, id);
  // Cuts the id to NET_USERID_SIZE - 1 characters before the check, the length the login field
  // also uses.
  id[NET_USERID_SIZE - 1] = 0;
  return NetCheckUserIdFree(id);
}

namespace {
// The trimmed fields of both pages, read in one go. Callers keep the object on the stack until the
// call that takes Texts() has returned.
struct DialogTexts {
  WCHAR id[129], password[129], name[129], email[129], comment[129];
  explicit DialogTexts(HWND dialog) {
    GetTrimmedText(dialog, IDC_REG_USERID, id);
    GetTrimmedText(dialog, IDC_REG_PASSWORD, password);
    GetTrimmedText(dialog, IDC_REG_NAME, name);
    GetTrimmedText(dialog, IDC_REG_EMAIL, email);
    GetTrimmedText(dialog, IDC_REG_COMMENT, comment);
  }
  RegistrationTexts Texts() const { return {id, password, name, email, comment}; }
};
}  // namespace

// Reads the dialog's fields and passes them to the overload for texts. The caller frees the result
// with delete[].
BYTE* BuildRegUserForm(size_t* out, HWND dialog) {
  DialogTexts t(dialog);
  return BuildRegUserForm(out, t.Texts());
}

int SubmitRegistration(HWND dialog) {
  DialogTexts t(dialog);
  return NetSubmitRegistration(t.Texts());
}

// Runs the two registration pages. It ends with 1 after a successful submit, with the form then
// filled for the login dialog, and with 2 on cancel.
INT_PTR CALLBACK RegisterUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  RegState* s = State(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      InitNetDialogFullScreen(dialog);
      s = new RegState();
      s->form = reinterpret_cast<REGUSERFORM*>(lParam);
      // Stored before the controls are moved and created, so messages sent during that work
      // already find the state.
      SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
      s->bank = NetLoadBank(dialog, BMC_NEWUSER);
      for (const RegEditSpec& e : kRegEdits) MoveDlgItem(dialog, e.id, e.left, e.top, e.right, e.bottom);
      // Without the bank the button and picture pointers stay null, and the code that uses them
      // tests for that.
      if (s->bank) {
        for (size_t i = 0; i < 5; ++i) {
          const RegButtonSpec& b = kRegButtons[i];
          RECT r{b.x, b.y, 0, 0};
          s->buttons[i] = BitmapButtonCreate(NetInstance(), dialog, &r, (DWORD)b.id, 53, nullptr, nullptr, nullptr,
                                             s->bank, b.normal, b.pressed, 0);
        }
        for (int i = 0; i < 3; ++i) s->pictures[i] = s->bank->FindBitmap(WORD(100 + i), nullptr);
      }
      // Follows the creation of the buttons, since ShowPage must also hide those of the second
      // page.
      ShowPage(dialog, s, 0);
      ShowMenuBarAndSipButton(dialog, &s->saved);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (s && s->pictures[0]) s->pictures[0]->Draw(dc, 0, 0);
      // Picture 0 is the title, so page 0 draws pictures[1] and page 1 draws pictures[2], both
      // below the title at y 53.
      if (s && s->pictures[1 + s->page]) s->pictures[1 + s->page]->Draw(dc, 0, 53);
      // A dialog procedure passes its message result this way; nonzero says the background is done
      // and needs no further erasing.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wParam);
      // These two fields lie low on their pages. Raising the panel leads to WM_SETTINGCHANGE
      // below, which shifts the dialog up for them.
      if ((id == IDC_REG_PASSWORD2 || id == IDC_REG_COMMENT) && HIWORD(wParam) == EN_SETFOCUS) {
        NetSetInputPanel(TRUE);
        return TRUE;
      }
      switch (id) {
        case IDC_REG_NEXT:
          if (ValidateRegistration(dialog, 0)) SendMessageW(dialog, WM_REG_SHOW_PAGE, 1, 0);
          return TRUE;
        case IDC_REG_PREVIOUS:
          SendMessageW(dialog, WM_REG_SHOW_PAGE, 0, 0);
          return TRUE;
        case IDC_REG_CHECK:
          RegBox(dialog, CheckUserIdFree(dialog) ? u"UserID O.K." : u"User Not Identical. Try Another UserID!",
                 u"Check ID");
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDOK: {
          // Only the second page is checked, because Next has already validated the first before
          // showing this one.
          if (!ValidateRegistration(dialog, 1)) return TRUE;
          if (!SubmitRegistration(dialog)) {
            RegBox(dialog, u"Registration Failure", u"Error");
            return TRUE;
          }
          size_t size = 0;
          // Built again after the submit to hand id and password to the login dialog. The size
          // test guards the copy into the caller's fixed struct; a null form is simply not copied.
          BYTE* form = BuildRegUserForm(&size, dialog);
          if (form && s->form && size == sizeof(REGUSERFORM)) std::memcpy(s->form, form, size);
          delete[] form;
          WCHAR userId[129];
          GetTrimmedText(dialog, IDC_REG_USERID, userId);
          NetStoreNetworkUser(userId);
          EndDialog(dialog, 1);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_SETTINGCHANGE:
      // The panel has been opened or closed. The shift depends on the field with the focus, 57 for
      // the comment and 30 for the repeated password; other fields cause none.
      if (wParam == SPI_SETSIPINFO && s) {
        SIPINFO si{};
        si.cbSize = SIPINFO_DEVICE_SIZE;
        ShellInputPanelInfo(SPI_GETSIPINFO, 0, &si, 0);
        HWND focus = GetFocus();
        if (si.fdwFlags & SIPF_ON) {
          if (focus == GetDlgItem(dialog, IDC_REG_COMMENT)) SendMessageW(dialog, WM_REG_MOVE_FOR_SIP, 1, 57);
          else if (focus == GetDlgItem(dialog, IDC_REG_PASSWORD2)) SendMessageW(dialog, WM_REG_MOVE_FOR_SIP, 1, 30);
        } else {
          // Has no effect unless the dialog is shifted, as MoveDialogForSip tests the top first.
          SendMessageW(dialog, WM_REG_MOVE_FOR_SIP, 0, 0);
        }
      }
      return FALSE;
    case WM_DESTROY:
      if (s) {
        // The button windows go before the bank is unloaded, because they were created with its
        // bitmaps.
        for (CImageButton*& b : s->buttons)
          if (b) DestroyWindow(b->hwnd), b = nullptr;
        if (s->bank) BankUnload(BMC_NEWUSER);
        delete s;
        // Messages that arrive after this find null instead of the deleted state.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
      }
      return FALSE;
    default:
      if (message == WM_REG_SHOW_PAGE && s) {
        // Any nonzero wParam means page 1, which keeps the index 1 + page within the three
        // pictures.
        ShowPage(dialog, s, wParam ? 1 : 0);
        return TRUE;
      }
      if (message == WM_REG_MOVE_FOR_SIP && s) {
        // wParam tells up or down, and lParam is the distance, used only for up.
        MoveDialogForSip(dialog, &s->saved, (BOOL)wParam, (int)lParam);
        return TRUE;
      }
      return FALSE;
  }
}
