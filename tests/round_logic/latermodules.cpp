#include "tests/round_logic/latermodules.h"

#include <cstdio>
#include <string>

#include "round/statusstrip.h"
#include "round/swing.h"
#include "shell/appround.h"
#include "shell/menubar.h"
#include "shell/scoreboard.h"
#include "shell/scorefiles.h"
#include "shell/shellcalls.h"
#include "shell/stats.h"
#include "shell/tutorial.h"
#include "round/upcalls.h"

namespace latermodules {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void Clear() { Calls().clear(); }
int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : Calls())
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

int& NetStartAnswer() {
  static int answer = 0;
  return answer;
}

void Record(const char* name, long a, long b) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %ld %ld", name, a, b);
  Calls().push_back(line);
}

std::string Narrow(const char16_t* text) {
  std::string s;
  for (int i = 0; text && text[i]; ++i) s += char(text[i]);
  return s;
}

}  // namespace latermodules

using latermodules::Narrow;
using latermodules::Record;

int32_t g_tutorialMode = 0;

void TutorialSetText(LPCWSTR text) { latermodules::Calls().push_back("TutorialSetText " + Narrow(text)); }
// One longest hit, "Ann" 287 yards, in the records' five 36-byte entries.
const TopFiveEntry* ScoreGetLongestHits() {
  alignas(4) static unsigned char table[5 * 36] = {'A', 0, 'n', 0, 'n', 0};
  table[32] = 287 & 0xFF;
  table[33] = 287 >> 8;
  return reinterpret_cast<const TopFiveEntry*>(table);
}

int ScoreboardShow(HINSTANCE, HWND, int mode) {
  Record("ScoreboardShow", mode);
  return 1;
}
void CongratulationsShow(HINSTANCE, HWND) { Record("CongratulationsShow"); }
void ScoreRecordRound() { Record("ScoreRecordRound"); }
void StatsRecordHole(int32_t code, const void*, int32_t tour, int32_t hole, int32_t putts, float drive) {
  char line[96];
  std::snprintf(line, sizeof line, "StatsRecordHole %d %d %d %d %.1f", code, tour, hole, putts, double(drive));
  latermodules::Calls().push_back(line);
}
int ScoreRecordLongestHit(LPCWSTR name, int yards) {
  latermodules::Calls().push_back("ScoreRecordLongestHit " + Narrow(name) + " " + std::to_string(yards));
  return 0;
}
void TutorialAdvance() { Record("TutorialAdvance"); }



int32_t TutorialFilterInput(UINT, WPARAM, LPARAM) { return 1; }
int32_t LoadSaveDialogRun(HINSTANCE, HWND, SaveStateHookFn, int32_t save) {
  Record("LoadSaveDialogRun", save);
  return 0;
}
int32_t SaveStateHook(int32_t isSave, MMFILE*, void*) {
  Record("SaveStateHook", isSave);
  return 0;
}
void AboutBoxShow(HINSTANCE, HWND) { Record("AboutBoxShow"); }
void ChatInputShow(HINSTANCE, HWND) { Record("ChatInputShow"); }
