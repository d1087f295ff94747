// The launcher opens the install page once and ends by itself.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "appframe/appframe.h"
#include "platform/desktop/desktop.h"
#include "platform/testing.h"
#include "tests/common/device_root.h"

// Drives the launcher in two ways: inside this process, on the test clock, and as a separate
// program started through the shell. Both read back the launch log named by OX_LAUNCH_LOG, where
// each opened page leaves one ShellExecute record. The in-process test sets that variable before
// InitInstance and clears it at the end.
class Quarn : public DeviceRoot {};

TEST_F(Quarn, DialogShowsOpensThePageAndClosesAfterTenMilliseconds) {
  plat::testing::Begin();
  std::string log = root_ + "/inproc.log";
  ::setenv("OX_LAUNCH_LOG", log.c_str(), 1);
  ASSERT_TRUE(AfxWinInit((HINSTANCE)GetModuleHandleW(u"quarn"), u""));
  EXPECT_NE(LoadIconW(GetModuleHandleW(u"quarn"), MAKEINTRESOURCEW(128)), nullptr);
  // An ASSERT inside the callback leaves only the callback, so this flag tells the test that it
  // ran and found a window.
  bool seen = false;
  plat::testing::At(5, [&] {
    HWND dlg = GetForegroundWindow();
    ASSERT_NE(dlg, nullptr);
    seen = true;
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(GetWindow(dlg, GW_CHILD), nullptr);  // no controls
    EXPECT_EQ(GetWindowTextLengthW(dlg), 0);       // no caption
    EXPECT_EQ(plat::LaunchRecords().size(), 1u);  // opened while the dialog is up
    EXPECT_TRUE(plat::testing::SavePng(plat::testing::TempDir() + "/quarn_dialog.png"));
  });
  // Returns only once the dialog has closed, so the check set for 5 ms runs inside this call.
  EXPECT_FALSE(AfxGetApp()->InitInstance());  // the program ends with its dialog
  EXPECT_TRUE(seen);
  EXPECT_EQ(plat::testing::Now(), 10u);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  auto records = plat::LaunchRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "ShellExecute\topen\thttp://www.zentrik.example/ulmexinstall/step1.html\t");
  ::unsetenv("OX_LAUNCH_LOG");
}

TEST_F(Quarn, OpensTheInstallPageOnceAndEnds) {
  std::string log = root_ + "/launch.log";
  std::string cmd = "OX_BACKEND=headless OX_LAUNCH_LOG='" + log + "' OX_DESKTOP_ROOT='" + root_ + "/desk' " +
                    OX_QUARN + " --device-root='" + root_ + "' >/dev/null 2>&1";
  // Both runs share one log that is never cleared: run 1 must leave one line and run 2 two, so a
  // second record from either run shows up.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    int status = std::system(cmd.c_str());
    // A program killed by a signal has no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string line = "ShellExecute\topen\thttp://www.zentrik.example/ulmexinstall/step1.html\t\n";
    std::string expected;
    for (int i = 0; i < run; ++i) expected += line;
    EXPECT_EQ(text, expected);
  }
}
