// Shared inside the window system: regions, surfaces, GDI objects, device
// contexts, windows, queues and the link to the screen backend.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/ui.h"

namespace plat::ui {

// ---------------------------------------------------------------------------
// Regions: a set of disjoint rectangles.

struct Region {
  std::vector<RECT> rects;
  bool Empty() const { return rects.empty(); }
  void Clear() { rects.clear(); }
  void Set(const RECT& r);
  void Add(const RECT& r);  // union
  void Add(const Region& o);
  void Subtract(const RECT& r);
  void Subtract(const Region& o);
  void Intersect(const RECT& r);
  void Intersect(const Region& o);
  void Offset(int dx, int dy);
  RECT Bounds() const;
  bool Contains(int x, int y) const;
};

bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);

// ---------------------------------------------------------------------------
// Surfaces: pixel memory of a bitmap or of the screen.

struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 0;  // 1, 4, 8, 16, 24, 32
  int stride = 0;
  bool topDown = true;
  BYTE* bits = nullptr;
  std::vector<BYTE> own;  // backing store when the surface owns its bits
  std::vector<RGBQUAD> colors;  // colour table of paletted surfaces
  DWORD masks[3] = {0, 0, 0};   // red, green, blue of 16 and 32 bits
  bool deviceMono = false;      // a monochrome device bitmap: text and background colours apply
  // Cache of nearest colour-table entries for COLORREF values.
  mutable std::vector<std::pair<DWORD, BYTE>> nearCache;

  BYTE* Row(int y) const { return bits + (size_t)(topDown ? y : height - 1 - y) * stride; }
  DWORD GetRaw(int x, int y) const;
  void SetRaw(int x, int y, DWORD v);
  COLORREF RawToColor(DWORD v) const;
  DWORD ColorToRaw(COLORREF c) const;  // nearest entry for paletted surfaces
  DWORD RawMask() const;
  BYTE Nearest(COLORREF c) const;
  void ColorsChanged() { nearCache.clear(); }
};

// Allocates a zeroed surface; false when the size is unreasonable.
bool InitSurface(Surface* s, int width, int height, int bpp, bool topDown);
BYTE NearestIndex(const RGBQUAD* colors, int count, COLORREF c);

// ---------------------------------------------------------------------------
// GDI objects. Handles name entries of one table; a handle of a deleted
// object names nothing.

enum class ObjKind : DWORD { Pen = OBJ_PEN, Brush = OBJ_BRUSH, DC = OBJ_DC, Palette = OBJ_PAL, Font = OBJ_FONT,
  Bitmap = OBJ_BITMAP, Region = OBJ_REGION };

struct GdiObj {
  explicit GdiObj(ObjKind k) : kind(k) {}
  virtual ~GdiObj() = default;
  ObjKind kind;
  bool stock = false;
  int selected = 0;            // number of DCs that hold it
  bool deletePending = false;  // deleted while selected: goes when released
  void* handle = nullptr;
};

struct PenObj : GdiObj {
  PenObj() : GdiObj(ObjKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BrushObj : GdiObj {
  BrushObj() : GdiObj(ObjKind::Brush) {}
  bool null = false;
  COLORREF color = 0;
};

struct PaletteObj : GdiObj {
  PaletteObj() : GdiObj(ObjKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObj : GdiObj {
  RegionObj() : GdiObj(ObjKind::Region) {}
  Region rgn;
};

struct BitmapObj : GdiObj {
  BitmapObj() : GdiObj(ObjKind::Bitmap) {}
  Surface surf;
  bool dib = false;  // a DIB section (bits owned by us, handed to the caller)
  BITMAPINFOHEADER dibHeader{};
  struct DCObj* selectedIn = nullptr;
};

struct FontFace;
struct FontObj : GdiObj {
  FontObj() : GdiObj(ObjKind::Font) {}
  LOGFONTW lf{};
  FontFace* face = nullptr;  // resolved on first use
  int pixelSize = 0;
};

enum class DCKind { Memory, Window, Screen };

struct Window;
struct DCObj : GdiObj {
  DCObj() : GdiObj(ObjKind::DC) {}
  DCKind dcKind = DCKind::Memory;
  UINT_PTR hwndId = 0;       // window DCs
  bool wholeWindow = false;  // GetWindowDC
  bool painting = false;     // from BeginPaint: clipped to the update region
  Region paintRgn;           // screen coordinates
  bool hasUserClip = false;
  Region userClip;  // device coordinates
  BitmapObj* bitmap = nullptr;
  PenObj* pen = nullptr;
  BrushObj* brush = nullptr;
  FontObj* font = nullptr;
  PaletteObj* palette = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_TOP | TA_LEFT;
  POINT cur{0, 0};
  POINT viewportOrg{0, 0};
  POINT brushOrg{0, 0};
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  struct Saved;
  std::vector<std::shared_ptr<Saved>> saved;
};

// Table access (thread-safe).
void* AddObject(std::unique_ptr<GdiObj> obj);
GdiObj* LookupObject(const void* handle);
template <class T>
T* LookupAs(const void* handle, ObjKind kind) {
  GdiObj* o = LookupObject(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline DCObj* LookupDC(HDC h) { return LookupAs<DCObj>(h, ObjKind::DC); }
void DestroyObject(GdiObj* obj);
void SelectInto(GdiObj** slot, GdiObj* obj);  // selection counts and pending deletes
void ReleaseDCObjects(DCObj* dc);

// What a DC draws on: the surface, the device origin of logical (0, 0), and
// the clip region in device (surface) coordinates.
struct Target {
  Surface* surf = nullptr;
  int ox = 0;
  int oy = 0;
  Region clip;
  bool Valid() const { return surf != nullptr; }
};
Target ResolveTarget(DCObj* dc);
// Marks part of the screen as changed (for the backend's presentation).
void ScreenTouched(const Region& rgn);

// COLORREF (with PALETTEINDEX/PALETTERGB forms) to a plain RGB for a DC.
COLORREF ResolveColor(DCObj* dc, COLORREF c);
// Converts a colour to a raw pixel of a surface.
DWORD ColorToRawFor(DCObj* dc, const Surface& s, COLORREF c);

// Fills a rectangle (device coordinates, already offset) clipped to the target.
void FillDeviceRect(Target& t, const RECT& r, DWORD raw);
void PatBltDevice(Target& t, const RECT& r, DWORD rop, DWORD patRaw);
// Plots one pixel with the DC's ROP2 (device coordinates).
void PlotPixel(Target& t, int x, int y, DWORD raw, int rop2);

BrushObj* StockBrush(int index);
PenObj* StockPen(int index);
FontObj* StockFont(int index);
PaletteObj* StockPalette();
BitmapObj* StockBitmap();
HBRUSH SysColorBrush(int index);
bool IsSysColorBrushHandle(HBRUSH b, int* index);

// Text (text.cpp).
struct GlyphRun {
  int width = 0;   // advance of the whole run
  int height = 0;  // ascent + descent
  int ascent = 0;
  std::vector<BYTE> mask;  // width x height, 1 where the glyph sets the pixel
};
void FontMetrics(FontObj* f, TEXTMETRICW* tm);
int FontCharAdvance(FontObj* f, char32_t c);
bool RenderRun(FontObj* f, const char16_t* text, int count, GlyphRun* out);
FontObj* DCFont(DCObj* dc);

// ---------------------------------------------------------------------------
// Windows

struct WindowClass {
  std::u16string name;  // as registered
  std::u16string folded;
  WNDCLASSW wc{};
  ATOM atom = 0;
  bool system = false;
};

struct Window {
  UINT_PTR id = 0;  // the HWND value
  WindowClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  Window* parent = nullptr;  // the desktop for top-level windows
  UINT_PTR owner = 0;        // top-level windows: their owner
  std::vector<Window*> children;  // z-order, top first
  RECT rect{};  // window rectangle in the parent's client coordinates
  std::u16string text;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR ctrlId = 0;
  HINSTANCE inst = nullptr;
  std::vector<BYTE> extra;
  DWORD threadId = 0;
  Region update;  // client coordinates
  bool erase = false;
  bool ncDirty = false;
  bool destroying = false;
  bool created = false;
  int paintCount = 0;  // BeginPaint calls, to spot a paint handler that validates nothing
  UINT_PTR menu = 0;   // the menu bar of a top-level window (HMENU)
  struct Scroll {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
  } vscroll, hscroll;
  HWND Handle() const { return (HWND)id; }
};

Window* LookupWindow(HWND h);  // NULL for a stale or foreign handle
Window* Desktop();
RECT ScreenWindowRect(const Window* w);  // window rectangle on the screen
RECT ScreenClientRect(const Window* w);  // client rectangle on the screen
RECT ClientInWindow(const Window* w);    // client rectangle in window coordinates
bool VisibleChain(const Window* w);      // it and all its ancestors are visible
bool EnabledChain(const Window* w);
Region VisibleRegion(const Window* w, bool client);  // screen coordinates
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase);
void ExposeScreen(const RECT& screenRect);  // a screen area needs repainting
void DrawNonClient(Window* w);
// The frame's parts changed (menu bar or scroll bars shown or hidden): the
// frame is drawn again and the window gets WM_SIZE.
void FrameChanged(Window* w);
// Menu bar and scroll bars (menus.cpp, scrollbars.cpp).
constexpr int kMenuBarHeight = 20;
constexpr int kScrollBarSize = 16;
int MenuBarHeight(const Window* w);
// The frame's scroll bars: the style asks for them and the class is not one of
// the system's controls, which draw their own inside the client area.
inline DWORD FrameScrollBars(const Window* w) {
  return (w->cls && w->cls->system) ? 0 : (w->style & (WS_VSCROLL | WS_HSCROLL));
}
void DrawMenuBar(Window* w, HDC windowDC, const RECT& bar);  // bar in window coordinates
bool MenuBarTap(Window* w, int sx, int sy);                  // true when the point is on the bar
void DrawScrollBars(Window* w, HDC windowDC, const RECT& client);  // client in window coordinates
bool ScrollBarPress(Window* w, int sx, int sy);
// Posted to a window for a press on its menu bar or scroll bars (lParam: the
// screen point); DefWindowProcW carries it out.
constexpr UINT kNonClientPress = 0x03FD;
void ForgetMenus(Window* w);
bool HoverInput();
Window* MainWindow();  // the first live top-level window without owner
Window* HitTest(int sx, int sy);  // deepest visible window at a screen point
std::vector<Window*> AllWindows();  // pre-order, parents before children
LRESULT CallProc(Window* w, UINT msg, WPARAM wp, LPARAM lp);
void ForgetWindow(Window* w);  // queue side: timers, capture, focus
extern std::recursive_mutex g_windowMutex;

// Focus, capture and activation.
Window* FocusWindow();
Window* CaptureWindow();
Window* ActiveWindow();
void SetActive(Window* w, bool mouse);

// ---------------------------------------------------------------------------
// Queues, timers and input

struct RawInput {
  enum Kind { MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Char, Close, Activate } kind;
  int x = 0;
  int y = 0;
  UINT vk = 0;
  DWORD time = 0;
};

void QueueInput(const RawInput& in);  // to the input thread's queue (any thread)
bool NextTimerDue(DWORD* due);        // the calling thread's earliest timer
bool HasPendingMessages();            // anything for the calling thread's loop
void WakeQueues();

// Called by a driven-clock loop that has nothing to do: may queue input (a
// script), returns true when it did; sets *next to the time of its next action.
using IdleHook = std::function<bool(DWORD now, DWORD* next, bool* hasNext)>;
void SetIdleHook(IdleHook hook);
// Drops the calling thread's pending messages, input and quit request, and
// restarts every timer from the present time (a test begins).
void ResetQueue();
bool IsInputThread();
void ClaimInputThread();  // the calling thread takes the host's input unless one has
// Takes, translates and dispatches one message of the calling thread's queue:
// 0 when there was none, 1 when one was dispatched, 2 for WM_QUIT (its code in *quitCode).
int PumpOne(int* quitCode);
// Waits up to ms for something to arrive in the calling thread's queue. On the
// driven clock this is a timed wait: time moves only once every counted thread
// waits too.
void WaitForQueue(DWORD ms);
// Runs call on the thread that owns hwnd (at once when that is the caller) and
// returns its result; the caller waits as for SendMessage. 0 for no window.
LRESULT RunOnWindowThread(HWND hwnd, std::function<LRESULT()> call);
// Whether hwnd belongs to a thread other than the caller.
bool OnOtherThread(HWND hwnd);
// The cursor shown: true while the wait cursor is set.
bool WaitCursorShown();

// ---------------------------------------------------------------------------
// Message boxes (msgbox.cpp)

struct MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  UINT type = 0;
  int answer = 0;
  bool scripted = false;
};
void PushMessageBoxAnswer(int answer);
void ClearMessageBoxAnswers();
const std::vector<MessageBoxRecord>& MessageBoxRecords();
void ClearMessageBoxRecords();
void SetMessageBoxInteractive(bool interactive);

// ---------------------------------------------------------------------------
// The screen and its backend

Surface& ScreenSurface();
void EnsureScreen();

struct Backend {
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual void Present(const Surface& screen) = 0;
  virtual void Pump() = 0;  // host events into the input queue
  // Waits up to ms for a host event or Wake(); false when the backend cannot wait.
  virtual bool WaitEvents(DWORD ms) = 0;
  virtual void Wake() = 0;  // any thread
  virtual bool Interactive() const = 0;  // a person looks at the screen
  virtual void Raise() {}                 // the host window to the front
};
// Windows shared with other processes on the device root (instances.cpp).
// Posted to a window of this process when another one asks for it in front.
constexpr UINT kForegroundRequest = 0x03FE;
void PublishWindows();                       // after a top-level window changes
HWND FindSharedWindow(LPCWSTR cls, LPCWSTR title);  // in another process, or NULL
bool IsSharedHandle(HWND h);
BOOL SharedSetForeground(HWND h);
BOOL SharedIsWindow(HWND h);
DWORD SharedProcessId(HWND h);

Backend* OpenBackend();  // platform/backend: by OX_BACKEND and OX_SCALE
Backend* CurrentBackend();
void PresentIfDirty(bool force);
bool WriteSurfacePng(const Surface& s, const std::string& path);  // platform/backend

}  // namespace plat::ui
