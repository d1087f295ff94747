// Drivers for the two callers from outside the system: the handheld's setup
// engine, which calls a setup library's four entry points, and the desktop
// installer, which calls an install library's exports.
#pragma once

#include <string>

#include "platform/desktop/desktop.h"

// The setup engine's interface to a setup library.
enum codeINSTALL_INIT { codeINSTALL_INIT_CONTINUE = 0, codeINSTALL_INIT_CANCEL = 1 };
enum codeINSTALL_EXIT { codeINSTALL_EXIT_DONE = 0, codeINSTALL_EXIT_UNINSTALL = 1 };
enum codeUNINSTALL_INIT { codeUNINSTALL_INIT_CONTINUE = 0, codeUNINSTALL_INIT_CANCEL = 1 };
enum codeUNINSTALL_EXIT { codeUNINSTALL_EXIT_DONE = 0 };
typedef codeINSTALL_INIT (*INSTALL_INIT_PROC)(HWND parent, BOOL firstCall, BOOL previouslyInstalled,
                                              LPCWSTR installDir);
typedef codeINSTALL_EXIT (*INSTALL_EXIT_PROC)(HWND parent, LPCWSTR installDir, WORD failedDirs, WORD failedFiles,
                                              WORD failedRegKeys, WORD failedRegVals, WORD failedShortcuts);
typedef codeUNINSTALL_INIT (*UNINSTALL_INIT_PROC)(HWND parent, LPCWSTR installDir);
typedef codeUNINSTALL_EXIT (*UNINSTALL_EXIT_PROC)(HWND parent);

// An install library's exports: owner window, an unused value, an 8-bit text.
typedef int (*INSTALL_EXPORT_PROC)(HWND owner, DWORD unused, LPCSTR text);

namespace plat::drivers {

struct SetupRun {
  bool loaded = false;     // the library and its entry points were found
  bool cancelled = false;  // Install_Init or Uninstall_Init cancelled
  int initCode = -1;       // what the first entry point returned
  int exitCode = -1;       // what the second returned (-1: not called)
  std::string error;       // why nothing ran
};

// As the engine installs a package into installDir (a device path): Install_Init
// (first call, not installed before), then Install_Exit with no failures.
SetupRun RunInstall(const char* library, LPCWSTR installDir);
// As the engine removes it: Uninstall_Init; unless cancelled, Uninstall_Exit.
SetupRun RunUninstall(const char* library, LPCWSTR installDir);

// Calls one export of an install library; false (with *error) when the library
// or the export is missing.
bool CallInstallExport(const char* library, const char* exportName, HWND owner, LPCSTR text, int* result,
                       std::string* error);

}  // namespace plat::drivers
