// Networked play between game processes: each runs the game under a scenario
// of net_game_driver on a device root of its own and on the real clock, with a
// bound on its wall time, against our own server on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <cstring>
#include <sstream>
#include <thread>

#include "net/exchange.h"
#include "net/netclient.h"
#include "tests/game/driver.h"
#include "tests/game/program.h"
#include "server/settings.h"
#include "shell/settings.h"
#include "platform/net.h"
#include "tests/common/process.h"
#include "tests/server/server_runner.h"


namespace {

constexpr auto kLimit = std::chrono::minutes(12);  // wall-time bound of each process

std::string HostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

using gamedrive::CardLine;
using gamedrive::ParseCard;

// The card lines without their kinds (each handheld sees its own player as
// local and the others as remote).
std::vector<std::pair<std::string, std::vector<int>>> Strokes(const std::vector<CardLine>& card) {
  std::vector<std::pair<std::string, std::vector<int>>> out;
  for (const CardLine& c : card) out.emplace_back(c.name, c.strokes);
  return out;
}

// Every player (but one left out) has strokes on the first `holes` holes and
// none after.
void ExpectPlayed(const std::vector<CardLine>& card, int holes, const std::string& except = "") {
  for (const CardLine& c : card) {
    if (c.name == except) continue;
    ASSERT_EQ(c.strokes.size(), 18u) << c.name;
    for (int h = 0; h < 18; ++h) {
      if (h < holes) EXPECT_GE(c.strokes[h], 1) << c.name << " hole " << h + 1;
      else EXPECT_EQ(c.strokes[h], 0) << c.name << " hole " << h + 1;
    }
  }
}

// A game process of the driver under a scenario, on a fresh installed device root.
struct Game {
  std::string root;
  pid_t pid = -1;
  int exit = -2;
  std::string File(const std::string& name) const { return HostFile(root + "/" + name); }
  std::string Log() const { return File("driver.log"); }
};

// Only a course of short holes on the device (so the room's course is that one): a round on
// the real clock takes a few strokes a hole.
void ShortCourseOnly(const std::string& root, int holes, float yards) {
  for (const char* name : {"oxdefault.crs", "mirage.crs", "saltmere.crs"})
    std::remove((root + "/Darudir/" + name).c_str());
  std::string error;
  EXPECT_TRUE(gamedrive::InstallShortCourse(root, holes, yards, &error)) << error;
}

// The rounds' course: three holes of 70 yards.
const auto kShort = [](const std::string& root) { ShortCourseOnly(root, 3, 70.0f); };
// The same course in the place of the default one, which tour games play.
const auto kShortAsDefault = [](const std::string& root) {
  ShortCourseOnly(root, 3, 70.0f);
  EXPECT_EQ(std::rename((root + "/Darudir/short.crs").c_str(), (root + "/Darudir/oxdefault.crs").c_str()), 0);
};

class NetGames : public ::testing::Test {
 protected:
  NetGames() = default;
  explicit NetGames(std::function<void(ServerSettings*)> tweak) : run_(std::move(tweak)) {}
  void SetUp() override {
    ASSERT_TRUE(run_.ok()) << run_.error();
    // The players register first, as the registration dialog would.
    const std::string root = NewTestDir("netgame-reg");
    plat::SetDeviceRoot(root);
    roots_.push_back(root);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameRegKey, 0, nullptr, 0, KEY_ALL_ACCESS,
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
  // `prepare`, when given, changes the installed device root before the driver starts.
  Game* Start(const std::string& scenario, const std::string& user, std::vector<std::string> extra,
              const std::function<void(const std::string& root)>& prepare = {}) {
    Game g;
    g.root = NewTestDir("netgame");
    roots_.push_back(g.root);
    std::string error;
    EXPECT_TRUE(gamedrive::InstallGameData(g.root, &error)) << error;
    if (prepare) prepare(g.root);
    std::vector<std::string> args = {NET_GAME_DRIVER,           "--backend=headless", "--device-root=" + g.root,
                                     "--wall-ms=" + std::to_string(wallMs_), scenario, run_.address(),
                                     std::to_string(run_.port()), user,               "pw"};
    args.insert(args.end(), extra.begin(), extra.end());
    g.pid = SpawnProgram(NET_GAME_DRIVER, std::move(args), g.root + "/driver.log");
    EXPECT_GT(g.pid, 0);
    games_.push_back(g);
    return &games_.back();
  }
  // The exit code, or -1 when the process did not end in time (it is killed).
  static int Finish(Game* g) { return g->exit = FinishProgram(g->pid, kLimit); }
  ServerRunner run_;
  int wallMs_ = 420000;  // each process's own bound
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
  // Both play by taps, each handheld showing the other's shots through the server.
  Game* host = Start("host", "ann", {"2", "3", "0"}, kShort);
  Game* guest = Start("guest", "bob", {"ann", "3"}, kShort);
  EXPECT_EQ(Finish(host), 0) << host->Log();
  EXPECT_EQ(Finish(guest), 0) << guest->Log();
  const auto hostCard = ParseCard(host->File("card.txt")), guestCard = ParseCard(guest->File("card.txt"));
  ASSERT_EQ(hostCard.size(), 2u) << host->File("card.txt");
  EXPECT_EQ(Strokes(hostCard), Strokes(guestCard)) << host->File("card.txt") << guest->File("card.txt");
  ExpectPlayed(hostCard, 3);
  EXPECT_EQ(hostCard[0].name, "ann");
  EXPECT_EQ(hostCard[1].name, "bob");
}

TEST_F(NetGames, FourPlayersWithASubstituteSlotChosenByAGuestFinishTheHole) {
  Register({u"ann", u"bob", u"cy", u"dee"});
  // bob's slot is played by the computer, the others by taps.
  Game* host = Start("host", "ann", {"4", "1", "1"}, kShort);
  std::vector<Game*> guests = {Start("guest", "bob", {"ann", "1", "substitute"}, kShort)};
  for (const char* g : {"cy", "dee"}) guests.push_back(Start("guest", g, {"ann", "1"}, kShort));
  EXPECT_EQ(Finish(host), 0) << host->Log();
  for (Game* g : guests) EXPECT_EQ(Finish(g), 0) << g->Log();
  const auto card = ParseCard(host->File("card.txt"));
  ASSERT_EQ(card.size(), 4u) << host->File("card.txt");
  EXPECT_EQ(card[0].name, "ann");
  for (const Game* g : guests) EXPECT_EQ(Strokes(ParseCard(g->File("card.txt"))), Strokes(card)) << g->File("card.txt");
  ExpectPlayed(card, 1);
}

TEST_F(NetGames, AGuestKilledInTheSecondHoleIsDroppedAndTheOthersFinish) {
  Register({u"ann", u"bob", u"cy"});
  Game* host = Start("host", "ann", {"3", "2", "0"}, kShort);
  Game* bob = Start("guest", "bob", {"ann", "2"}, kShort);
  Game* cy = Start("guest", "cy", {"ann", "2", "mark"}, kShort);
  // cy's handheld goes away in the middle of the second hole.
  const auto end = std::chrono::steady_clock::now() + kLimit;
  while (cy->File("hole2.txt").empty() && std::chrono::steady_clock::now() < end && waitpid(cy->pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(cy->File("hole2.txt").empty()) << cy->Log();
  kill(cy->pid, SIGKILL);
  Finish(cy);
  EXPECT_EQ(Finish(host), 0) << host->Log();
  EXPECT_EQ(Finish(bob), 0) << bob->Log();
  for (const Game* g : {host, bob}) {
    SCOPED_TRACE(g->root);
    EXPECT_NE(g->File("boxes.txt").find("[cy] Dropped"), std::string::npos) << g->File("boxes.txt");
  }
  const auto hostCard = ParseCard(host->File("card.txt")), bobCard = ParseCard(bob->File("card.txt"));
  ASSERT_EQ(hostCard.size(), 3u) << host->File("card.txt");
  EXPECT_EQ(Strokes(hostCard), Strokes(bobCard));
  ExpectPlayed(hostCard, 2, "cy");
}

TEST_F(NetGames, TheHostsCourseFileTravelsWholeToAGuest) {
  Register({u"ann", u"bob"});
  // Both hold one course of two short holes (a guest joins only with the room's course): a whole
  // file of a few hundred blocks of 400 bytes, each block one reply wait.
  const auto shortCourseOnly = [](const std::string& root) { ShortCourseOnly(root, 2, 125.0f); };
  Game* host = Start("serve", "ann", {}, shortCourseOnly);
  Game* guest = Start("fetch", "bob", {"ann"}, shortCourseOnly);
  EXPECT_EQ(Finish(guest), 0) << guest->Log();
  EXPECT_EQ(Finish(host), 0) << host->Log();
  const std::string sent = host->File("Darudir/short.crs");
  ASSERT_GT(sent.size(), 4000u);
  EXPECT_TRUE(guest->File("Fetched/short.crs") == sent) << "the fetched file differs";
  EXPECT_TRUE(guest->File("Fetched/short.crs.part").empty()) << "no partial file left";
}

namespace {

// A session of the test's own on the server, logged in.
bool LogIn(CNetSession* s, const std::string& address, WORD port, const char* id) {
  s->Init();
  s->waitMode = NET_WAIT_POLL;
  ServerInfo info{};
  if (!s->ConnectDotted(address.c_str(), port) || !s->CheckService() || !s->QueryServerInfo(&info)) return false;
  s->Disconnect();
  return s->ConnectServerInfo(&info) && s->Login(id, "pw");
}

}  // namespace

class TourGames : public NetGames {
 protected:
  TourGames()
      : NetGames([](ServerSettings* s) {
          TourSetting t;
          if (TourFromText("Spring Open|" + std::to_string(gamedrive::kShortCourseSerial) + "|5000|9|1|2|2", &t))
            s->tours.push_back(t);
        }) {}
};

TEST_F(TourGames, EntrantsPlayTheTourGameAndTheRankingHoldsEveryHole) {
  Register({u"ann", u"bob", u"eve"});
  Game* ann = Start("tour", "ann", {"Spring Open"}, kShortAsDefault);
  Game* bob = Start("tour", "bob", {"Spring Open"}, kShortAsDefault);
  EXPECT_EQ(Finish(ann), 0) << ann->Log();
  EXPECT_EQ(Finish(bob), 0) << bob->Log();
  const auto annCard = ParseCard(ann->File("card.txt")), bobCard = ParseCard(bob->File("card.txt"));
  ASSERT_EQ(annCard.size(), 2u) << ann->File("card.txt");
  EXPECT_EQ(Strokes(annCard), Strokes(bobCard));
  ExpectPlayed(annCard, 2);  // the tour's holes
  // The ranking, asked of the tour manager: one line per player with the
  // strokes and the holes each one's game reported.
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(0x0101, &wsa), 0);
  CNetSession eve;
  ASSERT_TRUE(LogIn(&eve, run_.address(), WORD(run_.port()), "eve"));
  const NetTourRankQuery q{1, 40};
  ASSERT_EQ(eve.SendCommand("TourManager", TOURCMD_QUERY_RANK, sizeof q, &q), 1);
  std::map<std::string, std::pair<int, int>> ranks;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ranks.size() < 2 && std::chrono::steady_clock::now() < end) {
    eve.Pump(FALSE);
    while (const NetPacketHeader* h = eve.GetMessage(TRUE)) {
      NetMessage m;
      NetCommand cmd;
      TourRankEntry e;
      if (!NetMessageFromBytes(h, NET_HEADER_SIZE + h->length, &m) || !NetReadCommand(m, &cmd) ||
          !NetReadTourRank(cmd, &e))
        continue;
      std::u16string name;
      for (size_t i = 0; i < 8 && e.name[i]; ++i) name += e.name[i];
      ranks[plat::Utf16ToUtf8(name)] = {e.first, e.second};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  eve.Disconnect();
  WSACleanup();
  ASSERT_EQ(ranks.size(), 2u);
  for (const CardLine& c : annCard) {
    int total = 0;
    for (int s : c.strokes) total += s;
    EXPECT_EQ(ranks[c.name].first, total) << c.name;
    EXPECT_EQ(ranks[c.name].second, 2) << c.name << ": every hole reported";
  }
}
