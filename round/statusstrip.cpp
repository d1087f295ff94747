// The status strip: distance to the cup, the web address, the maker, the longest drive on
// record and two pictures, one at a time, while the local player's turn runs.
#include "round/statusstrip.h"

#include <cstring>

#include "library/bitmapmanager.h"
#include "library/rotation.h"
#include "renderer/util.h"
#include "round/ball.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "round/swing.h"
#include "shell/banks.h"
#include "shell/menubar.h"
#include "shell/scorecard.h"

// Shows one of seven items in a narrow child window, chosen by g_line: text for 0 to 4, pictures
// for 5 and 6. StatusStripCreate registers the class, takes the pictures from the bank and places
// the window; StatusStripNextMode then advances g_line and invalidates, so the new item appears
// with the next WM_PAINT. Layout is worked out as if the screen were upright and turned by the Rot
// functions. StatusStripTurnText is separate from the painting and builds its text from the round
// and the score card.
const WCHAR kStatusStripClass[] = u"Zentrik_Swing_Control";
HWND g_hwndStatusStrip = nullptr;

namespace {

constexpr COLORREF kStripInk = RGB(0, 30, 190);
constexpr int32_t kStripHeight = 25;
constexpr int32_t kButtonsWidth = 102;

int32_t g_registered = 0;
int32_t g_line = 0;
CPlainBitmap* g_banner = nullptr;     // 1003
CMaskedBitmap* g_ballPicture = nullptr;  // 1004

// Cuts text to fit, keeping one place for the terminator; a null text gives an empty string.
void Copy(WCHAR* out, int32_t chars, LPCWSTR text) {
  if (out == nullptr || chars <= 0) return;
  int32_t i = 0;
  for (; text != nullptr && text[i] && i < chars - 1; ++i) out[i] = text[i];
  out[i] = 0;
}

// Both pointers are cleared first, so a missing bank leaves the pictures undrawn instead of
// keeping earlier pointers. The bitmaps are borrowed: nothing here frees them.
void TakeBitmaps() {
  g_banner = nullptr;
  g_ballPicture = nullptr;
  CBitmapBank* bank = BankFind(BMC_CONTROL);
  if (bank == nullptr) return;
  int32_t kind = 0;
  g_banner = bank->FindBitmap(1003, &kind);
  CPlainBitmap* ball = bank->FindBitmap(1004, &kind);
  // The downcast is valid for a masked bitmap alone, so another kind leaves the picture unset.
  if (ball != nullptr && kind == BITMAP_KIND_MASKED) g_ballPicture = static_cast<CMaskedBitmap*>(ball);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT wr = {0, 0, 0, 0};
  GetWindowRect(hwnd, &wr);
  const SIZE area = {wr.right - wr.left, wr.bottom - wr.top};
  const bool upright = g_screenOrientation == ORIENT_NORMAL || g_screenOrientation == ORIENT_ROT180;
  if (g_line == 5) {
    if (g_banner != nullptr) g_banner->DrawRotated(dc, 1, 1, &area);
  } else if (g_line == 6) {
    if (g_ballPicture != nullptr) {
      const int32_t w = g_ballPicture->width, h = g_ballPicture->height;
      if (upright)
        g_ballPicture->Draw(dc, area.cx - w, (area.cy - h) / 2);
      else
        g_ballPicture->Draw(dc, (area.cx - w) / 2, area.cy - h);
    }
  } else {
    WCHAR text[64];
    StatusStripLineText(g_line, text, 64);
    HFONT font = RotCreateFont(u"Tahoma", 13, 700, FALSE, g_screenOrientation);
    // Without a font the text is still drawn, in the font the DC already has.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kStripInk);
    // The layout is upright: the strip's long side runs along x.
    const int32_t length = upright ? area.cx : area.cy;
    const RECT r = {0, 3, length, kStripHeight};
    RotDrawText(dc, text, &r, RDT_HCENTER, &area);
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

int32_t StatusStripGetLine() { return g_line; }

void StatusStripLineText(int32_t line, WCHAR* out, int32_t chars) {
  if (out == nullptr || chars <= 0) return;
  out[0] = 0;
  switch (line) {
    case 0: {
      const float dx = g_Ball.cupPoint.x - g_Ball.launchPoint.x, dz = g_Ball.cupPoint.z - g_Ball.launchPoint.z;
      // "%3d": the yards right-aligned in three places.
      WCHAR digits[16], text[48];
      // Ground distance from the launch point to the cup, ignoring height and dropping the
      // fraction: dx 30 and dz 40 give " 50y to holecup".
      StrFormatW(digits, u"%d", int32_t(MathSqrt(dx * dx + dz * dz)));
      int32_t n = 0, len = 0;
      while (digits[len]) ++len;
      for (int32_t pad = len; pad < 3; ++pad) text[n++] = u' ';
      for (const WCHAR* s = digits; *s; ++s) text[n++] = *s;
      for (const WCHAR* s = u"y to holecup"; *s; ++s) text[n++] = *s;
      text[n] = 0;
      Copy(out, chars, text);
      break;
    }
    case 1:
      Copy(out, chars, u"www.ulmex.example");
      break;
    case 2:
      Copy(out, chars, u"Zentrik,inc.");
      break;
    case 3:
      Copy(out, chars, u"Longest Driver:");
      break;
    case 4: {
      const TopFiveEntry* table = ScoreGetLongestHits();
      if (table == nullptr) break;
      // The first entry, read by its fixed layout.
      uint8_t entry[36];
      std::memcpy(entry, table, sizeof entry);
      WCHAR name[kPlayerNameChars] = {};
      int32_t yards = 0;
      std::memcpy(name, entry, 32);
      std::memcpy(&yards, entry + 32, 4);
      // Ends the name even if all its places are filled, since StrFormatW reads up to a
      // terminator.
      name[kPlayerNameChars - 1] = 0;
      if (name[0] == 0) break;
      WCHAR text[48];
      StrFormatW(text, u"%s,%dy", name, yards);
      Copy(out, chars, text);
      break;
    }
    default:
      break;
  }
}

void StatusStripTurnText(WCHAR* out, int32_t chars) {
  if (out == nullptr || chars <= 0) return;
  out[0] = 0;
  const int32_t p = RoundGetCurrentPlayer();
  if (p < 0 || p >= kRoundPlayers) return;
  WCHAR turn[64];
  if (!TurnFormatText(turn, 64, u"", RoundGetCurrentPlayerName(), u" (")) return;
  int32_t score = g_Players[p].totalStrokes;
  // Takes off the par of the holes before the current one, so strokes on the current hole count at
  // once. On hole 3 after pars 4 and 3, a total of 9 gives 2, shown as "   +2)"; the bracket was
  // opened by the turn text.
  for (int32_t h = 1; h < RoundGetCurrentHole() && h <= kScoreCardHoles; ++h) score -= g_scoreCard.pars[h - 1];
  WCHAR tail[24];
  if (score == 0)
    StrFormatW(tail, u"   +0)");
  else if (score < 0)
    StrFormatW(tail, u"   %d)", score);
  else
    StrFormatW(tail, u"   +%d)", score);
  int32_t n = 0;
  for (const WCHAR* s : {static_cast<const WCHAR*>(turn), static_cast<const WCHAR*>(tail)})
    for (int32_t i = 0; s[i] && n < chars - 1; ++i) out[n++] = s[i];
  out[n] = 0;
}

int32_t StatusStripRegister(HINSTANCE instance, HWND parent) {
  (void)parent;
  // The flag is set after success, so a failed registration is tried again on the next call. The
  // bitmaps are taken again on each successful call.
  if (!g_registered) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = StatusStripWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kStatusStripClass;
    if (!RegisterClassW(&wc)) return 0;
    g_registered = 1;
  }
  TakeBitmaps();
  return 1;
}

HWND StatusStripCreate(HWND parent, HINSTANCE instance) {
  if (!StatusStripRegister(instance, parent)) return nullptr;
  RECT c = {0, 0, 0, 0};
  GetClientRect(parent, &c);
  const bool upright = g_screenOrientation == ORIENT_NORMAL || g_screenOrientation == ORIENT_ROT180;
  const int32_t length = upright ? c.right - c.left : c.bottom - c.top;
  // Leaves 102 pixels at the far end for the buttons: a 240-pixel edge gives a strip 138 long.
  // RotRect then turns this upright rectangle into the parent's real coordinates.
  const RECT logical = {0, 0, length - kButtonsWidth, kStripHeight};
  RECT r = logical;
  const SIZE area = {c.right - c.left, c.bottom - c.top};
  RotRect(&logical, &r, &area);
  // Puts the swing gauge's pink and red zones back to 20 degrees each whenever the strip is
  // created.
  SwingSetZoneWidths(100, 100);
  g_hwndStatusStrip = CreateWindowExW(0, kStatusStripClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
  return g_hwndStatusStrip;
}

void StatusStripNextMode() {
  g_line = g_line + 1 >= kStatusStripLines ? 0 : g_line + 1;
  if (g_hwndStatusStrip != nullptr) InvalidateRect(g_hwndStatusStrip, nullptr, TRUE);
}

void StatusStripReset() {
  if (g_hwndStatusStrip != nullptr) InvalidateRect(g_hwndStatusStrip, nullptr, FALSE);
}

LRESULT CALLBACK StatusStripWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      // The comparison keeps the destruction of another window of this class from clearing the
      // current handle.
      if (hwnd == g_hwndStatusStrip) g_hwndStatusStrip = nullptr;
      return 0;
    case WM_PAINT:
      // Outside the local turn DefWindowProcW handles the paint; it validates the region, so
      // WM_PAINT does not keep coming back, and leaves the grey class background.
      if (!(g_Round.flags & RF_LOCAL_TURN)) break;
      Paint(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
