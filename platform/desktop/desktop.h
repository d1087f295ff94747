// The desktop platform: the 8-bit (ANSI) calls of the desktop programs, their
// own file system and registry in a desktop root, the Remote API over the
// device root, libraries by name, launches of programs, pages and help.
//
// The desktop's 8-bit calls convert through the desktop code page (GetACP,
// Windows-1252) and run the UTF-16 calls. Their paths are desktop paths
// ("C:\Program Files\x.crs"): a drive letter is a folder of the desktop root
// ("<root>/c/Program Files/x.crs"); a path without one is on drive C. Paths
// that would leave the root are refused. The device's files and registry are
// reached only through the Ce calls.
#pragma once

#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/ui.h"

// ---------------------------------------------------------------------------
// Settings

namespace plat {
// The desktop root: OX_DESKTOP_ROOT, a --desktop-root=DIR option (see
// DesktopInitFromArgs), else $XDG_DATA_HOME/ostrilan2/desktop
// (~/.local/share/ostrilan2/desktop).
std::string DesktopRoot();
void SetDesktopRoot(const std::string& hostDir);  // "" goes back to the default
// Maps a desktop path to the host path under the desktop root; false when refused.
bool DesktopPathToHost(LPCSTR desktopPath, std::string* hostPath);
// The device path of a desktop path ("C:\a\b" -> "\c\a\b"), resolved under the
// desktop root by the UTF-16 calls, which refuse what would leave it; false
// for a path that names no drive letter or a server.
bool DesktopPathToDevicePath(LPCSTR desktopPath, std::u16string* out);
// Reads --desktop-root=, --library-dir= and the common options, and strips them.
void DesktopInitFromArgs(int* argc, char** argv);
}  // namespace plat

// ---------------------------------------------------------------------------
// Text

UINT GetACP();
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max);
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
int lstrcmpA(LPCSTR a, LPCSTR b);
int _strcmpi(const char* a, const char* b);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

namespace plat {
// 8-bit desktop text to UTF-16 and back through the desktop code page.
std::u16string AnsiToWide(LPCSTR s);
std::string WideToAnsi(LPCWSTR s);

// An 8-bit name, a resource number or NULL as the UTF-16 calls take it.
class WideName {
 public:
  explicit WideName(LPCSTR s) : id_(IS_INTRESOURCE(s)), text_(id_ ? std::u16string() : AnsiToWide(s)), raw_(s) {}
  LPCWSTR get() const { return id_ ? (LPCWSTR)raw_ : text_.c_str(); }

 private:
  bool id_;  // a number (NULL included)
  std::u16string text_;
  LPCSTR raw_;
};
}  // namespace plat

// ---------------------------------------------------------------------------
// Files and find, on the desktop root

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation, DWORD flags,
                   HANDLE templ);
BOOL DeleteFileA(LPCSTR name);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR name);
DWORD GetFileAttributesA(LPCSTR name);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);

// ---------------------------------------------------------------------------
// Registry, on the desktop's own store ("registry.txt" in the desktop root).
// String values are kept as UTF-16 and converted; reads of REG_SZ,
// REG_EXPAND_SZ and REG_MULTI_SZ always end in their terminator.

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD cbData);

// ---------------------------------------------------------------------------
// Windows, classes, texts, dialogs, message boxes, strings and modules

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE inst);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buf, int max);
int GetWindowTextLengthA(HWND hwnd);
// WM_SETTEXT and WM_GETTEXT carry 8-bit text; other messages pass unchanged.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int max);
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max);
HMODULE GetModuleHandleA(LPCSTR name);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);

// 8-bit text drawing and fonts.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");
HFONT CreateFontIndirectA(const LOGFONTA* lf);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);

// ---------------------------------------------------------------------------
// Libraries by name: shared objects beside the program (or in the library
// folder: OX_LIBRARY_DIR, --library-dir=DIR). "ox2inst", "ox2inst.dll" and
// "C:\any\ox2inst.dll" all load "ox2inst.so". Loading calls the library's
// DllMain(instance, DLL_PROCESS_ATTACH, NULL) with its own resource module as
// the instance; the last FreeLibrary calls it with DLL_PROCESS_DETACH. The code
// stays mapped after that, so that its resource table stays valid.

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
// The generic function pointer that casts to any export's type without a warning.
typedef void (*FARPROC)();
typedef BOOL (*DLLMAINPROC)(HINSTANCE instance, DWORD reason, LPVOID reserved);

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

namespace plat {
void SetLibraryDir(const std::string& hostDir);  // "" goes back to OX_LIBRARY_DIR, else beside the program
}

// ---------------------------------------------------------------------------
// Launches: every ShellExecute, WinExec and WinHelp is recorded, one line each,
// in the launch log (OX_LAUNCH_LOG, else "launch.log" in the desktop root):
//   ShellExecute<TAB>verb<TAB>file<TAB>parameters
//   WinExec<TAB>command line
//   WinHelp<TAB>help file<TAB>command<TAB>data
// Pages, files, programs and help are opened for real only when OX_LAUNCH_OPEN
// is 1 (or SetLaunchOpen(true)): through xdg-open, or the program itself.

#define SW_SHOWNORMAL 1
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_FINDER 0x000B
#define HELP_FORCEFILE 0x0009

// > 32 on success; 2 (file not found) for a missing local file.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int show);
// > 31 on success; 2 when the program does not exist, 3 when its folder does not.
UINT WinExec(LPCSTR cmdLine, UINT show);
BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);

namespace plat {
std::string LaunchLogPath();
std::vector<std::string> LaunchRecords();  // the log's lines
void ClearLaunchLog();
void SetLaunchOpen(bool open);  // overrides OX_LAUNCH_OPEN
}  // namespace plat

// ---------------------------------------------------------------------------
// Remote API over the device root.
//
// The device is in the cradle while the flag file "cradle.flag" exists in the
// device root; a first line "at <ms since 1970>" makes it count only from
// that time on (a plug after a delay from another process). A connection
// begins with CeRapiInitEx: its event is signalled once the device is in the
// cradle. Ce calls fail while the device is out of the cradle, and a
// connection that saw the device leave stays broken until CeRapiUninit.
// The store's size is OX_DEVICE_STORE_SIZE bytes (default 32 MB); the used
// bytes are those of every file under the device root.

#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define S_OK ((HRESULT)0)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_DLL_INIT_FAILED 1114L

// The connection's init record as the Remote API lays it out: 12 bytes, the
// event as a 32-bit handle value (RapiInitEvent gives the HANDLE).
struct RAPIINIT {
  DWORD cbSize;
  DWORD heRapiInit;
  HRESULT hrRapiInit;
};
static_assert(sizeof(RAPIINIT) == 12, "RAPIINIT is 12 bytes");
inline HANDLE RapiInitEvent(const RAPIINIT& ri) { return (HANDLE)(ULONG_PTR)ri.heRapiInit; }

struct STORE_INFORMATION {
  DWORD dwStoreSize;
  DWORD dwFreeSize;
};
static_assert(sizeof(STORE_INFORMATION) == 8, "STORE_INFORMATION is 8 bytes");
typedef WIN32_FIND_DATAW CE_FIND_DATA;
typedef CE_FIND_DATA* LPCE_FIND_DATA;

HRESULT CeRapiInitEx(RAPIINIT* init);
HRESULT CeRapiInit();  // waits until the device is in the cradle
HRESULT CeRapiUninit();
HRESULT CeRapiGetError();
DWORD CeGetLastError();

HANDLE CeCreateFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation, DWORD flags,
                    HANDLE templ);
BOOL CeReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPOVERLAPPED ov);
BOOL CeWriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov);
DWORD CeGetFileSize(HANDLE h, LPDWORD sizeHigh);
DWORD CeSetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method);
BOOL CeCloseHandle(HANDLE h);
BOOL CeDeleteFile(LPCWSTR name);
BOOL CeMoveFile(LPCWSTR from, LPCWSTR to);
BOOL CeCreateDirectory(LPCWSTR name, LPSECURITY_ATTRIBUTES sa);
DWORD CeGetFileAttributes(LPCWSTR name);
HANDLE CeFindFirstFile(LPCWSTR pattern, LPCE_FIND_DATA data);
BOOL CeFindNextFile(HANDLE h, LPCE_FIND_DATA data);
BOOL CeFindClose(HANDLE h);
BOOL CeGetStoreInformation(STORE_INFORMATION* info);

// Device registry (UTF-16 names). Reads of string types end in their terminator.
LONG CeRegOpenKeyEx(HKEY root, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG CeRegCreateKeyEx(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                      LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG CeRegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG CeRegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG CeRegDeleteValue(HKEY key, LPCWSTR name);
LONG CeRegDeleteKey(HKEY key, LPCWSTR subKey);
LONG CeRegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type,
                    LPBYTE data, LPDWORD cbData);
LONG CeRegCloseKey(HKEY key);

namespace plat::rapi {
std::string CradleFlagPath();
bool InCradle();
// Puts the device in the cradle now, or after delayMs on the platform clock
// (the driven clock in tests), and signals waiting connections.
void Plug(DWORD delayMs = 0);
// The same from another process: the flag says from when (wall clock).
bool PlugAtWallTime(long long msSince1970);
void Unplug();
void SetStoreSize(DWORD bytes);  // 0 goes back to OX_DEVICE_STORE_SIZE or the default
DWORD StoreSize();
// The Remote API itself missing: CeRapiInitEx fails.
void SetAvailable(bool available);
// The next CeReadFile after `okReads` good ones fails (ERROR_READ_FAULT); -1 never.
void FailReadAfter(int okReads);
// Connections still held (inits without uninit).
int OpenConnections();
// Whether a Ce call reaches the device now (a connection that saw the device
// in the cradle, and the device still there); sets ERROR_DEVICE_NOT_CONNECTED when not.
bool Reachable();
}  // namespace plat::rapi
