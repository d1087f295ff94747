// Platform base services: text, files, registry, time, threads, resources, log.
// The one header game and desktop code include for these calls.
#pragma once

#include <cstdarg>
// The C library's wide functions first: the char16_t overloads below must not
// join the std:: names that these headers declare.
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// Text. WCHAR is UTF-16 (char16_t). The string helpers are overloads over
// char16_t and sit beside the C library's char versions.

size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
long wcstol(const WCHAR* s, WCHAR** end, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base);
double wcstod(const WCHAR* s, WCHAR** end);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);
WCHAR* _itow(int value, WCHAR* buf, int radix);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);
int iswspace(WCHAR c);
int iswdigit(WCHAR c);

int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrlenA(LPCSTR s);
int lstrcmpiA(LPCSTR a, LPCSTR b);

// Platform printf family for UTF-16. In the W functions %s and %c take WCHAR
// text and %S, %C take 8-bit text (%hs, %ls as on the platform). Also %d %i %u
// %x %X %o %ld %lu %lx %I64d %p %f %e %g %%, flags - + 0 space #, width and
// precision including *. Output is always terminated within the count.
int wsprintfW(LPWSTR buf, LPCWSTR fmt, ...);  // at most 1024 characters, as on the platform
int wvsprintfW(LPWSTR buf, LPCWSTR fmt, va_list ap);
int swprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...);
int vswprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list ap);
int _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...);
int wsprintfA(LPSTR buf, LPCSTR fmt, ...);  // %s 8-bit, %S UTF-16

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define WC_COMPOSITECHECK 0x00000200

// CP_ACP is Windows-1252, the handheld's code page. A count of -1 includes the
// terminator; a zero output size returns the size needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefault);

namespace plat {
// Host-side conversions (UTF-8 is the host's file name and console encoding).
std::string Utf16ToUtf8(const WCHAR* s);
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf8ToUtf16(const std::string& s);
// Windows-1252 (the handheld's 8-bit code page); unmappable characters become '?'.
std::u16string AnsiToUtf16(std::string_view s);
std::string Utf16ToAnsi(std::u16string_view s);
}  // namespace plat

// ---------------------------------------------------------------------------
// Files over the device root. Device paths use backslashes ("\Darudir\x.crs");
// names match case-insensitively; no path leaves the root.

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// Share modes are accepted but not enforced; the creation disposition sets
// ERROR_ALREADY_EXISTS as on the platform (CREATE_ALWAYS/OPEN_ALWAYS over an
// existing file), NO_ERROR otherwise.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD creation,
                   DWORD flags, HANDLE templ);
BOOL ReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPOVERLAPPED ov);
BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov);
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh);
BOOL SetEndOfFile(HANDLE h);
BOOL FlushFileBuffers(HANDLE h);
BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
BOOL CloseHandle(HANDLE h);  // files, find handles, threads and events
BOOL DeleteFileW(LPCWSTR name);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryW(LPCWSTR name);
DWORD GetFileAttributesW(LPCWSTR name);
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);  // '*' and '?' in the last element
BOOL FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE h);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buf, DWORD size);  // the program's device path

namespace plat {
// The device root: from the OX_DEVICE_ROOT environment variable, a
// --device-root=DIR command-line option (see PlatInitFromArgs), else
// $XDG_DATA_HOME/ostrilan2/device (~/.local/share/ostrilan2/device).
std::string DeviceRoot();
void SetDeviceRoot(const std::string& hostDir);  // "" goes back to the default above
// Maps a device path to the host path of an existing entry (matching each
// element case-insensitively) or, for a missing element, where it would be.
// Both '\\' and '/' separate elements; "." and empty elements are skipped.
// False for a path that is refused: a ".." element, a leading '/' (a host
// path), a leading "\\\\" (a server), a ':' (a drive) or another character the
// platform forbids in names.
bool DevicePathToHost(const WCHAR* devicePath, std::string* hostPath);
// Reads the common options (--device-root=, --backend=, --scale=) and strips them.
// --backend and --scale also set OX_BACKEND and OX_SCALE for the code that reads those.
void PlatInitFromArgs(int* argc, char** argv);
// The value of a common option seen by PlatInitFromArgs ("backend", "scale",
// "device-root"), or "" when none was given.
std::string StartupOption(const char* name);
}  // namespace plat

// ---------------------------------------------------------------------------
// Registry. The device's registry is one text file in the device root.

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD cbData);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPWSTR cls,
                   LPDWORD cchClass, LPFILETIME lastWrite);
LONG RegCloseKey(HKEY key);

// ---------------------------------------------------------------------------
// Time. GetTickCount runs on the real clock, or on the driven clock in tests
// (see platform/base/clock.h for the driven clock's rules).

DWORD GetTickCount();
void Sleep(DWORD ms);
void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// ---------------------------------------------------------------------------
// Threads, events and critical sections.

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u
#define CREATE_SUSPENDED 0x00000004
#define THREAD_PRIORITY_NORMAL 0

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID param);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
BOOL SetThreadPriority(HANDLE thread, int priority);
DWORD GetCurrentThreadId();
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE ev);
BOOL ResetEvent(HANDLE ev);
DWORD WaitForSingleObject(HANDLE h, DWORD ms);  // events and threads
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms);
#define EVENT_ALL_ACCESS 0x1F0003

struct CRITICAL_SECTION {
  void* impl;  // owned by Initialize/DeleteCriticalSection
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
LONG InterlockedIncrement(LONG volatile* v);
LONG InterlockedDecrement(LONG volatile* v);
LONG InterlockedExchange(LONG volatile* v, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* v, LONG value);  // returns the old value
LONG InterlockedCompareExchange(LONG volatile* v, LONG exchange, LONG comparand);  // returns the old value
#define MAXIMUM_WAIT_OBJECTS 64

// ---------------------------------------------------------------------------
// Resources: each program (module) carries a table built into it at build time.

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

HMODULE GetModuleHandleW(LPCWSTR name);  // NULL: the program itself
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);
int LoadStringW(HINSTANCE inst, UINT id, LPWSTR buf, int max);

namespace plat {
// One resource of a module's table; the tables are generated at build time.
struct ResourceEntry {
  const char16_t* type;  // a name, or NULL with typeId set
  WORD typeId;
  const char16_t* name;  // a name, or NULL with nameId set
  WORD nameId;
  const BYTE* data;
  DWORD size;
};
// Registers a module's resource table under its module name ("ostrilan2",
// "harblin", ...); tables registered under one name add up. GetModuleHandleW(NULL)
// is the module named like the program, else the first registered.
HMODULE RegisterResourceModule(const char* moduleName, const ResourceEntry* entries, size_t count);
// Makes a registered module the program's (GetModuleHandleW(NULL)); NULL restores the rule above.
void SetProgramModule(HMODULE module);
// The program's device path for GetModuleFileNameW (default "\\Darudir\\<program>.exe").
void SetModuleFileName(const WCHAR* devicePath);
}  // namespace plat

// ---------------------------------------------------------------------------
// Program entry. A program links `plat_entry`, whose main sets up the platform
// from the command line and the environment (--device-root=, --backend=,
// --scale=, OX_DEVICE_ROOT, OX_BACKEND...), makes the module named like the
// program its module and calls the program's WinMain with the remaining
// arguments as one line, each argument with a blank quoted. WinMain's result is
// the exit code.

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// The program's name (quoted when it holds a blank), a blank and the arguments.
LPWSTR GetCommandLineW();
LPSTR GetCommandLineA();  // the same in the 8-bit code page

namespace plat {
// Sets the lines GetCommandLineW/A report from a host argument vector (argv[0]
// the program) and returns the argument part, which main hands to WinMain.
LPWSTR SetCommandLine(int argc, char** argv);
}  // namespace plat

// ---------------------------------------------------------------------------
// Run-time log: on when OX_LOG is set (to 1, or to a file path; otherwise stderr).

namespace plat {
bool LogEnabled();
// Switches the log as OX_LOG would (read once, at the first use, otherwise).
void LogConfigure(const char* value);
void Log(const char* area, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
}  // namespace plat
