// A program with one instance per device root, as the game starts: a second
// start finds the first by class, brings it to the front and ends with 0.
// The first writes "\ready.txt" once its windows exist, with its command lines,
// and ends with 7 when it is brought to the front; "/quit" ends it with 3 at once.
#include "platform/base.h"
#include "platform/ui.h"

namespace {

bool g_ready = false;

LRESULT Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ACTIVATE && LOWORD(wp) == WA_ACTIVE && g_ready) {
    PostQuitMessage(7);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void WriteReady(LPCWSTR args) {
  std::u16string text = std::u16string(GetCommandLineW()) + u"\n" + args + u"\n";
  HANDLE f = CreateFileW(u"\\ready.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  std::string utf8 = plat::Utf16ToUtf8(text);
  WriteFile(f, utf8.data(), DWORD(utf8.size()), &put, nullptr);
  CloseHandle(f);
  MoveFileW(u"\\ready.tmp", u"\\ready.txt");
}

}  // namespace

int WinMain(HINSTANCE inst, HINSTANCE, LPWSTR args, int show) {
  HWND running = FindWindowW(u"Ulmex", nullptr);
  if (running) {
    SetForegroundWindow(running);
    return 0;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = inst;
  wc.lpszClassName = u"Ulmex";
  if (!RegisterClassW(&wc)) return 1;
  wc.lpszClassName = u"Other";
  if (!RegisterClassW(&wc)) return 1;
  HWND main = CreateWindowExW(0, u"Ulmex", u"Ulmex", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              inst, nullptr);
  if (!main) return 1;
  ShowWindow(main, show);
  // A second window in front, so that coming to the front shows as an activation.
  HWND other = CreateWindowExW(0, u"Other", u"Other", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, inst, nullptr);
  if (!other) return 1;
  if (wcsstr(args, u"/quit")) return 3;
  g_ready = true;
  WriteReady(args);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return int(m.wParam);
}
