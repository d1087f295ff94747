// A device root with the game's key and an empty install folder, the score images
// emptied and the driven clock started.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/registry.h"
#include "platform/testing.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/tutorial.h"
#include "tests/shell_records/device_root.h"

class ScoresRoot : public ShellRoot {
 protected:
  void SetUp() override {
    ShellRoot::SetUp();
    plat::testing::Begin();
    ::mkdir((root_ + "/Darudir").c_str(), 0777);
    ScoreResetImages();
    g_hiScoreOff = 0;
    g_tutorialMode = 0;
    g_currentCourse.serial = 7;
  }
  void TearDown() override {
    ScoreResetImages();
    plat::SetDeviceRoot("");
    ShellRoot::TearDown();
  }
  void SetUser(LPCWSTR name) { SetString(HKEY_LOCAL_MACHINE, kGameRegKey, u"NetworkUser", name); }
  // A registry value of the game's key; empty when missing.
  static std::vector<uint8_t> Value(LPCWSTR name) {
    DWORD type = 0, size = 0;
    BYTE* raw = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, name, &type, &size);
    std::vector<uint8_t> out(raw, raw + (raw ? size : 0));
    delete[] raw;
    return out;
  }
  static std::vector<CourseBestEntry> Bests(LPCWSTR name) {
    const std::vector<uint8_t> raw = Value(name);
    std::vector<CourseBestEntry> out(raw.size() / sizeof(CourseBestEntry));
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(CourseBestEntry));
    return out;
  }
  static void PutBests(LPCWSTR name, const std::vector<CourseBestEntry>& entries) {
    SetValue(HKEY_LOCAL_MACHINE, kGameRegKey, name, REG_BINARY, entries.data(),
             DWORD(entries.size() * sizeof(CourseBestEntry)));
  }
};
