// Program entry and one instance per device root, across processes.
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui.h"
#include "tests/common/device_root.h"
#include "tests/common/process.h"

namespace {

// Bound on the wall time of each process, so that a hang fails the test.
constexpr auto kLimit = std::chrono::seconds(60);

pid_t Start(const std::string& root, std::vector<std::string> extra) {
  std::vector<std::string> args = {ENTRY_FIXTURE, "--device-root=" + root, "--backend=headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return SpawnProgram(ENTRY_FIXTURE, std::move(args));
}

int Finish(pid_t pid) { return FinishProgram(pid, kLimit); }

class Instances : public DeviceRoot {
 protected:
  // Starts the first instance and waits until its windows exist.
  pid_t StartFirst(const std::string& root, std::vector<std::string> extra = {}) {
    pid_t pid = Start(root, std::move(extra));
    const auto end = std::chrono::steady_clock::now() + kLimit;
    struct stat st;
    while (::stat((root + "/ready.txt").c_str(), &st) != 0 && std::chrono::steady_clock::now() < end) {
      int status;
      if (waitpid(pid, &status, WNOHANG) != 0) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
  }
};

TEST_F(Instances, SecondStartOnOneRootBringsTheFirstToTheFrontAndEnds) {
  pid_t first = StartFirst(root_, {"two words", "plain"});
  ASSERT_GT(first, 0);
  // The command lines the first saw: the program and the arguments, and WinMain's part.
  EXPECT_EQ(Get("ready.txt"), "entry_fixture \"two words\" plain\n\"two words\" plain\n");
  EXPECT_EQ(Finish(Start(root_, {})), 0);
  EXPECT_EQ(Finish(first), 7);  // its window came to the front
  // A process that ended leaves no shared windows behind.
  EXPECT_EQ(Finish(Start(root_, {"/quit"})), 3);
}

TEST_F(Instances, TwoRootsRunTwoInstances) {
  const std::string other = NewTestDir("root");
  ASSERT_FALSE(other.empty());
  pid_t first = StartFirst(root_);
  ASSERT_GT(first, 0);
  EXPECT_EQ(Finish(Start(other, {"/quit"})), 3);  // ran as an instance of its own
  EXPECT_EQ(Finish(Start(root_, {})), 0);
  EXPECT_EQ(Finish(first), 7);
  std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(Instances, WindowsOfAProcessThatDiedAreIgnoredAndRemoved) {
  // A list left by a process that no longer holds its lock.
  Put(".windows/999999.list", "10010\tUlmex\tUlmex\n");
  Put(".windows/999999.lock", "");
  EXPECT_EQ(Finish(Start(root_, {"/quit"})), 3);
  EXPECT_FALSE(Exists(".windows/999999.list"));
  EXPECT_FALSE(Exists(".windows/999999.lock"));
}

TEST_F(Instances, DamagedListsFindNothing) {
  // A live owner (this test holds the lock) whose list lines are damaged.
  Put(".windows/1.lock", "");
  int fd = ::open((root_ + "/.windows/1.lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  for (const char* list : {"", "10010\tUlmex\tUlmex", "zz\tUlmex\tUlmex\n", "10010\tUlmex\n",
                           "10010\tUlmex\tUlmex\textra\n", "0\tUlmex\tUlmex\n"}) {
    SCOPED_TRACE(list);
    Put(".windows/1.list", list);
    EXPECT_EQ(FindWindowW(u"Ulmex", nullptr), nullptr);
  }
  // An escaped title matches; the handle names the other process.
  Put(".windows/1.list", "10010\tUlmex\tA%09B%25\n");
  HWND h = FindWindowW(u"ulmex", u"A\tB%");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindow(h));
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  EXPECT_EQ(pid, 1u);
  EXPECT_FALSE(SetForegroundWindow(h));  // nobody reads its requests
  ::close(fd);
  EXPECT_FALSE(IsWindow(h));  // the lock is free: the owner is gone
}

}  // namespace
