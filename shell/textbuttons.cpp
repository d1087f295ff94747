// Framed text buttons and text-label buttons, with their frame images built into the program.
#include "shell/textbuttons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "library/messagehook.h"
#include "library/rotation.h"

const WCHAR kLSButtonClass[] = u"Zentrik_LS_Style_Button";

namespace {

constexpr COLORREF kLit = RGB(255, 0, 96);
// Pixel sizes of the frame parts: the square corner cell, the thickness of the edges, and the
// length of one edge tile.
constexpr int kCorner = 8, kSide = 6, kTile = 24;

// Colours of the built-in images: 0 black, 1 the lit body, 2 the dark rim, 3 the light rim,
// 4 white (masks).
const RGBQUAD kColours[5] = {{0, 0, 0, 0}, {96, 0, 255, 0}, {112, 96, 96, 0}, {216, 200, 200, 0}, {255, 255, 255, 0}};

// A 4-bit BMP file image of index rows (top to bottom).
std::vector<BYTE> Bmp4(int w, int h, const std::vector<BYTE>& px) {
  // Two pixels share a byte and a BMP row is padded to a multiple of 4 bytes: a width of 20 needs
  // 10 bytes and takes 12.
  const int stride = ((w + 1) / 2 + 3) & ~3;
  // The pixels follow the 14-byte file header, the 40-byte info header and a palette of 16
  // four-byte colours, so they start at byte 118.
  const DWORD offset = 14 + 40 + 16 * 4, size = offset + DWORD(stride * h);
  std::vector<BYTE> b(size, 0);
  auto put32 = [&](size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, offset);
  put32(14, 40);
  put32(18, DWORD(w));
  put32(22, DWORD(h));
  b[26] = 1;
  b[28] = 4;
  put32(46, 16);
  // Only the first five palette entries are set. The other eleven stay black from the zeroed
  // vector, so px must hold indices 0 to 4.
  for (int i = 0; i < 5; ++i) std::memcpy(&b[54 + 4 * i], &kColours[i], 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // BMP rows run from the bottom up, hence h - 1 - y. An even x goes into the high half of its
      // byte and an odd x into the low half; the |= relies on the zeroed buffer.
      BYTE& cell = b[offset + size_t(h - 1 - y) * size_t(stride) + size_t(x / 2)];
      cell |= BYTE(px[size_t(y) * size_t(w) + size_t(x)] << (x % 2 ? 0 : 4));
    }
  return b;
}

// The rim at distance d from the outer edge: 0 dark, 1 light, else the body.
BYTE Rim(float d, bool pressed) { return d < 1.0f ? 2 : d < 2.0f ? 3 : BYTE(pressed ? 1 : 0); }

// One set of images and one font serve all framed buttons. The set exists while uses is above 0;
// TakeShared and DropShared must stay paired.
struct Shared {
  int uses = 0;
  CMaskedBitmap corners;
  CPlainBitmap sides, tops;
  CSpriteStrip cornerStrip, sideStrip, topStrip;
  HFONT font = nullptr;
};
Shared g_shared;
bool g_classRegistered = false;

// Draws the frame parts as index arrays, wraps them as BMP images in memory and loads them. If one
// image fails, all three are freed, so a later call starts afresh. Normal and pressed cells
// alternate in each strip, which lets the painting code add 0 or 1 for the state.
bool MakeShared() {
  // Corners: eight 8 x 8 cells, each a quarter round of radius 8 about the inner corner.
  std::vector<BYTE> image(64 * 8), mask(64 * 8);
  for (int cell = 0; cell < 8; ++cell) {
    const bool pressed = cell % 2 == 1;
    const int corner = cell / 2;  // top-left, top-right, bottom-right, bottom-left
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The arc's centre is the cell corner that points into the button. In the top-left cell it
        // is (8, 8): pixel (0, 0) lies about 10.6 away, so d is about -2.6 and the pixel falls
        // outside the arc, black in the image and white in the mask.
        const float cx = corner == 0 || corner == 3 ? 8.0f : 0.0f, cy = corner <= 1 ? 8.0f : 0.0f;
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        const float d = 8.0f - std::sqrt(dx * dx + dy * dy);
        const size_t at = size_t(y) * 64 + size_t(cell * 8 + x);
        image[at] = d < 0 ? 0 : Rim(d, pressed);
        mask[at] = d < 0 ? 4 : 0;
      }
  }
  const std::vector<BYTE> ci = Bmp4(64, 8, image), cm = Bmp4(64, 8, mask);
  // Sides: four cells 6 x 24 (left normal, left pressed, right normal, right pressed).
  std::vector<BYTE> side(24 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int cell = x / 6, i = x % 6;
      // The right cells are mirrored so that the dark rim stays on the outside. At x = 23 the cell
      // is 3 and i is 5, which gives distance 0, the dark rim.
      side[size_t(y) * 24 + size_t(x)] = Rim(float(cell < 2 ? i : 5 - i), cell % 2 == 1);
    }
  // Top and bottom: four cells 24 x 6 (top normal, top pressed, bottom normal, bottom pressed).
  std::vector<BYTE> top(96 * 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 96; ++x) {
      const int cell = x / 24;
      top[size_t(y) * 96 + size_t(x)] = Rim(float(cell < 2 ? y : 5 - y), cell % 2 == 1);
    }
  const std::vector<BYTE> si = Bmp4(24, 24, side), ti = Bmp4(96, 6, top);
  if (!g_shared.corners.CreateFromBmp(ci.data(), DWORD(ci.size()), cm.data(), DWORD(cm.size())) ||
      !g_shared.sides.CreateFromBmp(si.data(), DWORD(si.size())) ||
      !g_shared.tops.CreateFromBmp(ti.data(), DWORD(ti.size()))) {
    g_shared.corners.Free();
    g_shared.sides.Free();
    g_shared.tops.Free();
    return false;
  }
  g_shared.cornerStrip.SetBitmap(&g_shared.corners, kCorner);
  g_shared.sideStrip.SetBitmap(&g_shared.sides, kSide);
  g_shared.topStrip.SetBitmap(&g_shared.tops, kTile);
  g_shared.font = RotCreateFont(u"Tahoma", 14, FW_BOLD, FALSE, 0);
  return true;
}

bool TakeShared() {
  // The count rises only after the images exist, so a failed build leaves it at 0 and the next
  // button tries again.
  if (g_shared.uses == 0 && !MakeShared()) return false;
  ++g_shared.uses;
  return true;
}

void DropShared() {
  // Only the last user gets past this line to free the set; a call with no users left does
  // nothing.
  if (g_shared.uses <= 0 || --g_shared.uses > 0) return;
  g_shared.corners.Free();
  g_shared.sides.Free();
  g_shared.tops.Free();
  if (g_shared.font != nullptr) DeleteObject(g_shared.font);
  g_shared.font = nullptr;
}

// NULL until LSButtonCreate has attached the record, and again once WM_DESTROY has cleared it.
LSButtonRecord* RecordOf(HWND hwnd) { return reinterpret_cast<LSButtonRecord*>(GetWindowLongPtrW(hwnd, GWL_USERDATA)); }

// Copies at most 63 characters and ends them with a zero. A NULL text empties the line; a line
// number outside 0-2 is ignored.
void SetLine(LSButtonRecord* r, int line, LPCWSTR text) {
  if (line < 0 || line > 2) return;
  int n = 0;
  for (; text != nullptr && text[n] != 0 && n < 63; ++n) r->lines[line][n] = text[n];
  r->lines[line][n] = 0;
}

// Splits the area inside the corners into a 40-pixel column for the thumbnail and the rest for
// text. The column is reserved even without a thumbnail.
void Layout(HWND hwnd, LSButtonRecord* r) {
  GetClientRect(hwnd, &r->clientRect);
  RECT inner = r->clientRect;
  InflateRect(&inner, -kCorner, -kCorner);
  r->thumbnailRect = inner;
  r->thumbnailRect.right = inner.left + 40;
  r->textRect = inner;
  r->textRect.left = inner.left + 40;
}

// Corner cell n masked at (x, y) through its part of the strip.
void DrawCorner(HDC hdc, int n, int x, int y) {
  g_shared.corners.DrawPart(hdc, x, y, kCorner, kCorner, n * kCorner, 0);
}

// Draws the corners, then the edges between them. p is 0 or 1 for the state, and each step of 2 in
// a strip moves on to the next corner or the opposite edge.
void PaintFrame(HWND hwnd, HDC hdc, LSButtonRecord* r) {
  const int w = r->clientRect.right, h = r->clientRect.bottom, p = (r->flags & LSBF_PRESSED) ? 1 : 0;
  // The corners first show the parent through.
  const POINT corners[4] = {{0, 0}, {w - kCorner, 0}, {w - kCorner, h - kCorner}, {0, h - kCorner}};
  RECT mine, parent;
  GetWindowRect(hwnd, &mine);
  GetWindowRect(GetParent(hwnd), &parent);
  for (const POINT& c : corners) {
    // The button's offset within its parent's window picks the piece of the background that lies
    // under the corner, so the background image has to be laid out from the parent window's
    // top-left. Without one the corner pixels are black.
    if (r->background != nullptr)
      r->background->DrawPart(hdc, c.x, c.y, kCorner, kCorner, mine.left - parent.left + c.x, mine.top - parent.top + c.y,
                              SRCCOPY);
    else
      PatBlt(hdc, c.x, c.y, kCorner, kCorner, BLACKNESS);
  }
  for (int k = 0; k < 4; ++k) DrawCorner(hdc, p + 2 * k, corners[k].x, corners[k].y);
  for (int x = kCorner; x < w - kCorner; x += kTile) {
    // The last tile is cut so that it does not run into the right corner. At a width of 100 the
    // edge spans 8 to 92: three tiles of 24 and one of 12.
    const int part = std::min(kTile, w - kCorner - x);
    g_shared.tops.DrawPart(hdc, x, 0, part, kSide, p * kTile, 0, SRCCOPY);
    g_shared.tops.DrawPart(hdc, x, h - kSide, part, kSide, (p + 2) * kTile, 0, SRCCOPY);
  }
  for (int y = kCorner; y < h - kCorner; y += kTile) {
    const int part = std::min(kTile, h - kCorner - y);
    g_shared.sides.DrawPart(hdc, 0, y, kSide, part, p * kSide, 0, SRCCOPY);
    g_shared.sides.DrawPart(hdc, w - kSide, y, kSide, part, (p + 2) * kSide, 0, SRCCOPY);
  }
}

// The frame has to come last: the body fill starts 6 pixels in while the corner cells are 8 wide,
// so the fill covers part of each corner until PaintFrame draws over it.
void Paint(HWND hwnd, HDC hdc, LSButtonRecord* r) {
  const COLORREF fill = (r->flags & LSBF_PRESSED) ? kLit : RGB(0, 0, 0);
  RECT body = r->clientRect;
  InflateRect(&body, -kSide, -kSide);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(hdc, &body, brush);
  DeleteObject(brush);
  if (r->thumbnail != nullptr) {
    const RECT& t = r->thumbnailRect;
    r->thumbnail->Draw(hdc, t.left + (t.right - t.left - r->thumbnail->width) / 2,
                       t.top + (t.bottom - t.top - r->thumbnail->height) / 2);
  }
  HGDIOBJ oldFont = SelectObject(hdc, g_shared.font);
  SetTextColor(hdc, (r->flags & LSBF_DISABLED) ? RGB(128, 128, 128) : RGB(255, 255, 255));
  // Text is drawn opaque, so its background must equal the body's fill or each line would show as
  // a box.
  SetBkColor(hdc, fill);
  SetBkMode(hdc, OPAQUE);
  RECT text = r->textRect;
  // A second line switches to three left-aligned bands of equal height; a third line without a
  // second is not shown. Otherwise the first line is centred in the whole text area.
  if (r->lines[1][0] != 0) {
    const int band = (text.bottom - text.top) / 3;
    for (int i = 0; i < 3; ++i) {
      RECT b = {text.left, text.top + i * band, text.right, text.top + (i + 1) * band};
      DrawTextW(hdc, r->lines[i], -1, &b, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  } else {
    DrawTextW(hdc, r->lines[0], -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
  PaintFrame(hwnd, hdc, r);
}

bool Inside(const LSButtonRecord* r, LPARAM lParam) {
  // The coordinates are signed: with the mouse captured, a point left of or above the button is
  // negative and would read as a large positive number without the cast.
  const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  return x >= r->clientRect.left && x < r->clientRect.right && y >= r->clientRect.top && y < r->clientRect.bottom;
}

// Redraws only when the state really changes, so dragging within the button does not repaint it at
// each move.
void SetPressed(HWND hwnd, LSButtonRecord* r, bool pressed) {
  const DWORD before = r->flags;
  if (pressed)
    r->flags |= LSBF_PRESSED;
  else
    r->flags &= ~LSBF_PRESSED;
  if (before != r->flags) RedrawRect(hwnd, nullptr, FALSE);
}

}  // namespace

int32_t LSButtonSharedUses() { return g_shared.uses; }

LRESULT CALLBACK LSButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LSButtonRecord* r = RecordOf(hwnd);
  // Messages sent while CreateWindowExW runs arrive before the record is attached, and some follow
  // WM_DESTROY; both get default handling.
  if (r == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    // The four LSBM_ messages change only the record and do not redraw, so the new look appears
    // with the next paint.
    case LSBM_SETTEXT:
      SetLine(r, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return 0;
    case LSBM_SETIMAGE:
      // The button owns its thumbnail and frees the one being replaced. Setting the same image
      // again must not free it, as the record would then keep a dead pointer.
      if (r->thumbnail != nullptr && r->thumbnail != reinterpret_cast<CMaskedBitmap*>(lParam)) {
        r->thumbnail->Free();
        delete r->thumbnail;
      }
      r->thumbnail = reinterpret_cast<CMaskedBitmap*>(lParam);
      return 0;
    case LSBM_DISABLE:
      r->flags |= LSBF_DISABLED;
      return 0;
    case LSBM_ENABLE:
      r->flags &= ~LSBF_DISABLED;
      return 0;
    case WM_SIZE:
      Layout(hwnd, r);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      Paint(hwnd, hdc, r);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased so that the class brush is not painted first, which would
      // flicker; the painting covers the whole button.
      return TRUE;
    case WM_LBUTTONDOWN:
      if (r->flags & LSBF_DISABLED) return 0;
      r->flags |= LSBF_PRESSED;
      RedrawRect(hwnd, nullptr, FALSE);
      GetClientRect(hwnd, &r->clientRect);
      // Capture keeps move and release messages coming when the pointer leaves the button, so it
      // can pop up again and a release outside can be seen.
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      // Without capture the press did not begin on this button, so the move must not light it.
      if ((r->flags & LSBF_DISABLED) || GetCapture() != hwnd) return 0;
      SetPressed(hwnd, r, Inside(r, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (r->flags & LSBF_DISABLED) return 0;
      // Has to be read before ReleaseCapture, which ends the capture and would make the test
      // false.
      const bool captured = GetCapture() == hwnd;
      ReleaseCapture();
      r->flags &= ~LSBF_PRESSED;
      RedrawRect(hwnd, nullptr, FALSE);
      // A click counts only if the press began here and ended inside. The parent handles it before
      // SendMessageW returns and may destroy this window, so the record must not be touched
      // afterwards.
      if (captured && Inside(r, lParam))
        SendMessageW(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_DESTROY:
      // Cleared before the record is deleted, so that messages still to come, such as
      // WM_NCDESTROY, do not reach freed memory.
      SetWindowLongPtrW(hwnd, GWL_USERDATA, 0);
      if (r->thumbnail != nullptr) {
        r->thumbnail->Free();
        delete r->thumbnail;
      }
      delete r;
      // Gives back the use taken in LSButtonCreate; the last button to go frees the shared images
      // and font.
      DropShared();
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND LSButtonCreate(HINSTANCE instance, HWND parent, int x, int y, int width, int height, int id, LPCWSTR line0,
                    LPCWSTR line1, LPCWSTR line2, CMaskedBitmap* thumbnail, CPlainBitmap* background) {
  // The class is registered once for the whole program. After a failure the flag stays false and
  // the next call tries again.
  if (!g_classRegistered) {
    WNDCLASSW wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = LSButtonWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kLSButtonClass;
    if (!RegisterClassW(&wc)) return nullptr;
    g_classRegistered = true;
  }
  // From here on each failing path has to call DropShared, or the shared images would never be
  // freed.
  if (!TakeShared()) return nullptr;
  LSButtonRecord* r = new (std::nothrow) LSButtonRecord();
  if (r == nullptr) {
    DropShared();
    return nullptr;
  }
  SetLine(r, 0, line0);
  SetLine(r, 1, line1);
  SetLine(r, 2, line2);
  r->thumbnail = thumbnail;
  // Only borrowed: the button does not free the background, so the image has to outlive it.
  r->background = background;
  HWND hwnd = CreateWindowExW(0, kLSButtonClass, u"", WS_CHILD, x, y, width, height, parent, nullptr, instance, nullptr);
  if (hwnd == nullptr) {
    delete r;
    DropShared();
    return nullptr;
  }
  // The WM_SIZE sent during creation came before this line and was not handled here, which is why
  // Layout is called directly. The window is shown only after that, so its first paint finds valid
  // rectangles.
  SetWindowLongPtrW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(r));
  SetWindowLongPtrW(hwnd, GWL_ID, id);
  Layout(hwnd, r);
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Text-label buttons.

namespace {

// The edge is the width of a label's two end pieces and also the margin left and right of its
// text.
constexpr int kLabelH = 19, kLabelEdge = 6;

// The label frame, 20 x 19: a dark rounded rim about a black middle.
CPlainBitmap* LabelFrame() {
  // Built on first use and then kept for all labels. If loading fails, made stays false, so the
  // caller gets NULL and the next call tries again.
  static CPlainBitmap frame;
  static bool made = false;
  if (!made) {
    std::vector<BYTE> px(20 * kLabelH, 0);
    for (int y = 0; y < kLabelH; ++y)
      for (int x = 0; x < 20; ++x) {
        // dx and dy are the distances to the nearest side edge and to the nearest top or bottom
        // edge. The sum test leaves three pixels black in each corner, such as (0, 0), (1, 0) and
        // (0, 1), which rounds the rim.
        const int dx = std::min(x, 19 - x), dy = std::min(y, kLabelH - 1 - y);
        const int d = std::min(dx, dy);
        px[size_t(y) * 20 + size_t(x)] = (dx + dy < 2) ? 0 : d == 0 ? 2 : d == 1 ? 3 : 0;
      }
    const std::vector<BYTE> bmp = Bmp4(20, kLabelH, px);
    made = frame.CreateFromBmp(bmp.data(), DWORD(bmp.size())) != 0;
  }
  return made ? &frame : nullptr;
}

// Stretches the 20-pixel frame to any width by copying both ends and repeating the 8 pixels
// between them. A width of 50 leaves 38 for the middle: four pieces of 8 and one of 6.
void DrawLabelFrame(CPlainBitmap* frame, CPlainBitmap* target, int width) {
  frame->DrawPartTo(target, 0, 0, kLabelEdge, kLabelH, 0, 0, SRCCOPY);
  frame->DrawPartTo(target, width - kLabelEdge, 0, kLabelEdge, kLabelH, 20 - kLabelEdge, 0, SRCCOPY);
  for (int x = kLabelEdge; x < width - kLabelEdge; x += 8)
    frame->DrawPartTo(target, x, 0, std::min(8, width - kLabelEdge - x), kLabelH, kLabelEdge, 0, SRCCOPY);
}

// The right and bottom edges are exclusive, as FillRect leaves them out.
void FillLit(CPlainBitmap* b, int l, int t, int r, int bottom) {
  const RECT rc = {l, t, r, bottom};
  HBRUSH brush = CreateSolidBrush(kLit);
  FillRect(b->dc, &rc, brush);
  DeleteObject(brush);
}

// Also accepts NULL and images that were only partly built, so failing paths can call it at any
// stage.
void FreeImages(TextButtonImages* images) {
  if (images == nullptr) return;
  images->normal.Free();
  images->pressed.Free();
  delete images;
}

void TextButtonPaint(HWND hwnd, HDC hdc, CImageButton* button) {
  // A call with neither window nor device context is taken as the sign to release the images.
  // Other calls do nothing here. Zeroing owner makes a repeated release harmless.
  if (hwnd == nullptr && hdc == nullptr && button != nullptr) {
    FreeImages(reinterpret_cast<TextButtonImages*>(button->owner));
    button->owner = 0;
  }
}

}  // namespace

// Builds both looks of a label. The width follows from the text plus 6 pixels at either end, while
// the height is always 19. The caller owns the result; NULL means that nothing is left to free.
TextButtonImages* TextButtonMakeImages(HDC hdc, LPCWSTR text) {
  CPlainBitmap* frame = LabelFrame();
  if (frame == nullptr || text == nullptr) return nullptr;
  HFONT font = RotCreateFont(u"Tahoma", 13, FW_BOLD, FALSE, 0);
  CPlainBitmap normalText, litText;
  const bool texts = normalText.CreateText(text, hdc, font, RGB(255, 255, 255), RGB(0, 0, 0)) &&
                     litText.CreateText(text, hdc, font, RGB(255, 255, 255), kLit);
  // The texts are already drawn into their bitmaps, so the font can go whether or not both
  // succeeded.
  if (font != nullptr) DeleteObject(font);
  TextButtonImages* images = texts ? new (std::nothrow) TextButtonImages() : nullptr;
  const int width = normalText.width + 2 * kLabelEdge;
  // images is NULL when a text failed, and the test then stops before width or the images are
  // used.
  if (images == nullptr || !images->normal.CreateBlank(hdc, width, kLabelH) ||
      !images->pressed.CreateBlank(hdc, width, kLabelH) || !frame->Prepare(hdc)) {
    FreeImages(images);
    normalText.Free();
    litText.Free();
    return nullptr;
  }
  DrawLabelFrame(frame, &images->normal, width);
  DrawLabelFrame(frame, &images->pressed, width);
  CPlainBitmap* p = &images->pressed;
  // The lit area follows the rounded rim: rows 4-14 in the middle, rows 5-13 one column further
  // out and rows 6-12 in the outermost. At a width of 50 the right-hand columns are 44 and 45.
  FillLit(p, kLabelEdge, 4, width - kLabelEdge, 15);
  FillLit(p, 4, 6, 5, 13);
  FillLit(p, 5, 5, 6, 14);
  FillLit(p, width - 6, 5, width - 5, 14);
  FillLit(p, width - 5, 6, width - 4, 13);
  const int ty = (kLabelH - normalText.height) / 2;
  normalText.DrawTo(&images->normal, kLabelEdge, ty);
  litText.DrawTo(&images->pressed, kLabelEdge, ty);
  normalText.Free();
  litText.Free();
  images->width = images->normal.width;
  images->height = images->normal.height;
  return images;
}

namespace {

// The button's size is known only once its text is drawn, so at supplies just a fixed corner: the
// bottom right when anchorRight is set, else the top left.
CImageButton* MakeTextButton(HINSTANCE instance, HWND parent, const RECT* at, bool anchorRight, int id, LPCWSTR text) {
  HDC dc = GetDC(parent);
  TextButtonImages* images = TextButtonMakeImages(dc, text);
  if (dc != nullptr) ReleaseDC(parent, dc);
  if (images == nullptr) return nullptr;
  RECT r = *at;
  if (anchorRight) {
    r.left = at->right - images->width;
    r.top = at->bottom - images->height;
  } else {
    r.right = at->left + images->width;
    r.bottom = at->top + images->height;
  }
  CImageButton* b = BitmapButtonCreate(instance, parent, &r, DWORD(id), BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE,
                                       nullptr, nullptr, TextButtonPaint, &images->normal, &images->pressed,
                                       static_cast<CPlainBitmap*>(nullptr));
  // Without a button there is no hook call to free the images, so they are freed here. Once owner
  // is set below, TextButtonPaint is responsible for them.
  if (b == nullptr) {
    FreeImages(images);
    return nullptr;
  }
  b->owner = reinterpret_cast<ULONG_PTR>(images);
  SetWindowLongPtrW(b->hwnd, GWL_ID, id);
  return b;
}

}  // namespace

CImageButton* TextButtonCreate(HINSTANCE instance, HWND parent, int x, int y, int id, LPCWSTR text) {
  const RECT at = {x, y, x, y};
  return MakeTextButton(instance, parent, &at, false, id, text);
}

// Overwrites the whole bar without freeing its former contents, so a bar in use has to go through
// ButtonBarFree first. On a 0 result buttons is NULL, which ButtonBarAdd and ButtonBarFree both
// accept.
int32_t ButtonBarInit(ButtonBar* bar, int32_t capacity, HINSTANCE instance, HWND parent, int32_t right, int32_t bottom,
                      int32_t gap) {
  *bar = ButtonBar{capacity, instance, parent, nullptr, 0, gap, right, bottom};
  if (capacity <= 0) return 0;
  bar->buttons = new (std::nothrow) CImageButton*[size_t(capacity)]();
  return bar->buttons != nullptr ? 1 : 0;
}

CImageButton* ButtonBarAdd(ButtonBar* bar, int32_t id, LPCWSTR text) {
  if (bar->buttons == nullptr || bar->count >= bar->capacity) return nullptr;
  const RECT at = {bar->right, bar->bottom, bar->right, bar->bottom};
  CImageButton* b = MakeTextButton(bar->instance, bar->parent, &at, true, id, text);
  if (b == nullptr) return nullptr;
  bar->buttons[bar->count++] = b;
  // Buttons are placed from right to left. With right at 240, a button 50 wide and a gap of 4, the
  // next one ends at 186. A button that could not be made leaves the position and the count as
  // they were.
  bar->right -= (b->windowRect.right - b->windowRect.left) + bar->gap;
  return b;
}

void ButtonBarFree(ButtonBar* bar) {
  for (int32_t i = 0; bar->buttons != nullptr && i < bar->count; ++i)
    if (bar->buttons[i] != nullptr && IsWindow(bar->buttons[i]->hwnd)) DestroyWindow(bar->buttons[i]->hwnd);
  // The bar owns the array. With the pointer and count reset, a second call does nothing and
  // ButtonBarAdd refuses until the bar is set up again.
  delete[] bar->buttons;
  bar->buttons = nullptr;
  bar->count = 0;
}
