// A small program on the window system: a window with an 8-bit picture drawn
// at zoom 2, upright and turned text, and a marker where the stylus taps.
// --auto taps twice by itself, writes the screen to --shot=FILE and quits;
// --shot-at=MS and --quit-at=MS move those steps, --no-taps leaves the taps to a person.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/testing.h"
#include "platform/ui.h"

namespace {

// Builds one paletted picture in memory, shows it in a window and counts the button-down messages
// that arrive until the window is destroyed. The options must be parsed into the globals before
// the window is created, because WM_CREATE reads g_shot to decide whether the scripted run gets
// its timer. A tap changes g_taps and g_last and invalidates the window, and Paint then redraws
// from those globals. The count returns to main as the wParam of the quit message, where a
// scripted run turns it into the exit code.
HDC g_picDC;
HBITMAP g_pic;
int g_taps = 0;
// A negative x means no tap has happened yet, and Paint then leaves the marker out.
POINT g_last{-1, -1};
std::string g_shot;
bool g_selfTaps = true;
// Milliseconds, kept at multiples of 100 because WM_TIMER compares g_shotAt for equality with a
// counter that moves in steps of 100.
int g_shotAt = 900;
int g_quitAt = 900;

void MakePicture() {
  // A 120 x 80 paletted picture: sky, hills and a flag.
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(buf.data());
  // The negative height puts the top row first, and a width of 120 bytes needs no row padding, so
  // pixel (x, y) is simply byte y * 120 + x.
  bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -80, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int i = 0; i < 128; ++i) bmi->bmiColors[i] = RGBQUAD{255, BYTE(150 + i / 2), BYTE(90 + i), 0};
  for (int i = 0; i < 128; ++i) bmi->bmiColors[128 + i] = RGBQUAD{BYTE(20 + i / 4), BYTE(90 + i), BYTE(20 + i / 3), 0};
  void* bits;
  g_pic = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<BYTE*>(bits);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      // A parabola with its crest at row 45 for x = 60, falling to row 65 at x = 0.
      int hill = 45 + (x - 60) * (x - 60) / 180;
      // Sky indices stay below 128 (row 64 gives 101) and hill indices end at 128 + 34 * 3 = 230,
      // so the two colour ramps never mix.
      p[y * 120 + x] = y < hill ? BYTE(y * 127 / 80) : BYTE(128 + (y - hill) * 3);
    }
  for (int y = 20; y < 42; ++y) p[y * 120 + 80] = 0;  // the flag pole
  for (int y = 20; y < 27; ++y)
    for (int x = 81; x < 90; ++x) p[y * 120 + x] = 255;
  g_picDC = CreateCompatibleDC(nullptr);
  SelectObject(g_picDC, g_pic);
}

// A negative height asks for character height rather than cell height, and the angle is in tenths
// of a degree. The caller owns the font and must deselect it before deleting it.
HFONT Font(int height, int weight, int escapement) {
  return CreateFontW(height, 0, escapement, escapement, weight, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
}

void Paint(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  StretchBlt(dc, 0, 0, 240, 160, g_picDC, 0, 0, 120, 80, SRCCOPY);
  RECT lower{0, 160, 240, 320};
  HBRUSH dark = CreateSolidBrush(RGB(16, 48, 24));
  FillRect(dc, &lower, dark);
  DeleteObject(dark);

  SetBkMode(dc, TRANSPARENT);
  HFONT title = Font(-18, FW_BOLD, 0);
  HGDIOBJ old = SelectObject(dc, title);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT tr{0, 166, 240, 192};
  DrawTextW(dc, u"Hole 1  Par 4", -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(title);

  HFONT body = Font(-12, FW_NORMAL, 0);
  old = SelectObject(dc, body);
  SetTextColor(dc, RGB(230, 230, 160));
  char16_t line[64];
  std::string s = "Taps: " + std::to_string(g_taps);
  // Runs up to and including s.size() so that the terminating zero is copied too.
  for (size_t i = 0; i <= s.size(); ++i) line[i] = char16_t(s[i]);
  TextOutW(dc, 12, 200, line, (int)s.size());
  RECT wrap{12, 220, 200, 280};
  DrawTextW(dc, u"Tap anywhere: a marker shows where the stylus touched.", -1, &wrap, DT_WORDBREAK);
  SelectObject(dc, old);
  DeleteObject(body);

  // Turned text along the right edge, read from the bottom up.
  HFONT turned = Font(-12, FW_BOLD, 900);
  old = SelectObject(dc, turned);
  SetTextColor(dc, RGB(255, 220, 0));
  TextOutW(dc, 222, 310, u"Wide style", 10);
  SelectObject(dc, old);
  DeleteObject(turned);

  // A button-like frame and the tap marker.
  RECT btn{132, 286, 212, 310};
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &btn, face);
  DeleteObject(face);
  DrawEdge(dc, &btn, EDGE_RAISED, BF_RECT);
  SetTextColor(dc, RGB(0, 0, 0));
  HFONT bf = Font(-12, FW_NORMAL, 0);
  old = SelectObject(dc, bf);
  DrawTextW(dc, u"Swing", -1, &btn, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(bf);
  if (g_last.x >= 0) {
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    HGDIOBJ ob = SelectObject(dc, red);
    HGDIOBJ op = SelectObject(dc, GetStockObject(WHITE_PEN));
    // The right and bottom edges are exclusive, so -6 and +7 give a 13-pixel box centred on the
    // tap.
    Ellipse(dc, g_last.x - 6, g_last.y - 6, g_last.x + 7, g_last.y + 7);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(red);
  }
}

LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      MakePicture();
      if (!g_shot.empty()) SetTimer(hwnd, 1, 100, nullptr);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as handled, so no erase comes before Paint.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      g_taps++;
      g_last = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_TIMER: {
      // Steps of 100 ms: two taps, the screenshot, the end.
      static int t = 0;
      t += 100;
      if (g_selfTaps && t == 300) plat::testing::Tap(60, 100);
      if (g_selfTaps && t == 600) plat::testing::Tap(180, 250);
      if (t == g_shotAt) {
        // Paints the pending invalid area at once; otherwise the picture could miss the latest
        // tap.
        UpdateWindow(hwnd);
        if (!plat::screen::WritePng(g_shot)) std::fprintf(stderr, "cannot write %s\n", g_shot.c_str());
      }
      // With both times at 900, the same tick writes the picture and then posts the close.
      if (t >= g_quitAt && t >= g_shotAt) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd, 1);
      PostQuitMessage(g_taps);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  bool autoRun = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--auto") == 0) autoRun = true;
    if (std::strncmp(argv[i], "--shot=", 7) == 0) g_shot = argv[i] + 7;
    if (std::strcmp(argv[i], "--no-taps") == 0) g_selfTaps = false;
    // Rounds down to a whole timer step: 950 becomes 900.
    if (std::strncmp(argv[i], "--shot-at=", 10) == 0) g_shotAt = std::atoi(argv[i] + 10) / 100 * 100;
    if (std::strncmp(argv[i], "--quit-at=", 10) == 0) g_quitAt = std::atoi(argv[i] + 10) / 100 * 100;
  }
  if (g_quitAt < g_shotAt) g_quitAt = g_shotAt;
  if (autoRun && g_shot.empty()) g_shot = "example.png";
  // Without --auto the name is dropped, which keeps the timer from starting.
  if (!autoRun) g_shot.clear();
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = u"UiExample";
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, u"UiExample", u"UI Example", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                              nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  std::printf("backend: %s\n", plat::screen::BackendName());
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  std::printf("taps: %d\n", (int)m.wParam);
  // Only a self-tapping scripted run can fail here, and one extra tap fails it just as a lost one
  // does.
  return autoRun && g_selfTaps && m.wParam != 2 ? 1 : 0;
}
