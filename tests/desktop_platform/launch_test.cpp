// Launches are recorded in the launch log; nothing opens unless asked.
#include "tests/desktop_platform/desktop_fixture.h"

using Launch = DesktopRoots;

// Covers both the result each launch call returns and the record it leaves. A launch that fails is
// recorded like one that succeeds.
TEST_F(Launch, LaunchesAreRecorded) {
  ::setenv("OX_LAUNCH_LOG", (desk_ + "/launch.log").c_str(), 1);
  plat::SetLaunchOpen(false);
  // The whole list is compared at the end, so records from earlier tests must be gone first.
  plat::ClearLaunchLog();
  PutDesk("c/Tools/setup.exe", "x");
  ::chmod((desk_ + "/c/Tools/setup.exe").c_str(), 0755);
  // Not given the execute bit that setup.exe gets, so WinExec finds the file but answers 11
  // instead of 33.
  PutDesk("c/Tools/readme.txt", "x");
  EXPECT_GT((ULONG_PTR)ShellExecuteA(nullptr, "open", "http://example.invalid/ulmexinstall/step1.html", nullptr,
                                     nullptr, SW_SHOWNORMAL),
            32u);
  EXPECT_EQ((ULONG_PTR)ShellExecuteA(nullptr, "open", "C:\\Tools\\missing.txt", nullptr, nullptr, SW_SHOWNORMAL), 2u);
  struct Case {
    const char* cmd;
    UINT result;
  } cases[] = {
      {"C:\\Tools\\missing.exe /s", 2},
      {"C:\\Nowhere\\setup.exe", 3},
      {"\"C:\\Tools\\setup.exe\" /q \"a b\"", 33},
      {"C:\\Tools\\readme.txt", 11},
      {"", 2},
  };
  // A missing file gives 2 and a missing folder 3. In the quoted case the program path ends at the
  // closing quote and the rest is arguments.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(WinExec(c.cmd, SW_SHOW), c.result);
  }
  EXPECT_TRUE(WinHelpA(nullptr, "C:\\Program Files\\cmhelp.hlp", HELP_FORCEFILE, 0));
  std::vector<std::string> want = {
      "ShellExecute\topen\thttp://example.invalid/ulmexinstall/step1.html\t",
      "ShellExecute\topen\tC:\\Tools\\missing.txt\t",
      "WinExec\tC:\\Tools\\missing.exe /s",
      "WinExec\tC:\\Nowhere\\setup.exe",
      "WinExec\t\"C:\\Tools\\setup.exe\" /q \"a b\"",
      "WinExec\tC:\\Tools\\readme.txt",
      "WinExec\t",
      "WinHelp\tC:\\Program Files\\cmhelp.hlp\t9\t0",
  };
  // Order counts here: the records must follow the order of the calls above.
  EXPECT_EQ(plat::LaunchRecords(), want);
  ::unsetenv("OX_LAUNCH_LOG");
}
