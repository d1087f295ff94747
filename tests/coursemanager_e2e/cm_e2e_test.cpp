// The Course Manager end to end on one device root: the game installed by its
// install step plays a whole round of short holes as the network user (a driver
// program), our game server runs as its own program, and harblin, with the
// desktop made by its install step, finds the device, synchronises, updates,
// uploads the user's records and notices the unplug; the game then lists the
// course installed.
// Every process runs on the real clock under a bound on its wall time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "coursemanager/online.h"
#include "coursemanager/onlinedlg.h"
#include "coursemanager/userrecords.h"
#include "server/userdb.h"
#include "tests/coursemanager_app/dialog_script.h"
#include "tests/coursemanager_app/harblin_fixture.h"
#include "tests/common/process.h"
#include "tests/game/program.h"

namespace {
using namespace harblin;

const char kDeskFolder[] = "c/Program Files/Ulmex Course Manager/";
// The course of short holes the game's round is played on ("short.crs").
constexpr uint16_t kShortCourseSerial = 77;
constexpr int kShortHoles = 18;
constexpr int kShortYards = 60;

// Sanitizer builds run the programs several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

using harblin_test::ReadHost;

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

// Runs a program (ARGS, its path first) to its end under a bound of `seconds`, its output in
// LOG; its exit code (-1: the bound ran out).
int RunBounded(int seconds, std::vector<std::string> args, const std::string& log) {
  const std::string program = args[0];
  return FinishProgram(SpawnProgram(program, std::move(args), log), std::chrono::seconds(seconds));
}

// The course with its "RELE" release raised by one.
std::string NewerRelease(std::string course) {
  size_t at = course.find("RELE");
  if (at == std::string::npos || at + 8 > 1024) return "";
  int32_t release = 0;
  std::memcpy(&release, &course[at + 4], 4);
  ++release;
  std::memcpy(&course[at + 4], &release, 4);
  return course;
}

class CourseManagerEndToEnd : public CourseManagerRoots {
 protected:
  void SetUp() override {
    CourseManagerRoots::SetUp();
    plat::testing::BeginOnRealClock();
    plat::screen::SetSize(kDesktopTestScreenWidth, kDesktopTestScreenHeight);
    plat::SetLibraryDir(OX_INSTALL_LIBRARY_DIR);
    work_ = NewTestDir("e2e");
  }
  void TearDown() override {
    StopServer();
    harblin_test::CloseHarblin(&app_);
    plat::SetLibraryDir("");
    std::system(("rm -rf '" + work_ + "'").c_str());
    CourseManagerRoots::TearDown();
  }
  // Starts the server on a loopback address of its own (moving on while one
  // is taken); true once it answers a user-ID check.
  bool StartServer() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      address_ = "127.0.0." + std::to_string(2 + (getpid() * 11 + attempt * 17) % 250);
      const std::string log = work_ + "/server.log";
      std::remove(log.c_str());
      // Bounded by timeout(1), so that a test that dies leaves no server behind.
      server_ = SpawnProgram("/usr/bin/timeout", {"timeout", "600", OX_SERVER_PROGRAM, "--listen=" + address_, "--port=0",
                                                  "--database=" + work_ + "/users.db", "--log=" + log,
                                                  "--hash-cost=min"});
      if (server_ <= 0) {
        server_ = 0;
        continue;
      }
      // Another test's server may hold the address: only a server whose own
      // log says it listens there is ours to probe.
      std::atomic<bool> go{false};
      const std::string listening = "listening on " + address_ + " ";
      for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (waitpid(server_, &status, WNOHANG) == server_) {  // it could not listen there
          server_ = 0;
          break;
        }
        if (ReadHost(log).find(listening) != std::string::npos &&
            RequestCheckUserId(address_.c_str(), "probe", go) == 33)
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      StopServer();
    }
    return false;
  }
  void StopServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
    server_ = 0;
  }
  int Game(const std::string& scenario, int seconds) {
    std::vector<std::string> args = {OX_CM_GAME_DRIVER, "--backend=headless", "--device-root=" + root_};
    std::istringstream words(scenario);
    for (std::string w; words >> w;) args.push_back(w);
    args.push_back("--wall-ms=" + std::to_string(seconds * 1000));
    return RunBounded(seconds + 10, std::move(args), work_ + "/game.log");
  }
  std::string work_, address_;
  pid_t server_ = 0;
  std::unique_ptr<CHarblinApp> app_;
};

TEST_F(CourseManagerEndToEnd, RoundRecordsSynchronisationUpdateUploadAndUnplug) {
  const std::string data = OX_GAMEDATA_DIR;
  // The game's install step on the device, less one course; the desktop's
  // with that course, a newer release of another, and without the third.
  ASSERT_EQ(RunBounded(60, {OX_INSTALL_PROGRAM, "--device-root", root_, "--data", data, "--speed", "100"},
                       work_ + "/install.log"),
            0)
      << ReadHost(work_ + "/install.log");
  ASSERT_TRUE(Exists("Darudir/mirage.crs"));
  ASSERT_EQ(std::remove((root_ + "/Darudir/mirage.crs").c_str()), 0);
  const std::string staging = work_ + "/desk-data";
  ASSERT_EQ(::mkdir(staging.c_str(), 0777), 0);
  const std::string newer = NewerRelease(ReadHost(data + "/oxdefault.crs"));
  ASSERT_FALSE(newer.empty());
  ASSERT_TRUE(WriteFile(staging + "/oxdefault.crs", newer));
  ASSERT_TRUE(WriteFile(staging + "/mirage.crs", ReadHost(data + "/mirage.crs")));
  ASSERT_TRUE(StartServer()) << ReadHost(work_ + "/server.log");
  ASSERT_EQ(RunBounded(60, {OX_CMINSTALL_PROGRAM, "--desktop-root", desk_, "--data", staging, "--server", address_},
                       work_ + "/cminstall.log"),
            0)
      << ReadHost(work_ + "/cminstall.log");
  std::atomic<bool> go{false};
  RegistrationFields user{"golfer", "pw1", "Gol Fer", "golfer@example.org", ""};
  ASSERT_EQ(RequestRegister(address_.c_str(), user, go), 0);

  // The game: the network user plays a whole round of short holes by taps; the
  // game records it as the user's best round on that course at the round's end.
  ASSERT_EQ(Game("network_round golfer " + std::to_string(kShortHoles) + " " + std::to_string(kShortYards),
                 180 * kSlowdown),
            0)
      << ReadHost(work_ + "/game.log");
  const std::vector<gamedrive::CardLine> card = gamedrive::ParseCard(Get("card.txt"));
  ASSERT_EQ(card.size(), 1u) << Get("card.txt");
  EXPECT_EQ(card[0].name, "golfer");
  EXPECT_EQ(card[0].kind, "local");
  ASSERT_EQ(card[0].strokes.size(), 18u);
  int total = 0;
  for (int s : card[0].strokes) {
    EXPECT_GE(s, 1);
    total += s;
  }
  ASSERT_EQ(RapiConnect(1), 0);
  DWORD bestSize = 0;
  std::unique_ptr<BYTE[]> best(DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "UDHS", nullptr, &bestSize));
  RapiDisconnect();
  ASSERT_TRUE(best);
  ASSERT_EQ(bestSize, sizeof(CourseBestEntry));
  CourseBestEntry round;
  std::memcpy(&round, best.get(), sizeof round);
  EXPECT_EQ(round.serial, kShortCourseSerial);
  EXPECT_EQ(round.value, total);
  EXPECT_EQ(RapiReferenceCount(), 0);

  // harblin with the device in the cradle.
  const std::string deviceOld = Get("Darudir/oxdefault.crs");
  plat::rapi::Plug();
  plat::screen::SetSize(kDesktopTestScreenWidth, kDesktopTestScreenHeight);
  CMainFrame* frame = harblin_test::LaunchHarblin(&app_, "");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(plat::testing::RunUntil([&] { return frame->m_connected != 0; }, 20000));
  // The device courses the desktop lacked were copied; every course is listed.
  EXPECT_EQ(GetDesk(std::string(kDeskFolder) + "saltmere.crs"), ReadHost(data + "/saltmere.crs"));
  EXPECT_EQ(GetDesk(std::string(kDeskFolder) + "short.crs"), Get("Darudir/short.crs"));
  std::vector<CourseItemIterator> items = harblin_test::ListedCourses();
  ASSERT_EQ(items.size(), 4u);
  int mirage = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::string(items[i].fileName) == "mirage.crs") mirage = int(i);
    EXPECT_EQ(items[i].selected != 0, std::string(items[i].fileName) != "mirage.crs") << items[i].fileName;
  }
  ASSERT_GE(mirage, 0);
  EXPECT_GT(g_gauge->m_storeBytes, 0u);
  EXPECT_EQ(g_gauge->m_selectedBytes, SumDeviceCourseSizes());
  harblin_test::SaveShot("cm_e2e_connected.png");

  // Check the course the device lacks and update: it is installed, and the
  // older release on the device is replaced by the desktop's.
  HWND item = CourseItemWindow(mirage);
  SendMessageW(item, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 30));
  SendMessageW(item, WM_LBUTTONUP, 0, MAKELPARAM(15, 30));
  ASSERT_TRUE(harblin_test::ListedCourses()[size_t(mirage)].selected);
  frame->OnUpdateDevice();
  EXPECT_EQ(frame->m_connected, 1);
  EXPECT_EQ(Get("Darudir/mirage.crs"), ReadHost(data + "/mirage.crs"));
  EXPECT_EQ(Get("Darudir/oxdefault.crs"), newer);
  EXPECT_NE(deviceOld, newer);

  // Go Online: the user logs in and the round goes to the server, which keeps it.
  DialogScript login(100);
  login.Add({u"User Authentification", {{1008, u"pw1"}}, RESULT_LOGIN});
  login.Start();
  plat::testing::ClearMessageBoxes();
  plat::testing::AnswerMessageBoxes({IDNO});
  frame->OnGoOnline();
  EXPECT_EQ(login.Left(), 0u);
  ASSERT_EQ(plat::testing::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::testing::MessageBoxes()[0].text, u"Your rank/score is changed. Do you want to see it?");
  {
    UserDb db;
    std::string error;
    ASSERT_TRUE(db.Open(work_ + "/users.db", &error)) << error;
    uint16_t strokes = 0;
    bool found = false;
    EXPECT_EQ(db.BestStrokes("golfer", round.serial, &strokes, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(strokes, total);
  }

  // The unplug is noticed by the next poll.
  plat::rapi::Unplug();
  EXPECT_TRUE(plat::testing::RunUntil([&] { return frame->m_connected == 0; }, 8000));
  EXPECT_EQ(RapiReferenceCount(), 0);
  harblin_test::SaveShot("cm_e2e_unplugged.png");
  frame->DestroyWindow();
  plat::testing::RunFor(10);

  // The game lists the course harblin installed.
  ASSERT_EQ(Game("list_courses", 120 * kSlowdown), 0) << ReadHost(work_ + "/game.log");
  const std::string listed = Get("listed.txt");
  EXPECT_NE(listed.find("mirage.crs"), std::string::npos) << listed;
  EXPECT_NE(listed.find("oxdefault.crs"), std::string::npos) << listed;
  EXPECT_NE(listed.find("saltmere.crs"), std::string::npos) << listed;
  EXPECT_NE(listed.find("short.crs"), std::string::npos) << listed;
}

}  // namespace
