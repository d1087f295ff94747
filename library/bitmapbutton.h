// Image buttons: push buttons, toggles, two-state buttons and image choosers
// made of bitmap objects, with a bevel whose light follows the screen
// orientation and a drop-down popup of the images.
#pragma once

#include "library/maskedbitmap.h"
#include "platform/ui.h"

class CBitmapBank;
struct CImageButton;

// Called after each paint, and with NULL window and DC when the button's
// window is destroyed.
typedef void (*BitmapButtonPaintCallback)(HWND hwnd, HDC hdc, CImageButton* button);

// Styles.
#define BBS_NOBEVEL 0x01
#define BBS_DISABLED 0x02
#define BBS_NOOUTLINE 0x04
#define BBS_TOGGLE 0x08
#define BBS_TWOSTATE 0x10
#define BBS_BANKIDS 0x20

// Messages.
#define BBM_SETSTATE (WM_USER + 2)   // wParam: state (bit 16 ignored); lParam nonzero: redraw
#define BBM_SETIMAGE (WM_USER + 200) // wParam: image index; lParam nonzero: redraw
#define BBN_PRESS (WM_USER + 3)      // to the parent while the tutorial runs; nonzero answer vetoes
#define BBN_RELEASE (WM_USER + 4)

// State bits.
#define BBST_LIT 0x00000001u
#define BBST_PRESSED 0x00010000u

#define BITMAP_BUTTON_MAX_IMAGES 32

// Bit 0 set: buttons and their popups ask the parent first (BBN_PRESS, BBN_RELEASE).
extern DWORD g_tutorialActive;

struct CImageButton {
  DWORD state;
  DWORD inside;
  RECT windowRect;  // on the screen, refreshed at each paint and press
  DWORD style;
  HBRUSH normalBrush;
  HBRUSH litBrush;
  int pressOffset;
  HWND parent;
  HWND hwnd;
  DWORD id;
  DWORD imageCount;
  CPlainBitmap** images;
  CPlainBitmap** highlightImages;
  POINT* itemPositions;
  RECT* itemRects;
  DWORD current;
  int highlighted;
  DWORD tracking;
  BitmapButtonPaintCallback paintCallback;
  ULONG_PTR owner;  // the creator's; the library neither sets nor reads it
  HINSTANCE hInstance;
  // Handlers running on this record; WM_DESTROY during one defers the delete.
  DWORD busy;
  DWORD destroyed;
};

// Creates a button window in the parent's client rectangle `rect`. The images
// follow the paint callback and end with NULL: bitmap object pointers, or with
// BBS_BANKIDS a CBitmapBank* followed by image ids (ints) ending with 0. At
// most BITMAP_BUTTON_MAX_IMAGES images; more are refused.
CImageButton* BitmapButtonCreate(HINSTANCE instance, HWND parent, const RECT* rect, DWORD id, DWORD style,
                                 HBRUSH normalBrush, HBRUSH litBrush, BitmapButtonPaintCallback paint, ...);
// One highlight image per button image (imageCount pointers are taken).
int BitmapButtonSetHighlightImages(CImageButton* button, ...);
// Opens the drop-down popup (2 or more images, no BBS_TWOSTATE); 1 when shown.
int BitmapButtonShowPopup(CImageButton* button, HWND hwnd);
// (left, top), (right - 1, top), (right - 1, bottom - 1), (left, bottom - 1);
// with toOrigin the rectangle is first moved to (0, 0) in place.
void BitmapButtonFrameCorners(POINT* corners, RECT* rect, BOOL toOrigin);
LRESULT CALLBACK BitmapButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BitmapButtonPopupDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
