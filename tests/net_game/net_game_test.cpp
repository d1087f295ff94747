// Networked play between game processes: each runs the game under a scenario
// of net_game_driver on a device root of its own and on the real clock, with a
// bound on its wall time, against our own server on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "net/exchange.h"
#include "platform/net.h"
#include "tools/gamedata/install.h"
#include "tests/server/server_runner.h"

extern char** environ;

namespace {

constexpr auto kLimit = std::chrono::minutes(4);  // wall-time bound of each process

std::string HostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

// One player's line of a card file: name, kind and the strokes of each hole.
struct CardLine {
  std::string name, kind;
  std::vector<int> strokes;
  bool operator==(const CardLine&) const = default;
};
std::vector<CardLine> ParseCard(const std::string& text) {
  std::vector<CardLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    CardLine c;
    words >> c.name >> c.kind;
    int s = 0;
    while (words >> s) c.strokes.push_back(s);
    lines.push_back(c);
  }
  return lines;
}

// A game process of the driver under a scenario, on a fresh installed device root.
struct Game {
  std::string root;
  pid_t pid = -1;
  int exit = -2;
  std::string File(const std::string& name) const { return HostFile(root + "/" + name); }
  std::string Log() const { return File("driver.log"); }
};

class NetGames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.ok()) << run_.error();
    // The players register first, as the registration dialog would.
    const std::string root = NewTestDir("netgame-reg");
    plat::SetDeviceRoot(root);
    roots_.push_back(root);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    const std::u16string server(run_.address().begin(), run_.address().end());
    RegSetValueExW(key, u"Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   DWORD((server.size() + 1) * 2));
    RegCloseKey(key);
  }
  void TearDown() override {
    for (Game& g : games_)
      if (g.pid > 0 && g.exit == -2) Finish(&g);
    if (HasFailure()) return;  // the device roots stay for a look
    for (const std::string& r : roots_) std::system(("rm -rf '" + r + "'").c_str());
  }
  void Register(std::initializer_list<const char16_t*> ids) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(0x0101, &wsa), 0);
    for (const char16_t* id : ids) {
      RegistrationTexts t{id, u"pw", u"Player", u"", u""};
      ASSERT_EQ(NetSubmitRegistration(t), 1);
    }
    WSACleanup();
  }
  // Starts the driver: SCENARIO USER pw ARGS... (server and port put first).
  Game* Start(const std::string& scenario, const std::string& user, std::vector<std::string> extra) {
    Game g;
    g.root = NewTestDir("netgame");
    roots_.push_back(g.root);
    gamedata::InstallOptions o;
    o.deviceRoot = g.root;
    o.dataDir = OX_GAMEDATA_DIR;
    o.speed = "100";
    std::string error;
    EXPECT_TRUE(gamedata::InstallGame(o, &error)) << error;
    std::vector<std::string> args = {NET_GAME_DRIVER,           "--backend=headless", "--device-root=" + g.root,
                                     "--wall-ms=" + std::to_string(wallMs_), scenario, run_.address(),
                                     std::to_string(run_.port()), user,               "pw"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = g.root + "/driver.log";
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawn(&g.pid, NET_GAME_DRIVER, &files, nullptr, argv.data(), environ) != 0) g.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    EXPECT_GT(g.pid, 0);
    games_.push_back(g);
    return &games_.back();
  }
  // The exit code, or -1 when the process did not end in time (it is killed).
  static int Finish(Game* g) {
    const auto end = std::chrono::steady_clock::now() + kLimit;
    int status = 0;
    while (waitpid(g->pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(g->pid, SIGKILL);
        waitpid(g->pid, &status, 0);
        return g->exit = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return g->exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ServerRunner run_;
  int wallMs_ = 200000;  // each process's own bound
  std::vector<std::string> roots_;
  std::deque<Game> games_;
};

}  // namespace

TEST_F(NetGames, TwoGamesMeetInAChannelAndSeeEachOthersLineOnce) {
  Register({u"alpha", u"bravo"});
  wallMs_ = 60000;
  Game* a = Start("chat", "alpha", {"create"});
  Game* b = Start("chat", "bravo", {"join"});
  EXPECT_EQ(Finish(a), 0) << a->Log();
  EXPECT_EQ(Finish(b), 0) << b->Log();
  for (const Game* g : {a, b}) {
    const std::string chat = g->File("chat.txt");
    SCOPED_TRACE(g->root);
    EXPECT_EQ(Count(chat, "alpha : hello from alpha\r\n"), 1u) << chat;
    EXPECT_EQ(Count(chat, "bravo : hello from bravo\r\n"), 1u) << chat;
    EXPECT_EQ(Count(chat, "\r\n"), 2u) << chat;
  }
}

TEST_F(NetGames, HostAndGuestPlayAThreeHoleRoundToTheSameScoreCard) {
  Register({u"ann", u"bob"});
  Game* host = Start("host", "ann", {"2", "3"});
  Game* guest = Start("guest", "bob", {"ann", "3"});
  EXPECT_EQ(Finish(host), 0) << host->Log();
  EXPECT_EQ(Finish(guest), 0) << guest->Log();
  const auto hostCard = ParseCard(host->File("card.txt")), guestCard = ParseCard(guest->File("card.txt"));
  ASSERT_EQ(hostCard.size(), 2u) << host->File("card.txt");
  ASSERT_EQ(guestCard.size(), 2u) << guest->File("card.txt");
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(hostCard[p].name, guestCard[p].name);
    EXPECT_EQ(hostCard[p].strokes, guestCard[p].strokes) << hostCard[p].name;
    ASSERT_EQ(hostCard[p].strokes.size(), 18u);
    for (int h = 0; h < 3; ++h) EXPECT_GE(hostCard[p].strokes[h], 1) << "hole " << h + 1;
    for (int h = 3; h < 18; ++h) EXPECT_EQ(hostCard[p].strokes[h], 0) << "hole " << h + 1;
  }
  EXPECT_EQ(hostCard[0].name, "ann");
  EXPECT_EQ(hostCard[1].name, "bob");
}
