// Buttons the shell draws itself: the framed text button (a rounded dark panel with an optional
// picture and one or three lines of text, lit while pressed) and the text-label image button
// whose two images are made from a text, with the bar that places such buttons right to left.
#pragma once

#include <cstdint>

#include "library/bitmapbutton.h"
#include "platform/ui.h"

extern const WCHAR kLSButtonClass[];  // "Zentrik_LS_Style_Button"

constexpr UINT LSBM_SETTEXT = WM_USER + 1;   // wParam line 0-2, lParam text (63 characters kept)
constexpr UINT LSBM_SETIMAGE = WM_USER + 2;  // lParam CMaskedBitmap*, owned from then on
constexpr UINT LSBM_DISABLE = WM_USER + 3;
constexpr UINT LSBM_ENABLE = WM_USER + 4;

constexpr DWORD LSBF_PRESSED = 1;
constexpr DWORD LSBF_DISABLED = 2;

struct LSButtonRecord {
  DWORD flags;
  CMaskedBitmap* thumbnail;  // owned
  CPlainBitmap* background;  // the parent's, not owned
  RECT thumbnailRect;
  RECT textRect;
  RECT clientRect;
  WCHAR lines[3][64];
};

// The button's window, or NULL; lines may be NULL.
HWND LSButtonCreate(HINSTANCE instance, HWND parent, int x, int y, int width, int height, int id, LPCWSTR line0,
                    LPCWSTR line1, LPCWSTR line2, CMaskedBitmap* thumbnail, CPlainBitmap* background);
LRESULT CALLBACK LSButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Shared frame strips and font in use (0 when no framed button exists).
int32_t LSButtonSharedUses();

struct TextButtonImages {
  int32_t width;
  int32_t height;
  CPlainBitmap normal;
  CPlainBitmap pressed;
};
// Both images of a text label: (text width + 12) x 19; NULL when they cannot be made.
TextButtonImages* TextButtonMakeImages(HDC hdc, LPCWSTR text);
// An image button showing the text; it frees its images when its window goes.
CImageButton* TextButtonCreate(HINSTANCE instance, HWND parent, int x, int y, int id, LPCWSTR text);

struct ButtonBar {
  int32_t capacity;
  HINSTANCE instance;
  HWND parent;
  CImageButton** buttons;
  int32_t count;
  int32_t gap;
  int32_t right;
  int32_t bottom;
};
int32_t ButtonBarInit(ButtonBar* bar, int32_t capacity, HINSTANCE instance, HWND parent, int32_t right, int32_t bottom,
                      int32_t gap);
// The next button, its bottom-right at the bar's edge; NULL when the bar is full.
CImageButton* ButtonBarAdd(ButtonBar* bar, int32_t id, LPCWSTR text);
void ButtonBarFree(ButtonBar* bar);
