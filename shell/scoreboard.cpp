// The scoreboard: a full-screen dialog on the screens' modal runner. Page 0 is the score card (one
// card per player, then the summary ranking them); page 1 holds the course's best rounds and the
// longest hits.
#include "shell/scoreboard.h"

#include <cstring>

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/messagehook.h"
#include "library/rotation.h"
#include "library/ssound.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "shell/appscreen.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/shellcalls.h"

namespace {

enum ScoreboardButton : int {
  IDC_SB_PREVIOUS = 101,
  IDC_SB_NEXT = 102,
  IDC_SB_CLOSE_MENU = 103,   // mode bit 8, score card page
  IDC_SB_CLOSE_ROUND = 104,  // mode bit 4, score card page
  IDC_SB_RECORDS_ROUND = 105,  // mode bit 4, records page
  IDC_SB_RECORDS_MENU = 106,   // mode bit 8, records page
};
constexpr int kButtonCount = 6;
constexpr int kModeMenuButtons = 8;
constexpr int kModeRoundButtons = 4;
constexpr DWORD kButtonStyle = BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE;  // 0x15

constexpr WORD kBackgroundCard = 2000;
constexpr WORD kBackgroundRecords = 2020;
constexpr WORD kFooter = 2025;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Baselines of the card's nine rows; a row's cells span baseline - 17 to baseline + 3.
constexpr int kRowBaselines[9] = {92, 113, 133, 154, 176, 197, 218, 239, 258};
struct Column {
  int left, right;
};
constexpr Column kParFront = {49, 62};
constexpr Column kStrokesFront = {77, 102};
constexpr Column kParBack = {157, 180};
constexpr Column kStrokesBack = {180, 220};
constexpr RECT kTotalParCell = {157, 267, 180, 285};
constexpr RECT kTotalScoreCell = {180, 267, 220, 285};

// Everything one showing of the dialog needs, created zeroed by ScoreboardShow and reached by the
// dialog procedure through GWL_USERDATA. The value of count doubles as the index of the summary:
// with 3 players, shown 0 to 2 are cards and 3 is the summary. Buttons that the mode or an empty
// score card leaves out stay null.
struct ScoreboardState {
  ModalRunner runner;  // the instance and the bank
  bool opened;  // the dialog was made (the runner's result is 0 too when the main window closed)
  int mode;
  int page;  // 0 score card, 1 records
  int penInToggle;
  int painted;
  HWND buttons[kButtonCount];  // ids 101-106
  int shown;                   // 0 .. count - 1, or count for the summary
  HFONT titleFont;
  HFONT recordsFont, cardFont, summaryFont;  // made with the dialog, as the title's
  int count;
  ScoreRankEntry ranks[kScoreCardPlayers];
};

// The ids run without gaps from 101, so id 104 is slot 3; a new button has to extend the enum,
// kButtonCount and this order together.
HWND& Button(ScoreboardState* s, int id) { return s->buttons[id - IDC_SB_PREVIOUS]; }

void PlayShellSound(UINT id) {
  if (!g_soundMutedSaved) SoundPlay(g_hInstance, id);
}

// Null when the bank or the bitmap is missing; Paint then leaves that picture out and carries on.
CPlainBitmap* Picture(ScoreboardState* s, WORD id) {
  return s->runner.bank != nullptr ? s->runner.bank->FindBitmap(id, nullptr) : nullptr;
}

// "%d" below 1, else "+%d" (so even par reads "+0"); out holds 16 characters.
void FormatAgainstPar(int difference, WCHAR* out) { StrFormatW(out, difference < 0 ? u"%d" : u"+%d", difference); }

void FormatNumber(int value, WCHAR* out) { StrFormatW(out, u"%d", value); }

// The holes played: the leading non-zero counts.
int HolesPlayed(const int32_t strokes[kScoreCardHoles]) {
  // A zero ends the count even if later holes have strokes: 4, 3, 0, 5 gives 2.
  int n = 0;
  while (n < kScoreCardHoles && strokes[n] != 0) ++n;
  return n;
}

HFONT MakeFont(LPCWSTR face, int height) { return RotCreateFont(face, height, FW_BOLD, FALSE, ORIENT_NORMAL); }

// A memory surface of the dialog's format for composing text before it is combined.
struct Scratch {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
  int width = 0, height = 0;

  // If the context or the bitmap cannot be made, the constructor stops early and ok() stays false;
  // the destructor still frees whatever was made. The font is only borrowed and has to outlive
  // this object.
  Scratch(HDC target, int w, int h, HFONT font) : width(w), height(h) {
    dc = CreateCompatibleDC(target);
    // Made compatible with the target, not with the new memory context, which starts with a
    // monochrome bitmap and would yield a monochrome surface.
    bitmap = dc != nullptr ? CreateCompatibleBitmap(target, w, h) : nullptr;
    if (bitmap == nullptr) return;
    oldBitmap = SelectObject(dc, bitmap);
    if (font != nullptr) oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Scratch() {
    if (dc != nullptr) {
      // The old objects go back first, because GDI does not delete a bitmap that is still selected
      // into a context.
      if (oldFont != nullptr) SelectObject(dc, oldFont);
      if (oldBitmap != nullptr) SelectObject(dc, oldBitmap);
      DeleteDC(dc);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool ok() const { return bitmap != nullptr; }
  void Fill(const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

// One cell's text, right-aligned on a fill of its own, combined onto the dialog with rop.
void DrawCell(HDC hdc, Scratch& scratch, const RECT& cell, LPCWSTR text, COLORREF ink, COLORREF fill, DWORD rop) {
  const int w = cell.right - cell.left, h = cell.bottom - cell.top;
  // The cell is composed at the surface's origin, so it has to fit inside it; one that is empty or
  // too large is not drawn.
  if (!scratch.ok() || w <= 0 || h <= 0 || w > scratch.width || h > scratch.height) return;
  RECT local = {0, 0, w, h};
  scratch.Fill(local, fill);
  SetTextColor(scratch.dc, ink);
  DrawTextW(scratch.dc, text, -1, &local, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  // The fill has to suit rop so that it vanishes: white under SRCAND and black under SRCPAINT both
  // leave the dialog's picture as it was, and just the text shows.
  BitBlt(hdc, cell.left, cell.top, w, h, scratch.dc, 0, 0, rop);
}

// A text in the title font drawn with SRCPAINT centred in the top band.
void DrawTitle(HDC hdc, ScoreboardState* s, LPCWSTR text, COLORREF colour) {
  if (s->titleFont == nullptr || text == nullptr || text[0] == 0) return;
  CPlainBitmap title;
  // The black ground of the text bitmap disappears under SRCPAINT, leaving the coloured letters on
  // the backdrop.
  if (!title.CreateText(text, hdc, s->titleFont, colour, kBlack)) return;
  // Centred in 240 by 75: a title 100 wide and 25 high lands at (70, 25).
  title.DrawPart(hdc, (240 - title.width) / 2, (75 - title.height) / 2, title.width, title.height, 0, 0, SRCPAINT);
  title.Free();
}

void PaintRecords(HDC hdc, ScoreboardState* s) {
  HFONT font = s->recordsFont;
  {
    // Both lists are composed on one white surface and combined in a single SRCAND, so the
    // background picture shows through between the lines.
    Scratch table(hdc, 240, 190, font);
    if (table.ok()) {
      table.Fill(RECT{0, 0, 240, 190}, kWhite);
      SetTextColor(table.dc, kBlack);
      struct Section {
        const TopFiveEntry* entries;
        int top;
        bool againstPar;
      };
      // The tops are relative to the surface, which is placed at y 67: the second list therefore
      // begins at 171 on the dialog. Best rounds are stored as totals and shown against par, so 70
      // on a par 72 course reads "-2"; longest hits are shown as they are.
      const Section sections[2] = {{ScoreGetBestRounds(), 0, true}, {ScoreGetLongestHits(), 104, false}};
      const int totalPar = ScoreGetTotalPar();
      for (const Section& section : sections) {
        // A list ends at its first empty name or after four rows, and a missing list draws
        // nothing.
        for (int i = 0; section.entries != nullptr && i < 4 && section.entries[i].name[0] != 0; ++i) {
          WCHAR name[kScoreNameChars];
          std::memcpy(name, section.entries[i].name, sizeof name);
          // The copy takes the whole field, so it is terminated here in case the stored name fills
          // it.
          name[kScoreNameChars - 1] = 0;
          WCHAR value[16];
          if (section.againstPar)
            FormatAgainstPar(section.entries[i].value - totalPar, value);
          else
            FormatNumber(section.entries[i].value, value);
          RECT line = {20, section.top + 20 * i, 200, section.top + 20 * (i + 1)};
          DrawTextW(table.dc, name, -1, &line, DT_LEFT | DT_SINGLELINE);
          DrawTextW(table.dc, value, -1, &line, DT_RIGHT | DT_SINGLELINE);
        }
      }
      BitBlt(hdc, 0, 67, 240, 190, table.dc, 0, 0, SRCAND);
    }
  }
}

void PaintCard(HDC hdc, ScoreboardState* s) {
  // Valid only while shown is below count, which Paint checks before coming here; at count the
  // summary is drawn instead.
  const ScoreCardPlayer& player = g_scoreCard.players[s->shown];
  WCHAR name[kPlayerNameChars];
  std::memcpy(name, player.name, sizeof name);
  name[kPlayerNameChars - 1] = 0;
  DrawTitle(hdc, s, name, kWhite);

  HFONT font = s->cardFont;
  {
    // One surface serves all the cells in turn; at 240 by 40 it holds the largest, which is 40
    // wide and 20 high.
    Scratch cells(hdc, 240, 40, font);
    const int played = HolesPlayed(player.strokes);
    int parOfPlayed = 0, strokesPlayed = 0;
    for (int hole = 0; hole < kScoreCardHoles; ++hole) {
      // Holes 0 to 8 fill the left columns and 9 to 17 the right ones on the same rows. Hole index
      // 10 is row 1 on the right, with baseline 113 and a cell from 96 to 116.
      const int row = hole % 9;
      const bool back = hole >= 9;
      const int top = kRowBaselines[row] - 17, bottom = kRowBaselines[row] + 3;
      const Column par = back ? kParBack : kParFront;
      WCHAR text[16];
      FormatNumber(g_scoreCard.pars[hole], text);
      DrawCell(hdc, cells, RECT{par.left, top, par.right, bottom}, text, kBlack, kWhite, SRCAND);
      // Pars are drawn for the whole course, but strokes and both sums stop at the first unplayed
      // hole, so the totals compare like with like. Pars 4, 3, 5 with strokes 5, 3, 6 give 12 and
      // "+2".
      if (hole < played) {
        const Column strokes = back ? kStrokesBack : kStrokesFront;
        FormatNumber(player.strokes[hole], text);
        DrawCell(hdc, cells, RECT{strokes.left, top, strokes.right, bottom}, text, kBlack, kWhite, SRCAND);
        parOfPlayed += g_scoreCard.pars[hole];
        strokesPlayed += player.strokes[hole];
      }
    }
    if (played > 0) {
      WCHAR text[16];
      FormatNumber(parOfPlayed, text);
      DrawCell(hdc, cells, kTotalParCell, text, kWhite, kBlack, SRCPAINT);
      FormatAgainstPar(strokesPlayed - parOfPlayed, text);
      DrawCell(hdc, cells, kTotalScoreCell, text, kWhite, kBlack, SRCPAINT);
    }
  }
}

void PaintSummary(HDC hdc, ScoreboardState* s) {
  DrawTitle(hdc, s, u"Summary", RGB(100, 255, 255));
  // Blackens the middle of the card's background, whose printed rows would otherwise show behind
  // the ranking.
  const RECT area = {0, 51, 240, 261};
  HBRUSH black = CreateSolidBrush(kBlack);
  FillRect(hdc, &area, black);
  DeleteObject(black);
  HFONT font = s->summaryFont;
  HGDIOBJ oldFont = font != nullptr ? SelectObject(hdc, font) : nullptr;
  // The text goes straight to the dialog here, without a Scratch, so each line brings its own
  // black ground.
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, kBlack);
  SetTextColor(hdc, RGB(255, 255, 0));
  // The ranking needs strokes in common: when the first entry has none, the message in the other
  // branch is shown instead.
  if (s->count > 0 && s->ranks[0].commonStrokes != 0) {
    for (int k = 0; k < s->count; ++k) {
      const ScoreRankEntry& e = s->ranks[k];
      if (e.player < 0 || e.player >= kScoreCardPlayers) continue;
      // Four characters more than a name, room for "(F)" and its terminator after the longest one.
      WCHAR name[kPlayerNameChars + 4];
      std::memcpy(name, g_scoreCard.players[e.player].name, kPlayerNameChars * sizeof(WCHAR));
      name[kPlayerNameChars - 1] = 0;
      // The mark goes to a player whose common strokes equal the total, that is, with no strokes
      // outside the compared ones.
      if (e.commonStrokes == e.totalStrokes) {
        int n = 0;
        while (name[n] != 0) ++n;
        const WCHAR mark[] = u"(F)";
        for (int i = 0; i < 4; ++i) name[n + i] = mark[i];
      }
      RECT line = {10, 81 + 25 * k, 190, 81 + 25 * (k + 1)};
      DrawTextW(hdc, name, -1, &line, DT_LEFT | DT_SINGLELINE);
    }
    // Names were drawn in yellow; a second pass over the same rows adds the numbers in cyan at the
    // right. Row 1 spans y 106 to 131 in both passes.
    SetTextColor(hdc, RGB(0, 255, 255));
    for (int k = 0; k < s->count; ++k) {
      WCHAR value[16];
      FormatNumber(s->ranks[k].commonStrokes, value);
      RECT line = {190, 81 + 25 * k, 230, 81 + 25 * (k + 1)};
      DrawTextW(hdc, value, -1, &line, DT_RIGHT | DT_SINGLELINE);
    }
  } else {
    RECT box = {10, 81, 230, 261};
    DrawTextW(hdc, u"Not Available. All player should finish this hole.", -1, &box, DT_LEFT | DT_WORDBREAK);
  }
  if (oldFont != nullptr) SelectObject(hdc, oldFont);
}

void Paint(HWND hwnd, ScoreboardState* s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  // The backdrop comes first, since WM_ERASEBKGND is swallowed and the page painters combine their
  // text with what is already there.
  if (CPlainBitmap* back = Picture(s, s->page == 1 ? kBackgroundRecords : kBackgroundCard)) back->Draw(hdc, 0, 0);
  const RECT band = {0, 294, 240, 320};
  FillRect(hdc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (CPlainBitmap* footer = Picture(s, kFooter)) footer->Draw(hdc, 30, 295);
  // From now on SetPage asks for a redraw; before the first paint there is nothing on screen to
  // replace.
  s->painted = 1;
  if (s->page == 1)
    PaintRecords(hdc, s);
  else if (s->shown < s->count)
    PaintCard(hdc, s);
  else
    PaintSummary(hdc, s);
  EndPaint(hwnd, &ps);
}

void Redraw(HWND hwnd) { RedrawRect(hwnd, nullptr, FALSE); }

void ShowButton(ScoreboardState* s, int id, bool show) {
  HWND b = Button(s, id);
  if (b != nullptr) ShowWindow(b, show ? SW_SHOW : SW_HIDE);
}

// Switches the page and the buttons that belong to it, and also plays the click. It covers both
// modes without looking at them, because ShowButton passes over the buttons that were not made.
void SetPage(HWND hwnd, ScoreboardState* s, int page) {
  s->page = page;
  const bool records = page == 1;
  ShowButton(s, IDC_SB_RECORDS_ROUND, records);
  ShowButton(s, IDC_SB_RECORDS_MENU, records);
  // Relies on the enum's order: ids 101 to 104 belong to the score card page.
  for (int id = IDC_SB_PREVIOUS; id <= IDC_SB_CLOSE_ROUND; ++id) ShowButton(s, id, !records);
  PlayShellSound(SND_CLICK);
  if (s->painted) Redraw(hwnd);
}

void MakeButton(ScoreboardState* s, HWND hwnd, int id, const RECT& r, WORD offId, WORD pressedId) {
  Button(s, id) =
      AppScreenButton(s->runner.instance, hwnd, r, DWORD(id), kButtonStyle, Picture(s, offId), Picture(s, pressedId));
}

void OnInitDialog(HWND hwnd, ScoreboardState* s) {
  WCHAR longName[256] = {};
  CourseGetInfo(nullptr, 0, longName, 256, nullptr);
  if (g_hwndMain != nullptr) SetWindowTextW(g_hwndMain, longName);
  // Messages sent before this point find no state, and the dialog procedure returns FALSE for
  // them.
  SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(s));
  s->opened = true;
  g_hwndScreen = hwnd;

  // Without a first player there are no cards to leaf through, so the two arrows are not made.
  if (g_scoreCard.players[0].name[0] != 0) {
    MakeButton(s, hwnd, IDC_SB_PREVIOUS, RECT{7, 30, 28, 45}, 2001, 2002);
    MakeButton(s, hwnd, IDC_SB_NEXT, RECT{211, 30, 233, 45}, 2003, 2004);
  }
  if (s->mode & kModeMenuButtons) {
    MakeButton(s, hwnd, IDC_SB_CLOSE_MENU, RECT{12, 270, 78, 286}, 2007, 2008);
    MakeButton(s, hwnd, IDC_SB_RECORDS_MENU, RECT{90, 270, 157, 288}, 2023, 2024);
  }
  // These sit on the same rectangles as the menu's pair, so a mode is meant to carry one of the
  // two bits. The pairs differ in pictures and ids, while OnCommand treats all four alike.
  if (s->mode & kModeRoundButtons) {
    MakeButton(s, hwnd, IDC_SB_CLOSE_ROUND, RECT{12, 270, 78, 286}, 2005, 2006);
    MakeButton(s, hwnd, IDC_SB_RECORDS_ROUND, RECT{90, 270, 157, 288}, 2021, 2022);
  }
  // The dialog opens on the score card. SetPage, which would hide these, is skipped for a single
  // player.
  ShowButton(s, IDC_SB_RECORDS_ROUND, false);
  ShowButton(s, IDC_SB_RECORDS_MENU, false);
  s->titleFont = MakeFont(u"Tahoma", 22);
  s->recordsFont = MakeFont(u"Tahoma", 17);
  s->cardFont = MakeFont(u"Arial", 18);
  s->summaryFont = MakeFont(u"Tahoma", 18);

  // Players fill the card from the front, so the first empty name gives the count that ranking and
  // paging depend on.
  s->count = 0;
  while (s->count < kScoreCardPlayers && g_scoreCard.players[s->count].name[0] != 0) ++s->count;
  ScoreCardRankPlayers(s->count, s->ranks);
  // Two or more players start at the summary, and none leads there too because shown and count are
  // both 0. A single player keeps shown at 0, the own card, and hears no opening click.
  if (s->count != 1) {
    if (s->count >= 2) s->shown = s->count;
    SetPage(hwnd, s, 0);
  }
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  g_appMode = APPMODE_MODAL;
}

// The one way out for the buttons and WM_CLOSE: it clears the global screen handle before the
// runner ends the dialog.
void Close(HWND hwnd, ScoreboardState* s) {
  g_hwndScreen = nullptr;
  ModalRunEnd(&s->runner, hwnd, 1);
}

void OnCommand(HWND hwnd, ScoreboardState* s, int id) {
  switch (id) {
    case IDC_SB_NEXT:
      // With one player or none there is nothing to leaf to, so the tap gets the refusing sound.
      if (s->count < 2) {
        PlayShellSound(SND_REFUSE);
        return;
      }
      PlayShellSound(SND_CLICK);
      // The summary is one stop in the round: 3 players go 0, 1, 2, 3 and back to 0.
      s->shown = s->shown >= s->count ? 0 : s->shown + 1;
      Redraw(hwnd);
      return;
    case IDC_SB_PREVIOUS:
      if (s->count < 2) {
        PlayShellSound(SND_REFUSE);
        return;
      }
      PlayShellSound(SND_CLICK);
      // From the first card this goes to the last player's card: starting at the summary, 3
      // players give 3, 2, 1, 0, 2.
      s->shown = s->shown == 0 ? s->count - 1 : s->shown - 1;
      Redraw(hwnd);
      return;
    case IDC_SB_CLOSE_MENU:
    case IDC_SB_CLOSE_ROUND:
    case IDC_SB_RECORDS_ROUND:
    case IDC_SB_RECORDS_MENU:
      PlayShellSound(SND_CLICK);
      Close(hwnd, s);
      return;
    default:
      return;
  }
}

// The page's toggle area, all four bounds exclusive.
bool InToggle(const ScoreboardState* s, int x, int y) {
  if (y <= 3 || y >= 22) return false;
  // The area moves with the page: x 135 to 197 on the score card and 16 to 81 on the records, both
  // on y 4 to 21.
  return s->page == 0 ? x > 134 && x < 198 : x > 15 && x < 82;
}

INT_PTR CALLBACK ScoreboardDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OnInitDialog(hwnd, reinterpret_cast<ScoreboardState*>(lParam));
    return TRUE;
  }
  ScoreboardState* s = reinterpret_cast<ScoreboardState*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
  if (s == nullptr) return FALSE;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a quick second tap is a pen-down as well
      // The casts to short keep the sign of coordinates left of or above the client area, which
      // would otherwise read as large positive numbers.
      s->penInToggle = InToggle(s, short(LOWORD(lParam)), short(HIWORD(lParam))) ? 1 : 0;
      if (s->penInToggle) SetPage(hwnd, s, s->page == 0 ? 1 : 0);
      return TRUE;
    case WM_LBUTTONUP:
      s->penInToggle = 0;
      return TRUE;
    case WM_COMMAND:
      OnCommand(hwnd, s, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      Close(hwnd, s);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE) {
        ShellFullScreen(hwnd, SHFS_HIDESIPBUTTON);
        SetFocus(hwnd);
      }
      return TRUE;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      Paint(hwnd, s);
      return TRUE;
    // Covers a window destroyed without Close. The state is unhooked so that no later message
    // reaches it, and the global handle is cleared only if it still names this window.
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      if (g_hwndScreen == hwnd) g_hwndScreen = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int ScoreboardShow(HINSTANCE instance, HWND parent, int mode) {
  // Zeroed, so the page, the painted flag, the buttons and the fonts start out empty even if the
  // dialog never opens.
  ScoreboardState* s = new ScoreboardState{};
  if (!ModalRunInit(&s->runner, instance, parent, BMC_SCOREBOARD)) {
    delete s;
    return 0;
  }
  s->mode = mode;
  ModalRun(&s->runner, ScoreboardDlgProc, reinterpret_cast<LPARAM>(s));
  // Taken from the state before it is deleted, and not from the runner's result, which cannot tell
  // a failed dialog from one ended by the main window.
  const int shown = s->opened ? 1 : 0;
  // Released only after ModalRun has returned, when no paint can still have them selected; the
  // runner follows, as its bank supplied the pictures for the buttons.
  for (HFONT f : {s->titleFont, s->recordsFont, s->cardFont, s->summaryFont})
    if (f != nullptr) DeleteObject(f);
  ModalRunFree(&s->runner);
  delete s;
  return shown;
}
