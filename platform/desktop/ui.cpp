// The 8-bit window, dialog, message box, string, module and text calls: thin
// wrappers over the UTF-16 calls.
#include <cstddef>
#include <cstring>

#include "platform/desktop/internal.h"

using plat::AnsiToWide;
using plat::WideToAnsi;
using plat::desktop::CopyAnsi;
using plat::WideName;

namespace {

// Converts the whole of w and leaves the cut to CopyAnsi, which gets the full buffer size. The
// result counts bytes without the terminator and is at most max - 1: ten converted bytes with max
// 4 give 3.
int TextOut(const std::u16string& w, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  std::string a = WideToAnsi(w.c_str());
  CopyAnsi(a, buf, size_t(max));
  return int(std::min<size_t>(a.size(), size_t(max - 1)));
}

// A negative count means the text runs to its terminator; otherwise exactly count bytes are
// converted and no terminator is needed. Callers pass on the size of the result, not count,
// because UTF-16 units and bytes can differ in number.
std::u16string Counted(LPCSTR text, int count) {
  if (!text) return std::u16string();
  return plat::AnsiToUtf16(count < 0 ? std::string_view(text) : std::string_view(text, size_t(count)));
}
}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  // Held in locals because w carries the pointers they give until RegisterClassW returns.
  WideName menu(wc->lpszMenuName), cls(wc->lpszClassName);
  WNDCLASSW w{wc->style,   wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra, wc->hInstance,
              wc->hIcon,   wc->hCursor,     wc->hbrBackground, menu.get(),     cls.get()};
  return RegisterClassW(&w);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE inst) { return UnregisterClassW(WideName(className).get(), inst); }

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  // The converted names are temporaries that last until the end of this full expression, so their
  // pointers hold for the whole call.
  return CreateWindowExW(exStyle, WideName(className).get(), WideName(windowName).get(), style, x, y, width, height,
                         parent, menu, inst, param);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  return FindWindowW(WideName(className).get(), WideName(windowName).get());
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return SetWindowTextW(hwnd, AnsiToWide(text).c_str()); }

int GetWindowTextA(HWND hwnd, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  int n = GetWindowTextLengthW(hwnd);
  // The length leaves out the terminator, so a text of 5 units needs room for 6.
  std::u16string w(size_t(n) + 1, u'\0');
  GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(wcslen(w.c_str()));
  return TextOut(w, buf, max);
}

// Fetches and converts the whole text, since the result is a length in bytes and the UTF-16 length
// need not equal it.
int GetWindowTextLengthA(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::u16string w(size_t(n) + 1, u'\0');
  GetWindowTextW(hwnd, w.data(), n + 1);
  return int(WideToAnsi(w.c_str()).size());
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The converted text is a temporary; it outlives the call because SendMessageW returns only
  // after the message is handled.
  if (msg == WM_SETTEXT) return SendMessageW(hwnd, msg, wParam, (LPARAM)AnsiToWide((LPCSTR)lParam).c_str());
  if (msg == WM_GETTEXT) {
    int max = int(wParam);
    if (max <= 0 || !lParam) return 0;
    // max limits the 8-bit result, so the UTF-16 text is fetched with room to spare (max 10 gives
    // 21 units) and TextOut makes the final cut.
    std::u16string w(size_t(max) * 2 + 1, u'\0');
    SendMessageW(hwnd, msg, WPARAM(w.size()), (LPARAM)w.data());
    w.resize(wcslen(w.c_str()));
    return TextOut(w, (LPSTR)lParam, max);
  }
  return SendMessageW(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessageW(hwnd, msg, wParam, lParam); }

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) { return SetDlgItemTextW(dlg, id, AnsiToWide(text).c_str()); }

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int max) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // A missing control leaves the caller an empty string, not the buffer's old contents.
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextA(c, buf, max));
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  // Sent through SendMessageA so that WM_SETTEXT and WM_GETTEXT have their text converted for
  // controls too.
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return DialogBoxParamW(inst, WideName(name).get(), parent, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  return DialogBoxIndirectParamW(inst, tmpl, parent, proc, param);
}

HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateDialogParamW(inst, WideName(name).get(), parent, proc, param);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A null caption stays null, because MessageBoxW gives it a default title, which an empty string
  // would not get.
  return MessageBoxW(owner, AnsiToWide(text).c_str(), caption ? AnsiToWide(caption).c_str() : nullptr, type);
}

int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  WCHAR w[4096];
  int n = LoadStringW(inst, id, w, 4096);
  if (n <= 0) {
    buf[0] = 0;
    return 0;
  }
  return TextOut(std::u16string(w, size_t(n)), buf, max);
}

// Looks a module up by its bare name: "C:\game.v2\sound.dll" becomes "sound". The directory is cut
// before the extension, so a dot in a directory name is not taken for one. Null is passed on and
// asks for the program's own module.
HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return GetModuleHandleW(nullptr);
  std::string base = name;
  size_t cut = base.find_last_of("\\/:");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  return GetModuleHandleW(AnsiToWide(base.c_str()).c_str());
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  return FindResourceW(module, WideName(name).get(), WideName(type).get());
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  // The fields before the face name are laid out alike in both records.
  static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LOGFONTW, lfFaceName), "LOGFONT heads differ");
  LOGFONTW w{};
  std::memcpy(&w, lf, offsetof(LOGFONTA, lfFaceName));
  // The face name has no terminator when it fills the array, so the scan stops at LF_FACESIZE.
  std::u16string face = plat::AnsiToUtf16(std::string_view(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE)));
  // Leaves the last element of the zeroed array untouched as the terminator.
  face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), w.lfFaceName);
  return CreateFontIndirectW(&w);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  std::u16string w = Counted(text, count);
  return GetTextExtentPoint32W(hdc, w.c_str(), int(w.size()), size);
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  std::u16string w = Counted(text, count);
  return DrawTextW(hdc, w.c_str(), int(w.size()), rect, format);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  std::u16string w = Counted(text, count);
  return TextOutW(hdc, x, y, w.c_str(), int(w.size()));
}
