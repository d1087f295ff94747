// The shell's stand-ins: task bar, menu bar, full-screen dialogs, input panel.
#include <cstdio>

#include "tests/controls/fixture.h"

using plat::ui::DialogTemplateBuilder;

namespace controls_test {
namespace {

// Kept outside the dialog because RecordingProc already uses DWLP_USER for its own pointer. The
// test resets it before creating the dialog.
int g_settingChanges = 0;
// Counts input panel changes and passes everything else to RecordingProc, including WM_INITDIALOG,
// so seen_ is filled just as for a dialog made by Open.
INT_PTR PanelWatchProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTINGCHANGE && wp == SPI_SETSIPINFO) {
    g_settingChanges++;
    return FALSE;
  }
  return RecordingProc(dlg, msg, wp, lp);
}

// cbSize has to be set before the call, which refuses records that are too short. If the call
// fails, the zeroed flags read as a lowered panel.
bool PanelUp() {
  SIPINFO si{};
  si.cbSize = sizeof si;
  EXPECT_TRUE(ShellInputPanelInfo(SPI_GETSIPINFO, 0, &si, 0));
  return si.fdwFlags & SIPF_ON;
}

// The change is announced with WM_SETTINGCHANGE before the call returns, so tests check its
// effects without pumping.
void SetPanel(bool up) {
  SIPINFO si{};
  si.cbSize = sizeof si;
  si.fdwFlags = up ? SIPF_ON : SIPF_OFF;
  EXPECT_TRUE(ShellInputPanelInfo(SPI_SETSIPINFO, 0, &si, 0));
}

// The screen point of a key cap showing this label.
POINT KeyPoint(const char16_t* label) {
  // Keys are laid out on five rows of 16 pixels above the menu bar; the letters
  // of the second row start after Tab.
  const std::u16string row1 = u"qwertyuiop";
  // Only the label's first character counts, and it has to be in row1. A row is twelve keys wide:
  // on a panel 240 wide each key takes 20, and "e" at index 2 lies at 20 * 3 + 10 = 70 from the
  // left, one key further for Tab. The height is the middle of the second row.
  RECT pr = plat::ui::InputPanelRect();
  const size_t at = row1.find(label[0]);
  const int w = (pr.right - pr.left) / 12;
  return POINT{pr.left + w * (int)(at + 1) + w / 2, pr.top + 16 + 8};
}

TEST_F(DialogTest, InputPanelRaisesTypesIntoTheFocusedEditAndLowers) {
  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 60, u"", 10, u"Tahoma");
  t.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 4, 4, 100, 12, 10, DLG_ATOM_EDIT, u"");
  t.AddItem(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 24, 40, 14, IDOK, DLG_ATOM_BUTTON, u"OK");
  g_settingChanges = 0;
  // Open would install RecordingProc directly, so the dialog is created here with the watching
  // procedure and the same &seen_ parameter.
  HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), main_, PanelWatchProc, (LPARAM)&seen_);
  ASSERT_NE(dlg, nullptr);
  HWND edit = GetDlgItem(dlg, 10);
  ASSERT_EQ(GetFocus(), edit);
  EXPECT_FALSE(PanelUp());

  SetPanel(true);
  EXPECT_EQ(g_settingChanges, 1);
  EXPECT_TRUE(PanelUp());
  SIPINFO si{};
  si.cbSize = sizeof si;
  ShellInputPanelInfo(SPI_GETSIPINFO, 0, &si, 0);
  // The panel stands on the 26 pixels of the menu bar and is 80 high, five rows of 16. The visible
  // desktop ends where the panel begins.
  EXPECT_EQ(si.rcSipRect.bottom, GetSystemMetrics(SM_CYSCREEN) - 26);
  EXPECT_EQ(si.rcSipRect.bottom - si.rcSipRect.top, 80);
  EXPECT_EQ(si.rcVisibleDesktop.bottom, si.rcSipRect.top);
  HWND panel = plat::ui::InputPanelWindow();
  ASSERT_TRUE(IsWindowVisible(panel));
  Pump(dlg);

  // Taps on the keys type into the edit, which keeps the focus.
  for (const char16_t* k : {u"t", u"e", u"e"}) {
    POINT p = KeyPoint(k);
    plat::testing::Tap(p.x, p.y);
    Pump(dlg);
  }
  EXPECT_EQ(GetFocus(), edit);
  // Painting has to finish before the screenshot and the pixel check below.
  plat::testing::RunUntilIdle();
  const std::string shot = plat::testing::TempDir() + "/input-panel.png";
  ASSERT_TRUE(plat::testing::SavePng(shot));
  std::printf("screenshot: %s\n", shot.c_str());
  EXPECT_EQ(plat::testing::Pixel(2, si.rcSipRect.top + 2), RGB(255, 255, 255));  // a key cap
  WCHAR buf[16];
  GetWindowTextW(edit, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"tee");
  // One change for each tapped letter; the "!" typed below comes after this count.
  EXPECT_EQ(seen_.Count(10, EN_CHANGE), 3);
  // The host keyboard types as well.
  plat::testing::Type(u"!");
  Pump(dlg);
  GetWindowTextW(edit, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"tee!");

  SetPanel(false);
  EXPECT_EQ(g_settingChanges, 2);
  EXPECT_FALSE(PanelUp());
  EXPECT_FALSE(IsWindowVisible(panel));
  ShellInputPanelInfo(SPI_GETSIPINFO, 0, &si, 0);
  // With the panel down, the visible desktop reaches to the top of the menu bar again.
  EXPECT_EQ(si.rcVisibleDesktop.bottom, GetSystemMetrics(SM_CYSCREEN) - 26);
  SIPINFO tiny{};
  // Four bytes cover cbSize and none of the fields the call works with, so the record is refused.
  tiny.cbSize = 4;
  EXPECT_FALSE(ShellInputPanelInfo(SPI_GETSIPINFO, 0, &tiny, 0));
  EXPECT_FALSE(ShellInputPanelInfo(SPI_GETSIPINFO, 0, nullptr, 0));
}

TEST_F(DialogTest, MenuBarTaskBarAndFullScreenDialogs) {
  SHMENUBARINFO mb{};
  mb.cbSize = sizeof mb;
  mb.hwndParent = main_;
  mb.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
  ASSERT_TRUE(ShellCreateMenuBar(&mb));
  ASSERT_NE(mb.hwndMB, nullptr);
  EXPECT_FALSE(IsWindowVisible(mb.hwndMB));
  RECT r;
  GetWindowRect(mb.hwndMB, &r);
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(r.bottom - r.top, 26);
  HWND task = FindWindowW(u"HHTaskBar", u"");
  ASSERT_NE(task, nullptr);
  GetWindowRect(task, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 26);
  // The point lies inside the task bar's own rectangle, 0 to 26, yet the main window is the one
  // hit.
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), main_);  // behind the program's full-screen window
  EXPECT_TRUE(ShellFullScreen(main_, SHFS_HIDESIPBUTTON));
  EXPECT_FALSE(ShellFullScreen(nullptr, SHFS_HIDESIPBUTTON));

  DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 60, 40, u"", 10, u"Tahoma");
  HWND dlg = Open(t);
  SHINITDLGINFO di{SHIDIM_FLAGS, dlg, SHIDIF_SIZEDLGFULLSCREEN};
  EXPECT_TRUE(ShellInitDialog(&di));
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.left, 0);
  // The full-screen size leaves 26 pixels for the task bar above and 26 for the menu bar below.
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN) - 26);
  // Only the flag changes; mask and dialog stay as set. The bottom edge now moves down to the end
  // of the screen, over the menu bar's strip.
  di.dwFlags = SHIDIF_FULLSCREENNOMENUBAR;
  EXPECT_TRUE(ShellInitDialog(&di));
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  SHINITDLGINFO bad{SHIDIM_FLAGS, nullptr, 0};
  EXPECT_FALSE(ShellInitDialog(&bad));
}

// Record sizes as the handheld passes them: its 32-byte menu bar record works,
// a record too short for the fields read is refused.
TEST_F(DialogTest, MenuBarRecordSizes) {
  // The sizes step across two limits. Below SHMENUBARINFO_READ_SIZE the call fails. At exactly
  // that size the bar is made, but the record has no room for hwndMB, so the field stays null.
  // From the device size on, the handle is returned too.
  struct Case {
    DWORD size;
    bool made;
    bool handleOut;
  };
  for (Case c : {Case{0, false, false}, Case{SHMENUBARINFO_READ_SIZE - 1, false, false},
                 Case{SHMENUBARINFO_READ_SIZE, true, false}, Case{SHMENUBARINFO_DEVICE_SIZE, true, true},
                 Case{sizeof(SHMENUBARINFO), true, true}}) {
    SCOPED_TRACE(c.size);
    SHMENUBARINFO mb{};
    mb.cbSize = c.size;
    mb.hwndParent = main_;
    mb.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
    EXPECT_EQ(ShellCreateMenuBar(&mb) != FALSE, c.made);
    EXPECT_EQ(mb.hwndMB != nullptr, c.handleOut);
    // Each bar goes before the next size is tried. The one made without a returned handle cannot
    // be destroyed here and is left to TearDown.
    if (mb.hwndMB) DestroyWindow(mb.hwndMB);
  }
  SIPINFO device{};
  device.cbSize = SIPINFO_DEVICE_SIZE;
  EXPECT_TRUE(ShellInputPanelInfo(SPI_GETSIPINFO, 0, &device, 0));
  // One byte below the size needed for the fields read, the same limit as for the menu bar record.
  device.cbSize = SIPINFO_READ_SIZE - 1;
  EXPECT_FALSE(ShellInputPanelInfo(SPI_GETSIPINFO, 0, &device, 0));
}

// A window that shows its menu bar while the input panel is up, as the game does.
HWND g_bar = nullptr;
// Asks for the panel's state while handling the notification, so the new state has to be in force
// before the message is sent. The answer alone decides whether the bar shows.
LRESULT BarOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTINGCHANGE && wp == SPI_SETSIPINFO) {
    SIPINFO si{};
    si.cbSize = SIPINFO_DEVICE_SIZE;
    ShellInputPanelInfo(SPI_GETSIPINFO, 0, &si, 0);
    ShowWindow(g_bar, (si.fdwFlags & SIPF_ON) ? SW_SHOW : SW_HIDE);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(DialogTest, DeviceSizedMenuBarShowsWithTheInputPanel) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BarOwnerProc;
  wc.lpszClassName = u"BarOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"BarOwner", u"owner", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SHMENUBARINFO mb{};
  mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
  mb.hwndParent = owner;
  mb.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
  ASSERT_TRUE(ShellCreateMenuBar(&mb));
  // Has to be set before the panel is raised, because BarOwnerProc shows whatever handle is stored
  // here.
  g_bar = mb.hwndMB;
  ASSERT_NE(g_bar, nullptr);
  EXPECT_FALSE(IsWindowVisible(g_bar));
  SetPanel(true);
  // Nothing is pumped in between: the owner handles the notification while SetPanel is still
  // running.
  EXPECT_TRUE(IsWindowVisible(g_bar));
  RECT bar, panel = plat::ui::InputPanelRect();
  GetWindowRect(g_bar, &bar);
  EXPECT_EQ(bar.top, panel.bottom);  // the panel sits on the bar
  SetPanel(false);
  EXPECT_FALSE(IsWindowVisible(g_bar));
  // The owner goes before its class is unregistered, since a class cannot be removed while windows
  // of it exist.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(g_bar));  // owned by the window it was made for
  UnregisterClassW(u"BarOwner", nullptr);
}

// The work area leaves out the task bar while it shows and follows the
// full-screen calls; an explicit work area wins until it is cleared.
TEST_F(DialogTest, WorkAreaFollowsTheTaskBar) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  RECT wa;
  // Sets the task bar's state explicitly, so the first work area does not depend on what came
  // before.
  ASSERT_TRUE(ShellFullScreen(main_, SHFS_SHOWTASKBAR));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0));
  const RECT below{0, 26, w, h};
  EXPECT_TRUE(EqualRect(&wa, &below));
  HWND def = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(def, &r);
  EXPECT_EQ(r.top, 26);  // default windows fill the work area
  EXPECT_EQ(r.bottom, h);
  DestroyWindow(def);
  ASSERT_TRUE(ShellFullScreen(main_, SHFS_HIDETASKBAR));
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  const RECT whole{0, 0, w, h};
  EXPECT_TRUE(EqualRect(&wa, &whole));
  // Its top of 10 differs from both automatic values, 26 with the task bar and 0 without, so the
  // result tells which of them won.
  RECT mine{0, 10, 100, 100};
  SystemParametersInfoW(SPI_SETWORKAREA, 0, &mine, 0);
  ShellFullScreen(main_, SHFS_SHOWTASKBAR);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  EXPECT_TRUE(EqualRect(&wa, &mine));
  // A null rectangle clears the explicit area. The top returns to 26 and not 0 because the latest
  // full-screen call showed the task bar, even though its effect was hidden at the time.
  SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  EXPECT_EQ(wa.top, 26);
}

}  // namespace
}  // namespace controls_test
