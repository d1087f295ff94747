// The install library's pieces: the device connection wait with its animated
// dialogs, the device preparation and the exports' helpers.
#pragma once

#include <vector>

#include "library/maskedbitmap.h"
#include "platform/desktop/desktop.h"

// The connection state the wait's thread leaves for its dialog.
#define CONNECT_STATE_ENDED 0x1
#define CONNECT_STATE_CONNECTED 0x2
#define CONNECT_STATE_ERROR 0x4
#define CONNECT_STATE_TIMEDOUT 0x8

enum ConnectWaitResult { CONNECT_WAIT_CANCELLED = 0, CONNECT_WAIT_FAILED = 1, CONNECT_WAIT_CONNECTED = 2 };

// 2 when the state says connected, 0 when it is exactly "cancelled", else 1.
int GetConnectWaitResult(LONG state);

// Bitmap resources of the animation, the chime and the prepare dialog.
#define IDB_DEVICE_DOCKED 101
#define IDB_CABLE 102
#define IDB_CRADLE_FRONT 103
#define IDB_CRADLE_FRONT_MASK 104
#define IDB_CABLE_END 105
#define IDB_DEVICE_MOVING 106
#define IDB_DEVICE_MASK 107
#define IDB_CRADLE_BASE 108
#define IDW_CONNECTED 110
#define IDD_PREPARE 111
#define IDC_PREPARE_PROGRESS 1001

// The handheld sliding into its cradle, drawn through an off-screen canvas.
#define CONNECT_CANVAS_WIDTH 200
#define CONNECT_CANVAS_HEIGHT 312
#define CONNECT_DIALOG_SIZE 350
#define CONNECT_CANVAS_X ((CONNECT_DIALOG_SIZE - CONNECT_CANVAS_WIDTH) / 2)
#define CONNECT_CANVAS_Y ((CONNECT_DIALOG_SIZE - CONNECT_CANVAS_HEIGHT) / 2 - 20)

struct ConnectAnimation {
  HDC canvasDc;       // made at the first draw
  HBITMAP canvas;
  HGDIOBJ canvasOld;
  CMaskedBitmap movingDevice;
  CMaskedBitmap dockedDevice;
  CMaskedBitmap cradleFront;
  CPlainBitmap cradleBase;
  CPlainBitmap cable;
  CPlainBitmap cableEnd;
  int frame;
  BOOL docked;
};

// Loads the pieces from the library's resources; NULL when one is missing.
ConnectAnimation* CreateConnectAnimation(HINSTANCE instance);
void FreeConnectAnimation(ConnectAnimation* animation);
// Where the moving device sits in the canvas at a frame.
POINT MovingDevicePosition(int frame);
// Draws the current picture into the window at the canvas position.
void DrawConnectAnimation(ConnectAnimation* animation, HDC hdc, BOOL connected);
// Moves on by step frames; TRUE once the docked picture has been shown through.
BOOL AdvanceConnectAnimation(ConnectAnimation* animation, int step);
// The canvas's rectangle in the dialog.
RECT ConnectCanvasRect();

// A rectangle of size x size centred on the owner's window (the screen without one).
RECT CentredOn(HWND owner, int width, int height);

// The in-memory template of the connect-wait dialog.
std::vector<BYTE> BuildConnectWaitTemplate();

// WaitForConnectDevice's work: a ConnectWaitResult.
int WaitForDeviceConnection(HINSTANCE instance, HWND owner);

// PrepareDevice's work: 1 when the device was prepared (or needed nothing),
// 0 when the user cancelled or the old installation could not be wiped
// (the error then shown).
int RunPrepareDevice(HINSTANCE instance, HWND owner);

// How the preparation's worker ended.
enum PrepareOutcome { PREPARE_DONE = 1, PREPARE_CANCELLED = 2, PREPARE_WIPE_FAILED = 3 };
// The worker's steps, run on the calling thread; `cancel` is polled between steps.
PrepareOutcome PrepareDeviceWorker(HANDLE cancel);
// Whether a device folder may be wiped: a folder below the root, outside the
// system folder, that holds the game's program.
bool IsWipeableGameFolder(const std::u16string& folder);
// Whether a device path lies inside a folder (no ".." on the way).
bool IsInsideFolder(const std::u16string& path, const std::u16string& folder);
