// The title screen: Start, Network (only with "Portnum"), Tutorial and Exit, and the data
// version check that wipes the saved data of an older version.
#include <memory>

#include "library/registry.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/shellcalls.h"

namespace {

constexpr DWORD kButtonStyle = BBS_NOBEVEL | BBS_NOOUTLINE | BBS_TWOSTATE;
constexpr DWORD kDataVersion = 101;

// Id, rectangle and the offsets of its two images from 5001.
struct TitleButton {
  DWORD id;
  RECT rect;
  int image;
};
// The rows on screen are 24 apart (178, 202, 226, 250), but Exit stands before Tutorial here. The
// index also picks the slot in buttons, so slot 1 must stay Network for OnCommand.
constexpr TitleButton kTitleButtons[4] = {
    {IDB_TITLE_START, {15, 178, 94, 197}, 0},
    {IDB_TITLE_NETWORK, {15, 202, 94, 221}, 2},
    {IDB_TITLE_EXIT, {15, 250, 94, 269}, 4},
    {IDB_TITLE_TUTORIAL, {15, 226, 94, 245}, 6},
};

// True for a value of whatever type. A caller that wants the number gets 0xFFFFFFFF unless the
// value is a four-byte REG_DWORD, read low byte first: 65 00 00 00 in hex gives 101.
bool ValueExists(LPCWSTR name, DWORD* dword) {
  DWORD type = 0, size = 0;
  std::unique_ptr<BYTE[]> v(RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, name, &type, &size));
  if (!v) return false;
  if (dword != nullptr)
    *dword = size == 4 && type == REG_DWORD
                 ? DWORD(v[0]) | DWORD(v[1]) << 8 | DWORD(v[2]) << 16 | DWORD(v[3]) << 24
                 : 0xFFFFFFFFu;
  return true;
}

// Deletes the files of the folder whose names match the pattern ("*.gam").
void DeleteMatching(const WCHAR* folder, const char16_t* pattern) {
  // Folder and name are joined without a separator, so the folder must already end in one.
  std::u16string base(folder);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((base + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    found.cFileName[MAX_PATH - 1] = 0;
    DeleteFileW((base + found.cFileName).c_str());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

// Only an exact match keeps the data: a missing VER, a wrong type or a higher number wipes it too.
// VER itself is only read, so each call wipes again until it reads 101.
void TitleCheckDataVersion() {
  DWORD version = 0;
  if (ValueExists(u"VER", &version) && version == kDataVersion) return;
  HKEY key = nullptr;
  // When the key cannot be opened for full access its values stay, but the files below are still
  // deleted.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    for (const char16_t* name : {u"NetworkUser", u"UDHS", u"UDLH", u"UDSTUT", u"UDST"}) RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
  std::unique_ptr<WCHAR[]> folder(SettingsGetInstallDir());
  if (!folder) return;
  DeleteMatching(folder.get(), u"*.gam");
  DeleteMatching(folder.get(), u"*.sco");
}

CTitleScreen::CTitleScreen(HINSTANCE inst) : CAppScreen(inst) { defaultButton = IDB_TITLE_START; }

CTitleScreen::~CTitleScreen() { AppScreenDestroyButtons(buttons, 4); }

void CTitleScreen::SetBitmaps(CBitmapBank* bank) {
  // Bitmaps 5001 to 5008 form four normal and pressed pairs; OnInitDialog takes them from the
  // array, so they must be set before it runs.
  background = bank != nullptr ? bank->FindBitmap(5000, nullptr) : nullptr;
  AppScreenFindBitmaps(bank, 5001, bitmaps, 8);
}

void CTitleScreen::OnInitDialog(HWND hwnd) {
  const bool network = ValueExists(u"Portnum", nullptr);
  // Made in the order Start, Network, Tutorial, Exit.
  for (int i : {0, 1, 3, 2}) {
    const TitleButton& b = kTitleButtons[i];
    if (b.id == IDB_TITLE_NETWORK && !network) continue;
    buttons[i] = AppScreenButton(this, hwnd, b.rect, b.id, kButtonStyle, bitmaps[b.image], bitmaps[b.image + 1]);
  }
}

void CTitleScreen::OnCommand(HWND hwnd, WPARAM wParam) {
  const DWORD id = LOWORD(wParam);
  switch (id) {
    case IDB_TITLE_START:
    case IDB_TITLE_EXIT:
    case IDB_TITLE_TUTORIAL:
      AppScreenFinish(this, hwnd, static_cast<int32_t>(id));
      return;
    case IDB_TITLE_NETWORK:
      // Without "Portnum" no Network button was made, and the command is ignored.
      if (buttons[1] == nullptr) return;
      AppScreenRestorePosition(this, hwnd, 1);
      if (NetStart(hwnd)) {
        AppScreenFinish(this, hwnd, IDB_TITLE_NETWORK);
        return;
      }
      AppScreenRestorePosition(this, hwnd, 0);
      return;
    default:
      return;
  }
}

int32_t TitleScreenOpen(HWND mainWindow) {
  SwingCalibrateSpeed();
  SetWindowTextW(mainWindow, u"Zentrik Ulmex");
  TitleCheckDataVersion();
  // A screen that fails to open returns 0 before TurnBegin, though the version check has already
  // run.
  if (!AppScreenOpen(new CTitleScreen(g_hInstance), mainWindow, BMC_START)) return 0;
  TurnBegin(nullptr);
  return 1;
}
