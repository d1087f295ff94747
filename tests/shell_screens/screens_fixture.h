// The game installed on a fresh device root from the build's data, the main window started
// and the screens read through their dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/bitmapmanager.h"
#include "library/registry.h"
#include "platform/testing.h"
#include "round/playscreen.h"
#include "shell/banks.h"
#include "shell/gamecommand.h"
#include "shell/infopanel.h"
#include "shell/mainwnd.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/latermodules.h"
#include "tools/gamedata/install.h"

class ScreensTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    gamedata::InstallOptions o;
    o.deviceRoot = root_;
    o.dataDir = OX_GAMEDATA_DIR;
    o.speed = "100";
    std::string error;
    ASSERT_TRUE(gamedata::InstallGame(o, &error)) << error;
    plat::testing::Begin();
    SIPINFO sip = {};  // the input panel down, whatever an earlier test left
    sip.cbSize = sizeof sip;
    ShellInputPanelInfo(SPI_SETSIPINFO, 0, &sip, 0);
    latermodules::Clear();
    latermodules::NetStartAnswer() = 0;
    g_soundMuted = 1;
  }
  void TearDown() override {
    if (g_hwndScreen != nullptr && IsWindow(g_hwndScreen)) DestroyWindow(g_hwndScreen);
    g_hwndScreen = nullptr;
    GameEnd();
    GameControlsDestroy();
    if (g_hwndMain != nullptr && IsWindow(g_hwndMain)) DestroyWindow(g_hwndMain);
    g_hwndMain = nullptr;
    g_appMode = APPMODE_SCREENS;
    BankReleaseAll();
    DeviceRoot::TearDown();
  }
  // The main window, its first command handled: the title is up.
  void Start() {
    ASSERT_EQ(MainStartUp(nullptr, registered_ ? reinterpret_cast<HINSTANCE>(1) : nullptr, SW_SHOW), 1);
    registered_ = true;
    plat::testing::RunFor(50);
  }
  // A tap at a point of the open screen's client area (screens sit below the task bar).
  static void TapAt(int x, int y) {
    POINT p = {x, y};
    if (g_hwndScreen != nullptr) ClientToScreen(g_hwndScreen, &p);
    plat::testing::Tap(p.x, p.y);
    plat::testing::RunFor(50);
  }
  template <class T>
  static T* Screen() {
    return dynamic_cast<T*>(AppScreenOf(g_hwndScreen));
  }
  // The ids of the screen's visible image buttons.
  static std::vector<int> VisibleButtons() {
    std::vector<int> ids;
    for (const auto& w : plat::testing::WindowTree())
      if (w.parent == g_hwndScreen && w.cls == u"Zentrik_Button_Control" && w.visible) ids.push_back(w.id);
    return ids;
  }
  // The centre of a control in its screen's client area.
  static POINT ClientCentre(int id) {
    POINT p = plat::testing::CenterOf(GetDlgItem(g_hwndScreen, id));
    ScreenToClient(g_hwndScreen, &p);
    return p;
  }
  static bool BankLoaded(DWORD id) {
    CBitmapBank* b = BankFind(id);
    return b != nullptr && b->count > 0;
  }
  static void SetString(LPCWSTR name, const std::u16string& v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD((v.size() + 1) * 2));
    RegCloseKey(key);
  }
  static void DeleteValue(LPCWSTR name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
  static bool HasValue(LPCWSTR name) {
    DWORD size = 0;
    BYTE* v = RegReadValue(HKEY_LOCAL_MACHINE, kGameRegKey, name, nullptr, &size);
    delete[] v;
    return v != nullptr;
  }
  void Shot(const std::string& name) {
    const std::string path = plat::testing::TempDir() + "/" + name;
    ASSERT_TRUE(plat::testing::SavePng(path));
    std::printf("screenshot: %s\n", path.c_str());
  }
  static inline bool registered_ = false;
};
