// The launcher opens the install page once and ends by itself.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/common/device_root.h"

class Quarn : public DeviceRoot {};

TEST_F(Quarn, OpensTheInstallPageOnceAndEnds) {
  std::string log = root_ + "/launch.log";
  std::string cmd = "OX_BACKEND=headless OX_LAUNCH_LOG='" + log + "' OX_DESKTOP_ROOT='" + root_ + "/desk' " +
                    OX_QUARN + " --device-root='" + root_ + "' >/dev/null 2>&1";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    int status = std::system(cmd.c_str());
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
