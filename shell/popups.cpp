// The About box, the chat input, the congratulations ranking and the ending picture: modal
// dialogs on item-less in-memory templates that draw themselves from bitmap banks.
#include "shell/popups.h"

#include <algorithm>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "library/ssound.h"
#include "net/netround.h"
#include "round/gametimer.h"
#include "round/roundstate.h"
#include "shell/appscreen.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/shellcalls.h"

namespace {

constexpr DWORD kImageButtonStyle = BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE;  // 0x15
// Goes with BankButton, which hands over a bank and two bitmap ids in place of picture pointers.
constexpr DWORD kBankButtonStyle = kImageButtonStyle | BBS_BANKIDS;              // 0x35

// On the screens' template; each dialog sizes itself.
INT_PTR RunPopup(HINSTANCE instance, short width, short height, HWND parent, DLGPROC procedure, LPARAM parameter) {
  // The call is modal and returns once the dialog has ended, so the template here and the state
  // that callers keep on their stack outlive the window. The result is the value given to
  // EndDialog, or 0 or -1 when no dialog could be made.
  const ScreenDialogTemplate t = AppScreenTemplate(width, height);
  return DialogBoxIndirectParamW(instance, &t.head, parent, procedure, parameter);
}

// Null when the bank is not loaded or lacks the id. The bitmap belongs to the bank, so the pointer
// must not be used after the bank is unloaded or reloaded.
CPlainBitmap* BankBitmap(DWORD bankId, WORD id) {
  CBitmapBank* bank = BankFind(bankId);
  return bank != nullptr ? bank->FindBitmap(id, nullptr) : nullptr;
}

// Loads a bank with a DC of the window: 1, or 0 when it cannot be loaded.
int32_t LoadBank(HINSTANCE instance, HWND hwnd, DWORD bankId) {
  HDC dc = GetDC(hwnd);
  const int ok = BankLoad(instance, dc, ORIENT_NORMAL, bankId);
  if (dc != nullptr) ReleaseDC(hwnd, dc);
  // Both must hold: the load reports success and the bank can then be found.
  return ok && BankFind(bankId) != nullptr ? 1 : 0;
}

// No button without a picture.
HWND ImageButton(HINSTANCE instance, HWND parent, const RECT& rect, DWORD id, CPlainBitmap* off, CPlainBitmap* on) {
  if (off == nullptr && on == nullptr) return nullptr;
  return AppScreenButton(instance, parent, rect, id, kImageButtonStyle, off, on);
}

HWND BankButton(HINSTANCE instance, HWND parent, int x, int y, DWORD id, WORD offId, WORD onId) {
  CPlainBitmap* off = BankBitmap(BMC_CHAT, offId);
  if (off == nullptr) return nullptr;
  // The button takes its size from the off picture, so the pressed picture should have the same
  // size.
  const RECT rect = {x, y, x + off->width, y + off->height};
  CImageButton* b = BitmapButtonCreate(instance, parent, &rect, id, kBankButtonStyle, nullptr, nullptr, nullptr,
                                       BankFind(BMC_CHAT), int(offId), int(onId), 0);
  if (b == nullptr) return nullptr;
  SetWindowLongPtrW(b->hwnd, GWL_ID, static_cast<LONG_PTR>(id));
  return b->hwnd;
}

void DestroyChild(HWND* hwnd) {
  // The handle is cleared through the pointer, so a second call does nothing. The dialogs need
  // this, since closing by button and WM_DESTROY both come here.
  if (*hwnd != nullptr && IsWindow(*hwnd)) DestroyWindow(*hwnd);
  *hwnd = nullptr;
}

// The dialog's state: the init parameter, kept in the user data from WM_INITDIALOG on.
template <class T>
T* DialogState(HWND hwnd, UINT message, LPARAM lParam) {
  // Messages that arrive before WM_INITDIALOG find user data of 0 and get null, and so do those
  // after a WM_DESTROY that cleared it. The About, chat and congratulations procedures answer
  // FALSE to them.
  if (message != WM_INITDIALOG) return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
  SetWindowLongPtrW(hwnd, GWL_USERDATA, lParam);
  return reinterpret_cast<T*>(lParam);
}

// Moves the dialog to the centre of the screen rectangle at size w x h.
void CentreIn(HWND hwnd, const RECT& around, int w, int h) {
  // A dialog of 160 x 196 in a rectangle of 240 x 320 at the origin lands at (40, 62). The left
  // and top of the rectangle are added, so it must be in screen coordinates.
  MoveWindow(hwnd, around.left + (around.right - around.left - w) / 2, around.top + (around.bottom - around.top - h) / 2,
             w, h, FALSE);
}

// ---------------------------------------------------------------------------
// About box.

struct AboutBox {
  HINSTANCE instance;
  HWND parent;
  HWND ok;
  // The three pictures are borrowed from the BMC_CONTROL bank; the box does not free them.
  CPlainBitmap* picture;
  CPlainBitmap* okOff;
  CPlainBitmap* okOn;
  CSpriteStrip digits;
};
// Set while the box is open. A modal dialog still dispatches messages, so a second request can
// arrive meanwhile, and AboutBoxShow drops it.
int32_t g_aboutOpen = 0;

INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AboutBox* box = DialogState<AboutBox>(hwnd, message, lParam);
  if (box == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      // The picture sets the dialog's size. It is not null here, because AboutBoxShow opens no
      // dialog without it.
      const int w = box->picture->width, h = box->picture->height;
      RECT client = {0, 0, 240, 320};
      if (box->parent != nullptr) {
        GetClientRect(box->parent, &client);
        // Converts the rectangle's two corners from the parent's client area to screen
        // coordinates, which CentreIn needs.
        MapWindowPoints(box->parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
      }
      CentreIn(hwnd, client, w, h);
      const SIZE area = {w, h};
      RECT ok;
      RotRect(&kAboutOkRect, &ok, &area);
      box->ok = ImageButton(box->instance, hwnd, ok, IDC_ABOUT_OK, box->okOff, box->okOn);
      return TRUE;
    }
    case WM_ERASEBKGND:
      box->picture->Draw(reinterpret_cast<HDC>(wParam), 0, 0);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      const SIZE area = {client.right, client.bottom};
      FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // The white box is filled before the digits, which would otherwise be covered. The fill uses
      // the rectangle converted by RotRect, while DrawNumber gets the unconverted corner together
      // with the area.
      RECT box2;
      RotRect(&kAboutNumberBox, &box2, &area);
      FillRect(dc, &box2, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      box->digits.rop = SRCCOPY;
      box->digits.DrawNumber(dc, kAboutNumberBox.left, kAboutNumberBox.top, kAboutBuildNumber, &area);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    // Commands other than the OK button are swallowed, so the IDCANCEL that the dialog manager
    // sends for Escape does not close the box.
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_ABOUT_OK) {
        DestroyChild(&box->ok);
        EndDialog(hwnd, 1);
      }
      return TRUE;
    // Also reached when the box goes without its button, for instance with its parent. Clearing
    // the user data makes later messages find no state.
    case WM_DESTROY:
      DestroyChild(&box->ok);
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Chat input.

HWND g_chatInput = nullptr;  // the open chat input

// Lives on the stack of ChatInputShow for as long as the dialog runs. The background is borrowed
// from the BMC_CHAT bank.
struct ChatInput {
  HINSTANCE instance;
  HWND parent;
  HWND edit;
  HWND ok;
  HWND cancel;
  CPlainBitmap* background;
};

// The edit text, cut to its first kChatTextMax characters, with the chat-line mark: to the
// channel in a networked round, else to the message lines. An empty text sends nothing.
void ChatSend(HWND edit) {
  // Two places beyond the longest text, for the mark and the terminator. A text of kChatTextMax
  // characters puts the mark at index kChatTextMax and the terminator in the last place.
  WCHAR text[kChatTextMax + 2] = {};
  GetWindowTextW(edit, text, kChatTextMax + 1);
  text[kChatTextMax] = 0;
  int n = 0;
  while (n < kChatTextMax && text[n] != 0) ++n;
  if (n == 0) return;
  // The mark follows the text: "hi" is sent as "hi1".
  text[n] = u'1';
  text[n + 1] = 0;
  if (RoundIsNetworkGame())
    NetSendChat(text);
  else
    MessageLinesAddLocalChat(text);
}

INT_PTR CALLBACK ChatDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ChatInput* chat = DialogState<ChatInput>(hwnd, message, lParam);
  if (chat == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      RECT parent = {0, 0, 240, 320};
      if (chat->parent != nullptr) GetWindowRect(chat->parent, &parent);
      CentreIn(hwnd, parent, chat->background->width, chat->background->height);
      // Recorded during initialisation so that ChatInputClose can end the dialog from outside.
      g_chatInput = hwnd;
      chat->edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 15, 27, 160, 22,
                                   hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CHAT_EDIT)), chat->instance,
                                   nullptr);
      // The pressed picture's id is the normal one plus 10. The buttons carry IDOK and IDCANCEL,
      // so Enter and Escape, which the dialog manager turns into the same ids, take the same paths
      // as a tap.
      chat->ok = BankButton(chat->instance, hwnd, 40, 60, IDOK, IDB_CHAT_OK, IDB_CHAT_OK + 10);
      chat->cancel = BankButton(chat->instance, hwnd, 117, 60, IDCANCEL, IDB_CHAT_CANCEL, IDB_CHAT_CANCEL + 10);
      if (chat->edit != nullptr) SetFocus(chat->edit);
      AppScreenSetInputPanel(SIPF_ON);
      g_sipUp = 1;
      AppScreenShowMenuBar(SW_SHOW);
      return FALSE;  // the focus is set
    }
    case WM_ERASEBKGND:
      chat->background->Draw(reinterpret_cast<HDC>(wParam), 0, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The text must be read before the dialog ends, while the edit box exists. An empty text
          // still ends with TRUE, so the caller's result tells that OK was chosen, not that
          // something was sent.
          ChatSend(chat->edit);
          EndDialog(hwnd, TRUE);
          return TRUE;
        case IDCANCEL:
          EndDialog(hwnd, FALSE);
          return TRUE;
        default:
          return FALSE;
      }
    // Undoes what WM_INITDIALOG set up, whichever way the dialog was closed: the input panel goes
    // down, its flag is cleared and the menu bar is hidden.
    case WM_DESTROY:
      if (g_chatInput == hwnd) g_chatInput = nullptr;
      g_sipUp = 0;
      AppScreenSetInputPanel(0);
      ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
      AppScreenShowMenuBar(SW_HIDE);
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Congratulations and ending.

int32_t g_endScreensRunning = 0;
// Points into the stack frame of CongratulationsShow, so it must be null again before that block
// is left. WM_DESTROY clears it, and the caller checks once more.
CongratulationsState* g_congratulations = nullptr;

// Runs up to three times for one showing: from the close button, from WM_DESTROY and after the
// dialog returns. Each handle and pointer is set to null once released, so the repeats find
// nothing. The background and button pictures belong to the bank and are left alone.
void FreeCongratulations(CongratulationsState* s) {
  DestroyChild(&s->closeButton);
  for (CPlainBitmap*& name : s->names) {
    if (name != nullptr) {
      name->Free();
      delete name;
    }
    name = nullptr;
  }
  for (HFONT* font : {&s->winnerFont, &s->othersFont}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
}

// The named players up to the first free slot, ranked, each name rendered white on black.
void RenderNames(CongratulationsState* s, HWND hwnd) {
  // Counting stops at the first slot without a name, so a player behind a gap is not ranked or
  // shown. With no players neither fonts nor names are made.
  int n = 0;
  while (n < kScoreCardPlayers && ScoreCardPlayerName(n) != nullptr) ++n;
  s->count = n;
  if (n == 0) return;
  ScoreRankEntry ranks[kScoreCardPlayers] = {};
  ScoreCardRankPlayers(n, ranks);
  s->winnerFont = RotCreateFont(u"Tahoma", 25, FW_BOLD, FALSE, ORIENT_NORMAL);
  s->othersFont = RotCreateFont(u"Tahoma", 20, FW_BOLD, FALSE, ORIENT_NORMAL);
  HDC dc = GetDC(hwnd);
  // Row 0 is the winner and gets the larger font. When a name cannot be rendered its picture stays
  // null, but the row is kept, and the drawing and position code pass over it.
  for (int r = 0; r < n; ++r) {
    s->ranked[r] = ranks[r].player;
    LPCWSTR name = ScoreCardPlayerName(ranks[r].player);
    if (name == nullptr) continue;
    CPlainBitmap* text = new CPlainBitmap();
    if (text->CreateText(name, dc, r == 0 ? s->winnerFont : s->othersFont, RGB(255, 255, 255), RGB(0, 0, 0))) {
      s->names[r] = text;
    } else {
      text->Free();
      delete text;
    }
  }
  if (dc != nullptr) ReleaseDC(hwnd, dc);
}

INT_PTR CALLBACK CongratulationsDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CongratulationsState* s = DialogState<CongratulationsState>(hwnd, message, lParam);
  if (s == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      s->hwnd = hwnd;
      s->closeButton = ImageButton(s->instance, hwnd, kCongratCloseRect, IDC_CONGRAT_CLOSE, s->closeOff, s->closeOn);
      RenderNames(s, hwnd);
      g_hwndScreen = hwnd;
      g_congratulations = s;
      // Sets the size alone: SWP_NOMOVE makes the two zero coordinates count for nothing.
      SetWindowPos(hwnd, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (s->background != nullptr) s->background->Draw(dc, 0, 0);
      // The band is filled after the background because it covers the bottom 26 rows of the
      // dialog, from 294 to 320.
      const RECT band = {0, 294, 240, 320};
      FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      POINT at[kScoreCardPlayers];
      // Positions are worked out at each paint from the rendered widths, so no layout has to be
      // stored.
      const int n = CongratulationsNamePositions(s, client.right, at);
      for (int r = 0; r < n; ++r)
        if (s->names[r] != nullptr)
          s->names[r]->DrawPart(dc, at[r].x, at[r].y, s->names[r]->width, s->names[r]->height, 0, 0, SRCPAINT);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_CONGRAT_CLOSE) {
        if (!g_soundMuted) SoundPlay(s->instance, SND_CLOSE);
        // The name pictures are gone from here on, while the count stays. A paint before the
        // window disappears skips the null entries.
        FreeCongratulations(s);
        if (g_hwndScreen == hwnd) g_hwndScreen = nullptr;
        EndDialog(hwnd, 1);
      }
      return TRUE;
    case WM_ACTIVATE:
      // Applies to activation by other means than a mouse click, which arrives as WA_CLICKACTIVE.
      if (LOWORD(wParam) == WA_ACTIVE) {
        ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
        SetFocus(hwnd);
      }
      return TRUE;
    case WM_DESTROY:
      // However the dialog goes (its button, or the main window closing), its objects go too.
      FreeCongratulations(s);
      if (g_hwndScreen == hwnd) g_hwndScreen = nullptr;
      if (g_congratulations == s) g_congratulations = nullptr;
      s->hwnd = nullptr;
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

// Shared by the timer and a tap, whichever comes first. The timer is stopped before the dialog
// ends so that it sets off no further ticks.
void EndEnding(HWND hwnd) {
  KillTimer(hwnd, kEndingTimerId);
  EndDialog(hwnd, 1);
}

// The state here is the picture itself and may be null: CongratulationsShow passes on whatever the
// bank lookup gives. The erase step tests for that, and the dialog still ends by timer or tap.
INT_PTR CALLBACK EndingDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      DialogState<CPlainBitmap>(hwnd, message, lParam);
      SetWindowPos(hwnd, nullptr, 0, 0, 240, 320, SWP_NOMOVE | SWP_NOZORDER);
      SetTimer(hwnd, kEndingTimerId, kEndingMs, nullptr);
      return TRUE;
    case WM_ERASEBKGND: {
      CPlainBitmap* picture = DialogState<CPlainBitmap>(hwnd, message, lParam);
      if (picture != nullptr) picture->Draw(reinterpret_cast<HDC>(wParam), 0, 0);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kEndingTimerId) EndEnding(hwnd);
      return TRUE;
    case WM_LBUTTONDOWN:
      EndEnding(hwnd);
      return TRUE;
    case WM_DESTROY:
      // Covers a dialog destroyed without EndEnding. Killing a timer that is already gone merely
      // fails.
      KillTimer(hwnd, kEndingTimerId);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void AboutBoxShow(HINSTANCE instance, HWND parent) {
  if (g_aboutOpen) return;
  // Looked up at every showing: the bank is reloaded for the Wide style and released at
  // the end of a game, which frees its bitmaps.
  AboutBox box = {};
  box.instance = instance;
  box.parent = parent;
  box.picture = BankBitmap(BMC_CONTROL, IDB_ABOUT_PICTURE);
  box.okOff = BankBitmap(BMC_CONTROL, IDB_ABOUT_OK);
  box.okOn = BankBitmap(BMC_CONTROL, IDB_ABOUT_OK + 1);
  box.digits.SetBitmap(BankBitmap(BMC_CONTROL, IDB_ABOUT_DIGITS), 8);
  // The dialog procedure uses the picture unchecked for its size and background, so without it no
  // box is opened and the flag stays clear.
  if (box.picture == nullptr) return;
  g_aboutOpen = 1;
  RunPopup(instance, 160, 196, parent, AboutDlgProc, reinterpret_cast<LPARAM>(&box));
  g_aboutOpen = 0;
}

// EndDialog just marks the dialog for closing; the handle is cleared later in WM_DESTROY. The
// typed text is dropped and ChatInputShow returns 0, as after Cancel.
void ChatInputClose() {
  if (g_chatInput != nullptr) EndDialog(g_chatInput, FALSE);  // hidden at once: it no longer paints
}

int32_t ChatInputShow(HINSTANCE instance, HWND parent) {
  ChatInput chat = {};
  chat.instance = instance;
  chat.parent = parent;
  chat.background = BankBitmap(BMC_CHAT, IDB_CHAT_BACKGROUND);
  // The bank is loaded just when the picture is not already there, and it stays loaded after the
  // dialog. If the picture is still missing, the result is 0 and no dialog opens.
  if (chat.background == nullptr && LoadBank(instance, parent, BMC_CHAT))
    chat.background = BankBitmap(BMC_CHAT, IDB_CHAT_BACKGROUND);
  if (chat.background == nullptr) return 0;
  return RunPopup(instance, 240, 320, parent, ChatDlgProc, reinterpret_cast<LPARAM>(&chat)) == TRUE ? 1 : 0;
}

// Shows the two end screens one after the other, each bank loaded for its own dialog and unloaded
// after it. The flag keeps a second request out during both. If the congratulations bank cannot be
// loaded, the ending is skipped as well.
void CongratulationsShow(HINSTANCE instance, HWND parent) {
  if (g_endScreensRunning) return;
  g_endScreensRunning = 1;
  if (LoadBank(instance, parent, BMC_CONGRAT)) {
    CongratulationsState state = {};
    state.instance = instance;
    state.background = BankBitmap(BMC_CONGRAT, IDB_CONGRAT_BACKGROUND);
    state.closeOff = BankBitmap(BMC_CONGRAT, IDB_CONGRAT_CLOSE);
    state.closeOn = BankBitmap(BMC_CONGRAT, IDB_CONGRAT_CLOSE + 1);
    RunPopup(instance, 240, 320, parent, CongratulationsDlgProc, reinterpret_cast<LPARAM>(&state));
    // Covers a dialog that could not be created and so had no WM_DESTROY; after a normal run there
    // is nothing left to release. The bank must be unloaded after the dialog, which draws from its
    // pictures until the end.
    FreeCongratulations(&state);
    if (g_congratulations == &state) g_congratulations = nullptr;
    BankUnload(BMC_CONGRAT);
    // The parent may have been destroyed while the first dialog ran, and then the ending is not
    // shown. A null parent is accepted.
    if ((parent == nullptr || IsWindow(parent)) && LoadBank(instance, parent, BMC_ENDING)) {
      CPlainBitmap* picture = BankBitmap(BMC_ENDING, IDB_ENDING_PICTURE);
      RunPopup(instance, 240, 320, parent, EndingDlgProc, reinterpret_cast<LPARAM>(picture));
      BankUnload(BMC_ENDING);
    }
  }
  g_endScreensRunning = 0;
}

// Null except between the dialog's WM_INITDIALOG and its WM_DESTROY. The state is on the caller's
// stack, so the pointer must not be kept.
const CongratulationsState* CongratulationsCurrent() { return g_congratulations; }

// Returns the number of rows and fills every element of out, with (0, 0) for rows that have no
// picture. A null state gives 0. The count is clamped so that it cannot run past the arrays.
int32_t CongratulationsNamePositions(const CongratulationsState* s, int32_t clientWidth, POINT out[kScoreCardPlayers]) {
  for (int r = 0; r < kScoreCardPlayers; ++r) out[r] = {0, 0};
  const int n = std::clamp(s != nullptr ? s->count : 0, 0, kScoreCardPlayers);
  if (n == 0) return 0;
  // The winner is centred by its own width: 100 pixels in a client width of 240 start at x = 70.
  if (s->names[0] != nullptr) out[0] = {(clientWidth - s->names[0]->width) / 2, kCongratWinnerY};
  // The other names share one left edge, set by centring the widest of them. Widths of 60 and 80
  // in 240 both start at x = 80, the first at kCongratOthersY and the second one kCongratRowStep
  // lower. A missing picture leaves its row empty and the rows below do not move up.
  int widest = 0;
  for (int r = 1; r < n; ++r)
    if (s->names[r] != nullptr) widest = std::max(widest, int(s->names[r]->width));
  for (int r = 1; r < n; ++r)
    if (s->names[r] != nullptr) out[r] = {(clientWidth - widest) / 2, kCongratOthersY + (r - 1) * kCongratRowStep};
  return n;
}
