// The end screens met as a player meets them, for the tests whose round ends the game.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "library/bitmapmanager.h"
#include "platform/base.h"
#include "platform/testing.h"
#include "tests/round_logic/latermodules.h"

namespace latermodules {
namespace {

// Ids under which WatchEndScreens registers the two end-screen banks.
constexpr DWORD kCongratulationsBank = 104, kEndingBank = 112;
constexpr int kCongratulationsClose = 301;
constexpr DWORD kWatchMs = 100;

// Makes each level of the device directory in turn and ignores mkdir's answer, so levels that
// exist do no harm. A source that is missing or empty gives false.
bool CopyIntoRoot(const char* file) {
  std::string dir;
  if (!plat::DevicePathToHost(u"\\Darudir", &dir)) return false;
  for (size_t i = 1; i <= dir.size(); ++i)  // the root of an earlier test may be gone
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0777);
  std::ifstream in(std::string(OX_GAMEDATA_DIR) + "/" + file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::ofstream(dir + "/" + file, std::ios::binary) << bytes;
  return !bytes.empty();
}

// Looks at one snapshot of the window tree, answers at most one dialog and arms itself again,
// which keeps it polling every 100 ms of the test clock.
void Watch() {
  const std::vector<plat::testing::WindowInfo> tree = plat::testing::WindowTree();
  for (const plat::testing::WindowInfo& w : tree) {
    if (w.id != kCongratulationsClose || w.parent == nullptr || !w.visible) continue;
    int children = 0;  // the congratulations dialog holds its close button alone
    // A parent with a second child fails here, so another window that reuses id 301 is neither
    // recorded nor closed.
    for (const plat::testing::WindowInfo& c : tree) children += c.parent == w.parent && c.depth > 0;
    if (children != 1) continue;
    Calls().push_back("CongratulationsShow");
    // Posted rather than sent, so the dialog closes from its own message loop after Watch has
    // returned. It must be gone by the next look, or it would be recorded twice.
    PostMessageW(w.parent, WM_COMMAND, kCongratulationsClose, 0);
    break;
  }
  plat::testing::After(kWatchMs, Watch);
}

}  // namespace

void WatchEndScreens() {
  const bool ok = CopyIntoRoot("congrat.bmc") && CopyIntoRoot("ending.bmc");
  if (!ok) std::fprintf(stderr, "WatchEndScreens: the build's end-screen banks are missing\n");
  BankRegisterFileFlags(u"\\Darudir\\congrat.bmc", kCongratulationsBank, BANKF_FILE | BANKF_NORELOAD | BANKF_ONDEMAND);
  BankRegisterFileFlags(u"\\Darudir\\ending.bmc", kEndingBank, BANKF_FILE | BANKF_NORELOAD | BANKF_ONDEMAND);
  plat::testing::After(kWatchMs, Watch);
}

}  // namespace latermodules
