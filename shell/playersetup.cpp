// The player setup screen: one to four players behind numbered tabs, each a named human or
// computer with one of four golfers, the golfer's level bars, and Start once every name is
// given and no two are the same.
#include <cstring>
#include <memory>

#include "library/messagehook.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/shellcalls.h"

namespace {

// Add, Remove, Start and Back use this plain set. The Human and Computer buttons add BBS_TOGGLE to
// it, so a change here reaches all six buttons.
constexpr DWORD kPlainStyle = BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE;
constexpr DWORD kToggleStyle = kPlainStyle | BBS_TOGGLE;
// Longest name in characters. Buffers are one longer, 16, to hold the terminator.
constexpr int kNameChars = 15;

// Bitmap ids in the order of CPlayerSetupScreen::bitmaps.
constexpr WORD kBitmapIds[18] = {3000, 3002, 3004, 3006, 3007, 3008, 3009, 3010, 3012,
                                 3014, 3016, 3018, 3020, 3022, 3024, 3027, 3028, 0};
// The values index both kBitmapIds and the screen's bitmaps array, so a new picture must go in at
// the same place in both lists. For example kPortraits is 13, which picks id 3022. The 18th id is
// 0 and has no name here; SetBitmaps stores null for it.
enum BitmapSlot {
  kBackground, kTabBack, kTabNumbers, kComputerOff, kComputerOn, kHumanOff, kHumanOn, kRemoveOff, kRemoveOn,
  kAddOff, kAddOn, kStartOff, kStartOn, kPortraits, kSlots, kBackOff, kBackOn,
};

// One row of the button table: off and on are BitmapSlot values, not resource ids, and are
// resolved through bitmaps when OnInitDialog creates the button.
struct SetupButton {
  DWORD id;
  RECT rect;
  DWORD style;
  int off, on;
};
constexpr SetupButton kSetupButtons[6] = {
    {IDB_PLAYER_HUMAN, {166, 227, 194, 266}, kToggleStyle, kHumanOff, kHumanOn},
    {IDB_PLAYER_COMPUTER, {200, 227, 228, 266}, kToggleStyle, kComputerOff, kComputerOn},
    {IDB_PLAYER_ADD, {111, 270, 147, 292}, kPlainStyle, kAddOff, kAddOn},
    {IDB_PLAYER_REMOVE, {149, 270, 199, 292}, kPlainStyle, kRemoveOff, kRemoveOn},
    {IDB_PLAYER_START, {200, 270, 240, 292}, kPlainStyle, kStartOff, kStartOn},
    {IDB_PLAYER_BACK, {187, 1, 238, 21}, kPlainStyle, kBackOff, kBackOn},
};
// Indexes the buttons array, which OnInitDialog fills in the order of kSetupButtons. The two
// orders must agree: kStart is 4, the row of IDB_PLAYER_START.
enum ButtonSlot { kHuman, kComputer, kAdd, kRemove, kStart, kBack };

// A name of blanks and backspaces counts as empty.
bool IsBlank(const WCHAR* s) {
  for (; *s != 0; ++s)
    if (*s != u' ' && *s != 8) return false;
  return true;
}

// Folds just A to Z; accented and other letters are compared as they stand.
WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c; }

// Compares without regard to ASCII case. The loop stops at the end of the shorter name and the
// last test then tells a prefix from a match: "Ann" equals "ANN", but against "Anna" it compares
// the terminator with "a" and fails. Blanks count, so "Ann " is another name.
bool SameName(const WCHAR* a, const WCHAR* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  return *a == *b;
}

// The box's text, at most 15 characters.
void BoxText(HWND box, WCHAR out[16]) {
  // The terminator is written before and after the read, so a missing box yields an empty string.
  // The edit boxes are created without a length limit, so the cut to 15 characters happens here.
  out[0] = 0;
  if (box != nullptr) GetWindowTextW(box, out, kNameChars + 1);
  out[kNameChars] = 0;
}

void Show(HWND w, bool show) {
  if (w != nullptr) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

void SetButton(HWND w, bool on, int redraw) {
  if (w != nullptr) SendMessageW(w, BBM_SETSTATE, on ? BBST_LIT : 0, redraw);
}

// Zero bytes mean an empty name, a human player and golfer 0. The entry must stay plain data for
// this to hold.
void ClearEntry(PlayerSetupEntry* e) { std::memset(e, 0, sizeof *e); }

// The k-th golfer slot in client coordinates, 45 wide at a step of 48: slot 0 spans x 50 to 95,
// slot 2 spans 146 to 191.
RECT SlotRect(int k) { return RECT{48 * k + 50, 157, 48 * k + 95, 213}; }

// The window's user data is read as the base class pointer, and the dynamic cast yields null when
// it is unset or belongs to another kind of screen. PlayerSetupPreFilter depends on that null to
// ignore such windows.
CPlayerSetupScreen* SetupOf(HWND hwnd) {
  return dynamic_cast<CPlayerSetupScreen*>(reinterpret_cast<CAppScreen*>(GetWindowLongPtrW(hwnd, GWL_USERDATA)));
}

}  // namespace

// While the screen is open, a player's name lives in two places: the edit box has the current
// player's latest text, and the entry gets it when PlayerSetupSelectPlayer leaves that player or
// Start is pressed. Code that needs the current name must therefore read the box, while the other
// players' names can be taken from the entries.
CPlayerSetupScreen::CPlayerSetupScreen(HINSTANCE inst) : CAppScreen(inst) {
  defaultButton = IDB_PLAYER_START;
  preFilter = PlayerSetupPreFilter;
}

CPlayerSetupScreen::~CPlayerSetupScreen() {
  for (int i = 0; i < 4; ++i)
    if (edits[i] != nullptr && IsWindow(edits[i])) BoxText(edits[i], entries[i].name);
  AppScreenDestroyButtons(edits, 4);
  AppScreenDestroyButtons(buttons, 6);
}

void CPlayerSetupScreen::SetBitmaps(CBitmapBank* bank) {
  for (int i = 0; i < 18; ++i)
    bitmaps[i] = bank != nullptr && kBitmapIds[i] != 0 ? bank->FindBitmap(kBitmapIds[i], nullptr) : nullptr;
}

// Needs bitmaps filled beforehand, as strips and buttons take their pictures from it. The edit
// boxes must exist before the first selection, which hides three of them, and the selection must
// precede PlayerSetupUpdateStart, which reads the box of the current player.
void CPlayerSetupScreen::OnInitDialog(HWND hwnd) {
  strips[0].SetBitmap(bitmaps[kTabBack], 27);
  strips[1].SetBitmap(bitmaps[kTabNumbers], 23);
  // The picture holds four golfers side by side, so a cell is a quarter of its width. Without a
  // picture the width is 0.
  strips[2].SetBitmap(bitmaps[kPortraits], bitmaps[kPortraits] != nullptr ? bitmaps[kPortraits]->width / 4 : 0);
  strips[3].SetBitmap(bitmaps[kSlots], bitmaps[kSlots] != nullptr ? bitmaps[kSlots]->width / 4 : 0);
  for (int i = 0; i < 6; ++i) {
    const SetupButton& b = kSetupButtons[i];
    buttons[i] = AppScreenButton(this, hwnd, b.rect, b.id, b.style, bitmaps[b.off], bitmaps[b.on]);
  }
  for (int i : {kHuman, kComputer}) {
    CImageButton* b = buttons[i] != nullptr ? reinterpret_cast<CImageButton*>(GetWindowLongPtrW(buttons[i], GWLP_USERDATA))
                                           : nullptr;
    if (b != nullptr) b->pressOffset = 2;
  }
  for (int i = 0; i < 4; ++i)
    edits[i] = CreateWindowExW(0, u"EDIT", i < count ? entries[i].name : u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 227,
                               140, 32, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PLAYER_NAME + i)),
                               instance, nullptr);
  PlayerSetupSelectPlayer(this, hwnd, 0, 0);
  Show(buttons[kAdd], count < 4);
  Show(buttons[kRemove], count > 1);
  PlayerSetupUpdateStart(this, hwnd);
}

// Draws count blocks of 8 x 8 at a step of 10, with y as their bottom edge. With x = 76 and count
// = 3 the blocks start at 81, 91 and 101. A count of 0 or less draws nothing.
void PlayerSetupDrawBar(HDC hdc, int32_t x, int32_t y, int32_t count, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  for (int32_t i = 0; i < count; ++i) {
    const RECT r = {x + 5 + 10 * i, y - 8, x + 13 + 10 * i, y};
    FillRect(hdc, &r, brush);
  }
  DeleteObject(brush);
}

void CPlayerSetupScreen::OnPaint(HWND, HDC hdc) {
  if (bitmaps[kBackground] != nullptr) bitmaps[kBackground]->Draw(hdc, 0, 0);
  const RECT band = {0, 269, 240, 320};
  FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int i = 0; i < count; ++i) {
    // The current tab gets a backing cell, and its number sits 5 pixels higher than the others.
    // The backing goes first so that the number lies on top.
    if (i == current) {
      strips[0].DrawCell(i, hdc, 27 * i + 1, 269);
      strips[1].DrawCell(i, hdc, 27 * i + 3, 265);
    } else {
      strips[1].DrawCell(i, hdc, 27 * i + 3, 270);
    }
  }
  // The range check keeps a current index outside the four entries from reading past the array;
  // golfer 0 is shown then.
  const int golfer = current >= 0 && current < 4 ? entries[current].golfer : 0;
  const RECT slot = SlotRect(golfer);
  // The black marks the chosen golfer's slot and must be filled before the slot cells, or it would
  // cover the cell drawn there. The cells' step is their width plus 3, which matches SlotRect's 48
  // only for cells 45 wide.
  FillRect(hdc, &slot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int k = 0; k < 4; ++k) strips[3].DrawCell(k, hdc, 50 + k * (strips[3].cellWidth + 3), 157);
  strips[2].DrawCell(golfer, hdc, 131, 20);
  if (const GolferInfo* g = GolferInfoGet(golfer)) {
    PlayerSetupDrawBar(hdc, 76, 111, g->power, RGB(255, 0, 0));
    PlayerSetupDrawBar(hdc, 76, 128, g->second, RGB(0, 255, 0));
    PlayerSetupDrawBar(hdc, 76, 146, g->swingLevel, RGB(0, 0, 255));
  }
}

void PlayerSetupSelectPlayer(CPlayerSetupScreen* s, HWND hwnd, int32_t index, int32_t redraw) {
  if (index < 0 || index >= 4) return;
  // Saves the name of the player being left. The test against count matters after a removal:
  // PlayerSetupRemovePlayer sets current past the list so that nothing is written back into a
  // cleared entry. A name of blanks is stored as empty, which PlayerSetupUpdateStart then detects
  // by its first character.
  if (s->current >= 0 && s->current < s->count) {
    PlayerSetupEntry& e = s->entries[s->current];
    BoxText(s->edits[s->current], e.name);
    if (IsBlank(e.name)) e.name[0] = 0;
  }
  s->current = index;
  // Boxes past the count are hidden too: all four sit at one place.
  for (int i = 0; i < 4; ++i) {
    Show(s->edits[i], i == index);
    if (s->edits[i] != nullptr) InvalidateRect(s->edits[i], nullptr, TRUE);
  }
  const bool computer = s->entries[index].computer != 0;
  SetButton(s->buttons[kHuman], !computer, redraw);
  SetButton(s->buttons[kComputer], computer, redraw);
  if (redraw) RedrawRect(hwnd, nullptr, TRUE);
}

void PlayerSetupAddPlayer(CPlayerSetupScreen* s, HWND hwnd) {
  if (s->count >= 4) return;
  if (s->count == 1) Show(s->buttons[kRemove], true);
  // The count grows before the selection, and the first selection runs while current is still the
  // old player, so that player's typed name is saved. The new entry and its box are then emptied,
  // and the second selection reads the empty box back, lights Human and redraws.
  const int32_t added = s->count++;
  PlayerSetupSelectPlayer(s, hwnd, added, 0);
  if (s->count == 4) Show(s->buttons[kAdd], false);
  ClearEntry(&s->entries[added]);
  if (s->edits[added] != nullptr) SetWindowTextW(s->edits[added], u"");
  PlayerSetupSelectPlayer(s, hwnd, added, 1);
  PlayerSetupUpdateStart(s, hwnd);
}

void PlayerSetupRemovePlayer(CPlayerSetupScreen* s, HWND hwnd) {
  if (s->count <= 1) return;
  if (s->current < s->count - 1) {
    // The current box's text is its entry's name before the later entries move up.
    BoxText(s->edits[s->current], s->entries[s->current].name);
    // Entries and box texts move up together. Removing player 0 of 3 copies 1 to 0 and 2 to 1,
    // after which slot 2 is cleared. The boxes must move too, because the selection below reads
    // the current box back into its entry.
    for (int i = s->current; i < s->count - 1; ++i) {
      s->entries[i] = s->entries[i + 1];
      WCHAR text[16];
      BoxText(s->edits[i + 1], text);
      if (s->edits[i] != nullptr) SetWindowTextW(s->edits[i], text);
    }
  }
  ClearEntry(&s->entries[s->count - 1]);
  if (s->edits[s->count - 1] != nullptr) SetWindowTextW(s->edits[s->count - 1], u"");
  Show(s->edits[s->count - 1], false);
  if (s->count == 4) Show(s->buttons[kAdd], true);
  --s->count;
  if (s->count == 1) Show(s->buttons[kRemove], false);
  // Removing the last player, say index 2 of 3, leaves a count of 2 and selects index 1. Otherwise
  // the index stays and now stands for the player who moved up.
  if (s->current >= s->count) {
    s->current = s->count;  // past the list: the last player's box holds its name
    PlayerSetupSelectPlayer(s, hwnd, s->count - 1, 0);
  } else {
    PlayerSetupSelectPlayer(s, hwnd, s->current, 0);
  }
  RedrawRect(hwnd, nullptr, TRUE);
  PlayerSetupUpdateStart(s, hwnd);
}

// Takes the current name from its box and the others from their entries. It compares the current
// player with the rest but not the rest among themselves; Start compares every pair. The first
// empty or equal name ends the loop, so at most one warning appears per call.
int32_t PlayerSetupUpdateStart(CPlayerSetupScreen* s, HWND hwnd) {
  WCHAR text[16];
  BoxText(s->edits[s->current], text);
  bool show = !IsBlank(text);
  for (int i = 0; show && i < s->count; ++i) {
    if (i == s->current) continue;
    if (s->entries[i].name[0] == 0) {
      show = false;
    } else if (SameName(text, s->entries[i].name)) {
      MessageBoxW(hwnd, u"You've already used this name", u"Warning", MB_OK | MB_ICONEXCLAMATION);
      show = false;
    }
  }
  Show(s->buttons[kStart], show);
  return show ? 1 : 0;
}

void PlayerSetupOnTap(CPlayerSetupScreen* s, HWND hwnd, int32_t x, int32_t y) {
  // Coarse test for the tab row, then one for each tab. Tab 1 takes x from 31 to 52. The current
  // tab is skipped, so tapping it changes nothing.
  if (y >= 266 && y < 294 && x >= 4 && x < 27 * s->count + 26) {
    for (int i = 0; i < s->count; ++i)
      if (i != s->current && x >= 27 * i + 4 && x <= 27 * i + 25 && y >= 271 && y <= 292) {
        PlayerSetupSelectPlayer(s, hwnd, i, 1);
        return;
      }
  }
  if (y >= 158 && y <= 212 && x >= 51 && x <= 241) {
    for (int k = 0; k < 4; ++k) {
      // The bounds are exclusive and leave gaps between slots: x = 120 lies between 98 and 143 and
      // picks golfer 1, while x = 96 picks none.
      if (!(x > 50 + 48 * k && x < 95 + 48 * k)) continue;
      const RECT bars = {75, 98, 110, 146};
      // The old slot must be taken before the entry changes, since both it and the new slot have
      // to be repainted to move the black mark.
      const RECT before = SlotRect(s->entries[s->current].golfer), after = SlotRect(k);
      InvalidateRect(hwnd, &bars, FALSE);
      InvalidateRect(hwnd, &before, FALSE);
      InvalidateRect(hwnd, &after, FALSE);
      s->entries[s->current].golfer = k;
      const RECT portrait = {130, 17, 255, 163};
      RedrawRect(hwnd, &portrait, FALSE);
      return;
    }
  }
}

// Runs beside the screen's own handling and returns 0 for every message. EN_CHANGE makes Start
// appear or vanish while a name is typed, and the focus codes raise and lower the input panel.
int32_t PlayerSetupPreFilter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CPlayerSetupScreen* s = SetupOf(hwnd);
  if (s == nullptr) return 0;
  switch (message) {
    case WM_DESTROY:
      HideMenuBarAndSipButton(hwnd);
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id < IDC_PLAYER_NAME || id >= IDC_PLAYER_NAME + 4) break;
      const UINT code = HIWORD(wParam);
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
        SIPINFO sip = {};
        sip.cbSize = sizeof sip;
        sip.fdwFlags = code == EN_SETFOCUS ? SIPF_ON : SIPF_OFF;
        ShellInputPanelInfo(SPI_SETSIPINFO, 0, &sip, 0);
      } else if (code == EN_CHANGE) {
        PlayerSetupUpdateStart(s, hwnd);
      }
      break;
    }
    case WM_LBUTTONDOWN:
      PlayerSetupOnTap(s, hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      break;
    default:
      break;
  }
  return 0;
}

void CPlayerSetupScreen::OnCommand(HWND hwnd, WPARAM wParam) {
  const DWORD id = LOWORD(wParam);
  const bool notified = HIWORD(wParam) != 0;
  switch (id) {
    case IDB_PLAYER_HUMAN:
    case IDB_PLAYER_COMPUTER: {
      const bool computer = id == IDB_PLAYER_COMPUTER;
      // With a notification code the other button is put out; without one the named button is lit.
      // Either way the choice is recorded in the current entry.
      if (notified)
        SetButton(buttons[computer ? kHuman : kComputer], false, 1);
      else
        SetButton(buttons[computer ? kComputer : kHuman], true, 1);
      entries[current].computer = computer ? 1 : 0;
      return;
    }
    case IDB_PLAYER_ADD:
      PlayerSetupAddPlayer(this, hwnd);
      return;
    case IDB_PLAYER_REMOVE:
      PlayerSetupRemovePlayer(this, hwnd);
      return;
    case IDB_PLAYER_START: {
      for (int i = 0; i < count; ++i) {
        // Reads every box, because the current player's last edits may not have reached the entry
        // yet. The comparison of all pairs below depends on these fresh names.
        BoxText(edits[i], entries[i].name);
        ScoreCardSetPlayer(i, entries[i].name, entries[i].computer ? PLAYER_COMPUTER : PLAYER_LOCAL, entries[i].golfer);
      }
      for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
          if (SameName(entries[i].name, entries[j].name)) {
            MessageBoxW(hwnd, u"You've used same names!", u"Can't Start", MB_OK | MB_ICONSTOP);
            return;
          }
      AppScreenFinish(this, hwnd, IDB_PLAYER_START);
      return;
    }
    case IDB_PLAYER_BACK:
      AppScreenFinish(this, hwnd, IDB_PLAYER_BACK);
      return;
    default:
      return;
  }
}

int32_t PlayerSetupOpen(HWND mainWindow) {
  ScoreCardClearPlayers();
  auto screen = std::make_unique<CPlayerSetupScreen>(g_hInstance);
  // The returned string is owned here and freed on return. At most 15 characters are copied, which
  // leaves the entry's last place for the terminator.
  std::unique_ptr<WCHAR[]> name(SettingsGetDefaultPlayerName());
  if (name) {
    for (int i = 0; i < kNameChars && name[i] != 0; ++i) screen->entries[0].name[i] = name[i];
  }
  // Ownership of the screen passes to AppScreenOpen with release, so nothing here may use or
  // delete it afterwards.
  return AppScreenOpen(screen.release(), mainWindow, BMC_PSEL);
}
