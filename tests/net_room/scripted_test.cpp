// The tour lobby, the ranking dialog and a guest's side of the game room
// against a scripted server standing in for the tour manager and the host:
// a tour abort, the tour channel closed, ranking lines in arrival order, a
// refused join and the start handshake.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "net/gameroom.h"
#include "net/lobby.h"
#include "net/netsync.h"
#include "net/tour.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"
#include "tests/net_client/client_fixture.h"
#include "tests/net_room/scripted_server.h"

namespace {

using namespace plat::testing;

// Gives an empty string when the file cannot be opened, so SetUp checks the course before going
// on.
std::string HostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the scripted server saw: every command's sub-id, sender and target.
struct Seen {
  // For a message that is not a command, subId is the one from the message itself and the names
  // and data stay empty.
  WORD id, subId;
  std::string from, to;
  std::vector<uint8_t> data;
};

// Puts g_netClient on a ScriptedServer and keeps a log of what it sends. The log is written on the
// server's thread and read by the test, so seen_ is touched only under lock_. A test calls Serve
// first, then Enter, then opens the screen it is about.
class Scripted : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    for (const char* f : {"globby.bmc", "tourloby.bmc", "oxdefault.crs"})
      Put(std::string("Darudir/") + f, HostFile(std::string(OX_NETBANK_DIR) + "/" + f));
    course_ = HostFile(std::string(OX_NETBANK_DIR) + "/oxdefault.crs");
    ASSERT_FALSE(course_.empty());
  }
  void TearDown() override {
    delete g_roomInfo;
    g_roomInfo = nullptr;
    // The server's thread writes to seen_ and lock_, which are declared after server_ and so would
    // be destroyed before it. Ending the server here keeps that thread from using them too late.
    server_.reset();
    NetFixture::TearDown();
  }
  // The server with an answer for each message; disjoins are answered OK.
  void Serve(std::function<void(const Seen&)> answer) {
    server_ = std::make_unique<ScriptedServer>([this, answer](const std::vector<uint8_t>& bytes, ScriptedServer&) {
      NetMessage m;
      // Bytes that do not form a message are neither logged nor answered.
      if (!NetMessageFromBytes(bytes.data(), bytes.size(), &m)) return;
      Seen s{m.id, m.subId, {}, {}, {}};
      NetCommand cmd;
      if ((m.id == CSM_CHANNEL_COMMAND || m.id == CSM_PRIVATE_COMMAND || m.id == CSM_EXCLUSIVE_CHANNEL_COMMAND) &&
          NetReadCommand(m, &cmd)) {
        s.subId = cmd.subId;
        s.from = cmd.sender;
        s.to = cmd.target;
        s.data.assign(cmd.data, cmd.data + cmd.length);
      }
      {
        // The message is logged before any answer goes out, so once the client has reacted to a
        // reply, the request is sure to be in the log. The lock is released again before the
        // answer runs, which leaves the answer free to read the log.
        std::lock_guard<std::mutex> l(lock_);
        seen_.push_back(s);
      }
      // Leaving a channel waits for this result, so it is given for every test and the scripts
      // need not deal with it.
      if (m.id == CSM_DISJOIN_CHANNEL) {
        NetPacket p;
        NetBuildResult(&p, CSM_DISJOIN_CHANNEL_RESULT, CSM_OK);
        Send(p);
      }
      if (answer) answer(s);
    });
  }
  // Sends the header and the used part of the payload, not the whole fixed-size packet; the
  // surplus would be read as the start of another message.
  void Send(const NetPacket& p) { server_->Send(&p, NET_HEADER_SIZE + p.header.length); }
  void SendCommand(WORD id, WORD subId, const char* from, const char* to, const void* data, size_t n) {
    NetPacket p;
    ASSERT_TRUE(NetBuildCommand(&p, id, subId, from, to, data, n));
    Send(p);
  }
  // ann in the channel of that type and owner on the scripted server.
  void Enter(int type, const char* owner, const std::u16string& channel) {
    ASSERT_TRUE(ConnectGameClient(*server_, "ann", BYTE(type)));
    CNetClient& c = g_netClient;
    // Connecting blanks the channel record, so the owner and name can be filled in only after it.
    std::strcpy(c.channel.owner, owner);
    std::memcpy(c.channel.name, channel.c_str(), (channel.size() + 1) * 2);
    g_netGame.setTimer(main_, NET_TIMER_POLL, NET_POLL_PERIOD);
  }
  std::vector<Seen> SeenOf(WORD subId) {
    // Returns copies, so the caller can look through them without the lock while the server's
    // thread goes on logging.
    std::lock_guard<std::mutex> l(lock_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (s.subId == subId) out.push_back(s);
    return out;
  }
  bool Saw(WORD id) {
    std::lock_guard<std::mutex> l(lock_);
    return std::any_of(seen_.begin(), seen_.end(), [id](const Seen& s) { return s.id == id; });
  }
  bool HasBox(const std::u16string& text) {
    const auto boxes = BoxTexts();
    return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
  }
  // Takes the serial from the game's own course list. It gives 0 when the list is empty, which the
  // caller has to rule out.
  DWORD CourseSerial() {
    FillCourseList(nullptr, 0);
    EXPECT_EQ(FillCourseList(main_, 0), 1);
    const DWORD serial = CourseListCount() > 0 ? CourseListSerial(0) : 0;
    FillCourseList(nullptr, 0);
    return serial;
  }
  // ann's room record on the default course, bob in slot 1.
  GameRoomInfo Record() {
    GameRoomInfo r{};
    r.version = GAME_ROOM_VERSION;
    std::strcpy(r.host, "ann");
    std::strcpy(r.gameName, "ann's Game");
    std::strcpy(r.courseFile, "oxdefault.crs");
    std::strcpy(r.courseName, "Ox Default");
    r.courseSize = DWORD(course_.size());
    r.slotCount = 2;
    r.channelType = CHANNEL_TYPE_GAME;
    r.slotFlags[0] = ROOM_SLOT_OCCUPIED | 3;
    std::strcpy(r.slotUser[0], "ann");
    r.slotFlags[1] = ROOM_SLOT_OCCUPIED;
    std::strcpy(r.slotUser[1], "bob");
    for (DWORD& b : r.slotBytes) b = r.courseSize;
    return r;
  }
  std::unique_ptr<ScriptedServer> server_;
  std::mutex lock_;
  std::vector<Seen> seen_;
  std::string course_;
};

}  // namespace

// Two messages of the tour manager's side are set against each other: an abort shows its box and
// leaves the window, the tour and the channel as they were, while the channel's ban message closes
// the lobby, leaves the channel and asks for the main lobby.
TEST_F(Scripted, ATourAbortOnlyShowsItsBoxAndAClosedTourChannelLeadsBackToTheLobby) {
  const DWORD serial = CourseSerial();
  ASSERT_NE(serial, 0u);
  Serve([&](const Seen& s) {
    if (s.subId != TOURCMD_QUERY_INFO || s.to != "TourManager") return;
    TourInfo info{};
    std::memcpy(info.name, u"Spring Open", sizeof(u"Spring Open"));
    // The serial must be that of an installed course; with an unknown one the lobby would close
    // itself before the abort could be tried.
    info.courseSerial = serial;
    info.prize = 5000;
    info.par = 72;
    info.roundings = 1;
    info.holesPerRounding = 9;
    SendCommand(CSM_PRIVATE_COMMAND, TOURCMD_INFO, "TourManager", "ann", &info, sizeof info);
  });
  Enter(CHANNEL_TYPE_TOUR, "TourManager", u"Spring Open");
  HWND lobby = NetOpenTourLobby();
  ASSERT_NE(lobby, nullptr);
  ASSERT_TRUE(RunUntil([] { return TourCurrentInfo() != nullptr; }, 5000));
  EXPECT_TRUE(Saw(CSM_QUERY_CHANNEL_USER_LIST));
  const DWORD ids[2] = {9, 1};
  SendCommand(CSM_PRIVATE_COMMAND, TOURCMD_ABORT, "TourManager", "ann", ids, sizeof ids);
  ASSERT_TRUE(RunUntil([&] { return HasBox(u"Tour Abord [0]"); }, 5000));
  // Gives a wrong reaction to the abort time to happen, since the checks below expect that nothing
  // changes.
  RunFor(100);
  EXPECT_TRUE(IsWindow(lobby)) << "an abort changes nothing else";
  EXPECT_NE(TourCurrentInfo(), nullptr);
  EXPECT_EQ(g_netClient.state, NET_STATE_IN_CHANNEL);
  NetPacket ban;
  NetBuildEmpty(&ban, CSM_CHANNEL_BANINFO);
  Send(ban);
  ASSERT_TRUE(RunUntil([&] { return !IsWindow(lobby); }, 5000));
  RunUntilIdle();
  const auto boxes = MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, u"Tour Channel Closed");
  EXPECT_EQ(boxes.back().caption, u"Tour");
  ASSERT_FALSE(commands().empty());
  EXPECT_EQ(commands().back(), NETCMD_LOBBY);
  // Back to merely logged in: the channel was left, but the connection was kept.
  EXPECT_EQ(g_netClient.state, NET_STATE_LOGGED_IN);
}

// One query is answered with four rank replies, the second of them empty. The dialog must list the
// other three as they came, without a gap for the empty one.
TEST_F(Scripted, TheRankingListsOneLinePerRankInArrivalOrderAndSkipsEmptyOnes) {
  Serve([&](const Seen& s) {
    if (s.subId != TOURCMD_QUERY_RANK) return;
    const char16_t* names[] = {u"ace", nullptr, u"bea", u"cy"};
    WORD firsts[] = {70, 0, 74, 81};
    BYTE seconds[] = {18, 0, 18, 9};
    for (int i = 0; i < 4; ++i) {
      // A rank that nobody holds is sent as a command without data.
      if (!names[i]) {
        SendCommand(CSM_PRIVATE_COMMAND, TOURCMD_RANK, "TourManager", "ann", nullptr, 0);
        continue;
      }
      TourRankEntry e{};
      std::memcpy(e.name, names[i], (std::char_traits<char16_t>::length(names[i]) + 1) * 2);
      e.first = firsts[i];
      e.second = seconds[i];
      SendCommand(CSM_PRIVATE_COMMAND, TOURCMD_RANK, "TourManager", "ann", &e, sizeof e);
    }
  });
  Enter(CHANNEL_TYPE_TOUR, "TourManager", u"Spring Open");
  std::strcpy(g_tourManagerId, "TourManager");
  g_NetRoundInfo.tourId2 = 22;
  g_hwndMain = main_;
  std::vector<std::u16string> lines;
  const auto start = std::chrono::steady_clock::now();
  // NetShowRanking does not return while its dialog is open, so the reading has to happen from
  // within its message loop. This function looks for the dialog, puts itself off by 20 ms until
  // three lines are there, copies them and presses OK.
  std::function<void()> check = [&] {
    HWND dialog = DialogWith(IDC_RANKING_LIST);
    HWND list = dialog ? GetDlgItem(dialog, IDC_RANKING_LIST) : nullptr;
    const LRESULT n = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    // After five seconds it stops waiting and takes the lines there are, so a missing line fails
    // the comparison below.
    if (n < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      Later(20, check);
      return;
    }
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR line[64] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
      lines.push_back(line);
    }
    if (dialog) SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  // Must be arranged before the dialog opens, because nothing after the next call runs until it
  // has closed.
  Later(20, check);
  EXPECT_EQ(NetShowRanking(), 1);
  g_hwndMain = nullptr;
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"ace 70 18", u"bea 74 18", u"cy 81 9"}));
  const auto queries = SeenOf(TOURCMD_QUERY_RANK);
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].to, "TourManager");
  EXPECT_EQ(queries[0].from, "ann");
  NetTourRankQuery q{};
  ASSERT_EQ(queries[0].data.size(), sizeof q);
  // Copied out into a real structure because the logged bytes carry no promise of alignment.
  std::memcpy(&q, queries[0].data.data(), sizeof q);
  EXPECT_EQ(q.tourId2, 22u);
  EXPECT_EQ(q.count, 40);
}

// An empty join reply means there is no slot. The guest must be told, leave the channel and go
// back to the lobby without a room window ever being returned.
TEST_F(Scripted, AGuestRefusedASlotIsToldJoinCanceledAndLeavesTheChannel) {
  Serve([&](const Seen& s) {
    if (s.subId == ROOMCMD_JOIN) SendCommand(CSM_PRIVATE_COMMAND, ROOMCMD_JOIN_REPLY, "ann", "bob", nullptr, 0);
  });
  Enter(CHANNEL_TYPE_GAME, "ann", u"ann's Game");
  // Enter makes the client ann, who also owns this channel. Changing the own id to bob turns it
  // into a guest of her room; the fourth byte is the terminating zero.
  std::memcpy(g_netClient.ownId, "bob", 4);
  // Opening with 1 is the guest's way in: it sends the join and returns only when the answer is
  // known, here null.
  EXPECT_EQ(NetOpenGameRoom(1), nullptr);
  RunUntilIdle();
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Join Canceled"});
  ASSERT_FALSE(commands().empty());
  EXPECT_EQ(commands().back(), NETCMD_LOBBY);
  EXPECT_TRUE(Saw(CSM_DISJOIN_CHANNEL));
  EXPECT_EQ(g_netClient.state, NET_STATE_LOGGED_IN);
  const auto joins = SeenOf(ROOMCMD_JOIN);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].to, "ann") << "asked of the channel owner";
}

// The guest gets the record with its join reply, shows the room from it, and sends its ready only
// once the host's start arrives. It then closes the room and begins the round.
TEST_F(Scripted, AGuestAnswersTheStartWithReadyAndStartsTheRound) {
  const GameRoomInfo record = Record();
  Serve([&](const Seen& s) {
    if (s.subId != ROOMCMD_JOIN) return;
    // The reply is a kind, the record's size and the record itself, in that order.
    NetRoomReply reply{ROOM_QUERY_KIND, WORD(sizeof(GameRoomInfo)), record};
    SendCommand(CSM_PRIVATE_COMMAND, ROOMCMD_JOIN_REPLY, "ann", "bob", &reply, sizeof reply);
  });
  Enter(CHANNEL_TYPE_GAME, "ann", u"ann's Game");
  std::memcpy(g_netClient.ownId, "bob", 4);
  HWND room = NetOpenGameRoom(1);
  ASSERT_NE(room, nullptr);
  RunUntilIdle();
  EXPECT_EQ(TextOf(room, IDC_ROOM_NAME0), u"ann");
  EXPECT_EQ(TextOf(room, IDC_ROOM_NAME0 + 1), u"bob");
  EXPECT_EQ(TextOf(room, IDC_ROOM_TITLE), u"ann's Game");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(room, IDC_ROOM_START))) << "only the host starts";
  // Ready before any start would tell the host that this guest is already waiting for the round.
  EXPECT_TRUE(SeenOf(ROOMCMD_READY).empty());
  // The host repeats its start until every guest is ready.
  SendCommand(CSM_CHANNEL_COMMAND, ROOMCMD_START, "ann", nullptr, nullptr, 0);
  ASSERT_TRUE(RunUntil([&] { return !IsWindow(room); }, 5000));
  ASSERT_TRUE(RunUntil([&] { return !SeenOf(ROOMCMD_READY).empty(); }, 5000));
  const auto ready = SeenOf(ROOMCMD_READY);
  EXPECT_EQ(ready[0].from, "bob");
  EXPECT_EQ(ready[0].to, "ann");
  RunUntilIdle();
  ASSERT_FALSE(commands().empty());
  EXPECT_EQ(commands().back(), NETCMD_START_ROUND);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Scripted, TheHostSendsItsRoomRecordBeforeItsStart) {
  // A guest still waiting for the record of the last join would start its round without
  // that player: the start follows the whole record.
  Serve([&](const Seen& s) {
    // The lock on the channel is the one request the host needs answered here; the guests' ready
    // flags are already set in the record below.
    if (s.id != CSM_SET_CHANNEL_LOCK) return;
    NetPacket p;
    NetBuildResult(&p, CSM_SET_CHANNEL_LOCK_RESULT, CSM_OK);
    Send(p);
  });
  Enter(CHANNEL_TYPE_GAME, "ann", u"ann's Game");
  GameRoomInfo record = Record();
  record.slotCount = 3;
  record.slotFlags[1] |= ROOM_SLOT_READY;
  record.slotFlags[2] = ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY;
  std::strcpy(record.slotUser[2], "cy");
  // The global gets a copy of its own on the heap, which TearDown deletes; the local record stays
  // as the measure for the comparison at the end.
  g_roomInfo = new GameRoomInfo(record);
  ASSERT_EQ(RoomWaitAllReady(5000), 1);
  ASSERT_TRUE(RunUntil([&] { return !SeenOf(ROOMCMD_START).empty(); }, 5000));
  std::vector<WORD> order;
  {
    // Both commands are gathered in a single pass, since two calls of SeenOf would give each kind
    // alone and lose which came first. The log keeps the order of sending because everything
    // travels over one connection.
    std::lock_guard<std::mutex> l(lock_);
    for (const Seen& s : seen_)
      if (s.subId == ROOMCMD_INFO || s.subId == ROOMCMD_START) order.push_back(s.subId);
  }
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], ROOMCMD_INFO);
  EXPECT_EQ(order[1], ROOMCMD_START);
  const auto info = SeenOf(ROOMCMD_INFO);
  ASSERT_EQ(info[0].data.size(), sizeof(GameRoomInfo));
  // The first record sent must match byte for byte, cy's slot included, so a guest that starts
  // next knows all three players.
  EXPECT_EQ(std::memcmp(info[0].data.data(), &record, sizeof record), 0);
}
