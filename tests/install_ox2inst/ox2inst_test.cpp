// The install library, loaded by name and called as the installer calls it:
// the connection wait with its dialogs, the device preparation, programs and
// the install page; and its animation and state rules directly.
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <memory>

#include "install/ox2inst/ox2inst.h"
#include "tests/install_ox2inst/game_key.h"
#include "platform/desktop/drivers.h"
#include "platform/media.h"
#include "platform/testing.h"
#include "tests/desktop_platform/desktop_fixture.h"

namespace {

// Room for the 350-pixel dialogs.
const bool kScreen = (plat::screen::SetSize(640, 480), true);

// Text by which the tests find the wait dialog; the template must carry the same title.
const char16_t kWaitTitle[] = u"Trying To Connect Mobile Device...";

// Colours of the pictures: the docked device's title screen (sky) and the
// moving device's blank screen, each 20 pixels into the device.
constexpr COLORREF kTitleSky = RGB(0x78, 0xB8, 0xF0);
constexpr COLORREF kBlankScreen = RGB(0x5A, 0x6A, 0x5E);
constexpr COLORREF kLightGrey = RGB(0xC0, 0xC0, 0xC0);

// Allows each channel to differ by up to 8, so 0x78 matches 0x80 but not 0x81. The int parameters
// keep the subtraction signed.
bool Near(COLORREF a, COLORREF b) {
  auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// The screen colour at a point of the canvas of a dialog.
COLORREF CanvasPixel(HWND dlg, int x, int y) {
  // Canvas coordinates are shifted into the dialog's client area first and then to the screen,
  // because Pixel reads the screen and the dialog may stand anywhere on it.
  POINT p = {CONNECT_CANVAS_X + x, CONNECT_CANVAS_Y + y};
  ClientToScreen(dlg, &p);
  return plat::testing::Pixel(p.x, p.y);
}

}  // namespace

// Loads the install library by name and calls its exports on a driven clock, so tests can check
// durations to the millisecond. Callbacks set with At run while an export is still busy with its
// dialog, which is how a test looks at or taps a window in the middle of a call.
class Ox2inst : public DesktopRoots {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the launch log path below is built from its desk_
    // folder.
    DesktopRoots::SetUp();
    ASSERT_TRUE(kScreen);
    plat::testing::Begin();
    plat::clock::SetDriven(true);
    plat::SetLibraryDir(OX_INSTALL_LIBRARY_DIR);
    ::setenv("OX_LAUNCH_LOG", (desk_ + "/launch.log").c_str(), 1);
    // The splash test expects exactly one sound, so sounds from earlier tests must not be counted.
    plat::media::ClearPlayed();
  }
  void TearDown() override {
    ::unsetenv("OX_LAUNCH_LOG");
    plat::SetLibraryDir("");
    DesktopRoots::TearDown();
  }
  // A failed call is reported without ending the test, so the result starts at -1 to give callers
  // a defined value.
  int Call(const char* exportName, const char* text = "") {
    int r = -1;
    std::string error;
    EXPECT_TRUE(plat::drivers::CallInstallExport("ox2inst", exportName, nullptr, text, &r, &error)) << error;
    return r;
  }
  // Saves a picture for viewing; the test fails if it cannot be written, but the picture is not
  // compared with anything.
  void Shoot(const char* name) {
    std::string path = plat::testing::TempDir() + "/" + name;
    EXPECT_TRUE(plat::testing::SavePng(path)) << path;
  }

  // The game key on the device with string and number values.
  void SetText(const char16_t* name, const std::u16string& text) {
    // Registry sizes are in bytes: two per UTF-16 unit plus two for the terminator, so "1" is
    // stored as 4 bytes.
    WithGameKey([&](HKEY k) {
      RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() * 2 + 2));
    });
  }
  void SetNumber(const char16_t* name, DWORD v) {
    WithGameKey([&](HKEY k) { RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4); });
  }

  // An older version on the device: the game folder, a folder beside it, a
  // system file, and the installer's values.
  void OlderInstall(DWORD version) {
    Put("Darudir/ostrilan2.exe", "program");
    Put("Darudir/control.bmc", "bank");
    Put("Darudir/1.gam", "saved");
    Put("Darudir/ulmex.isv", "isv");
    Put("Darudir/Old/keep.crs", "in a subfolder");
    Put("Other/notes.txt", "beside");
    Put("Windows/ulmex.cab", "system");
    SetNumber(u"VER", version);
    SetText(u"InstlDir", u"\\Darudir\\");
    SetText(u"IsvFile", u"\\Darudir\\ulmex.isv");
    // This path starts with the game folder but leads out of it, to \Other\notes.txt. The prepare
    // test uses it to show that a listed file is judged by where it really lies.
    SetText(u"CmdFile", u"\\Darudir\\..\\Other\\notes.txt");
    SetText(u"CabFile", u"\\Windows\\ulmex.cab");
    SetText(u"Sound", u"1");
  }
};

// In this table the states with the 2 bit set, 3 and 7, count as connected, and a state of exactly
// 1 as cancelled. The others fail, including 5, 9 and 13, which also have the lowest bit set.
TEST(Ox2instRules, StateMapping) {
  struct Case {
    LONG state;
    int result;
  } cases[] = {{1, CONNECT_WAIT_CANCELLED}, {3, CONNECT_WAIT_CONNECTED}, {5, CONNECT_WAIT_FAILED},
               {9, CONNECT_WAIT_FAILED},    {0, CONNECT_WAIT_FAILED},    {7, CONNECT_WAIT_CONNECTED},
               {13, CONNECT_WAIT_FAILED}};
  for (const Case& c : cases) EXPECT_EQ(GetConnectWaitResult(c.state), c.result) << c.state;
}

TEST(Ox2instRules, CradleAnimationSlidesThenDocksWhenConnected) {
  struct Case {
    // Each frame moves the device 1 left and 2 down from (35, 0): frame 7 gives 35 - 7 = 28 and 2
    // * 7 = 14. From frame 20 it rests at (15, 40), and a negative frame counts as frame 0.
    int frame;
    LONG x, y;
  } cases[] = {{0, 35, 0}, {1, 34, 2}, {7, 28, 14}, {19, 16, 38}, {20, 15, 40}, {25, 15, 40}, {-3, 35, 0}};
  for (const Case& c : cases) {
    POINT p = MovingDevicePosition(c.frame);
    EXPECT_EQ(p.x, c.x) << c.frame;
    EXPECT_EQ(p.y, c.y) << c.frame;
  }
  EXPECT_EQ(CONNECT_CANVAS_X, 75);
  EXPECT_EQ(CONNECT_CANVAS_Y, -1);
  // Not docked: past frame 30 the slide starts over; docked: it reports the end.
  auto a = std::make_unique<ConnectAnimation>();
  // The limit itself is still a valid frame: 29 + 1 = 30 stays, and the next step wraps to 0. When
  // docked, 30 + 2 = 32 passes the limit, the call returns true and the frame is not reset.
  a->frame = 29;
  EXPECT_FALSE(AdvanceConnectAnimation(a.get(), 1));
  EXPECT_EQ(a->frame, 30);
  EXPECT_FALSE(AdvanceConnectAnimation(a.get(), 1));
  EXPECT_EQ(a->frame, 0);
  a->frame = 29;
  a->docked = TRUE;
  EXPECT_FALSE(AdvanceConnectAnimation(a.get(), 1));
  EXPECT_TRUE(AdvanceConnectAnimation(a.get(), 2));
  EXPECT_EQ(a->frame, 32);
}

// Walks the template as Windows would read it, since the strings have variable length and later
// offsets depend on them. Each step must land exactly where the next part begins.
TEST(Ox2instRules, ConnectWaitTemplateLaysOutItsOneButton) {
  std::vector<BYTE> t = BuildConnectWaitTemplate();
  ASSERT_GE(t.size(), sizeof(DLGTEMPLATE));
  DLGTEMPLATE head;
  std::memcpy(&head, t.data(), sizeof head);
  EXPECT_EQ(head.style, DWORD(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(head.cdit, 1);
  EXPECT_EQ(head.cx, 350);
  EXPECT_EQ(head.cy, 350);
  // Title, font size and face, then the item on a 4-byte boundary.
  size_t at = sizeof head + 4;
  // The title follows two empty WORDs, for menu and window class, which the offset has already
  // skipped.
  std::u16string title(reinterpret_cast<const char16_t*>(t.data() + at));
  EXPECT_EQ(title, kWaitTitle);
  at += (title.size() + 1) * 2;
  EXPECT_EQ(t[at], 10);
  at += 2;
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(t.data() + at)), u"System");
  at += 14;
  // Rounds up to a multiple of 4, so 106 becomes 108 and 108 stays. Dialog items must start on
  // such a boundary.
  at = (at + 3) & ~size_t(3);
  DLGITEMTEMPLATE item;
  // After the item head come 4 bytes for the predefined class, 14 for "Cancel" with its terminator
  // and 2 for the creation data size. This is checked before copying, so that a short template
  // does not cause a read past its end.
  ASSERT_LE(at + sizeof item + 4 + 14 + 2, t.size());
  std::memcpy(&item, t.data() + at, sizeof item);
  EXPECT_EQ(item.id, IDCANCEL);
  EXPECT_EQ(item.x, 292);
  EXPECT_EQ(item.y, 328);
  EXPECT_EQ(item.cx, 50);
  EXPECT_EQ(item.cy, 14);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(t.data() + at + sizeof item + 4)), u"Cancel");
  EXPECT_EQ(t.size(), at + sizeof item + 4 + 14 + 2);
}

TEST_F(Ox2inst, WaitWithTheDeviceThereShowsTheSplashAndPlaysTheChime) {
  plat::rapi::Plug();
  bool checked = false;
  // Runs while WaitForConnectDevice is still inside its own loop. The checked flag proves that it
  // ran, as expectations in a callback that never fires would pass unnoticed.
  plat::testing::At(600, [&] {
    checked = true;
    EXPECT_EQ(plat::testing::FindByText(kWaitTitle), nullptr);
    HWND splash = GetForegroundWindow();
    ASSERT_NE(splash, nullptr);
    RECT r;
    GetWindowRect(splash, &r);
    EXPECT_EQ(r.right - r.left, 350);
    // Centred on the 640-pixel screen set at the top: (640 - 350) / 2 = 145.
    EXPECT_EQ(r.left, (640 - 350) / 2);
    // Twelve ticks of two frames: the device sits in its cradle, title on screen.
    EXPECT_TRUE(Near(CanvasPixel(splash, 15 + 20, 40 + 20), kTitleSky));
    EXPECT_TRUE(Near(CanvasPixel(splash, 2, 2), kLightGrey));
    Shoot("ox2inst_splash.png");
  });
  EXPECT_EQ(Call("WaitForConnectDevice"), CONNECT_WAIT_CONNECTED);
  EXPECT_TRUE(checked);
  // 21 ticks of 50 ms make 1050 ms, so the splash was still up when the callback looked at 600.
  EXPECT_EQ(plat::testing::Now(), 21u * 50u);
  auto played = plat::media::Played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].format.nSamplesPerSec, 11025u);
  EXPECT_EQ(played[0].samples.size(), 4410u);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, WaitForADevicePluggedLaterEndsAfterTheDockedPicture) {
  plat::rapi::Plug(5000);
  // Kept outside the callbacks because the second one reads pixels from the window that the first
  // one found.
  HWND dlg = nullptr;
  // 525 lies halfway between the ticks at 500 and 550, so exactly ten ticks have passed and the
  // frame is certain.
  plat::testing::At(525, [&] {
    dlg = plat::testing::FindByText(kWaitTitle);
    ASSERT_NE(dlg, nullptr);
    HWND cancel = plat::testing::FindByText(u"Cancel", dlg);
    ASSERT_NE(cancel, nullptr);
    RECT d, c;
    GetWindowRect(dlg, &d);
    GetWindowRect(cancel, &c);
    EXPECT_EQ(d.right - d.left, 350);
    EXPECT_EQ(d.bottom - d.top, 350);
    POINT origin = {0, 0};
    ClientToScreen(dlg, &origin);
    // Pixels in the client area, measured from its origin. The button must end at 340 and 320, not
    // at the 342 that the template's 292 + 50 and 328 + 14 would give.
    EXPECT_EQ(c.right - origin.x, 340);
    EXPECT_EQ(c.bottom - origin.y, 320);
    // Ten ticks: the blank device at frame 10, still above the cradle.
    POINT p = MovingDevicePosition(10);
    EXPECT_TRUE(Near(CanvasPixel(dlg, p.x + 20, p.y + 20), kBlankScreen));
    EXPECT_FALSE(Near(CanvasPixel(dlg, 15 + 20, 40 + 20), kTitleSky));
    Shoot("ox2inst_connect_wait_sliding.png");
  });
  bool dockedSeen = false;
  plat::testing::At(6000, [&] {
    ASSERT_NE(plat::testing::FindByText(kWaitTitle), nullptr);
    dockedSeen = Near(CanvasPixel(dlg, 15 + 20, 40 + 20), kTitleSky);
    Shoot("ox2inst_connect_wait_docked.png");
  });
  bool openAfterDocking = false;
  plat::testing::At(7500, [&] { openAfterDocking = plat::testing::FindByText(kWaitTitle) != nullptr; });
  EXPECT_EQ(Call("WaitForConnectDevice"), CONNECT_WAIT_CONNECTED);
  EXPECT_TRUE(dockedSeen);
  EXPECT_TRUE(openAfterDocking);
  DWORD end = plat::testing::Now();
  EXPECT_GE(end, 5000u + 1500u);
  // The upper bound allows 31 ticks for a whole slide, 1500 ms more and one spare tick: 5000 +
  // 1550 + 1500 + 50 = 8100. The check at 7500 shows that the dialog does not close as soon as the
  // device arrives.
  EXPECT_LE(end, 5000u + 31u * 50u + 1500u + 50u);
  EXPECT_TRUE(plat::media::Played().empty());
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, WaitWithoutADeviceGivesUpAfterThirtyTries) {
  EXPECT_EQ(Call("WaitForConnectDevice"), CONNECT_WAIT_FAILED);
  DWORD end = plat::testing::Now();
  // Thirty tries in 30000 ms make one per second; the upper bound leaves 100 ms for the closing
  // ticks.
  EXPECT_GE(end, 30000u);
  EXPECT_LE(end, 30100u);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, WaitCancelledEndsAtTheNextTick) {
  // The tap falls between the ticks at 1000 and 1050, so an end by 1100 shows that the wait reacts
  // at a tick and does not finish its tries.
  plat::testing::At(1010, [] { plat::testing::TapWindow(plat::testing::FindByText(u"Cancel")); });
  EXPECT_EQ(Call("WaitForConnectDevice"), CONNECT_WAIT_CANCELLED);
  EXPECT_LE(plat::testing::Now(), 1100u);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, WaitWithoutTheRemoteApiFailsAtOnce) {
  plat::rapi::SetAvailable(false);
  EXPECT_EQ(Call("WaitForConnectDevice"), CONNECT_WAIT_FAILED);
  // No time may pass, which shows that the wait fails before its first tick.
  EXPECT_EQ(plat::testing::Now(), 0u);
}

// Version 100 counts as older than the current 101, so the files directly in the game folder and
// all of the installer's values must go.
TEST_F(Ox2inst, PrepareClearsAnOlderVersionInsideItsFolderOnly) {
  plat::rapi::Plug();
  OlderInstall(100);
  Put("Darudir/Empty/.keep", "");
  EXPECT_EQ(Call("PrepareDevice"), 1);
  for (const char* gone : {"Darudir/ostrilan2.exe", "Darudir/control.bmc", "Darudir/1.gam", "Darudir/ulmex.isv"})
    EXPECT_FALSE(Exists(gone)) << gone;
  // Subfolders, files outside the folder and system files stay.
  for (const char* kept : {"Darudir/Old/keep.crs", "Other/notes.txt", "Windows/ulmex.cab", "Darudir/Empty/.keep"})
    EXPECT_TRUE(Exists(kept)) << kept;
  for (const char16_t* v : {u"VER", u"InstlDir", u"IsvFile", u"CmdFile", u"CabFile", u"Sound"}) EXPECT_FALSE(HasGameValue(v));
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, PrepareLeavesTheCurrentVersionAlone) {
  plat::rapi::Plug();
  OlderInstall(101);
  EXPECT_EQ(Call("PrepareDevice"), 1);
  for (const char* kept : {"Darudir/ostrilan2.exe", "Darudir/1.gam", "Darudir/ulmex.isv", "Windows/ulmex.cab"})
    EXPECT_TRUE(Exists(kept)) << kept;
  for (const char16_t* v : {u"VER", u"InstlDir", u"IsvFile", u"Sound"}) EXPECT_TRUE(HasGameValue(v));
}

// The first case has no program in the folder, so it is not taken for the game's. In the others
// the program is there, but the folder is the root or lies in the system folder, also when spelled
// in lower case or reached through "..".
TEST_F(Ox2inst, PrepareLeavesAFolderWithoutTheProgramAndNeverARootOrSystemFolder) {
  struct Case {
    const char* program;   // where the program file lies, or nothing
    std::u16string folder;  // InstlDir
    const char* kept;
  } cases[] = {
      {nullptr, u"\\Darudir", "Darudir/1.gam"},
      {"ostrilan2.exe", u"\\", "ostrilan2.exe"},
      {"Windows/ostrilan2.exe", u"\\Windows", "Windows/ostrilan2.exe"},
      {"Windows/Game/ostrilan2.exe", u"\\windows\\Game\\", "Windows/Game/ostrilan2.exe"},
      {"Windows/ostrilan2.exe", u"\\Darudir\\..\\Windows", "Windows/ostrilan2.exe"},
  };
  plat::rapi::Plug();
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.folder));
    Put("Darudir/1.gam", "saved");
    if (c.program) Put(c.program, "program");
    // Set again for each case, because a successful PrepareDevice removes the values.
    SetNumber(u"VER", 100);
    SetText(u"InstlDir", c.folder);
    EXPECT_EQ(Call("PrepareDevice"), 1);
    EXPECT_TRUE(Exists(c.kept));
    EXPECT_TRUE(Exists("Darudir/1.gam"));
    EXPECT_FALSE(HasGameValue(u"VER"));  // the old version's values still go
  }
}

TEST_F(Ox2inst, PrepareThatCannotWipeShowsTheErrorAndFails) {
  plat::rapi::Plug();
  OlderInstall(100);
  // Put can create this file on the host, but the device's file calls reject the question mark, so
  // deleting it fails and the wipe cannot finish.
  Put("Darudir/locked?.dat", "cannot be named on the device");
  EXPECT_EQ(Call("PrepareDevice"), 0);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_NE(boxes[0].text.find(u"could not be removed"), std::u16string::npos);
  EXPECT_TRUE(Exists("Darudir/locked?.dat"));
  EXPECT_TRUE(HasGameValue(u"VER"));  // stopped before the values
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, PrepareCancelledWhileWaitingForTheDeviceTouchesNothing) {
  OlderInstall(100);
  // The device would arrive at 20 seconds, long after the cancel at 1, so the older version must
  // stay whole.
  plat::rapi::Plug(20000);
  plat::testing::At(1000, [this] {
    HWND text = plat::testing::FindByText(u"Check and prepare device ...Wait.");
    ASSERT_NE(text, nullptr);
    HWND dlg = GetParent(text);
    HWND bar = GetDlgItem(dlg, IDC_PREPARE_PROGRESS);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);  // ten ticks of 4
    Shoot("ox2inst_prepare.png");
    plat::testing::TapWindow(plat::testing::FindByText(u"Cancel", dlg));
  });
  EXPECT_EQ(Call("PrepareDevice"), 0);
  EXPECT_LT(plat::testing::Now(), 1200u);
  EXPECT_TRUE(Exists("Darudir/1.gam"));
  EXPECT_TRUE(HasGameValue(u"VER"));
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(Ox2inst, ExecExternalTellsWhenTheProgramIsMissing) {
  PutDesk("c/Tools/setup.exe", "program");
  // The program needs the execute permission to be started; readme.txt is not given it and so
  // counts as missing.
  ASSERT_EQ(::chmod((desk_ + "/c/Tools/setup.exe").c_str(), 0755), 0);
  PutDesk("c/Tools/readme.txt", "not a program");
  struct Case {
    const char* command;
    bool box;
  } cases[] = {{"C:\\Tools\\none.exe", true},
               {"C:\\Nowhere\\setup.exe /s", true},
               {"C:\\Tools\\readme.txt", true},
               {"C:\\Tools\\setup.exe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    plat::testing::ClearMessageBoxes();
    // The export returns 0 whether or not the program starts, so the message box is what tells the
    // two apart.
    EXPECT_EQ(Call("ExecExternal", c.command), 0);
    auto boxes = plat::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes[0].text, u"Windows CE Services not found");
      EXPECT_EQ(boxes[0].caption, u"Error");
    }
  }
  auto log = plat::LaunchRecords();
  // Failed attempts are logged too, so the four commands leave four records and the one that
  // worked is the last.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3], "WinExec\tC:\\Tools\\setup.exe");
}

TEST_F(Ox2inst, ShowLinkOpensTheInstallPage) {
  EXPECT_EQ(Call("ShowLink"), 0);
  auto log = plat::LaunchRecords();
  ASSERT_EQ(log.size(), 1u);
  // The fields are separated by tabs; the one after the page address is empty, as no parameters
  // are passed.
  EXPECT_EQ(log[0], "ShellExecute\topen\thttp://www.zentrik.example/ulmexinstall/step1.html\t");
}
