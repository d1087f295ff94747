// Libraries loaded by name, the setup engine and installer drivers over them,
// and the cradle command.
#include "platform/desktop/drivers.h"
#include "platform/testing.h"
#include "tests/desktop_platform/desktop_fixture.h"

namespace {
// F must match the export's real signature, as the cast checks nothing.
template <class F>
F Proc(HMODULE m, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(m, name));
}
using IntProc = int (*)();
using CallsProc = int (*)(int);
}  // namespace

class Modules : public DesktopRoots {
 protected:
  void SetUp() override {
    DesktopRoots::SetUp();
    plat::testing::Begin();
    ::setenv("OX_LAUNCH_LOG", (desk_ + "/launch.log").c_str(), 1);
  }
  // The variable belongs to the whole process, so it is removed here or later tests would inherit
  // this test's path.
  void TearDown() override {
    ::unsetenv("OX_LAUNCH_LOG");
    DesktopRoots::TearDown();
  }
};

TEST_F(Modules, LibrariesByNameFindExportsAndOwnResources) {
  HMODULE a = LoadLibraryA("C:\\Program Files\\Zentrik\\TestInst.dll");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryA("testsetup");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Each finds its own resource 1 through the instance DllMain was given.
  EXPECT_EQ(Proc<HINSTANCE (*)()>(a, "TestInstance")(), a);
  // The sizes are the text lengths without a terminating null, 24 and 22, so a library that found
  // the other's resource 1 would show.
  EXPECT_EQ(Proc<IntProc>(a, "TestResourceSize")(), 24);  // "install library resource"
  EXPECT_EQ(Proc<IntProc>(b, "TestResourceSize")(), 22);  // "setup library resource"
  // This lookup takes no reference: the two loads of the library are matched by exactly two frees
  // below.
  EXPECT_EQ(GetModuleHandleA("testinst.dll"), a);
  // A second load counts; DllMain runs once per first load and last free.
  auto attached = Proc<IntProc>(a, "TestAttached");
  EXPECT_EQ(attached(), 1);
  // The count goes to 2 here without another attach. The first free leaves 1, so exports still
  // resolve; the second reaches 0 and runs the detach.
  EXPECT_EQ(LoadLibraryA("testinst"), a);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(attached(), 1);
  EXPECT_NE(GetProcAddress(a, "ShowLink"), nullptr);
  EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
  // Read straight after the failed lookup, before another call can replace the error.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(attached(), 0);  // the code stays mapped after the last free
  EXPECT_EQ(GetProcAddress(a, "ShowLink"), nullptr);
  // No load is left to match this free, so it fails.
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  // Only the base name counts: a folder never leads elsewhere.
  HMODULE again = LoadLibraryA("../../lib/testinst.so");
  EXPECT_EQ(again, a);
  // Loading after the last free attaches afresh, taking the library's own counter from 0 back to
  // 1.
  EXPECT_EQ(Proc<IntProc>(again, "TestAttached")(), 1);
  FreeLibrary(again);
  for (const char* name : {"nolib", "", "test inst", "x;y"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), nullptr);
  }
}

TEST_F(Modules, SetupEngineDriverCallsTheFourEntryPoints) {
  // Two data files and a program, to show that uninstall deletes the first kind and keeps the
  // second.
  Put("Darudir/1.gam", "g");
  Put("Darudir/2.gam", "g");
  Put("Darudir/ostrilan2.exe", "p");
  auto inst = plat::drivers::RunInstall("testsetup", u"\\Darudir");
  EXPECT_TRUE(inst.loaded);
  EXPECT_EQ(inst.initCode, codeINSTALL_INIT_CONTINUE);
  EXPECT_EQ(inst.exitCode, codeINSTALL_EXIT_DONE);

  // The answer is queued before the run, since the question comes up inside it. No cancels at the
  // init step, so the exit step is not reached and its code stays -1.
  plat::testing::AnswerMessageBoxes({IDNO});
  auto no = plat::drivers::RunUninstall("testsetup", u"\\Darudir");
  EXPECT_TRUE(no.cancelled);
  EXPECT_EQ(no.initCode, codeUNINSTALL_INIT_CANCEL);
  EXPECT_EQ(no.exitCode, -1);
  EXPECT_TRUE(Exists("Darudir/1.gam"));

  plat::testing::AnswerMessageBoxes({IDYES});
  auto yes = plat::drivers::RunUninstall("testsetup", u"\\Darudir");
  EXPECT_FALSE(yes.cancelled);
  EXPECT_EQ(yes.exitCode, codeUNINSTALL_EXIT_DONE);
  EXPECT_FALSE(Exists("Darudir/1.gam"));
  EXPECT_FALSE(Exists("Darudir/2.gam"));
  EXPECT_TRUE(Exists("Darudir/ostrilan2.exe"));
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Delete game data ?");
  EXPECT_EQ(boxes[0].caption, u"Ulmex");

  // The counts span the three runs above: one install, two uninstalls begun and one finished,
  // hence 2 for index 2 but 1 for index 3.
  HMODULE m = LoadLibraryA("testsetup");
  auto calls = Proc<CallsProc>(m, "TestCalls");
  EXPECT_EQ(calls(0), 1);
  EXPECT_EQ(calls(1), 1);
  EXPECT_EQ(calls(2), 2);
  EXPECT_EQ(calls(3), 1);
  FreeLibrary(m);
  // This library loads by name but lacks the setup entry points, which the driver also reports as
  // not loaded.
  EXPECT_FALSE(plat::drivers::RunUninstall("testinst", u"\\Darudir").loaded);  // not a setup library
  EXPECT_FALSE(plat::drivers::RunInstall("nolib", u"\\Darudir").loaded);
}

TEST_F(Modules, InstallerDriverCallsTheExports) {
  int r = -1;
  std::string error;
  // ExecExternal of a missing program: WinExec gives 2, the library says so.
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "ExecExternal", nullptr, "C:\\none\\x.exe", &r, &error));
  // The export returns 0 whether or not the program starts, so only the message box shows the
  // failure.
  EXPECT_EQ(r, 0);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Windows CE Services not found");
  // ShowLink opens the page (recorded only).
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "ShowLink", nullptr, "", &r, &error));
  auto log = plat::LaunchRecords();
  // The failed WinExec was recorded too, as entry 0. ShowLink passes null parameters, so its
  // record ends in an empty field.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "ShellExecute\topen\thttp://install.example.invalid/ulmexinstall/step1.html\t");

  // WaitForConnectDevice: no device in 3 tries; a device plugged after 5 s of
  // the driven clock within 30.
  plat::clock::SetDriven(true);
  // The argument travels as text. Each try waits up to 1000 ms on the driven clock, so three tries
  // end with 1, not connected.
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "WaitForConnectDevice", nullptr, "3", &r, &error));
  EXPECT_EQ(r, 1);
  DWORD start = plat::clock::Now();
  plat::rapi::Plug(5000);
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "WaitForConnectDevice", nullptr, "30", &r, &error));
  EXPECT_EQ(r, 2);
  // The wait ends as the device appears, after 5000 ms, not at the bound of 30 tries.
  EXPECT_EQ(plat::clock::Now() - start, 5000u);
  plat::clock::SetDriven(false);

  // PrepareDevice clears the game folder of an older version only.
  Put("Darudir/old.crs", "x");
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  DWORD ver = 101;
  RegSetValueExW(k, u"VER", 0, REG_DWORD, (const BYTE*)&ver, 4);
  // The size is in bytes and includes the null: 8 characters and the terminator, 9 * 2 = 18.
  RegSetValueExW(k, u"InstlDir", 0, REG_SZ, (const BYTE*)u"\\Darudir", 18);
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "PrepareDevice", nullptr, "", &r, &error));
  EXPECT_TRUE(Exists("Darudir/old.crs"));
  // Only the version changes between the two calls: 101 keeps the folder's files, 100 has them
  // deleted.
  ver = 100;
  RegSetValueExW(k, u"VER", 0, REG_DWORD, (const BYTE*)&ver, 4);
  RegCloseKey(k);
  ASSERT_TRUE(plat::drivers::CallInstallExport("testinst", "PrepareDevice", nullptr, "", &r, &error));
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(Exists("Darudir/old.crs"));
  // Every connection the exports opened must be closed again, including those of waits that timed
  // out.
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);

  EXPECT_FALSE(plat::drivers::CallInstallExport("testinst", "NoExport", nullptr, "", &r, &error));
  EXPECT_EQ(error, "NoExport missing");
}

TEST_F(Modules, CradleCommandPlugsAndUnplugs) {
  std::string cmd = std::string(OX_CRADLE) + " --device-root='" + root_ + "' ";
  // The command runs as its own process, so it and this test share the cradle state only through
  // the device root. system() returns a wait status, from which the exit code is taken.
  auto run = [&](const std::string& args) { return WEXITSTATUS(std::system((cmd + args + " >/dev/null").c_str())); };
  EXPECT_EQ(run("plug"), 0);
  EXPECT_TRUE(plat::rapi::InCradle());
  EXPECT_EQ(run("unplug"), 0);
  EXPECT_FALSE(plat::rapi::InCradle());
  // A delayed plug writes its flag at once, but the device does not count as in the cradle until
  // the delay has passed.
  EXPECT_EQ(run("plug --after=3600"), 0);
  EXPECT_TRUE(Exists("cradle.flag"));
  EXPECT_FALSE(plat::rapi::InCradle());
  // A delay that is not a number and an unknown command both exit with 2.
  EXPECT_EQ(run("plug --after=soon"), 2);
  EXPECT_EQ(run("dance"), 2);
}
