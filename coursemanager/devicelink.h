// The Course Manager's link to the handheld: one reference-counted Remote API
// connection, the device and desktop folder prefixes, and registry access on
// both sides. Everything here is 8-bit text.
#pragma once

#include "coursemanager/devicelink_shared.h"
#include "platform/desktop/desktop.h"

// Registry locations and the install check.
#define CM_GAME_KEY "Software\\Apps\\Zentrik Ulmex"  // device, HKEY_LOCAL_MACHINE
#define CM_GAME_DIR_VALUE "InstlDir"
#define CM_GAME_PROGRAM "ostrilan2.exe"
#define CM_DESKTOP_KEY "SOFTWARE\\Zentrik\\Ulmex"  // desktop, HKEY_LOCAL_MACHINE
#define CM_DESKTOP_DIR_VALUE "InstallDir"
#define CM_SERVER_VALUE "Server"  // desktop: the game server's host (our setting)

// 0 when a connection is held (newly or already), 1 when CeRapiInitEx failed,
// 2 when the device did not answer at once. With undo set a 2 holds nothing;
// without it the caller holds a reference it must drop.
int RapiConnect(int undo);
void RapiDisconnect();
int RapiReferenceCount();
// Calls fn(wnd) inside a RapiConnect(1) / RapiDisconnect pair; not at all when
// no connection can be opened. Returns whether fn ran.
bool RunWithRapi(void (*fn)(HWND), HWND wnd);

void SetDeviceDir(LPCSTR path);
void SetDesktopDir(LPCSTR path);
LPCSTR DeviceDir();
LPCSTR DesktopDir();
// out holds MAX_PATH; a result that would not fit is cut and false returned.
bool MakeDevicePath(LPSTR out, LPCSTR fileName);
bool MakeDesktopPath(LPSTR out, LPCSTR fileName);

// REG_SZ data is 8-bit text (size ignored); REG_EXPAND_SZ and REG_MULTI_SZ are
// refused. The key must exist. 1 when written.
int DeviceRegWrite(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, const BYTE* data, DWORD size);
int DeviceRegDelete(HKEY root, LPCSTR subKey, LPCSTR valueName);
// The value in a new[] buffer of its size rounded up to 4 (strings end in
// their terminator), or NULL.
BYTE* DesktopRegRead(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, DWORD* size);
int DesktopRegWrite(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, const BYTE* data, DWORD size);

// A REG_DWORD (or any value of at least 4 bytes) read as its first u32.
bool DeviceRegReadDword(LPCSTR valueName, DWORD* out);
