// The load/save dialog: the four slots as framed text buttons over the bank's background and
// a Cancel button; a slot is loaded, or saved over, once the player has confirmed it.
#include <cstring>
#include <memory>

#include "library/maskedbitmap.h"
#include "library/mmfile.h"
#include "library/ssound.h"
#include "shell/appscreen.h"
#include "shell/banks.h"
#include "shell/mainwnd.h"
#include "shell/savegame.h"
#include "shell/shellcalls.h"
#include "shell/textbuttons.h"

namespace {

constexpr int kSlotId = 100;  // slot s is button 100 + s
constexpr int kCancelId = 200;
constexpr WORD kLoadBackground = 7000, kSaveBackground = 8000;
constexpr int kSlotX = 10, kSlotY = 35, kSlotPitch = 59, kSlotW = 220, kSlotH = 58;

// One dialog at a time.
struct LoadSaveDialog {
  int32_t open;
  int32_t save;
  SaveStateHookFn hook;
  ModalRunner runner;
  CPlainBitmap* background;
  ButtonBar bar;
  HWND slots[kSaveSlots];
  int32_t valid[kSaveSlots];
};
LoadSaveDialog g_dialog;

// Shows what a slot's file holds on its button; the slot stays "Empty" for a file that is
// missing, of another magic or cut short.
void FillSlot(int slot) {
  HWND button = g_dialog.slots[slot];
  MMFILE* s = SaveSlotOpen(slot, "rb");
  if (s == nullptr || button == nullptr) {
    if (s != nullptr) mmclose(s);
    return;
  }
  std::unique_ptr<SaveGameHeader> h(new SaveGameHeader());
  BYTE* logo = nullptr;
  BYTE* mask = nullptr;
  const int ok = SaveSlotReadHeader(s, h.get(), &logo, &mask);
  mmclose(s);
  std::unique_ptr<BYTE[]> logoOwned(logo), maskOwned(mask);
  if (!ok) return;
  g_dialog.valid[slot] = 1;
  if (!SaveGameCourseExists(*h)) SendMessageW(button, LSBM_DISABLE, 0, 0);
  SendMessageW(button, LSBM_SETTEXT, 0, reinterpret_cast<LPARAM>(h->longName));
  SendMessageW(button, LSBM_SETTEXT, 1, reinterpret_cast<LPARAM>(h->description));
  SendMessageW(button, LSBM_SETTEXT, 2, reinterpret_cast<LPARAM>(h->firstPlayer));
  if (h->logoSize != 0 && h->maskSize != 0) {
    CMaskedBitmap* thumbnail = new CMaskedBitmap();
    if (thumbnail->CreateFromBmp(logo, h->logoSize, mask, h->maskSize))
      SendMessageW(button, LSBM_SETIMAGE, 0, reinterpret_cast<LPARAM>(thumbnail));
    else
      delete thumbnail;
  }
}

void CreateControls(HWND hwnd) {
  for (int s = 0; s < kSaveSlots; ++s) {
    g_dialog.slots[s] = LSButtonCreate(g_dialog.runner.instance, hwnd, kSlotX, kSlotY + kSlotPitch * s, kSlotW, kSlotH,
                                       kSlotId + s, u"Empty", u"", u"", nullptr, g_dialog.background);
    g_dialog.valid[s] = 0;
    FillSlot(s);
  }
  if (ButtonBarInit(&g_dialog.bar, 1, g_dialog.runner.instance, hwnd, 230, 290, 3))
    ButtonBarAdd(&g_dialog.bar, kCancelId, u"Cancel");
}

void MessageText(HWND hwnd, const char* text, LPCWSTR caption) {
  WCHAR wide[64] = {};
  for (int i = 0; text[i] != 0 && i < 63; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  MessageBoxW(hwnd, wide, caption, MB_OK | MB_ICONEXCLAMATION);
}

// Loads a valid slot once confirmed; a failure is shown and the dialog stays open.
int SlotLoad(HWND hwnd, int slot) {
  if (!g_dialog.valid[slot]) return 0;
  if (MessageBoxW(hwnd, u"Sure to load ?", u"Load Game", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  if (const char* error = SaveGameLoad(slot, g_dialog.hook)) {
    MessageText(hwnd, error, u"Load Game");
    return 0;
  }
  ModalRunEnd(&g_dialog.runner, hwnd, 0);
  return 1;
}

// Saves into a slot (a valid one only once confirmed); a failure shows nothing and the dialog
// stays open with the old slot whole.
int SlotSave(HWND hwnd, int slot) {
  if (g_dialog.valid[slot] &&
      MessageBoxW(hwnd, u"Overwrite ?", u"Save Game", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  if (!SaveGameSave(slot, g_dialog.hook)) return 0;
  g_dialog.valid[slot] = 1;
  ModalRunEnd(&g_dialog.runner, hwnd, 1);
  return 1;
}

INT_PTR CALLBACK LoadSaveDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: {
      CBitmapBank* bank = g_dialog.runner.bank;
      g_dialog.background =
          bank != nullptr ? bank->FindBitmap(g_dialog.save ? kSaveBackground : kLoadBackground, nullptr) : nullptr;
      CreateControls(hwnd);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (g_dialog.background != nullptr) g_dialog.background->Draw(hdc, 0, 0);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_COMMAND: {
      if (!g_soundMutedSaved) SoundPlay(g_dialog.runner.instance, SND_CLICK);
      const int id = LOWORD(wParam);
      if (id >= kSlotId && id < kSlotId + kSaveSlots) {
        if (g_dialog.save)
          SlotSave(hwnd, id - kSlotId);
        else
          SlotLoad(hwnd, id - kSlotId);
      } else if (id == kCancelId) {
        ModalRunEnd(&g_dialog.runner, hwnd, 0);
      }
      return TRUE;
    }
    case WM_DESTROY:
      AppScreenDestroyButtons(g_dialog.slots, kSaveSlots);
      ButtonBarFree(&g_dialog.bar);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int32_t LoadSaveDialogRun(HINSTANCE instance, HWND parent, SaveStateHookFn hook, int32_t save) {
  if (g_dialog.open) return 0;
  std::memset(&g_dialog, 0, sizeof g_dialog);
  g_dialog.open = 1;
  g_dialog.save = save ? 1 : 0;
  g_dialog.hook = hook;
  if (!ModalRunInit(&g_dialog.runner, instance, parent, save ? BMC_SAVEGAME : BMC_LOADGAME)) {
    g_dialog.open = 0;
    return 0;
  }
  const int32_t result = ModalRun(&g_dialog.runner, LoadSaveDlgProc, reinterpret_cast<LPARAM>(&g_dialog.runner));
  ModalRunFree(&g_dialog.runner);
  g_dialog.open = 0;
  return result;
}
