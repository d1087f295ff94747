// The device setup library: the setup engine's four entry points. Only the
// removal's first one does anything: on the user's Yes it deletes the saved
// games, score files and course files of the install folder and the network
// user's registry values.
#include "platform/desktop/drivers.h"

namespace {

HINSTANCE g_instance = nullptr;

constexpr char16_t kGameKey[] = u"Software\\Apps\\Zentrik Ulmex";
constexpr const char16_t* kDataPatterns[] = {u"*.gam", u"*.sco", u"*.crs"};
constexpr const char16_t* kUserValues[] = {u"UDHS", u"UDLH", u"UDSTUT", u"UDST", u"NetworkUser"};
constexpr size_t kPathChars = MAX_PATH;

// Copies the folder into path with a trailing separator; false when the
// folder with a pattern and a file name could not fit the buffer.
bool FolderPath(LPCWSTR folder, WCHAR (&path)[kPathChars], size_t* length) {
  if (!folder) return false;
  size_t n = 0;
  while (n < kPathChars && folder[n]) ++n;
  if (n == 0 || n >= kPathChars - 2) return false;
  for (size_t i = 0; i < n; ++i) path[i] = folder[i];
  if (path[n - 1] != u'\\') path[n++] = u'\\';
  path[n] = 0;
  *length = n;
  return true;
}

// Deletes the files of the folder that match the pattern.
void DeleteMatching(WCHAR (&path)[kPathChars], size_t folderLength, const char16_t* pattern) {
  size_t plen = std::char_traits<char16_t>::length(pattern);
  if (folderLength + plen >= kPathChars) return;
  for (size_t i = 0; i <= plen; ++i) path[folderLength + i] = pattern[i];
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(path, &fd);
  path[folderLength] = 0;
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    size_t nlen = 0;
    while (nlen < MAX_PATH && fd.cFileName[nlen]) ++nlen;
    if (folderLength + nlen >= kPathChars) continue;
    for (size_t i = 0; i < nlen; ++i) path[folderLength + i] = fd.cFileName[i];
    path[folderLength + nlen] = 0;
    DeleteFileW(path);
    path[folderLength] = 0;
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}

codeINSTALL_INIT Install_Init(HWND, BOOL, BOOL, LPCWSTR) { return codeINSTALL_INIT_CONTINUE; }

codeINSTALL_EXIT Install_Exit(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD) { return codeINSTALL_EXIT_DONE; }

codeUNINSTALL_INIT Uninstall_Init(HWND parent, LPCWSTR installDir) {
  // No keeps everything and cancels the removal as a whole.
  if (MessageBoxW(parent, u"Delete game data ?", u"Ulmex", MB_YESNO) == IDNO) return codeUNINSTALL_INIT_CANCEL;
  WCHAR path[kPathChars];
  size_t length = 0;
  // A folder too long for a path names no files; the values still go.
  if (FolderPath(installDir, path, &length))
    for (const char16_t* pattern : kDataPatterns) DeleteMatching(path, length, pattern);
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return codeUNINSTALL_INIT_CONTINUE;
  for (const char16_t* value : kUserValues) RegDeleteValueW(key, value);
  RegCloseKey(key);
  return codeUNINSTALL_INIT_CONTINUE;
}

codeUNINSTALL_EXIT Uninstall_Exit(HWND) { return codeUNINSTALL_EXIT_DONE; }

}  // extern "C"
