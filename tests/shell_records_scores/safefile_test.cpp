#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/safefile.h"
#include "tests/shell_records/device_root.h"

namespace {

using SafeFile = ShellRoot;

TEST_F(SafeFile, ReplacesWholeAndRecoversAnUnfinishedReplace) {
  Put("Darudir/a.gam", "old");
  ASSERT_EQ(SafeFileWrite(u"\\Darudir\\a.gam", "new content", 11), 1);
  EXPECT_EQ(Get("Darudir/a.gam"), "new content");
  EXPECT_FALSE(Exists("Darudir/a.gam.new"));
  // A run cut after the old file went: the whole side file takes its place.
  Put("Darudir/b.gam.new", "whole");
  SafeFileRecover(u"\\Darudir\\b.gam");
  EXPECT_EQ(Get("Darudir/b.gam"), "whole");
  // A side file next to the old one is an unfinished write: dropped, the old one stays.
  Put("Darudir/a.gam.new", "half");
  SafeFileRecover(u"\\Darudir\\a.gam");
  EXPECT_EQ(Get("Darudir/a.gam"), "new content");
  EXPECT_FALSE(Exists("Darudir/a.gam.new"));
  // No folder: nothing is written and the result says so.
  EXPECT_EQ(SafeFileWrite(u"\\Missing\\c.gam", "x", 1), 0);
}

TEST_F(SafeFile, KilledWriterLeavesTheOldFileOrTheNewOneWhole) {
  const std::string old(4096, 'o');
  Put("Darudir/slot.gam", old);
  const std::vector<char> fresh(48 << 20, 'n');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SafeFileWrite(u"\\Darudir\\slot.gam", fresh.data(), DWORD(fresh.size()));
      _exit(0);
    }
    // Kill the writer once its side file exists (or once it is done).
    while (!Exists("Darudir/slot.gam.new")) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) break;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    SafeFileRecover(u"\\Darudir\\slot.gam");
    const std::string now = Get("Darudir/slot.gam");
    EXPECT_TRUE(now == old || now == std::string(fresh.begin(), fresh.end())) << now.size();
    EXPECT_FALSE(Exists("Darudir/slot.gam.new"));
    Put("Darudir/slot.gam", old);
  }
}

}  // namespace
