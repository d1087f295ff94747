// The tutorial player. The script is 8-bit text of CR LF lines: steps start with a header
// "[STEP n]" and hold commands up to END or OVER; see tools/courses/tutor.txt.
#include "shell/tutorial.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "library/bitmapbutton.h"
#include "library/mmfile.h"
#include "renderer/geomquery.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "round/swing.h"
#include "round/upcalls.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"

TutorialInfo g_tutorial = {nullptr, 0, nullptr, 0, 1, nullptr, nullptr, 0, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}, -1, 0};

namespace {

constexpr char kBlanks[] = " \t\r\n";
constexpr char kBlanksAndCommas[] = " \t\r\n,";

// One line ending in CR LF, both kept, at most capacity - 1 bytes: the rest of a longer line
// is the next line. 0 at the end of the script.
int32_t ReadLine(MMFILE* stream, char* line, int32_t capacity) {
  int32_t n = 0;
  while (n < capacity - 1) {
    const int c = mmgetc(stream);
    if (c < 0) break;
    line[n++] = char(c);
    if (c == '\n' && n >= 2 && line[n - 2] == '\r') break;
  }
  line[n] = 0;
  return n > 0;
}

// The n-th token of line as a number read like atoi (a missing or non-number token reads 0;
// values beyond 32 bits saturate).
int32_t Number(const char* line, int n, const char* delimiters) {
  const char* token = UtilGetToken(line, n, delimiters);
  if (token == nullptr) return 0;
  const long long v = std::strtoll(token, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// The first word of line, whole (a token holds what any line can); false for a blank line.
struct Word {
  char text[kTokenBufferSize];
};
bool FirstWord(const char* line, Word* word) {
  const char* w = UtilGetWord(line, 0);
  if (w == nullptr) return false;
  std::memcpy(word->text, w, std::strlen(w) + 1);
  return true;
}

// Reads on to the next step header: the line's part before any "[" or "]" holds the word
// "STEP" and the step number. False when the script ends first.
bool FindHeader(TutorialInfo* t) {
  char line[kTutorialTextLine];
  while (ReadLine(t->stream, line, sizeof line)) {
    const char* first = UtilGetToken(line, 0, "[]");
    if (first == nullptr) continue;
    char part[kTokenBufferSize];
    std::memcpy(part, first, std::strlen(first) + 1);
    Word word;
    if (!FirstWord(part, &word) || std::strcmp(word.text, "STEP") != 0) continue;
    t->step = Number(part, 1, kBlanks);
    return true;
  }
  return false;
}

// Appends an 8-bit text line to the step's text, cut at the buffer's end.
void AppendText(TutorialInfo* t, const char* line) {
  const WCHAR* wide = C_to_W(line);
  if (wide == nullptr) return;
  int32_t n = 0;
  while (n < kTutorialTextChars - 1 && t->text[n]) ++n;
  for (int32_t i = 0; wide[i] && n < kTutorialTextChars - 1; ++i) t->text[n++] = wide[i];
  t->text[n] = 0;
}

// The lines after TEXTBEGIN up to a line whose first word is TEXTEND, or the script's end.
void ReadTextBlock(TutorialInfo* t) {
  char line[kTutorialTextLine];
  while (ReadLine(t->stream, line, sizeof line)) {
    Word word;
    if (FirstWord(line, &word) && std::strcmp(word.text, "TEXTEND") == 0) return;
    AppendText(t, line);
  }
}

// The panel's text control set and repainted at once.
void SetPanelText(HWND dialog, LPCWSTR text) {
  if (dialog == nullptr) return;
  SetDlgItemTextW(dialog, IDC_TUTORIAL_TEXT, text ? text : u"");
  if (HWND control = GetDlgItem(dialog, IDC_TUTORIAL_TEXT)) {
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
  }
}

void ShowText(TutorialInfo* t) { SetPanelText(t->dialog, t->text); }

enum StepResult { STEP_FAILED, STEP_DONE };

// Finds the next header and runs its commands up to END or OVER.
StepResult RunStep(TutorialInfo* t) {
  if (!FindHeader(t)) return STEP_FAILED;
  t->over = 0;
  t->text[0] = 0;
  t->nextEnabled = 1;
  t->inputRectSet = 0;
  t->texture = -1;
  t->pending = 0;
  char line[kTutorialCommandLine];
  while (ReadLine(t->stream, line, sizeof line)) {
    Word w;
    if (!FirstWord(line, &w)) continue;
    const char* word = w.text;
    if (std::strcmp(word, "END") == 0) return STEP_DONE;
    if (std::strcmp(word, "OVER") == 0) {
      t->over = 1;
      return STEP_DONE;
    }
    if (std::strcmp(word, "CLEARTEXT") == 0) {
      t->text[0] = 0;
    } else if (std::strcmp(word, "TEXTBEGIN") == 0) {
      ReadTextBlock(t);
    } else if (std::strcmp(word, "REFRESHTEXT") == 0) {
      ShowText(t);
    } else if (std::strcmp(word, "HIDE") == 0) {
      if (t->dialog) ShowWindow(t->dialog, SW_HIDE);
    } else if (std::strcmp(word, "SHOW") == 0) {
      if (t->dialog) ShowWindow(t->dialog, SW_SHOW);
    } else if (std::strcmp(word, "MODE") == 0) {
      g_tutorialMode = Number(line, 1, kBlanks);
    } else if (std::strcmp(word, "POSTNEXT") == 0) {
      if (t->dialog) PostMessageW(t->dialog, WM_COMMAND, IDC_TUTORIAL_NEXT, 0);
    } else if (std::strcmp(word, "POSTMESSAGE") == 0) {
      t->pending = Number(line, 1, kBlanks);
    } else if (std::strcmp(word, "SENDMESSAGE") == 0) {
      const int32_t value = Number(line, 1, kBlanks);
      if (t->target) SendMessageW(t->target, t->targetMessage, WPARAM(uint32_t(value)), 0);
      // The receiver may have run a loop in which the tutorial was closed.
      if (t->stream == nullptr) return STEP_FAILED;
    } else if (std::strcmp(word, "INPUTRECT") == 0) {
      t->inputRect = {Number(line, 1, kBlanksAndCommas), Number(line, 2, kBlanksAndCommas),
                      Number(line, 3, kBlanksAndCommas), Number(line, 4, kBlanksAndCommas)};
      t->inputRectSet = 1;
    } else if (std::strcmp(word, "DRAWTEXTURE") == 0) {
      const char* name = UtilGetToken(line, 1, kBlanksAndCommas);
      t->texture = name ? TxiFindTexture(HashName(name)) : -1;
      for (int i = 0; i < 4; ++i) t->textureRect[i] = Number(line, 2 + i, kBlanksAndCommas);
    } else if (std::strcmp(word, "NEXTDISABLE") == 0) {
      t->nextEnabled = 0;
    }
  }
  return STEP_FAILED;
}

void FreeScript(TutorialInfo* t) {
  if (t->dialog) DestroyWindow(t->dialog);
  t->dialog = nullptr;
  if (t->stream) mmclose(t->stream);
  t->stream = nullptr;
  delete[] t->text;
  t->text = nullptr;
  t->texture = -1;
  t->inputRectSet = 0;
  t->pending = 0;
}

// The panel's controls in dialog units of its 151 x 80 template, placed over the width and
// height the panel takes, whatever the font's units.
struct PanelItem {
  int id, x, y, cx, cy;
};
constexpr PanelItem kPanelItems[] = {
    {IDC_TUTORIAL_TEXT, 1, 1, 136, 60}, {IDC_TUTORIAL_NEXT, 64, 62, 36, 11}, {IDC_TUTORIAL_QUIT, 102, 62, 35, 11}};
constexpr int kPanelUnitsX = 151, kPanelUnitsY = 80;

void PlacePanelItems(HWND dialog, int width, int height) {
  for (const PanelItem& item : kPanelItems) {
    const int left = item.x * width / kPanelUnitsX, top = item.y * height / kPanelUnitsY;
    const int right = (item.x + item.cx) * width / kPanelUnitsX, bottom = (item.y + item.cy) * height / kPanelUnitsY;
    if (HWND control = GetDlgItem(dialog, item.id)) MoveWindow(control, left, top, right - left, bottom - top, FALSE);
  }
}

HBRUSH PanelBrush() {
  static HBRUSH brush = CreateSolidBrush(kTutorialPanelColour);
  return brush;
}

}  // namespace

void TutorialSetTarget(TutorialInfo* tutorial, HWND window, UINT message) {
  tutorial->target = window;
  tutorial->targetMessage = message;
}

int32_t TutorialNextStep(TutorialInfo* t) {
  if (t == nullptr || t->stream == nullptr || t->text == nullptr || t->running) return TUTORIAL_NO_STEP;
  t->running = 1;
  const StepResult result = RunStep(t);
  t->running = 0;
  if (result != STEP_DONE || t->stream == nullptr) return TUTORIAL_NO_STEP;
  ShowText(t);
  if (t->dialog) EnableWindow(GetDlgItem(t->dialog, IDC_TUTORIAL_NEXT), !t->over && t->nextEnabled);
  if (t->pending) {
    if (t->target) PostMessageW(t->target, t->targetMessage, WPARAM(uint32_t(t->pending)), 0);
    t->pending = 0;
  }
  return TUTORIAL_STEP_RAN;
}

int32_t TutorialOpen(TutorialInfo* t, LPCWSTR path, int32_t firstStep) {
  if (t->stream) FreeScript(t);
  MMFILE* stream = mmopen(path, "rb");
  if (stream == nullptr) return 0;
  t->stream = stream;
  t->step = firstStep - 1;
  t->text = new (std::nothrow) WCHAR[kTutorialTextChars]();
  t->running = 0;
  if (t->text == nullptr) {
    FreeScript(t);
    return 0;
  }
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetModuleHandleW(u"ostrilan2"));
  t->dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_TUTORIAL), g_hwndMain, TutorialPanelProc,
                                 reinterpret_cast<LPARAM>(t));
  if (t->dialog == nullptr || TutorialNextStep(t) != TUTORIAL_STEP_RAN) {
    FreeScript(t);
    return 0;
  }
  ShowWindow(t->dialog, SW_SHOW);
  return 1;
}

void TutorialClose(TutorialInfo* t) {
  const bool open = t->stream != nullptr || t->dialog != nullptr;
  FreeScript(t);
  g_tutorialMode = 0;
  if (open && t->target) PostMessageW(t->target, t->targetMessage, GCMD_TUTORIAL_END, LPARAM(t->step));
}

void TutorialStart() {
  if (g_tutorialMode != 0) return;
  WCHAR path[kDataDirMax + 16];
  StrFormatW(path, u"%stutor.txt", g_DataDir);
  g_tutorialMode = 1;
  g_tutorialActive = 3;
  TutorialSetTarget(&g_tutorial, g_hwndMain, WM_GAME_COMMAND);
  if (!TutorialOpen(&g_tutorial, path, 1)) {
    MessageBoxW(g_hwndMain, u"Tutorial File Error", u"Error", MB_OK);
    g_tutorialMode = 0;
    g_tutorialActive = 0;
    PostMessageW(g_hwndMain, WM_GAME_COMMAND, GCMD_TITLE_KEEP, 0);
  }
}

void TutorialAdvance() { TutorialNextStep(&g_tutorial); }

int32_t TutorialFilterInput(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_tutorialMode != 2 && g_tutorialMode != 3) return 1;
  TutorialInfo* t = &g_tutorial;
  if (message == WM_LBUTTONDOWN) {
    const POINT p = {LONG(LOWORD(lParam)), LONG(HIWORD(lParam))};
    if (t->inputRectSet && t->dialog && PtInRect(&t->inputRect, p))
      PostMessageW(t->dialog, WM_COMMAND, IDC_TUTORIAL_NEXT, 0);
    return 0;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    // The swing-mode buttons count as a tap at their place on the bar.
    if (id >= 1000 && id <= 1002 && g_hwndMain) PostMessageW(g_hwndMain, WM_LBUTTONDOWN, 0, MAKELPARAM(160, 280));
    return 0;
  }
  return 1;
}

void TutorialSetText(LPCWSTR text) { SetPanelText(g_tutorial.dialog, text); }

int32_t TutorialGetPicture(int32_t* texture, RECT* rect) {
  const TutorialInfo& t = g_tutorial;
  if (g_tutorialMode == 0 || t.stream == nullptr || t.texture < 0 || t.texture >= g_TextureCount) return 0;
  const int64_t x = t.textureRect[0], y = t.textureRect[1];
  const int64_t right = x + t.textureRect[2], bottom = y + t.textureRect[3];
  auto clamp = [](int64_t v) { return LONG(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
  *texture = t.texture;
  *rect = {clamp(x), clamp(y), clamp(right), clamp(bottom)};
  return rect->right > rect->left && rect->bottom > rect->top;
}

INT_PTR CALLBACK TutorialPanelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TutorialInfo* t = reinterpret_cast<TutorialInfo*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      t = reinterpret_cast<TutorialInfo*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      RECT client = {0, 0, 240, 0};
      if (t && t->target) GetClientRect(t->target, &client);
      const int width = client.right - client.left;
      SetWindowPos(dialog, nullptr, 0, 0, width, kTutorialPanelHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      PlacePanelItems(dialog, width, kTutorialPanelHeight);
      SetDlgItemTextW(dialog, IDC_TUTORIAL_NEXT, u"Next");
      SetDlgItemTextW(dialog, IDC_TUTORIAL_QUIT, u"Quit");
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(dc, &r, PanelBrush());
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), kTutorialPanelColour);
      return reinterpret_cast<INT_PTR>(PanelBrush());
    case WM_COMMAND:
      if (t == nullptr) return FALSE;
      if (LOWORD(wParam) == IDC_TUTORIAL_NEXT) {
        // Next also ends a swing lesson still waiting for taps.
        g_swingLessonQuit = 1;
        TutorialNextStep(t);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_TUTORIAL_QUIT) {
        g_swingLessonQuit = 1;
        TutorialClose(t);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
