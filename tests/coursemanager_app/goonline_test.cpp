// Go Online against our own game server: a new user registered from the
// form and engraved, an existing ID checked, the best rounds uploaded and
// stored, wrong passwords, a server that cannot be reached, and Cancel.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "coursemanager/online.h"
#include "coursemanager/onlinedlg.h"
#include "coursemanager/userrecords.h"
#include "server/userdb.h"
#include "tests/coursemanager_app/dialog_script.h"
#include "tests/coursemanager_app/harblin_fixture.h"
#include "tests/server/server_runner.h"

namespace {
using namespace harblin;
using harblin_test::Harblin;

constexpr uint16_t kSerial = 0x2345;

class GoOnline : public Harblin {
 protected:
  void SetUp() override {
    Harblin::SetUp();
    dbDir_ = NewTestDir("gdb");
    db_ = dbDir_ + "/users.db";
    server_ = std::make_unique<ServerRunner>([this](ServerSettings* s) { s->database = db_; });
    ASSERT_TRUE(server_->ok()) << server_->error();
    SetServer(server_->address());
    // The game's records of one round on the device.
    CourseBestEntry best{kSerial, 71, GetPackedUtcTime()};
    DevWrite("UDHS", REG_BINARY, &best, sizeof best);
    plat::ClearLaunchLog();
  }
  void TearDown() override {
    server_.reset();
    std::system(("rm -rf '" + dbDir_ + "'").c_str());
    Harblin::TearDown();
  }
  void SetServer(const std::string& host) {
    ASSERT_EQ(DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, CM_SERVER_VALUE, REG_SZ,
                              reinterpret_cast<const BYTE*>(host.c_str()), DWORD(host.size() + 1)),
              1);
  }
  void Register(const char* id, const char* password) {
    std::atomic<bool> cancel{false};
    RegistrationFields f{id, password, "Some One", "one@example.org", ""};
    ASSERT_EQ(RequestRegister(server_->address().c_str(), f, cancel), 0);
  }
  // The best strokes the server keeps for the user, 0 for none.
  int StoredBest(const char* id) {
    UserDb db;
    std::string error;
    EXPECT_TRUE(db.Open(db_, &error)) << error;
    uint16_t strokes = 0;
    bool found = false;
    EXPECT_EQ(db.BestStrokes(id, kSerial, &strokes, &found), 0);
    return found ? strokes : 0;
  }
  std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> out;
    for (const auto& b : plat::testing::MessageBoxes()) out.push_back(b.caption + u": " + b.text);
    return out;
  }
  bool ScoreSiteOpened() {
    for (const std::string& line : plat::LaunchRecords())
      if (line.find("ShellExecute\topen\thttp://127.0.0.1/ulmex/ranking") == 0) return true;
    return false;
  }

  std::string dbDir_, db_;
  std::unique_ptr<ServerRunner> server_;
};

TEST_F(GoOnline, ANewUserIsRegisteredFromTheFormEngravedAndUploads) {
  Start();
  Register("taken1", "pw1");
  DialogScript script;
  script.Add({u"Finding User...", {}, IDOK, {}, {}, "online_find_user.png"});  // "Yes" is checked at start
  script.Add({u"Register New User",
              {{1007, u" taken1 "}, {1008, u"Secret1"}, {1012, u"Secret1"}, {1014, u"Gol Fer"}, {1016, u"g@ex.org"}},
              RESULT_SUBMIT});
  script.Add({u"Register New User", {{1008, u"secret1"}, {1012, u"secret2"}}, RESULT_SUBMIT});
  script.Add({u"Register New User", {{1008, u"secret1"}, {1012, u"secret1"}, {1014, u"G"}}, RESULT_SUBMIT});
  script.Add({u"Register New User", {{1014, u"Gol Fer"}}, 1013});  // Check ID: taken
  script.Add({u"Register New User", {{1007, u"taken1"}}, RESULT_SUBMIT});
  script.Add({u"Register New User", {{1007, u"golfer1"}}, 1013});  // Check ID: free
  script.Add({u"Register New User", {}, RESULT_SUBMIT, {}, {}, "online_register.png"});
  script.Add({u"Ulmex ID applied to your Pocket PC!", {}, IDOK, {}, {}, "online_id_applied.png"});
  script.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  EXPECT_EQ(script.Left(), 0u);
  std::vector<std::u16string> expected = {
      u"Form Error: Password must be consist of 0~9,a~z characters",
      u"Form Error: Password does not match. Please re-enter your password",
      u"Form Error: Please enter your name",
      u"Check ID Error: User Not Identical. Try Another UserID!",
      u"Registration Error: User Not Identical. Try Another UserID!",
      u"Check ID: UserID O.K.",
  };
  EXPECT_EQ(BoxTexts(), expected);
  // Check ID emptied the taken ID; the form shown again kept what was typed.
  ASSERT_EQ(script.Taken().size(), 9u);
  EXPECT_EQ(script.Taken()[5].seen[0], u"");
  EXPECT_EQ(script.Taken()[6].seen[0], u"taken1");
  EXPECT_EQ(DevRead("NetworkUser"), std::string("golfer1", 8));
  EXPECT_EQ(DeskRead(CM_DESKTOP_KEY, "NetworkUser"), std::string("golfer1", 8));
  EXPECT_EQ(RapiReferenceCount(), 0);

  // Logging in with the engraved ID (read-only, preset) and the password in
  // capitals uploads the round; the new best asks to show the rank.
  DialogScript login;
  login.Add({u"User Authentification", {{1008, u" SECRET1 "}}, RESULT_LOGIN, {}, {}, "online_login.png"});
  login.Start();
  plat::testing::ClearMessageBoxes();
  plat::testing::AnswerMessageBoxes({IDYES});
  frame_->OnGoOnline();
  ASSERT_EQ(login.Left(), 0u);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Information: Your rank/score is changed. Do you want to see it?"});
  EXPECT_EQ(StoredBest("golfer1"), 71);
  EXPECT_TRUE(ScoreSiteOpened());
  EXPECT_NE(DevRead("UTIME"), "<absent>");

  // Nothing new since: nothing is sent.
  DialogScript again;
  again.Add({u"User Authentification", {{1008, u"secret1"}}, RESULT_LOGIN});
  again.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Going Online: Nothing to update!"});
  EXPECT_EQ(frame_->m_connected, 1);
}

TEST_F(GoOnline, AnExistingIdIsCheckedAndAWrongPasswordAsksAgain) {
  Start();
  Register("golfer2", "pw22");
  DialogScript script;
  script.Add({u"Finding User...", {}, IDOK, {{1021, BST_UNCHECKED}, {1022, BST_CHECKED}}});
  script.Add({u"Already Having an ID...", {{1007, u"golfer2"}}, IDOK});
  script.Add({u"Already Having an ID...", {{1008, u"wrong"}}, IDOK});
  script.Add({u"Already Having an ID...", {{1007, u"golfer2"}, {1008, u"pw22"}}, IDOK, {}, {}, "online_existing_id.png"});
  script.Add({u"Ulmex ID applied to your Pocket PC!", {}, IDOK});
  script.Start();
  plat::testing::ClearMessageBoxes();
  plat::testing::AnswerMessageBoxes({IDOK, IDOK, IDNO});
  frame_->OnGoOnline();
  EXPECT_EQ(script.Left(), 0u);
  std::vector<std::u16string> expected = {
      u"Ulmex Course Manager: Please Fill The Blanks!",
      u"Checking ID and Password: Wrong Password",
      u"Information: Your rank/score is changed. Do you want to see it?",
  };
  EXPECT_EQ(BoxTexts(), expected);
  EXPECT_EQ(DevRead("NetworkUser"), std::string("golfer2", 8));
  EXPECT_EQ(StoredBest("golfer2"), 71);
  EXPECT_FALSE(ScoreSiteOpened());  // No

  // Refreshed records and a wrong password: the login dialog again; its Cancel ends.
  ASSERT_EQ(ResetDeviceUpdateTime(), 1);
  DialogScript wrong;
  wrong.Add({u"User Authentification", {{1008, u"bad1"}}, RESULT_LOGIN});
  wrong.Add({u"User Authentification", {}, IDCANCEL});
  wrong.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  EXPECT_EQ(wrong.Left(), 0u);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Login error: Wrong Password"});
  EXPECT_EQ(RapiReferenceCount(), 0);
  // The records were not taken: they stay new, and the right password sends them.
  EXPECT_EQ(DevRead("UTIME"), std::string(4, '\0'));
  DialogScript right;
  right.Add({u"User Authentification", {{1008, u"bad1"}}, RESULT_LOGIN});
  right.Add({u"User Authentification", {{1008, u"pw22"}}, RESULT_LOGIN});
  right.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  EXPECT_EQ(right.Left(), 0u);
  std::vector<std::u16string> retried = {u"Login error: Wrong Password",
                                         u"Information: Successfuly update."};
  EXPECT_EQ(BoxTexts(), retried);
  EXPECT_NE(DevRead("UTIME"), std::string(4, '\0'));
}

// A server on the registration port that answers the service check and then
// holds every request unanswered.
class SilentServer {
 public:
  explicit SilentServer(const char* address) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(4000);
    inet_pton(AF_INET, address, &a.sin_addr);
    ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~SilentServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  bool ok() const { return ok_; }
  int requests() const { return requests_.load(); }

 private:
  bool ReadAll(int c, uint8_t* p, size_t n) {
    while (n) {
      ssize_t got = recv(c, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= size_t(got);
    }
    return true;
  }
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      uint8_t check[24];
      if (ReadAll(c, check, sizeof check)) {
        const uint8_t reply[10] = {200, 0, 0, 0, 0, 0, 2, 0, 0, 0};
        send(c, reply, sizeof reply, MSG_NOSIGNAL);
        uint8_t header[8];
        if (ReadAll(c, header, sizeof header)) ++requests_;
        uint8_t rest[512];
        while (recv(c, rest, sizeof rest, 0) > 0) {
        }
      }
      close(c);
    }
  }
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

TEST_F(GoOnline, NoServerOffersTryAgainCancelStopsAndAnUnplugDisconnects) {
  // A worker waiting on a socket holds the driven clock: Cancel comes on the real one.
  plat::testing::BeginOnRealClock();
  Start();
  DevWrite("NetworkUser", REG_SZ, "golfer3", 8);
  SetServer("127.0.0.254");  // nothing listens there
  DialogScript script;
  script.Add({u"User Authentification", {{1008, u"pw33"}}, RESULT_LOGIN});
  script.Add({u"Network Error", {}, 1016, {}, {}, "online_network_error.png"});  // Try Again
  script.Add({u"Network Error", {}, 1017});
  script.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(DevRead("UTIME"), "<absent>");  // the records stay new

  // Cancel while the server holds the request: Go Online ends, no login again.
  ASSERT_EQ(ResetDeviceUpdateTime(), 1);
  SilentServer silent("127.0.0.253");
  ASSERT_TRUE(silent.ok());
  SetServer("127.0.0.253");
  DialogScript cancel(200);
  cancel.Add({u"User Authentification", {{1008, u"pw33"}}, RESULT_LOGIN});
  cancel.Add({u"Contacting Server...", {}, IDCANCEL, {}, {}, "online_upload_progress.png"});
  cancel.Add({u"User Authentification", {}, IDCANCEL});  // must stay untaken
  cancel.Start();
  frame_->OnGoOnline();
  EXPECT_EQ(cancel.Left(), 1u);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(silent.requests(), 1);
  EXPECT_EQ(RapiReferenceCount(), 0);

  plat::rapi::Unplug();
  frame_->OnGoOnline();
  EXPECT_EQ(frame_->m_connected, 0);
  EXPECT_TRUE(BoxTexts().empty());
}

// Runs on a thread timer, inside the modal loops too, until it returns true.
std::function<bool()> g_watch;
void CALLBACK WatchTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_watch && g_watch()) {
    ::KillTimer(nullptr, id);
    g_watch = nullptr;
  }
}

TEST_F(GoOnline, TheUploadTimeStaysWhileTheServerHasNotTakenTheRecords) {
  plat::testing::BeginOnRealClock();
  Start();
  DevWrite("NetworkUser", REG_SZ, "golfer4", 8);
  const DWORD before = 1000;
  DevWrite("UTIME", REG_DWORD, &before, 4);
  const std::string old(reinterpret_cast<const char*>(&before), 4);
  SilentServer silent("127.0.0.252");
  ASSERT_TRUE(silent.ok());
  SetServer("127.0.0.252");
  // Once the server holds the request: the time the device has then, and a Cancel.
  std::string during;
  g_watch = [&] {
    HWND front = DialogScript::Front();
    if (silent.requests() < 1 || !front || !DialogScript::Matches(front, u"Contacting Server...")) return false;
    during = DevRead("UTIME");
    ::PostMessageW(front, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchTick);
  DialogScript script;
  script.Add({u"User Authentification", {{1008, u"pw44"}}, RESULT_LOGIN});
  script.Start();
  plat::testing::ClearMessageBoxes();
  frame_->OnGoOnline();
  if (g_watch) ::KillTimer(nullptr, timer);
  g_watch = nullptr;
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(silent.requests(), 1);
  EXPECT_EQ(during, old) << "not stamped before the server took the records";
  EXPECT_EQ(DevRead("UTIME"), old);
  EXPECT_EQ(RapiReferenceCount(), 0);
}

}  // namespace
