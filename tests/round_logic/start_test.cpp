// The play screen's set-up and start against a device root: install folder, "Log", the
// texture pack and "Screen".
#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"
#include "renderer/texture.h"
#include "renderer/util.h"
#include "round/playscreen.h"
#include "shell/settings.h"
#include "tests/common/device_root.h"
#include "tests/round_logic/windowfixture.h"
#include "tools/assetlib/texwrite.h"

namespace {

// SetUp leaves a device root, a main window on the driven clock and the install folder in the
// registry, so a test can call GameInit first. Values and files a test needs beyond these must be
// written before the call that reads them.
class StartTest : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    hwnd_ = roundtest::OpenMainWindow(u"RoundTestStart", roundtest::PlainWndProc);
    ASSERT_NE(hwnd_, nullptr);
    roundtest::SetGameValue(u"InstallDir", u"\\Darudir\\");
  }
  void TearDown() override {
    TxiFreeAll();
    // The trace flags are globals that outlive a test, and the test without "Log" expects to find
    // them 0.
    g_TraceFlags[0] = g_TraceFlags[1] = 0;
    roundtest::CloseMainWindow(hwnd_);
    DeviceRoot::TearDown();
  }
  // The file goes into the folder that InstallDir names, with a full palette of 256 entries and
  // one texture.
  void PutTexturePack() {
    assetlib::PackedTextureImage image;
    image.palette.resize(256, {10, 20, 30});
    image.textures = {assetlib::SolidTexture("wall", 8, 3)};
    const packlib::Bytes pack = assetlib::WriteTexturePack(image);
    Put("Darudir/tex8s.pkb", std::string(pack.begin(), pack.end()));
  }
  bool QuitPosted() {
    MSG msg;
    // PM_REMOVE takes the quit message out of the queue, so a second call does not report the same
    // quit again.
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }
  bool BoxShown(const std::u16string& text) {
    for (const auto& box : plat::testing::MessageBoxes())
      if (box.text == text) return true;
    return false;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(StartTest, InitTakesTheInstallFolderAndTheLogSwitch) {
  roundtest::SetGameValue(u"Log", u"1");
  ASSERT_EQ(GameInit(hwnd_), 1);
  EXPECT_EQ(std::u16string(g_DataDir), u"\\Darudir\\");
  EXPECT_EQ(g_TraceFlags[0], 1);
  EXPECT_EQ(g_TraceFlags[1], 1);
  EXPECT_EQ(g_hwndMain, hwnd_);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(StartTest, WithoutLogTheTraceStaysOffAndNothingQuits) {
  ASSERT_EQ(GameInit(hwnd_), 1);
  EXPECT_EQ(g_TraceFlags[0], 0);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(StartTest, AMissingScreenValueStopsThePlayScreen) {
  ASSERT_EQ(GameInit(hwnd_), 1);
  // With the pack in place, "Screen" is the one thing this start lacks, so the box must name it.
  PutTexturePack();
  EXPECT_EQ(GameStart(), 0);
  EXPECT_TRUE(BoxShown(u"Can't Find Ulmex3D Data [Screen]"));
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(g_CourseView.active, 0);
}

TEST_F(StartTest, AMissingTexturePackStopsThePlayScreen) {
  ASSERT_EQ(GameInit(hwnd_), 1);
  // The reverse case: "Screen" is set and no pack is written.
  roundtest::SetGameValue(u"Screen", u"1");
  EXPECT_EQ(GameStart(), 0);
  EXPECT_TRUE(BoxShown(u"Can't Load Textures"));
}

}  // namespace
