// The info panel: the club category, minus, plus, shot type, collapse and expand buttons in
// the lower left of the play window, and the club and shot type they keep.
#include "shell/infopanel.h"

#include "library/bitmapbutton.h"
#include "library/bitmapmanager.h"
#include "library/messagehook.h"
#include "library/rotation.h"
#include "library/ssound.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/shellcalls.h"
#include "shell/tutorial.h"

// Keeps the chosen club as a category plus an index within it, lets the panel's buttons change
// them, and posts the outcome to the play window as WM_CLUB_CHANGED and WM_SHOT_TYPE_CHANGED.
// GameControlsCreate comes first, because it sets the instance that the window classes, buttons
// and click sound use; InfoWrapperCreate then loads the strips and makes the panel, whose
// WM_CREATE makes the buttons. Clicks reach InfoWrapperWndProc as WM_COMMAND, and expanding or
// collapsing goes through a further posted message. A second window class, served by
// InfoControlWndProc, paints the numbers that InfoSetHoleNumbers stores. The state is file-wide,
// so the code supports one panel at a time.
const WCHAR kInfoWrapperClass[] = u"Zentrik_Info_Wrapper";
const WCHAR kInfoControlClass[] = u"Zentrik_Info_Control";
HWND g_hwndInfoWrapper = nullptr;
// Indexed by the value ClubOf returns: 0-4 woods, 5-13 irons, 14-16 wedges, 17 putter. The
// putter's entry is not painted, since CategoryPaint returns before it draws a carry.
const int32_t g_infoClubCarry[18] = {230, 220, 210, 200, 190, 190, 180, 170, 160,
                                     150, 140, 130, 120, 110, 90,  70,  70,  70};
InfoNumbers g_infoNumbers = {3, 12, 123, 400, 12};

namespace {

constexpr int32_t kPanelWidth = 59, kPanelHeight = 122, kMenuBarHeight = 25;
// The collapsed size equals the expand button's rectangle in CreateButtons (0, 0, 16, 39), so the
// shrunken panel just holds that button; change the two together.
constexpr int32_t kCollapsedWidth = 16, kCollapsedHeight = 39;

// Both bounds are inclusive.
struct CategoryRange {
  int32_t minimum, maximum;
};
// In the order of the ClubCategory values. The ranges hold 5 + 9 + 1 + 3 = 18 clubs, which has to
// agree with ClubOf, InfoSetClub and the length of g_infoClubCarry.
constexpr CategoryRange kRanges[4] = {{0, 4}, {0, 8}, {0, 0}, {0, 2}};

int32_t g_category = CLUBCAT_WOODS;
// One remembered index per category, so going from irons to woods and back finds the same iron
// again.
int32_t g_index[4] = {0, 0, 0, 0};
int32_t g_expanded = 0;
// Set by the first click on the expand button and not reset by GameControlsDestroy, so the
// notifications that go with it are posted once per run of the program.
int32_t g_expandedOnce = 0;
int32_t g_classesRegistered = 0;
HINSTANCE g_controlsInstance = nullptr;
HWND g_buttons[6] = {};  // by id - 1024
// Same indexing as g_buttons. The records are read for the button's current image, which carries
// the category and the shot type.
CImageButton* g_buttonRecords[6] = {};

// The panel's five sprite strips: club digits, club labels, carry digits, big and small
// picture digits.
CSpriteStrip g_clubDigits, g_clubLabels;
CSpriteStrip g_carryDigits, g_bigDigits, g_smallDigits;
CPlainBitmap* g_unitSign = nullptr;

// Turns category and index into a club number, the inverse of InfoSetClub: irons with index 4 give
// 9, wedges with index 2 give 16. The index is not checked here; StepClub and InfoSetClub keep it
// in range.
int32_t ClubOf(int32_t category, int32_t index) {
  switch (category) {
    case CLUBCAT_WOODS: return index;
    case CLUBCAT_IRONS: return index + 5;
    case CLUBCAT_PUTTER: return 17;
    default: return index + 14;
  }
}

void Click() {
  if (!g_soundMuted) SoundPlay(g_controlsInstance, SND_CLICK);
}

SIZE ScreenArea(HWND hwnd) {
  RECT c = {0, 0, 0, 0};
  GetClientRect(hwnd, &c);
  return SIZE{c.right - c.left, c.bottom - c.top};
}

// A layout rectangle (given for orientation 6) turned to the screen's orientation.
RECT Turned(HWND parent, const RECT& r) {
  RECT out;
  SIZE area = ScreenArea(parent);
  RotRectFrom(&r, &out, &area, ORIENT_ROT90);
  return out;
}

// Puts the panel at the parent's left edge, just above the menu bar strip. In the normal
// orientation, a parent 320 high and the full panel give top 320 - 122 - 25 = 173 and bottom 295.
void PlacePanel(HWND panel, int32_t w, int32_t h) {
  HWND parent = GetParent(panel);
  RECT c = {0, 0, 0, 0};
  GetClientRect(parent, &c);
  const RECT r = {0, c.bottom - h - kMenuBarHeight, w, c.bottom - kMenuBarHeight};
  RECT t = g_screenOrientation == ORIENT_NORMAL ? r : Turned(parent, r);
  MoveWindow(panel, t.left, t.top, t.right - t.left, t.bottom - t.top, TRUE);
}

// Gives null when the control bank is not loaded, so callers have to allow for that. The bitmap
// stays the bank's and must not be deleted here.
CPlainBitmap* Bitmap(WORD id) {
  CBitmapBank* bank = BankFind(BMC_CONTROL);
  return bank != nullptr ? bank->FindBitmap(id, nullptr) : nullptr;
}

// The strips only borrow the bank's bitmaps, which a bank release or reload may have
// replaced: they are forgotten before the new ones are set.
void ForgetStrips() {
  for (CSpriteStrip* s : {&g_clubDigits, &g_clubLabels, &g_carryDigits, &g_bigDigits, &g_smallDigits}) s->bitmap = nullptr;
  g_unitSign = nullptr;
}

// Has to run again after the control bank is reloaded, because the strips hold plain pointers into
// it.
void LoadStrips() {
  ForgetStrips();
  g_clubDigits.SetBitmap(Bitmap(105), 8);
  g_clubLabels.SetBitmap(Bitmap(106), 11);
  g_carryDigits.SetBitmap(Bitmap(107), 5);
  g_bigDigits.SetBitmap(Bitmap(100), 19);
  g_smallDigits.SetBitmap(Bitmap(101), 8);
  g_unitSign = Bitmap(108);
}

// The club's name and carry drawn over the category button's image.
void CategoryPaint(HWND hwnd, HDC hdc, CImageButton*) {
  if (hwnd == nullptr || hdc == nullptr || g_clubLabels.bitmap == nullptr) return;
  SIZE area = ScreenArea(hwnd);
  struct Label {
    int32_t x, w;
  };
  static const Label kWedges[3] = {{37, 20}, {57, 19}, {76, 19}};
  Label label = {11, 11};
  if (g_category == CLUBCAT_IRONS) label = {0, 11};
  if (g_category == CLUBCAT_PUTTER) label = {22, 15};
  // The wedges have labels of their own instead of a digit; the remainder keeps the index inside
  // the three-entry table.
  if (g_category == CLUBCAT_WEDGES) label = kWedges[g_index[CLUBCAT_WEDGES] % 3];
  CPlainBitmap* labels = g_clubLabels.bitmap;
  // Centres the label in the 23 pixels from x = 27: the putter's 15 wide label starts at 27 + 8 /
  // 2 = 31. Woods use a fixed 10, and irons also reserve 8 pixels for the digit, giving 27 + 4 / 2
  // = 29.
  int32_t lx = 27 + (23 - label.w) / 2;
  if (g_category == CLUBCAT_WOODS) lx = 10;
  if (g_category == CLUBCAT_IRONS) lx = 27 + (23 - label.w - 8) / 2;
  // SRCAND leaves the button image as it is wherever the source is white, so just the dark strokes
  // of the label appear.
  labels->DrawPartRotated(hdc, lx, 4, label.w, 8, label.x, 0, SRCAND, &area);
  if (g_category == CLUBCAT_WOODS || g_category == CLUBCAT_IRONS) {
    g_clubDigits.rop = SRCAND;
    g_clubDigits.DrawCellRotated(g_index[g_category], hdc, lx + label.w, 3, &area);
  }
  if (g_category == CLUBCAT_PUTTER || g_carryDigits.bitmap == nullptr) return;
  const int32_t carry = g_infoClubCarry[ClubOf(g_category, g_index[g_category])];
  int32_t x = g_category == CLUBCAT_WOODS ? 10 : 20;
  g_carryDigits.rop = SRCAND;
  bool started = false;
  // Draws the digits from the hundreds down and skips leading zeros; the div > 1 test would still
  // let a lone 0 through. Iron index 2 is club 7 with carry 170, drawn as 1, 7, 0 at x = 20, 26,
  // 32 with the sign at 38; a wedge's 90 takes two digits and puts the sign at 32.
  for (int32_t div = 100; div >= 1; div /= 10) {
    const int32_t d = carry / div % 10;
    if (!started && d == 0 && div > 1) continue;
    started = true;
    g_carryDigits.DrawCellRotated(d, hdc, x, 16, &area);
    x += 6;
  }
  if (g_unitSign != nullptr) {
    int32_t w = g_unitSign->width, h = g_unitSign->height;
    if (g_screenOrientation & ORIENT_SWAP_AXES) std::swap(w, h);
    g_unitSign->DrawPartRotated(hdc, x, 16, w, h, 0, 0, SRCAND, &area);
  }
}

// The expand button shows exactly when the other five are hidden, hence the inequality: expanded
// true and expand false shows a button, both true hides it.
void ShowButtons(bool expanded) {
  for (int32_t i = 0; i < 6; ++i) {
    if (g_buttons[i] == nullptr) continue;
    const bool expand = i + IDC_CLUB_CATEGORY == IDC_INFO_EXPAND;
    ShowWindow(g_buttons[i], (expanded != expand) ? SW_SHOW : SW_HIDE);
  }
}

// Takes at most five image ids, as that is how many are passed on; unused places go as 0. The id
// must lie between IDC_CLUB_CATEGORY and IDC_INFO_EXPAND, because it indexes g_buttonRecords.
HWND MakeButton(HINSTANCE instance, HWND panel, const RECT& layout, int32_t id, DWORD style,
                BitmapButtonPaintCallback paint, std::initializer_list<int> ids) {
  CBitmapBank* bank = BankFind(BMC_CONTROL);
  RECT r = g_screenOrientation == ORIENT_NORMAL ? layout : Turned(panel, layout);
  int v[6] = {0, 0, 0, 0, 0, 0};
  int n = 0;
  for (int x : ids) v[n++] = x;
  CImageButton* b = BitmapButtonCreate(instance, panel, &r, id, style | BBS_BANKIDS, nullptr, nullptr, paint, bank,
                                       v[0], v[1], v[2], v[3], v[4], 0);
  g_buttonRecords[id - IDC_CLUB_CATEGORY] = b;
  return b != nullptr ? b->hwnd : nullptr;
}

// The highlighted images of a four-image drop-down.
void SetHighlights(CImageButton* button, std::initializer_list<WORD> ids) {
  CBitmapBank* bank = BankFind(BMC_CONTROL);
  // The count must be exactly four, as the list fills h and all four entries are then used.
  if (button == nullptr || bank == nullptr || ids.size() != 4) return;
  CPlainBitmap* h[4];
  int n = 0;
  for (WORD id : ids) h[n++] = bank->FindBitmap(id, nullptr);
  BitmapButtonSetHighlightImages(button, h[0], h[1], h[2], h[3]);
}

void CreateButtons(HWND panel) {
  const HINSTANCE inst = g_controlsInstance;
  g_buttons[0] = MakeButton(inst, panel, RECT{0, 1, 59, 69}, IDC_CLUB_CATEGORY, 0, CategoryPaint, {120, 122, 124, 126});
  SetHighlights(g_buttonRecords[0], {121, 123, 125, 127});
  g_buttons[1] = MakeButton(inst, panel, RECT{16, 83, 60, 122}, IDC_SHOT_TYPE, 0, nullptr, {109, 111, 113, 150});
  SetHighlights(g_buttonRecords[1], {110, 112, 114, 151});
  g_buttons[2] = MakeButton(inst, panel, RECT{0, 69, 30, 83}, IDC_CLUB_MINUS, BBS_NOOUTLINE, nullptr, {116});
  g_buttons[3] = MakeButton(inst, panel, RECT{30, 69, 59, 83}, IDC_CLUB_PLUS, BBS_NOOUTLINE, nullptr, {115});
  g_buttons[4] = MakeButton(inst, panel, RECT{0, 83, 16, 122}, IDC_INFO_COLLAPSE, 0, nullptr, {117});
  g_buttons[5] = MakeButton(inst, panel, RECT{0, 0, 16, 39}, IDC_INFO_EXPAND, 0, nullptr, {118});
  // The category outlives the panel, so a newly made button has to be set to it. The shot type
  // starts at image 1, which InfoGetShotType reads as type 0.
  if (g_buttons[0] != nullptr) SendMessageW(g_buttons[0], BBM_SETIMAGE, g_category, 1);
  if (g_buttons[1] != nullptr) SendMessageW(g_buttons[1], BBM_SETIMAGE, 1, 1);
  if (g_buttons[5] != nullptr) ShowWindow(g_buttons[5], SW_HIDE);
}

// A step past either end leaves the club alone and posts nothing, but still clicks: woods at index
// 4 plus 1 gives 5, above the maximum of 4.
void StepClub(HWND panel, int32_t delta) {
  const CategoryRange& r = kRanges[g_category];
  const int32_t next = g_index[g_category] + delta;
  if (next >= r.minimum && next <= r.maximum) {
    g_index[g_category] = next;
    // Called for the message it posts; the returned club is not needed.
    InfoGetClub(panel);
    // The category image stays the same, so the button has to be told to repaint its label and
    // carry.
    if (g_buttons[0] != nullptr) InvalidateRect(g_buttons[0], nullptr, FALSE);
  }
  Click();
}

void NotifyShotType(HWND panel) {
  PostMessageW(GetParent(panel), WM_SHOT_TYPE_CHANGED, InfoGetShotType(), 0);
}

}  // namespace

void GameControlsCreate(HWND parent, HINSTANCE instance) {
  g_immediateRedraw = 1;
  g_controlsInstance = instance;
  // IsWindow catches a handle whose window has already gone; a live panel is kept, so repeated
  // calls do not make a second one.
  if (g_hwndInfoWrapper == nullptr || !IsWindow(g_hwndInfoWrapper)) g_hwndInfoWrapper = InfoWrapperCreate(parent);
  if (g_hwndMenuWrapper == nullptr || !IsWindow(g_hwndMenuWrapper)) MenuBarCreate(parent);
}

void GameControlsDestroy() {
  if (g_hwndInfoWrapper != nullptr && IsWindow(g_hwndInfoWrapper)) DestroyWindow(g_hwndInfoWrapper);
  g_hwndInfoWrapper = nullptr;
  // The buttons are children of the panel and are destroyed with it, so their handles and records
  // must be dropped too. The category and its indexes are kept for the next panel.
  for (HWND& b : g_buttons) b = nullptr;
  for (CImageButton*& b : g_buttonRecords) b = nullptr;
  g_expanded = 0;
  ForgetStrips();
  if (g_hwndMenuWrapper != nullptr && IsWindow(g_hwndMenuWrapper)) DestroyWindow(g_hwndMenuWrapper);
  g_hwndMenuWrapper = nullptr;
}

HWND InfoWrapperCreate(HWND parent) {
  if (!g_classesRegistered) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = InfoWrapperWndProc;
    wc.hInstance = g_controlsInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kInfoWrapperClass;
    // The flag is still unset on this failure, so the next call tries to register again.
    if (!RegisterClassW(&wc)) return nullptr;
    wc.lpfnWndProc = InfoControlWndProc;
    wc.lpszClassName = kInfoControlClass;
    RegisterClassW(&wc);
    g_classesRegistered = 1;
  }
  // Done before the window exists, because the category button cannot paint its label without the
  // strips.
  LoadStrips();
  RECT c = {0, 0, 0, 0};
  GetClientRect(parent, &c);
  const RECT r = {0, c.bottom - kPanelHeight - kMenuBarHeight, kPanelWidth, c.bottom - kMenuBarHeight};
  RECT t = g_screenOrientation == ORIENT_NORMAL ? r : Turned(parent, r);
  return CreateWindowExW(0, kInfoWrapperClass, u"", WS_CHILD | WS_VISIBLE, t.left, t.top, t.right - t.left,
                         t.bottom - t.top, parent, nullptr, g_controlsInstance, nullptr);
}

// Selects a club without posting WM_CLUB_CHANGED; numbers outside 0-17 are ignored. Club 9 becomes
// irons with index 9 - 5 = 4, and the other categories keep their indexes.
void InfoSetClub(int32_t club) {
  if (club < 0 || club > 17) return;
  if (club <= 4) {
    g_category = CLUBCAT_WOODS;
    g_index[CLUBCAT_WOODS] = club;
  } else if (club <= 13) {
    g_category = CLUBCAT_IRONS;
    g_index[CLUBCAT_IRONS] = club - 5;
  } else if (club <= 16) {
    g_category = CLUBCAT_WEDGES;
    g_index[CLUBCAT_WEDGES] = club - 14;
  } else {
    g_category = CLUBCAT_PUTTER;
    g_index[CLUBCAT_PUTTER] = 0;
  }
  if (g_buttons[0] != nullptr) SendMessageW(g_buttons[0], BBM_SETIMAGE, g_category, 1);
}

// The window passed must be the panel itself, since the message goes to its parent; null just
// reads the club.
int32_t InfoGetClub(HWND hwnd) {
  const int32_t club = ClubOf(g_category, g_index[g_category]);
  if (hwnd != nullptr) PostMessageW(GetParent(hwnd), WM_CLUB_CHANGED, club, 0);
  return club;
}

// The button's image number is one above the shot type, so type 0 selects image 1; InfoGetShotType
// subtracts the one again.
void InfoSetShotType(int32_t type) {
  if (g_buttons[1] != nullptr) SendMessageW(g_buttons[1], BBM_SETIMAGE, type + 1, 1);
}

// The button is the store for the shot type, so without a live one the answer is 0.
int32_t InfoGetShotType() {
  if (g_buttonRecords[1] == nullptr || g_buttons[1] == nullptr || !IsWindow(g_buttons[1])) return 0;
  return static_cast<int32_t>(g_buttonRecords[1]->current) - 1;
}

// Hole, par and length change for positive values, while distance and shot also accept 0; other
// values keep the old number. A call with (0, 0, 0, 150, 2) updates just distance and shot.
// Nothing is redrawn here.
void InfoSetHoleNumbers(int32_t hole, int32_t par, int32_t length, int32_t distance, int32_t shot) {
  if (hole > 0) g_infoNumbers.hole = hole;
  if (par > 0) g_infoNumbers.par = par;
  if (length > 0) g_infoNumbers.holeLength = length;
  if (distance >= 0) g_infoNumbers.distance = distance;
  if (shot >= 0) g_infoNumbers.shot = shot;
}

LRESULT CALLBACK InfoWrapperWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Must be set before the posted collapse is handled, as WM_INFO_COLLAPSE does nothing while
      // this is 0.
      g_expanded = 1;  // made at the full size; the posted collapse shrinks it
      CreateButtons(hwnd);
      PostMessageW(hwnd, WM_INFO_COLLAPSE, 0, 0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (g_expanded) {
        SIZE area = ScreenArea(hwnd);
        const POINT line[2] = {{0, 0}, {kPanelWidth, 0}};
        RotPolyline(dc, line, 2, &area);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CLUB_CATEGORY:
          // The image shown is the category number; the mask keeps it within 0-3, the bounds of
          // g_index and kRanges.
          if (g_buttonRecords[0] != nullptr) g_category = static_cast<int32_t>(g_buttonRecords[0]->current) & 3;
          InfoGetClub(hwnd);
          Click();
          return 0;
        case IDC_SHOT_TYPE:
          NotifyShotType(hwnd);
          Click();
          return 0;
        case IDC_CLUB_MINUS:
          StepClub(hwnd, -1);
          return 0;
        case IDC_CLUB_PLUS:
          StepClub(hwnd, 1);
          return 0;
        case IDC_INFO_COLLAPSE:
          Click();
          PostMessageW(hwnd, WM_INFO_COLLAPSE, 0, 0);
          return 0;
        case IDC_INFO_EXPAND:
          Click();
          // Posted, so the expand button is not hidden while its own command is still being
          // handled.
          PostMessageW(hwnd, WM_INFO_EXPAND, 0, 0);
          // The first expansion reports the shot type and club the panel starts with, even though
          // the player has changed neither.
          if (!g_expandedOnce) {
            g_expandedOnce = 1;
            NotifyShotType(hwnd);
            InfoGetClub(hwnd);
          }
          return 0;
        default:
          return 0;
      }
    case WM_INFO_EXPAND:
      // While g_tutorialMode is set the panel cannot expand, though collapsing still works.
      if (g_tutorialMode != 0 || g_expanded) return 0;
      ShowButtons(true);
      PlacePanel(hwnd, kPanelWidth, kPanelHeight);
      g_expanded = 1;
      return 0;
    case WM_INFO_COLLAPSE:
      if (!g_expanded) return 0;
      ShowButtons(false);
      PlacePanel(hwnd, kCollapsedWidth, kCollapsedHeight);
      g_expanded = 0;
      return 0;
    case WM_DESTROY:
      // Clears the handle only if it still names this window, so a newer panel's handle survives.
      if (g_hwndInfoWrapper == hwnd) g_hwndInfoWrapper = nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK InfoControlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      SIZE area = ScreenArea(hwnd);
      // The window's user data picks the look: 1 gives background 119 with the hole's numbers over
      // it, other values give background 144 alone.
      const bool numbers = GetWindowLongW(hwnd, GWL_USERDATA) == 1;
      CPlainBitmap* back = Bitmap(numbers ? 119 : 144);
      if (back != nullptr) back->DrawRotated(dc, 0, 0, &area);
      if (numbers) {
        g_smallDigits.DrawNumber(dc, 48, 1, g_infoNumbers.par, &area);
        g_smallDigits.DrawNumber(dc, 28, 12, g_infoNumbers.holeLength, &area);
        g_smallDigits.DrawNumber(dc, 34, 24, g_infoNumbers.shot, &area);
        g_smallDigits.DrawNumber(dc, 9, 46, g_infoNumbers.distance, &area);
        g_bigDigits.DrawNumber(dc, 0, 0, g_infoNumbers.hole, &area);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}
