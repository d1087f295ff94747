// The score-file and registry-record readers over any bytes: the input is split into a
// course score file, a longest-hit file, a "UDHS" value and a "UDST" value on a device
// root of its own; each is loaded and one record of each kind is made on top.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base.h"
#include "round/roundstate.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/settings.h"
#include "shell/stats.h"

namespace {

std::string g_root;

void PutFile(const std::string& rel, const uint8_t* data, size_t n) {
  std::ofstream(g_root + "/" + rel, std::ios::binary).write(reinterpret_cast<const char*>(data), long(n));
}

void PutValue(LPCWSTR name, const uint8_t* data, size_t n) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueExW(key, name, 0, REG_BINARY, data, DWORD(n));
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/fuzz-scores-XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  g_root = tmpl;
  std::atexit([] { std::system(("rm -rf '" + g_root + "'").c_str()); });
  plat::SetDeviceRoot(g_root);
  ::mkdir((g_root + "/Darudir").c_str(), 0777);
  HKEY key = nullptr;
  DWORD disposition = 0;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
  RegSetValueExW(key, u"NetworkUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Ann"), 8);
  RegCloseKey(key);
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  g_scoreCard.playerType[0] = PLAYER_LOCAL;
  RoundStateInit(&g_Round);
  RoundSetupPlayers();
  g_Round.currentPlayer = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four slices: the first four bytes give the lengths of the first three (x 16).
  if (size < 4) return 0;
  size_t pos = 4, len[4];
  for (int i = 0; i < 3; ++i) {
    len[i] = std::min<size_t>(size_t(data[i]) * 16, size - pos);
    pos += len[i];
  }
  len[3] = size - pos;
  const uint8_t* p = data + 4;
  PutFile("Darudir/links.sco", p, len[0]);
  PutFile("Darudir/golfscore.sco", p + len[0], len[1]);
  PutValue(u"UDHS", p + len[0] + len[1], len[2]);
  PutValue(u"UDST", p + len[0] + len[1] + len[2], len[3]);

  ScoreResetImages();
  g_currentCourse.serial = WORD(data[3]);
  ScoreLoadCourseFile(u"links", 72);
  ScoreLoadLongestHits();
  ScoreHistoryAddRound(u"Ann", 70 + data[3] % 20);
  ScoreRecordBestRound(u"Ann", 70 + data[3] % 20);
  ScoreRecordLongestHit(u"Ann", 100 + data[3]);
  HoleStatsBlock block = {};
  block.holes[0] = data[3];
  StatsRecordHole(STAT_HOLE, &block, 0, 1, data[2] & 3, float(data[1]));
  // The wipe may have taken the key's values: put the user back for the next run.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    RegSetValueExW(key, u"NetworkUser", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Ann"), 8);
    RegCloseKey(key);
  }
  return 0;
}
