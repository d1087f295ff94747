// The shell's settings: the install folder, the first player's default name
// and the time stamps of the score records.
#pragma once

#include "platform/base.h"

// The game's registry key under HKEY_LOCAL_MACHINE.
extern const WCHAR kGameRegKey[];
// The device owner's key under HKEY_CURRENT_USER and its value.
extern const WCHAR kOwnerRegKey[];
extern const WCHAR kOwnerRegValue[];

// Longest "InstallDir" value taken, in characters (longer values are cut).
constexpr int kInstallDirMax = 258;

// The data folder: "InstallDir" with a backslash appended when it does not end
// in one, "\Darudir\" when the value is missing, empty or not a string. New
// buffer, delete[] by the caller.
WCHAR* SettingsGetInstallDir();

// The first player's default name: "NetworkUser", else the device owner's
// name, else "Myself" (empty values count as missing). New buffer, delete[]
// by the caller; NULL when memory fails.
WCHAR* SettingsGetDefaultPlayerName();

// Minutes-based stamp that orders score history entries; only its order matters.
typedef DWORD TimeStamp;
// UTC time: year << 20 | month << 16 | day << 11 | hour << 6 | minute.
typedef DWORD PackedTime;

TimeStamp TimeStampFromSystemTime(const SYSTEMTIME& st);
PackedTime PackTime(const SYSTEMTIME& st);
// Both from GetSystemTime.
TimeStamp TimeStampNow();
PackedTime GetPackedUtcTime();
