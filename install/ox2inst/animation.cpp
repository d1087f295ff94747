// The connect animation: a handheld sliding down into its cradle, drawn into
// an off-screen canvas and copied to the dialog.
#include <algorithm>

#include "install/ox2inst/ox2inst.h"
#include "library/desktop/desktoplib.h"

namespace {

// Where each piece goes in the canvas.
constexpr POINT kCradleBase = {0, 165};
constexpr POINT kCable = {101, 168};
constexpr POINT kCableEnd = {101, 209};
constexpr POINT kDocked = {15, 40};
constexpr POINT kCradleFront = {101, 209};
constexpr int kSlideFrames = 20;  // frames of the slide; later frames show the device docked
// Moving one frame at a time, frames 21 to 30 are left to show the docked device before the run
// ends or starts again.
constexpr int kLastFrame = 30;

LPCSTR Id(int id) { return MAKEINTRESOURCEA(id); }

// Draws one picture with its origin at (x, y) of hdc.
void DrawPicture(ConnectAnimation* a, HDC hdc, int x, int y, bool docked) {
  // Drawn from back to front: the device covers the cradle base and cable, and the cradle front
  // comes last so that the device appears to sink in behind it.
  a->cradleBase.Draw(hdc, x + kCradleBase.x, y + kCradleBase.y);
  a->cable.Draw(hdc, x + kCable.x, y + kCable.y);
  a->cableEnd.Draw(hdc, x + kCableEnd.x, y + kCableEnd.y);
  if (docked) {
    a->dockedDevice.Draw(hdc, x + kDocked.x, y + kDocked.y);
  } else {
    POINT p = MovingDevicePosition(a->frame);
    a->movingDevice.Draw(hdc, x + p.x, y + p.y);
  }
  a->cradleFront.Draw(hdc, x + kCradleFront.x, y + kCradleFront.y);
}

}  // namespace

ConnectAnimation* CreateConnectAnimation(HINSTANCE instance) {
  ConnectAnimation* a = new ConnectAnimation();
  // Loading stops at the first failure, and the pieces loaded so far are released. The caller gets
  // NULL, which the draw, advance and free functions accept.
  bool ok = BitmapLoadResources(&a->movingDevice, instance, Id(IDB_DEVICE_MOVING), Id(IDB_DEVICE_MASK)) &&
            BitmapLoadResources(&a->dockedDevice, instance, Id(IDB_DEVICE_DOCKED), Id(IDB_DEVICE_MASK)) &&
            BitmapLoadResources(&a->cradleFront, instance, Id(IDB_CRADLE_FRONT), Id(IDB_CRADLE_FRONT_MASK)) &&
            BitmapLoadResource(&a->cradleBase, instance, Id(IDB_CRADLE_BASE)) &&
            BitmapLoadResource(&a->cable, instance, Id(IDB_CABLE)) &&
            BitmapLoadResource(&a->cableEnd, instance, Id(IDB_CABLE_END));
  if (!ok) {
    FreeConnectAnimation(a);
    return nullptr;
  }
  return a;
}

void FreeConnectAnimation(ConnectAnimation* a) {
  if (!a) return;
  a->movingDevice.Free();
  a->dockedDevice.Free();
  a->cradleFront.Free();
  a->cradleBase.Free();
  a->cable.Free();
  a->cableEnd.Free();
  if (a->canvasDc) {
    // The original bitmap goes back in first: GDI cannot delete the canvas while it is selected
    // into a DC.
    SelectObject(a->canvasDc, a->canvasOld);
    DeleteDC(a->canvasDc);
  }
  if (a->canvas) DeleteObject(a->canvas);
  delete a;
}

// Moves one pixel left and two down per frame, from (35, 0) at frame 0 to (15, 40) at frame 20,
// which is exactly kDocked, so the change of picture does not jump. Later frames stay there.
POINT MovingDevicePosition(int frame) {
  int c = std::clamp(frame, 0, kSlideFrames);
  return POINT{LONG(35.5 - c), LONG(2.0 * c + 0.5)};
}

RECT ConnectCanvasRect() {
  return RECT{CONNECT_CANVAS_X, CONNECT_CANVAS_Y, CONNECT_CANVAS_X + CONNECT_CANVAS_WIDTH,
              CONNECT_CANVAS_Y + CONNECT_CANVAS_HEIGHT};
}

void DrawConnectAnimation(ConnectAnimation* a, HDC hdc, BOOL connected) {
  if (!a || !hdc) return;
  // A connection made during the slide waits for the slide to finish. Painting the docked picture
  // sets a->docked, which is what lets AdvanceConnectAnimation report the end.
  bool docked = connected && a->frame > kSlideFrames;
  if (docked) a->docked = TRUE;
  if (!a->canvasDc) {
    a->canvasDc = CreateCompatibleDC(hdc);
    // Made from the window's DC: a bitmap compatible with the new memory DC would be monochrome.
    // The canvas is kept for later paints.
    a->canvas = a->canvasDc ? CreateCompatibleBitmap(hdc, CONNECT_CANVAS_WIDTH, CONNECT_CANVAS_HEIGHT) : nullptr;
    if (a->canvas) {
      a->canvasOld = SelectObject(a->canvasDc, a->canvas);
    } else if (a->canvasDc) {
      // Dropping the DC too selects the direct drawing below, and the next paint tries again.
      DeleteDC(a->canvasDc);
      a->canvasDc = nullptr;
    }
  }
  if (!a->canvasDc) {
    // Without a canvas the pieces go straight to the window (it may flicker).
    DrawPicture(a, hdc, CONNECT_CANVAS_X, CONNECT_CANVAS_Y, docked);
    return;
  }
  RECT all = {0, 0, CONNECT_CANVAS_WIDTH, CONNECT_CANVAS_HEIGHT};
  // Wipes the whole canvas, as the device was at another place in the previous frame.
  FillRect(a->canvasDc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  DrawPicture(a, a->canvasDc, 0, 0, docked);
  BitBlt(hdc, CONNECT_CANVAS_X, CONNECT_CANVAS_Y, CONNECT_CANVAS_WIDTH, CONNECT_CANVAS_HEIGHT, a->canvasDc, 0, 0,
         SRCCOPY);
}

// Returns TRUE once the frame has passed 30 with the docked picture already painted; otherwise the
// slide starts over at 0, so it repeats while no device is found.
BOOL AdvanceConnectAnimation(ConnectAnimation* a, int step) {
  if (!a) return FALSE;
  a->frame += step;
  if (a->frame <= kLastFrame) return FALSE;
  if (a->docked) return TRUE;
  a->frame = 0;
  return FALSE;
}

// Half the spare width goes on each side: an owner from 100 to 500 and a width of 300 give x = 100
// + 100 / 2 = 150. Without a usable owner, the desktop window is taken.
RECT CentredOn(HWND owner, int width, int height) {
  RECT r;
  if (!owner || !GetWindowRect(owner, &r)) GetWindowRect(GetDesktopWindow(), &r);
  int x = r.left + (r.right - r.left - width) / 2;
  int y = r.top + (r.bottom - r.top - height) / 2;
  return RECT{x, y, x + width, y + height};
}
