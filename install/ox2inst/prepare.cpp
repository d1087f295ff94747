// Device preparation before an install: an older version of the game is
// cleared from the handheld behind a progress dialog.
#include <cstring>
#include <memory>
#include <string>

#include "coursemanager/devicelink_shared.h"
#include "install/ox2inst/ox2inst.h"

namespace {

constexpr char kGameKeyA[] = "Software\\Apps\\Zentrik Ulmex";
constexpr char16_t kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
constexpr char16_t kProgram[] = u"ostrilan2.exe";
constexpr DWORD kCurrentVersion = 101;
constexpr UINT_PTR TIMER_PREPARE_PROGRESS = 9090;
constexpr DWORD kValueNameChars = 512;
constexpr DWORD kDeviceWaitMs = 30000;

HANDLE g_cancel = nullptr;
HANDLE g_threadEnd = nullptr;
HANDLE g_thread = nullptr;
PrepareOutcome g_outcome = PREPARE_DONE;  // written by the worker before it signals the end
bool g_workerEnded = false;
int g_progress = 0;
RECT g_ownerRect;

struct Deleter {
  void operator()(BYTE* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<BYTE, Deleter>;

bool Cancelled(HANDLE cancel) { return cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0; }

std::u16string Fold(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return s;
}

// A device string value read through the 8-bit link, back as UTF-16.
bool ReadDeviceText(LPCSTR name, std::u16string* out) {
  DWORD type = 0, size = 0;
  Buffer value(DeviceRegRead(HKEY_LOCAL_MACHINE, kGameKeyA, name, &type, &size));
  if (!value || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return false;
  value.get()[size - 1] = 0;
  std::unique_ptr<WCHAR[]> wide(AnsiToWide(reinterpret_cast<LPCSTR>(value.get())));
  if (!wide) return false;
  *out = wide.get();
  return true;
}

// The folder without trailing separators.
std::u16string TrimSeparators(std::u16string s) {
  while (!s.empty() && (s.back() == u'\\' || s.back() == u'/')) s.pop_back();
  return s;
}

bool MissingFileError(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// Deletes the files of the game folder (its subfolders stay); false when one
// cannot be deleted.
bool WipeFolder(const std::u16string& folder, HANDLE cancel, bool* cancelled) {
  CE_FIND_DATA fd;
  HANDLE find = CeFindFirstFile((folder + u"\\*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return true;  // nothing there
  bool ok = true;
  do {
    if (Cancelled(cancel)) {
      *cancelled = true;
      break;
    }
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    fd.cFileName[MAX_PATH - 1] = 0;
    if (!CeDeleteFile((folder + u"\\" + fd.cFileName).c_str())) {
      ok = false;
      break;
    }
  } while (CeFindNextFile(find, &fd));
  CeFindClose(find);
  return ok;
}

// Deletes the installer's own files that the registry names, when they lie in
// the game folder; false when one that is there cannot be deleted.
bool DeleteInstallerFiles(const std::u16string& folder) {
  for (LPCSTR name : {"IsvFile", "CmdFile", "CabFile"}) {
    std::u16string path;
    if (!ReadDeviceText(name, &path) || !IsInsideFolder(path, folder)) continue;
    if (!CeDeleteFile(path.c_str()) && !MissingFileError(CeGetLastError())) return false;
  }
  return true;
}

// Deletes every value of the game key; false when one stays.
bool ClearGameKey(HKEY key) {
  for (;;) {
    WCHAR name[kValueNameChars];
    DWORD chars = kValueNameChars;
    if (CeRegEnumValue(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return true;
    name[kValueNameChars - 1] = 0;
    if (CeRegDeleteValue(key, name) != ERROR_SUCCESS) return false;
  }
}

PrepareOutcome Steps(HANDLE cancel) {
  DWORD size = 0;
  Buffer version(DeviceRegRead(HKEY_LOCAL_MACHINE, kGameKeyA, "VER", nullptr, &size));
  if (version && size >= 4) {
    DWORD v;
    std::memcpy(&v, version.get(), 4);
    if (v == kCurrentVersion) return PREPARE_DONE;
  }
  if (Cancelled(cancel)) return PREPARE_CANCELLED;

  std::u16string folder;
  bool gameFolder = ReadDeviceText("InstlDir", &folder);
  folder = TrimSeparators(folder);
  // An older install folder without the program is left alone.
  gameFolder = gameFolder && IsWipeableGameFolder(folder);
  if (gameFolder) {
    bool cancelled = false;
    if (!WipeFolder(folder, cancel, &cancelled)) return PREPARE_WIPE_FAILED;
    if (cancelled) return PREPARE_CANCELLED;
  }
  if (Cancelled(cancel)) return PREPARE_CANCELLED;

  HKEY key;
  if (CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return PREPARE_DONE;
  bool ok = !gameFolder || DeleteInstallerFiles(folder);
  if (ok && Cancelled(cancel)) {
    CeRegCloseKey(key);
    return PREPARE_CANCELLED;
  }
  ok = ok && ClearGameKey(key);
  CeRegCloseKey(key);
  return ok ? PREPARE_DONE : PREPARE_WIPE_FAILED;
}

DWORD PrepareThreadProc(LPVOID) {
  g_outcome = PrepareDeviceWorker(g_cancel);
  SetEvent(g_threadEnd);
  return 0;
}

INT_PTR CALLBACK PrepareDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_workerEnded = false;
      g_progress = 0;
      g_thread = CreateThread(nullptr, 0, PrepareThreadProc, nullptr, 0, nullptr);
      if (!g_thread) {
        g_outcome = PREPARE_WIPE_FAILED;
        EndDialog(dlg, PREPARE_WIPE_FAILED);
        return TRUE;
      }
      SetTimer(dlg, TIMER_PREPARE_PROGRESS, 100, nullptr);
      SendDlgItemMessageW(dlg, IDC_PREPARE_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
      SendDlgItemMessageW(dlg, IDC_PREPARE_PROGRESS, PBM_SETPOS, 0, 0);
      RECT r;
      GetWindowRect(dlg, &r);
      int w = r.right - r.left, h = r.bottom - r.top;
      int x = g_ownerRect.left + (g_ownerRect.right - g_ownerRect.left - w) / 2;
      int y = g_ownerRect.top + (g_ownerRect.bottom - g_ownerRect.top - h) / 2;
      MoveWindow(dlg, x, y, w, h, TRUE);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam != TIMER_PREPARE_PROGRESS) return FALSE;
      if (!g_workerEnded && WaitForSingleObject(g_threadEnd, 0) == WAIT_OBJECT_0) {
        g_workerEnded = true;
        EndDialog(dlg, g_outcome == PREPARE_WIPE_FAILED ? PREPARE_WIPE_FAILED : PREPARE_DONE);
        return TRUE;
      }
      g_progress += 4;
      if (g_progress > 100) g_progress = 0;
      SendDlgItemMessageW(dlg, IDC_PREPARE_PROGRESS, PBM_SETPOS, WPARAM(g_progress), 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL || g_workerEnded) return TRUE;
      SetEvent(g_cancel);
      WaitForSingleObject(g_threadEnd, INFINITE);
      g_workerEnded = true;
      EndDialog(dlg, PREPARE_CANCELLED);
      return TRUE;
    case WM_DESTROY:
      KillTimer(dlg, TIMER_PREPARE_PROGRESS);
      return FALSE;
  }
  return FALSE;
}

// A named auto-reset event, cleared in case one of that name was left set.
HANDLE NamedEvent(const char16_t* name) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, name);
  if (e) ResetEvent(e);
  return e;
}

}  // namespace

bool IsInsideFolder(const std::u16string& path, const std::u16string& folder) {
  std::u16string base = Fold(TrimSeparators(folder)) + u"\\";
  std::u16string p = Fold(path);
  if (base.size() < 2 || p.size() <= base.size() || p.compare(0, base.size(), base) != 0) return false;
  std::u16string rest = p.substr(base.size());
  // Every element below the folder must be a plain name.
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = rest.size();
    std::u16string elem = rest.substr(start, end - start);
    if (elem.empty() || elem == u"." || elem == u"..") return false;
    start = end + 1;
  }
  return true;
}

bool IsWipeableGameFolder(const std::u16string& folder) {
  std::u16string f = TrimSeparators(folder);
  if (f.size() < 2 || f[0] != u'\\' || f.size() + 1 + std::char_traits<char16_t>::length(kProgram) >= MAX_PATH)
    return false;
  for (char16_t c : f)
    if (c == u'*' || c == u'?' || c == u'/') return false;
  std::u16string folded = Fold(f) + u"\\";
  if (folded.find(u"\\..\\") != std::u16string::npos || folded.find(u"\\.\\") != std::u16string::npos ||
      folded.find(u"\\\\") != std::u16string::npos)
    return false;
  // Never the system folder or anything in it.
  if (folded.compare(0, 9, u"\\WINDOWS\\") == 0) return false;
  DWORD program = CeGetFileAttributes((f + u"\\" + kProgram).c_str());
  return program != INVALID_FILE_ATTRIBUTES && !(program & FILE_ATTRIBUTE_DIRECTORY);
}

PrepareOutcome PrepareDeviceWorker(HANDLE cancel) {
  RAPIINIT init = {sizeof(RAPIINIT), 0, 0};
  if (FAILED(CeRapiInitEx(&init))) return PREPARE_DONE;
  // The device may still be on its way into the cradle: wait for it, or for Cancel.
  HANDLE handles[2] = {RapiInitEvent(init), cancel};
  DWORD w = WaitForMultipleObjects(cancel ? 2 : 1, handles, FALSE, kDeviceWaitMs);
  PrepareOutcome outcome = PREPARE_DONE;  // no device: nothing to prepare
  if (w == WAIT_OBJECT_0 + 1) outcome = PREPARE_CANCELLED;
  else if (w == WAIT_OBJECT_0 && SUCCEEDED(init.hrRapiInit)) outcome = Cancelled(cancel) ? PREPARE_CANCELLED : Steps(cancel);
  CeRapiUninit();
  return outcome;
}

int RunPrepareDevice(HINSTANCE instance, HWND owner) {
  if (!owner || !GetWindowRect(owner, &g_ownerRect)) GetWindowRect(GetDesktopWindow(), &g_ownerRect);
  g_cancel = NamedEvent(u"cancel");
  g_threadEnd = NamedEvent(u"threadend");
  g_outcome = PREPARE_DONE;
  INT_PTR r = -1;
  if (g_cancel && g_threadEnd) r = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PREPARE), owner, PrepareDlgProc, 0);
  if (g_thread) {
    // After a dialog that ended without the worker (a quit), the worker is told to stop.
    if (!g_workerEnded) SetEvent(g_cancel);
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    g_thread = nullptr;
  }
  if (g_cancel) CloseHandle(g_cancel);
  if (g_threadEnd) CloseHandle(g_threadEnd);
  g_cancel = g_threadEnd = nullptr;
  if (r == PREPARE_WIPE_FAILED || (r != PREPARE_CANCELLED && g_outcome == PREPARE_WIPE_FAILED)) {
    MessageBoxA(owner,
                "The older version of the game could not be removed from the device. Close the game on the "
                "device and try again.",
                "Error", MB_OK | MB_ICONERROR);
    return 0;
  }
  return r == PREPARE_DONE ? 1 : 0;
}
