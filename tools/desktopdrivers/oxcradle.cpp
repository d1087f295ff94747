// Puts the handheld in its cradle or takes it out, for the desktop programs'
// Remote API:
//   oxcradle [--device-root=DIR] plug [--after=SECONDS] | unplug | status
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop.h"

// Platform setup runs first because it takes argc and argv by address, and the tests below, such
// as argc == 2, rely on what it leaves there. Returns 0 when done, 1 when plugging fails and 2 for
// bad usage.
int main(int argc, char** argv) {
  plat::PlatInitFromArgs(&argc, argv);
  const char* cmd = argc > 1 ? argv[1] : "";
  if (std::strcmp(cmd, "plug") == 0) {
    long long after = 0;
    for (int i = 2; i < argc; ++i) {
      if (std::strncmp(argv[i], "--after=", 8) != 0) {
        std::fprintf(stderr, "oxcradle: unknown option %s\n", argv[i]);
        return 2;
      }
      char* end = nullptr;
      after = std::strtoll(argv[i] + 8, &end, 10);
      // The end pointer rejects trailing text such as 5x, and a number too big for long long comes
      // back saturated, so the upper limit catches it. An empty value parses as 0, which plugs at
      // once.
      if (!end || *end || after < 0 || after > 86400) {
        std::fprintf(stderr, "oxcradle: --after wants seconds (0 to 86400)\n");
        return 2;
      }
    }
    using namespace std::chrono;
    long long now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Wall time is in milliseconds, so --after=90 asks for now + 90000. Without a delay the comma
    // expression plugs first, then reads the state back as the result.
    bool ok = after ? plat::rapi::PlugAtWallTime(now + after * 1000) : (plat::rapi::Plug(), plat::rapi::InCradle());
    if (!ok) {
      std::fprintf(stderr, "oxcradle: cannot write %s\n", plat::rapi::CradleFlagPath().c_str());
      return 1;
    }
    std::printf(after ? "in the cradle in %lld s\n" : "in the cradle\n", after);
    return 0;
  }
  if (std::strcmp(cmd, "unplug") == 0 && argc == 2) {
    plat::rapi::Unplug();
    std::printf("out of the cradle\n");
    return 0;
  }
  if (std::strcmp(cmd, "status") == 0 && argc == 2) {
    std::printf("%s\n", plat::rapi::InCradle() ? "in the cradle" : "out of the cradle");
    return 0;
  }
  std::fprintf(stderr, "usage: oxcradle [--device-root=DIR] plug [--after=SECONDS] | unplug | status\n");
  return 2;
}
