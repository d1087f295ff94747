// Image buttons and their drop-down image popup.
#include "library/bitmapbutton.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "library/bitmapmanager.h"
#include "library/criticalerror.h"
#include "library/messagehook.h"
#include "library/rotation.h"

// Provides a child-window button drawn from bitmap objects and a modal popup that shows the
// button's images in a row for choosing one. BitmapButtonCreate builds the record and stores its
// pointer in the window's user data, where BitmapButtonWndProc finds it for each message. A press
// lights the button and takes the capture; a release inside opens the popup when there are several
// images and then sends WM_COMMAND to the parent. The popup works on the same record and leaves
// its result in `current`. Calls to the parent may destroy the button, so handlers hold a
// ButtonUse and test Gone() afterwards.
static const char kModule[] = "BitmapButton";
#define BUTTON_ERROR(text) ShowCriticalError(kModule, __LINE__, text)

static const WCHAR kButtonClass[] = u"Zentrik_Button_Control";
static const UINT WM_POPUP_LAYOUT = WM_USER + 1;

DWORD g_tutorialActive = 0;

// Set after a successful registration only, so a failed one is tried again by the next button.
static bool g_classRegistered = false;

// Null for messages sent while CreateWindowExW is still running, and again once WM_DESTROY has
// cleared the pointer.
static CImageButton* ButtonOf(HWND hwnd) {
  return reinterpret_cast<CImageButton*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Frees the record and its arrays but not the bitmaps, which belong to the caller or to a bank.
// Null arrays are allowed, so a half-built record can be passed.
static void DeleteButton(CImageButton* b) {
  delete[] b->images;
  delete[] b->highlightImages;
  delete[] b->itemPositions;
  delete[] b->itemRects;
  delete b;
}

// Marks a handler running on the record, so that a destroy from inside it
// (a parent that closes its screen on the click) defers the delete.
namespace {
// Example: a release handler runs with busy at 1 and the parent destroys the window during
// WM_COMMAND. The nested WM_DESTROY raises busy to 2, sets destroyed and drops it back to 1. The
// record stays readable until the outer handler returns and busy reaches 0.
struct ButtonUse {
  explicit ButtonUse(CImageButton* b) : button(b) { ++button->busy; }
  ~ButtonUse() {
    if (--button->busy == 0 && button->destroyed) DeleteButton(button);
  }
  // Ask after each call that can run the parent's code, before the window or the state is used
  // again.
  bool Gone() const { return button->destroyed != 0; }
  CImageButton* button;
};
}  // namespace

static int BitmapButtonRegisterClass(HINSTANCE instance) {
  if (g_classRegistered) return 1;
  WNDCLASSW wc;
  std::memset(&wc, 0, sizeof wc);
  // The redraw styles repaint the whole button when its size changes, since the image is centred
  // and the frame follows the edges.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
  wc.lpfnWndProc = BitmapButtonWndProc;
  wc.hInstance = instance;
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = kButtonClass;
  if (!RegisterClassW(&wc)) return 0;
  g_classRegistered = true;
  return 1;
}

// Stored size of a bitmap object; its logical size swaps under turned screens.
static void ImageSize(const CPlainBitmap* img, int* w, int* h) {
  *w = img ? img->width : 0;
  *h = img ? img->height : 0;
}

// With swapped axes an image stored as 20 by 30 counts as 30 by 20. A null image gives 0 by 0.
static void LogicalImageSize(const CPlainBitmap* img, int* w, int* h) {
  int sw, sh;
  ImageSize(img, &sw, &sh);
  if (g_screenOrientation & ORIENT_SWAP_AXES) {
    *w = sh;
    *h = sw;
  } else {
    *w = sw;
    *h = sh;
  }
}

// The kind stored in the object chooses the Draw, so a masked bitmap held through a plain pointer
// is still drawn as a masked one. Null draws nothing and returns 0.
static int DrawImage(CPlainBitmap* img, HDC hdc, int x, int y) {
  if (!img) return 0;
  if (BitmapGetKind(img) == BITMAP_KIND_MASKED) return static_cast<CMaskedBitmap*>(img)->Draw(hdc, x, y);
  return img->Draw(hdc, x, y);
}

static int DrawImageRotated(CPlainBitmap* img, HDC hdc, int x, int y, const SIZE* area) {
  if (!img) return 0;
  if (BitmapGetKind(img) == BITMAP_KIND_MASKED)
    return static_cast<CMaskedBitmap*>(img)->DrawRotated(hdc, x, y, area);
  return img->DrawRotated(hdc, x, y, area);
}

// Copies the image pointers out of the argument list, then works out the position, makes the
// window and attaches the record. The bitmaps are borrowed and must outlive the button. Each
// failure frees the record, shows an error and returns null.
CImageButton* BitmapButtonCreate(HINSTANCE instance, HWND parent, const RECT* rect, DWORD id, DWORD style,
                                 HBRUSH normalBrush, HBRUSH litBrush, BitmapButtonPaintCallback paint, ...) {
  CImageButton* b = new (std::nothrow) CImageButton();
  if (b) {
    // The trailing parentheses zero the arrays, so unused entries are null or empty.
    b->images = new (std::nothrow) CPlainBitmap*[BITMAP_BUTTON_MAX_IMAGES]();
    b->itemPositions = new (std::nothrow) POINT[BITMAP_BUTTON_MAX_IMAGES]();
    b->itemRects = new (std::nothrow) RECT[BITMAP_BUTTON_MAX_IMAGES]();
  }
  if (!b || !b->images || !b->itemPositions || !b->itemRects) {
    if (b) DeleteButton(b);
    return BUTTON_ERROR(u"memory allocation error!"), nullptr;
  }

  va_list ap;
  va_start(ap, paint);
  bool tooMany = false;
  if (style & BBS_BANKIDS) {
    CBitmapBank* bank = va_arg(ap, CBitmapBank*);
    if (!bank) {
      va_end(ap);
      DeleteButton(b);
      return BUTTON_ERROR(u"argument error"), nullptr;
    }
    for (;;) {
      // Ids are read as int because that is how small integers arrive through variable arguments.
      // Id 0 ends the list and so cannot name an image.
      int imageId = va_arg(ap, int);
      if (imageId == 0) break;
      // Tested after the terminator check, so exactly 32 images with their terminator pass and the
      // 33rd image is refused.
      if (b->imageCount == BITMAP_BUTTON_MAX_IMAGES) {
        tooMany = true;
        break;
      }
      CPlainBitmap* img = bank->FindBitmap(WORD(imageId), nullptr);
      if (!img) {
        va_end(ap);
        DeleteButton(b);
        return BUTTON_ERROR(u"argument error:not found"), nullptr;
      }
      b->images[b->imageCount++] = img;
    }
  } else {
    for (;;) {
      CPlainBitmap* img = va_arg(ap, CPlainBitmap*);
      if (!img) break;
      if (b->imageCount == BITMAP_BUTTON_MAX_IMAGES) {
        tooMany = true;
        break;
      }
      b->images[b->imageCount++] = img;
    }
  }
  va_end(ap);
  if (tooMany) {
    DeleteButton(b);
    return BUTTON_ERROR(u"argument error"), nullptr;
  }

  b->style = style;
  b->normalBrush = normalBrush;
  b->litBrush = litBrush;
  b->pressOffset = 1;
  b->parent = parent;
  b->id = id;
  b->paintCallback = paint;
  b->hInstance = instance;
  // -1 means that no popup item is highlighted.
  b->highlighted = -1;

  int x = rect->left, y = rect->top;
  int w = rect->right - rect->left, h = rect->bottom - rect->top;
  // A two-state button takes its size from its first image. A rectangle with a nonzero right or
  // bottom centres it: in (10, 10, 50, 40) a 20 by 20 image lands at x = 10 + (40 - 20) / 2 = 20
  // and y = 10 + (30 - 20) / 2 = 15. Otherwise left and top are the position itself.
  if ((style & BBS_TWOSTATE) && b->imageCount > 0) {
    int iw, ih;
    ImageSize(b->images[0], &iw, &ih);
    if (rect->right != 0 || rect->bottom != 0) {
      x = rect->left + (w - iw) / 2;
      y = rect->top + (h - ih) / 2;
    }
    w = iw;
    h = ih;
  }

  if (!BitmapButtonRegisterClass(instance)) {
    DeleteButton(b);
    return BUTTON_ERROR(u"window creation error"), nullptr;
  }
  // Created without WS_VISIBLE, so that the record can be attached before the first paint.
  HWND hwnd = CreateWindowExW(0, kButtonClass, u"", WS_CHILD | WS_GROUP, x, y, w, h, parent, NULL, instance, NULL);
  if (!hwnd) {
    DeleteButton(b);
    return BUTTON_ERROR(u"window creation error"), nullptr;
  }
  b->hwnd = hwnd;
  // Must come before ShowWindow: without the record the window procedure passes messages to the
  // default handling and paints no image.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(b));
  GetWindowRect(hwnd, &b->windowRect);
  ShowWindow(hwnd, SW_SHOW);
  return b;
}

// Works once per button; a second call returns 0 and changes nothing. There is no terminator, so
// the caller must pass exactly imageCount pointers. A null entry makes the popup keep the normal
// image for that item.
int BitmapButtonSetHighlightImages(CImageButton* b, ...) {
  if (!b || b->highlightImages) return 0;
  b->highlightImages = new (std::nothrow) CPlainBitmap*[b->imageCount ? b->imageCount : 1]();
  if (!b->highlightImages) return 0;
  va_list ap;
  va_start(ap, b);
  for (DWORD i = 0; i < b->imageCount; ++i) b->highlightImages[i] = va_arg(ap, CPlainBitmap*);
  va_end(ap);
  return 1;
}

// The corners run clockwise from the top left, an order the bevel code relies on. (0, 0, 40, 20)
// gives (0, 0), (39, 0), (39, 19), (0, 19), because right and bottom lie just outside the
// rectangle.
void BitmapButtonFrameCorners(POINT* corners, RECT* rect, BOOL toOrigin) {
  if (toOrigin) {
    rect->right -= rect->left;
    rect->bottom -= rect->top;
    rect->left = 0;
    rect->top = 0;
  }
  corners[0] = {rect->left, rect->top};
  corners[1] = {rect->right - 1, rect->top};
  corners[2] = {rect->right - 1, rect->bottom - 1};
  corners[3] = {rect->left, rect->bottom - 1};
}

// A line through three consecutive corners starting at `first` (modulo 4).
static void BitmapButtonCornerRun(HDC hdc, const POINT* corners, int first) {
  POINT run[3];
  // The remainder of a negative number is negative in C++, hence the added 4. With first = -1 the
  // indices are 3, 0, 1: bottom left, top left, top right.
  for (int k = 0; k < 3; ++k) run[k] = corners[((first + k) % 4 + 4) % 4];
  Polyline(hdc, run, 3);
}

static void ClosedOutline(HDC hdc, const POINT* corners) {
  // Polyline does not close a figure, so the first corner is repeated.
  POINT loop[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
  Polyline(hdc, loop, 5);
}

// A two-state button shows image 1 when lit and image 0 otherwise; other buttons show `current`.
// An index without an image draws nothing. A 20 by 20 image in a 40 by 30 button goes to (10, 5),
// or to (11, 6) when lit with a bevel and a press offset of 1.
static void BitmapButtonPaintImage(CImageButton* b, HDC hdc) {
  if (b->imageCount == 0) return;
  DWORD index = (b->style & BBS_TWOSTATE) ? ((b->state & BBST_LIT) ? 1 : 0) : b->current;
  if (index >= b->imageCount) return;
  CPlainBitmap* img = b->images[index];
  int offset = 0;
  if (!(b->style & (BBS_NOBEVEL | BBS_DISABLED)) && (b->state & BBST_LIT)) offset = b->pressOffset;
  int iw, ih;
  ImageSize(img, &iw, &ih);
  const int w = b->windowRect.right - b->windowRect.left, h = b->windowRect.bottom - b->windowRect.top;
  DrawImage(img, hdc, (w - iw) / 2 + offset, (h - ih) / 2 + offset);
}

// The background brush goes down first: filled after the image, as part of
// the frame, it would hide the image of every button that has a brush.
static void BitmapButtonPaintBackground(CImageButton* b, HDC hdc) {
  // normalBrush decides whether there is a fill at all; without it litBrush is not used either.
  if (!b->normalBrush) return;
  RECT rc;
  GetClientRect(b->hwnd, &rc);
  FillRect(hdc, &rc, (b->state & BBST_LIT) ? b->litBrush : b->normalBrush);
}

// Draws from the outside in: the black outline takes one pixel and shrinks the rectangle, then the
// bevel follows. An unlit button gets white and black edges with a grey line inside the black
// ones; a lit one gets a plain grey outline.
static void BitmapButtonPaintFrame(CImageButton* b, HDC hdc) {
  RECT rc;
  GetClientRect(b->hwnd, &rc);
  const bool lit = (b->state & BBST_LIT) != 0;
  POINT corners[4];
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  if (!(b->style & BBS_NOOUTLINE)) {
    BitmapButtonFrameCorners(corners, &rc, FALSE);
    ClosedOutline(hdc, corners);
    InflateRect(&rc, -1, -1);
  }
  HPEN grey = 0;
  if (!(b->style & (BBS_NOBEVEL | BBS_DISABLED))) {
    grey = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    BitmapButtonFrameCorners(corners, &rc, FALSE);
    if (!lit) {
      // c turns the bevel so that the light stays at the viewer's top left. With c = 0 the white
      // run covers corners 3, 0, 1, the left and top edges, and the black run 1, 2, 3, the right
      // and bottom ones. With c = 2 the two swap places.
      int c = 0;
      switch (g_screenOrientation) {
        case ORIENT_ROT180: c = 2; break;
        case ORIENT_ROT270: c = 1; break;
        case ORIENT_ROT90: c = 3; break;
        default: c = 0; break;
      }
      SelectObject(hdc, GetStockObject(WHITE_PEN));
      BitmapButtonCornerRun(hdc, corners, c - 1);
      SelectObject(hdc, GetStockObject(BLACK_PEN));
      BitmapButtonCornerRun(hdc, corners, c + 1);
      InflateRect(&rc, -1, -1);
      BitmapButtonFrameCorners(corners, &rc, FALSE);
      SelectObject(hdc, grey);
      BitmapButtonCornerRun(hdc, corners, c + 1);
    } else {
      SelectObject(hdc, grey);
      ClosedOutline(hdc, corners);
    }
  }
  // The grey pen must be out of the DC before it is deleted.
  SelectObject(hdc, oldPen);
  if (grey) DeleteObject(grey);
}

// The tutorial's veto: nonzero when the parent swallows the press or release.
static LRESULT TutorialVeto(CImageButton* b, UINT note, WPARAM wParam, LPARAM lParam) {
  if (!(g_tutorialActive & 1)) return 0;
  const int x = GET_X_LPARAM(lParam) + b->windowRect.left;
  const int y = GET_Y_LPARAM(lParam) + b->windowRect.top;
  // The send is synchronous, so the parent may destroy the button before it answers.
  return SendMessageW(b->parent, note, wParam, MAKELPARAM(x, y));
}

static void Redraw(CImageButton* b) { RedrawRect(b->hwnd, NULL, TRUE); }

LRESULT CALLBACK BitmapButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CImageButton* b = ButtonOf(hwnd);
  if (!b || b->destroyed) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Constructed before any handler runs, so even WM_DESTROY on its own frees the record when this
  // guard goes out of scope.
  ButtonUse use(b);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      // The image is centred by this rectangle and later mouse moves are tested against its size,
      // so it is refreshed before painting.
      GetWindowRect(hwnd, &b->windowRect);
      BitmapButtonPaintBackground(b, hdc);
      BitmapButtonPaintImage(b, hdc);
      BitmapButtonPaintFrame(b, hdc);
      // Runs last, so what the callback draws lies over the image and the frame.
      if (b->paintCallback) b->paintCallback(hwnd, hdc, b);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // With a brush WM_PAINT fills the background itself; without one the default handling erases
      // with the class brush.
      if (b->normalBrush) return 1;
      break;
    case WM_LBUTTONDOWN:
      GetWindowRect(hwnd, &b->windowRect);
      if (TutorialVeto(b, BBN_PRESS, wParam, lParam)) return 1;
      // The parent is asked even for a disabled button, but such a button then leaves its state
      // alone.
      if (use.Gone() || (b->style & BBS_DISABLED)) return 0;
      // A toggle flips its lit bit at the press and keeps the result at the release; other buttons
      // are lit only while held.
      if (b->style & BBS_TOGGLE)
        b->state = (b->state ^ BBST_LIT) | BBST_PRESSED;
      else
        b->state |= BBST_LIT | BBST_PRESSED;
      Redraw(b);
      // The capture brings in moves and the release even when the pointer has left the button.
      SetCapture(hwnd);
      b->inside = 1;
      GetWindowRect(hwnd, &b->windowRect);
      return 0;
    case WM_MOUSEMOVE: {
      if (!(b->state & BBST_PRESSED) || (b->style & BBS_DISABLED)) return 0;
      // Read as unsigned so that one comparison covers both sides: an x of -5 arrives as 65531,
      // which is not below the width.
      const unsigned x = LOWORD(lParam), y = HIWORD(lParam);
      const unsigned w = unsigned(b->windowRect.right - b->windowRect.left);
      const unsigned h = unsigned(b->windowRect.bottom - b->windowRect.top);
      const DWORD inside = (x < w && y < h) ? 1 : 0;
      // Repaints only when the pointer crosses the button's edge, not on each move.
      if (inside != b->inside) {
        if (inside)
          b->state |= BBST_LIT;
        else
          b->state &= ~BBST_LIT;
        b->inside = inside;
        Redraw(b);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (TutorialVeto(b, BBN_RELEASE, wParam, lParam)) return 1;
      if (use.Gone() || (b->style & BBS_DISABLED)) return 0;
      // Saved first, because the pressed bit is cleared before the click is reported.
      const bool wasPressed = (b->state & BBST_PRESSED) != 0;
      ReleaseCapture();
      if (b->style & BBS_TOGGLE)
        b->state &= ~BBST_PRESSED;
      else
        b->state &= ~(BBST_LIT | BBST_PRESSED);
      if (wasPressed && b->inside) {
        // Modal, and returns at once for a single image or a two-state button. WM_COMMAND follows
        // whether or not an image was chosen; its high word carries the lit bit, which is 0 for a
        // button that is not a toggle.
        BitmapButtonShowPopup(b, hwnd);
        if (use.Gone()) return 0;
        SendMessageW(b->parent, WM_COMMAND, MAKEWPARAM(b->id, (b->state & BBST_LIT) ? 1 : 0),
                     reinterpret_cast<LPARAM>(hwnd));
        if (use.Gone()) return 0;
      }
      Redraw(b);
      return 0;
    }
    case BBM_SETSTATE:
      // Ignored during a press, which owns the state until the release. The pressed bit is masked
      // out because only a real press also takes the capture.
      if ((b->style & BBS_DISABLED) || (b->state & BBST_PRESSED)) return 0;
      b->state = DWORD(wParam) & ~BBST_PRESSED;
      if (lParam) Redraw(b);
      return 0;
    case BBM_SETIMAGE:
      // wParam is unsigned, so a negative index becomes a huge one and is refused here.
      if (b->imageCount < 2 || (b->style & BBS_TWOSTATE) || wParam >= b->imageCount) return 0;
      b->current = DWORD(wParam);
      b->highlighted = int(wParam);
      if (lParam) Redraw(b);
      return 0;
    case WM_DESTROY:
      // The callback still sees the complete record, including the owner value.
      if (b->paintCallback) b->paintCallback(NULL, NULL, b);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      b->destroyed = 1;  // deleted when the last handler on it returns
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Drop-down popup.

namespace {
// The in-memory dialog template: no controls, font "System" 10.
struct PopupTemplate {
  // DialogBoxIndirectParamW reads these fields directly after the DLGTEMPLATE, so their order and
  // sizes are fixed. Zero words mean no menu, the default dialog class and no title; DS_SETFONT
  // makes the point size and the face name required.
  DLGTEMPLATE dlg;
  WORD menu;
  WORD windowClass;
  WORD title;
  WORD pointSize;
  WCHAR face[7];
};
}  // namespace

// Returns after the popup has closed, with 1 whether an image was chosen or not; the choice is
// read from `current`. The parent may run meanwhile, so a caller that uses the record afterwards
// needs a ButtonUse.
int BitmapButtonShowPopup(CImageButton* b, HWND hwnd) {
  if (!b || b->imageCount < 2 || (b->style & BBS_TWOSTATE)) return 0;
  PopupTemplate t;
  std::memset(&t, 0, sizeof t);
  t.dlg.style = WS_POPUP | DS_SETFONT;
  t.dlg.cdit = 0;
  // A starting size in dialog units; PopupPlace sets the real one during WM_INITDIALOG.
  t.dlg.cx = 187;
  t.dlg.cy = 96;
  t.pointSize = 10;
  std::memcpy(t.face, u"System", sizeof(u"System"));
  DialogBoxIndirectParamW(b->hInstance, &t.dlg, hwnd, BitmapButtonPopupDlgProc, reinterpret_cast<LPARAM>(b));
  return 1;
}

static CImageButton* PopupButton(HWND dlg) {
  return reinterpret_cast<CImageButton*>(GetWindowLongPtrW(dlg, GWLP_USERDATA));
}

// Logical size of the popup: the images side by side with a 2-pixel frame.
static void BitmapButtonPopupSize(const CImageButton* b, int* w, int* h) {
  // Images of 20 by 30 and 30 by 10 give 20 + 30 + 4 = 54 by 30 + 4 = 34.
  int sumW = 0, maxH = 0;
  for (DWORD i = 0; i < b->imageCount; ++i) {
    int iw, ih;
    LogicalImageSize(b->images[i], &iw, &ih);
    sumW += iw;
    if (ih > maxH) maxH = ih;
  }
  *w = sumW + 4;
  *h = maxH + 4;
}

// Lays the images out from left to right in logical coordinates, which itemPositions keeps for
// drawing. itemRects holds the turned rectangles, which hit tests, fills and invalidation use.
static void BitmapButtonPopupLayout(CImageButton* b, int screenW, int screenH) {
  const bool highlights = b->highlightImages != nullptr;
  // Without highlight images the rectangles are turned inside the area within the frame, and the
  // later offset of 2 moves them past its left and top sides.
  const SIZE area = highlights ? SIZE{screenW, screenH} : SIZE{screenW - 4, screenH - 4};
  int x = 0;
  for (DWORD i = 0; i < b->imageCount; ++i) {
    int iw, ih;
    LogicalImageSize(b->images[i], &iw, &ih);
    RECT logical{x, 0, x + iw, ih};
    b->itemPositions[i] = highlights ? POINT{x, 0} : POINT{x + 2, 2};
    RotRect(&logical, &b->itemRects[i], &area);
    if (!highlights) OffsetRect(&b->itemRects[i], 2, 2);
    x += iw;
  }
}

// Slides [lo, lo + len) into [min, max) when it fits there.
static int BitmapButtonPopupClamp(int lo, int len, int min, int max) {
  // Example: lo 230 and len 54 in [0, 240) give 240 - 54 = 186. A length that does not fit returns
  // lo unchanged.
  if (len > max - min) return lo;
  if (lo < min) lo = min;
  if (lo + len > max) lo = max - len;
  return lo;
}

// Lays the popup's logical top left corner on the button's: at 180 degrees both bottom right
// corners meet. Only the direction in which the images line up is clamped, which is y on a screen
// with swapped axes. If the work area is not available the position stays as computed.
static void PopupPlace(HWND dlg, CImageButton* b, int w, int h) {
  const RECT& br = b->windowRect;
  int x, y;
  switch (g_screenOrientation) {
    case ORIENT_ROT180:
      x = br.right - w;
      y = br.bottom - h;
      break;
    case ORIENT_ROT270:
      x = br.right - w;
      y = br.top;
      break;
    case ORIENT_ROT90:
      x = br.left;
      y = br.bottom - h;
      break;
    default:
      x = br.left;
      y = br.top;
      break;
  }
  RECT work;
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    if (g_screenOrientation & ORIENT_SWAP_AXES)
      y = BitmapButtonPopupClamp(y, h, work.top, work.bottom);
    else
      x = BitmapButtonPopupClamp(x, w, work.left, work.right);
  }
  MoveWindow(dlg, x, y, w, h, FALSE);
}

static void PopupRedrawItem(HWND dlg, CImageButton* b, int i) {
  if (i >= 0 && DWORD(i) < b->imageCount) InvalidateRect(dlg, &b->itemRects[i], TRUE);
}

static bool PointIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Hit test of a press: the item under the point becomes current, or the popup closes.
static void BitmapButtonPopupHit(HWND dlg, CImageButton* b, int x, int y) {
  // Set before the test, since a release counts as a choice only once a press has been seen in the
  // popup.
  b->tracking = 1;
  for (DWORD i = 0; i < b->imageCount; ++i) {
    if (PointIn(b->itemRects[i], x, y)) {
      b->current = i;
      b->highlighted = int(i);
      PopupRedrawItem(dlg, b, int(i));
      return;
    }
  }
  // A release that still arrives while the dialog is closing then chooses nothing.
  b->highlighted = -1;
  ReleaseCapture();
  EndDialog(dlg, 0);
}

static void BitmapButtonPopupTrack(HWND dlg, CImageButton* b, int x, int y) {
  // Does nothing until a press has hit an item. Leaving the current item redraws it and repeats
  // the hit test, so a drag moves to another image or, outside them all, closes the popup.
  if (!b->tracking || b->highlighted < 0) return;
  if (!PointIn(b->itemRects[b->current], x, y)) {
    PopupRedrawItem(dlg, b, int(b->current));
    BitmapButtonPopupHit(dlg, b, x, y);
  }
}

static bool BitmapButtonPopupChosen(const CImageButton* b) { return b->tracking && b->highlighted >= 0; }

static void PopupPaint(HWND dlg, CImageButton* b) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(dlg, &ps);
  RECT client;
  GetClientRect(dlg, &client);
  const int w = client.right, h = client.bottom;
  const SIZE area{w, h};
  for (DWORD i = 0; i < b->imageCount; ++i) {
    CPlainBitmap* img = b->images[i];
    // With highlight images the chosen item swaps its picture; without them it is marked by a
    // black instead of a white fill behind the image.
    if (b->highlightImages) {
      if (int(i) == b->highlighted && b->highlightImages[i]) img = b->highlightImages[i];
    } else {
      FillRect(hdc, &b->itemRects[i],
               (HBRUSH)GetStockObject(int(i) == b->highlighted ? BLACK_BRUSH : WHITE_BRUSH));
    }
    DrawImageRotated(img, hdc, b->itemPositions[i].x + 2, b->itemPositions[i].y + 2, &area);
  }
  // Drawn last so that the images cannot cover the two frame lines.
  HGDIOBJ old = SelectObject(hdc, GetStockObject(BLACK_PEN));
  POINT outer[5] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
  Polyline(hdc, outer, 5);
  SelectObject(hdc, GetStockObject(WHITE_PEN));
  POINT inner[5] = {{1, 1}, {w - 2, 1}, {w - 2, h - 2}, {1, h - 2}, {1, 1}};
  Polyline(hdc, inner, 5);
  SelectObject(hdc, old);
  EndPaint(dlg, &ps);
}

INT_PTR CALLBACK BitmapButtonPopupDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // Must precede the layout message, which comes back through this procedure and needs the
    // pointer.
    SetWindowLongPtrW(dlg, GWLP_USERDATA, lParam);
    SendMessageW(dlg, WM_POPUP_LAYOUT, 0, 0);
    return 1;
  }
  CImageButton* b = PopupButton(dlg);
  if (!b) return 0;
  switch (msg) {
    case WM_POPUP_LAYOUT: {
      int lw, lh, sw, sh;
      BitmapButtonPopupSize(b, &lw, &lh);
      RotSize(lw, lh, &sw, &sh);
      BitmapButtonPopupLayout(b, sw, sh);
      // `current` keeps the earlier choice, but nothing is highlighted and a release without a
      // press in the popup is ignored.
      b->tracking = 0;
      b->highlighted = -1;
      PopupPlace(dlg, b, sw, sh);
      return 1;
    }
    case WM_PAINT:
      PopupPaint(dlg, b);
      return 1;
    case WM_ERASEBKGND:
      // A dialog procedure returns a message's result through DWLP_MSGRESULT; the 1 tells the
      // system that the background is dealt with.
      SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1);
      return 1;
    case WM_LBUTTONDOWN:
      if (TutorialVeto(b, BBN_PRESS, wParam, lParam)) return 1;
      SetCapture(dlg);
      // Signed coordinates, because under the capture a point can lie left of or above the popup.
      BitmapButtonPopupHit(dlg, b, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 1;
    case WM_MOUSEMOVE:
      BitmapButtonPopupTrack(dlg, b, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 1;
    case WM_LBUTTONUP:
      if (TutorialVeto(b, BBN_RELEASE, wParam, lParam)) return 1;
      if (BitmapButtonPopupChosen(b)) {
        ReleaseCapture();
        EndDialog(dlg, 1);
      }
      return 1;
    default:
      break;
  }
  return 0;
}
