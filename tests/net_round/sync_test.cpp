// The networked round's synchronisation on one handheld: received events
// checked and acknowledged, applied from the log when the round grants a
// permit, owner changes, drops, the sync log and a full log.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/netsync.h"
#include "platform/testing.h"
#include "round/playscreen.h"
#include "renderer/util.h"
#include "round/shot.h"
#include "shell/gamecommand.h"
#include "shell/scorecard.h"
#include "tests/common/device_root.h"
#include "tests/net_round/roundaccess.h"

namespace {

// The payload is copied while the message is being handled, so a test can read it later whatever
// has become of the sender's buffer.
struct Seen {
  UINT message;
  WPARAM code;
  std::vector<uint8_t> payload;
};
// Cleared in SetUp but not by Start, so counts add up when a test starts several rounds.
std::vector<Seen> g_seen;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_GAME_EVENT || message == NET_WM_GAME_COMMAND) {
    Seen s{message, w, {}};
    size_t n = 0;
    if (message == WM_GAME_EVENT && l) {
      // The size follows from the event code. Any other event gets 0, so its lParam is never read
      // as a pointer and its payload stays empty.
      n = w == GE_NET_SHOT ? sizeof(NetShotInfo) : w == GE_NET_BALL_STOP ? sizeof(NetBallStopInfo)
          : w == GE_PENALTY                      ? sizeof(NetPenaltyInfo)
                                                 : 0;
      s.payload.assign(reinterpret_cast<const uint8_t*>(l), reinterpret_cast<const uint8_t*>(l) + n);
    }
    g_seen.push_back(s);
    return 1;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

int Count(UINT message, WPARAM code) {
  int n = 0;
  for (const Seen& s : g_seen) n += s.message == message && s.code == code;
  return n;
}

const char16_t* const kNames[4] = {u"alice", u"bob", u"carol", u"dave"};

// The club is the only value that varies. 17 is the highest one accepted; the storing test uses 18
// as the first bad one.
NetShotInfo Shot(int club) { return NetShotInfo{0.8f, 0.1f, {1, 0, 2}, club, 1.0f}; }
NetBallStopInfo Stop(int lie, int player) { return NetBallStopInfo{{1, 0, 2}, lie, {0, 0, 0}, player}; }
NetPenaltyInfo Penalty(int player) { return NetPenaltyInfo{2, player}; }
// The argument is the wind direction, valid up to 1439. The 4 after it is the speed that a test
// reads back through WindSpeed.
EnvironmentInfo Environment(int wind) { return EnvironmentInfo{wind, 4, 100, 3}; }

// Runs one handheld without a connection. Receive hands a built command straight to the game
// command handler, which checks an event and stores it in the log; NetSetEventReady grants a
// permit and NetApplyNextEvent takes the next entry from the log. What comes out of that reaches
// the main window, where MainProc records it. Every test that touches the log calls Start first.
class Sync : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    plat::testing::Begin();
    g_seen.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"SyncMain";
    RegisterClassW(&wc);
    g_hwndMain = CreateWindowExW(0, u"SyncMain", u"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(g_hwndMain);
  }
  void TearDown() override {
    DestroyWindow(g_hwndMain);
    g_hwndMain = nullptr;
    NetStop();
    DeviceRoot::TearDown();
  }
  // players slots, this handheld's player local; slot 0 owns the first turn.
  void Start(int players, int local) {
    // May run several times in one test: each call builds the members, the score card, the round
    // state and the log afresh. Tests that need another turn owner or a substitute set it after
    // this call, or it would be lost.
    g_netClient.Init();
    ASSERT_EQ(g_netClient.AllocMembers(4), 1);
    ScoreCardClearPlayers();
    for (int i = 0; i < players; ++i) {
      ScoreCardSetPlayer(i, kNames[i], i == local ? PLAYER_LOCAL : PLAYER_REMOTE, 0);
      g_netClient.members[i] = MEMBER_ACTIVE;
    }
    // Two bytes take the terminator along. The id matches none of the senders used here, so no
    // received command looks like this handheld's own.
    std::memcpy(g_netClient.ownId, "x", 2);
    g_netClient.localPlayer = local;
    ErrorHWND = g_hwndMain;
    g_netClient.playersInGame = players;
    roundaccess::Reset(players);
    for (int i = 0; i < players; ++i) RoundSetPlayerTypeOf(i);
    roundaccess::SetNetworkGame(true);
    ASSERT_EQ(NetResetEventLog(), 1);
    g_NetRoundInfo = NetRoundInfo{};
  }
  static void RoundSetPlayerTypeOf(int) {}
  // A game command as it arrives from a sender.
  static void Receive(const char* sender, WORD subId, const void* data, size_t n) {
    // The command goes directly to the handler, so the tests need neither a server nor a pump, and
    // its effect is there when this returns.
    NetPacket p;
    ASSERT_TRUE(NetBuildCommand(&p, CSM_CHANNEL_COMMAND, subId, sender, nullptr, data, n));
    NetHandleGameCommand(&g_netClient, &p.header);
  }
  template <typename T>
  static void ReceiveEvent(const char* sender, int player, uint32_t seq, int type, const T& data,
                           uint32_t size = sizeof(T)) {
    // The buffer holds one whole T, so size may be smaller than sizeof(T) but not larger: Receive
    // reads the head plus size bytes from it.
    uint8_t buf[sizeof(NetEventHead) + sizeof(T)];
    const NetEventHead head{size, seq, uint16_t(player), uint16_t(type)};
    std::memcpy(buf, &head, sizeof head);
    std::memcpy(buf + sizeof head, &data, sizeof(T));
    Receive(sender, GAMECMD_EVENT, buf, sizeof head + size);
  }
  // The sequence travels as two 16-bit halves, so 0x00010002 is sent as 1 and 2. The sender is bob
  // even for player 2; the index in the body decides whose mark is set.
  static void Ack(int player, uint32_t seq) {
    const NetEventAck ack{uint16_t(player), uint16_t(seq >> 16), uint16_t(seq)};
    Receive("bob", GAMECMD_EVENT_ACK, &ack, sizeof ack);
  }
  // A file that does not exist reads as an empty string, so a comparison fails with the expected
  // text shown.
  static std::string ReadRootFile(const std::string& name) {
    std::ifstream in(plat::DeviceRoot() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace

TEST_F(Sync, OnlyTheOwnersNextSequenceWithSoundDataIsStored) {
  struct Case {
    const char* what;
    int owner;  // -1: no owner known
    int player;
    // After Start the next sequence is 1, which makes 0 one already passed and 2 one too far
    // ahead. Without a known owner neither the player nor the sequence is compared, but the player
    // index must still be a valid slot.
    uint32_t seq;
    int type;
    // 0 is sound data and 1 or 2 a value just out of range; 9 sends data of another type.
    int variant;
    bool stored;
  } cases[] = {
      {"the owner's next shot", 1, 1, 1, 3, 0, true},
      {"another player's shot", 1, 2, 1, 3, 0, false},
      {"a sequence ahead", 1, 1, 2, 3, 0, false},
      {"a sequence already stored", 1, 1, 0, 3, 0, false},
      {"no owner known: any sequence", -1, 2, 9, 3, 0, true},
      {"club 18", 1, 1, 1, 3, 1, false},
      {"lie past the last", 1, 1, 1, 4, 1, false},
      {"ball stop of player 4", 1, 1, 1, 4, 2, false},
      {"sound ball stop", 1, 1, 1, 4, 0, true},
      {"wind direction 1440", 1, 1, 1, 1, 1, false},
      {"sound environment", 1, 1, 1, 1, 0, true},
      {"penalty of player -1", 1, 1, 1, 5, 1, false},
      {"new owner 4", 1, 1, 1, 2, 1, false},
      {"shot data under the penalty type", 1, 1, 1, 5, 9, false},
      {"sender index 9 with no owner", -1, 9, 1, 3, 0, false},
  };
  for (const Case& c : cases) {
    // Each case gets an empty log, so the count at the end tells directly whether this one event
    // was stored.
    Start(3, 0);
    g_netClient.turnOwner = c.owner;
    // Type and mismatch are folded into one key: type 5 with variant 9 gives 59, while type 5 with
    // variant 0 or 1 gives 50.
    switch (c.type * 10 + (c.variant == 9 ? 9 : 0)) {
      // A shot has 28 bytes and a penalty 8, so the size does not fit the type named in the head.
      case 59: ReceiveEvent("bob", c.player, c.seq, 5, Shot(3)); break;
      case 30: ReceiveEvent("bob", c.player, c.seq, 3, Shot(c.variant ? 18 : 17)); break;
      // 20 is the last lie and 3 the last player. Player 3 passes although only three players take
      // part, because the bound is the four slots.
      case 40: ReceiveEvent("bob", c.player, c.seq, 4, Stop(c.variant == 1 ? 21 : 20, c.variant == 2 ? 4 : 3)); break;
      case 10: ReceiveEvent("bob", c.player, c.seq, 1, Environment(c.variant ? 1440 : 1439)); break;
      case 50: ReceiveEvent("bob", c.player, c.seq, 5, Penalty(c.variant ? -1 : 0)); break;
      case 20: {
        const uint16_t p = c.variant ? 4 : 1;
        ReceiveEvent("bob", c.player, c.seq, 2, p);
        break;
      }
    }
    EXPECT_EQ(NetEventLog().count, c.stored ? 1 : 0) << c.what;
  }
}

TEST_F(Sync, TheOwnersEventLeavesItsLogOnlyAfterEveryAckAndItsOwnApply) {
  Start(3, 0);
  roundaccess::SetCurrentPlayer(0);
  roundaccess::SetTurnOpen(true);
  const NetPenaltyInfo pen = Penalty(0);
  NetSendEvent(NET_EVENT_PENALTY, sizeof pen, &pen);
  ASSERT_EQ(NetEventLog().count, 1);
  // Both remote players have acknowledged, so only the owner's own mark is missing from here on.
  Ack(1, 1);
  Ack(2, 1);
  NetApplyNextEvent();
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_PENALTY), 0) << "no permit yet";
  NetSetEventReady(1);
  NetApplyNextEvent();
  ASSERT_EQ(Count(WM_GAME_EVENT, GE_PENALTY), 1) << "the owner's own event through its own log";
  // Applying only moves lastApplied. The entry is marked for this handheld when that number is
  // next handed to the log.
  EXPECT_EQ(g_netClient.lastApplied, 1u);
  EXPECT_EQ(NetEventLog().count, 1) << "still there until the next fetch";
  uint8_t scratch[NET_EVENT_ENTRY_MAX];
  // Passing 1 as applied sets the mark of player 0, the last of the three, and the same call trims
  // the entry.
  NetEventLog().Fetch(scratch, 0, g_netClient.lastApplied);
  EXPECT_EQ(NetEventLog().count, 0);
  // A receiver's event is not sent: only the owner's go out.
  g_netClient.turnOwner = 1;
  NetSendEvent(NET_EVENT_PENALTY, sizeof pen, &pen);
  EXPECT_EQ(NetEventLog().count, 0);
}

TEST_F(Sync, APenaltyWhileThePenalisedPlayerOwnsTheTurnLetsTheNextEventFollow) {
  // Player 1 owns the turn and is penalised in both runs; only the round's current player differs.
  // With player 1 the same player goes on, so the shot may follow at once. With player 2 it has to
  // wait for a permit.
  for (int current : {1, 2}) {
    Start(3, 0);
    g_netClient.turnOwner = 1;
    roundaccess::SetCurrentPlayer(current);
    roundaccess::SetTurnOpen(true);
    // Start leaves the messages of the first run in place, and they would be counted again in the
    // second.
    g_seen.clear();
    ReceiveEvent("bob", 1, 1, 5, Penalty(1));
    ReceiveEvent("bob", 1, 2, 3, Shot(5));
    ASSERT_EQ(NetEventLog().count, 2);
    NetSetEventReady(1);
    NetApplyNextEvent();
    ASSERT_EQ(Count(WM_GAME_EVENT, GE_PENALTY), 1);
    NetApplyNextEvent();
    if (current == 1) {
      ASSERT_EQ(Count(WM_GAME_EVENT, GE_NET_SHOT), 1) << "no new permit needed";
      NetShotInfo s;
      // The shot is the last message recorded, after the penalty, so its payload is at the back.
      std::memcpy(&s, g_seen.back().payload.data(), sizeof s);
      EXPECT_EQ(s.club, 5);
      EXPECT_EQ(g_netClient.eventReady, 0);
      EXPECT_EQ(g_netClient.lastApplied, 2u);
    } else {
      EXPECT_EQ(Count(WM_GAME_EVENT, GE_NET_SHOT), 0) << "owner is not the current player: wait";
      EXPECT_EQ(g_netClient.eventReady, 0);
      EXPECT_EQ(g_netClient.lastApplied, 1u);
    }
  }
}

TEST_F(Sync, EventsTheRoundCannotTakeStayInTheLog) {
  Start(2, 1);
  roundaccess::SetCurrentPlayer(0);
  ReceiveEvent("alice", 0, 1, 1, Environment(200));
  ReceiveEvent("alice", 0, 2, 3, Shot(2));
  NetSetEventReady(1);
  NetApplyNextEvent();  // the round does not wait for the environment
  EXPECT_EQ(g_netClient.lastApplied, 0u);
  // The permit from before is still there, since an event that is refused does not use it up. That
  // is why no new one is granted here.
  roundaccess::SetWaitEnvironment(true);
  NetApplyNextEvent();
  EXPECT_EQ(g_netClient.lastApplied, 1u);
  EXPECT_FALSE(roundaccess::WaitingForEnvironment());
  EXPECT_EQ(roundaccess::WindSpeed(), 4);
  // The environment used up the first permit, so the shot needs its own. It survives the refusal
  // below and serves once the turn is open.
  NetSetEventReady(1);
  NetApplyNextEvent();  // the turn is not open: the shot waits
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_NET_SHOT), 0);
  roundaccess::SetTurnOpen(true);
  NetApplyNextEvent();
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_NET_SHOT), 1);
  EXPECT_EQ(g_netClient.lastApplied, 2u);
}

TEST_F(Sync, NewOwnerIsAppliedOnlyForTheRoundsCurrentPlayer) {
  Start(3, 0);
  roundaccess::SetTurnOpen(true);
  roundaccess::SetCurrentPlayer(1);
  // The data of a new-owner event is a bare 16-bit player index, so these must be uint16_t for the
  // size to come out as 2.
  const uint16_t two = 2, one = 1;
  // The event is stored, because its sender, sequence and index are all valid. It is refused only
  // when applied: it names player 2 while the round is at player 1. Owner, lastApplied and permit
  // all stay as they were.
  ReceiveEvent("alice", 0, 1, 2, two);
  NetSetEventReady(1);
  NetApplyNextEvent();
  EXPECT_EQ(g_netClient.lastApplied, 0u) << "names another than the current player";
  EXPECT_EQ(g_netClient.turnOwner, 0);
  EXPECT_EQ(g_netClient.eventReady, 1);
  // The next owner for another handheld's player.
  Start(3, 0);
  roundaccess::SetTurnOpen(true);
  roundaccess::SetCurrentPlayer(1);
  ReceiveEvent("alice", 0, 1, 2, one);
  NetSetEventReady(1);
  NetApplyNextEvent();
  EXPECT_EQ(g_netClient.turnOwner, 1);
  EXPECT_EQ(g_netClient.lastApplied, 1u);
  EXPECT_EQ(NetEventLog().pending, 1u) << "the next event may follow";
  // The owner passing it on to itself: the local turn, the computer for a substitute.
  Start(3, 0);
  // Has to follow Start, which clears the round info.
  g_NetRoundInfo.substitute = 1;
  roundaccess::SetTurnOpen(true);
  roundaccess::SetCurrentPlayer(0);
  const uint16_t zero = 0;
  NetSendEvent(NET_EVENT_NEW_OWNER, sizeof zero, &zero);
  NetSetEventReady(1);
  NetApplyNextEvent();
  EXPECT_TRUE(roundaccess::LocalTurn());
  // The computer turn is posted and not sent, so it reaches MainProc only when the message queue
  // runs.
  plat::testing::RunUntilIdle();
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_COMPUTER_TURN), 1);
}

TEST_F(Sync, DroppingTheOwnerPassesTheTurnAndTheLastRemoteEndsTheNetworkGame) {
  Start(3, 0);
  g_netClient.turnOwner = 1;
  roundaccess::SetTurnOpen(true);
  roundaccess::SetCurrentPlayer(1);
  // A name that no player has is ignored: the single box counted below is bob's.
  NetDropPlayerByMessage("nobody");
  NetDropPlayerByMessage("bob");
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"[bob] Dropped");
  EXPECT_EQ(boxes[0].caption, u"Info");
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_NET_COMPUTER);
  EXPECT_FALSE(roundaccess::SlotUsed(1));
  // -1 means that no owner is known until the round has moved on to the next player.
  EXPECT_EQ(g_netClient.turnOwner, -1);
  // Bob's bit 1 leaves 0b111, so entries no longer wait for his acknowledgement. His done flag
  // does the same for a synchronisation wait.
  EXPECT_EQ(NetEventLog().allMask, 0b101u);
  EXPECT_TRUE(g_netClient.MemberFlags(MEMBER_OP_TEST, 1, MEMBER_DONE));
  EXPECT_TRUE(roundaccess::NetworkGame()) << "carol still plays";
  plat::testing::RunUntilIdle();
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_NEXT_TURN), 1);
  NetDropPlayerByMessage("bob");  // no longer active: nothing
  EXPECT_EQ(plat::testing::MessageBoxes().size(), 1u);
  NetDropPlayerByMessage("carol");
  EXPECT_FALSE(roundaccess::NetworkGame()) << "the round goes on as a local game";
  plat::testing::RunUntilIdle();
  // Still the one from bob's drop: the owner was already -1 when carol left, so there was no turn
  // to pass on.
  EXPECT_EQ(Count(WM_GAME_EVENT, GE_NEXT_TURN), 1) << "carol did not own the turn";
}

TEST_F(Sync, ASyncCheckTrimsOneAppliedEntryPerCheck) {
  Start(2, 1);
  roundaccess::SetCurrentPlayer(0);
  roundaccess::SetTurnOpen(true);
  ReceiveEvent("alice", 0, 1, 5, Penalty(0));
  ReceiveEvent("alice", 0, 2, 5, Penalty(0));
  ReceiveEvent("alice", 0, 3, 5, Penalty(0));
  // Set by hand in place of two applies, since the trim depends only on this number. Entries 1 and
  // 2 become complete at the first check, yet each check removes just one: 3, 2, 1.
  g_netClient.lastApplied = 2;
  Receive("alice", GAMECMD_SYNC_CHECK, nullptr, 0);
  EXPECT_EQ(NetEventLog().count, 2);
  Receive("alice", GAMECMD_SYNC_CHECK, nullptr, 0);
  EXPECT_EQ(NetEventLog().count, 1) << "the unapplied third stays";
  Receive("alice", GAMECMD_SYNC_CHECK, nullptr, 0);
  EXPECT_EQ(NetEventLog().count, 1);
  // A done answer marks the sender's slot.
  g_netClient.MemberFlags(MEMBER_OP_ALL | MEMBER_OP_CLEAR, 0, MEMBER_DONE);
  // The command has no data; the slot is found from the sender's name, which is slot 0 for alice.
  Receive("alice", GAMECMD_DONE, nullptr, 0);
  EXPECT_TRUE(g_netClient.MemberFlags(MEMBER_OP_TEST, 0, MEMBER_DONE));
  EXPECT_FALSE(g_netClient.MemberFlags(MEMBER_OP_TEST, 1, MEMBER_DONE));
}

TEST_F(Sync, AFullLogEndsTheRoundInsteadOfSendingSequenceZero) {
  Start(2, 0);
  roundaccess::SetCurrentPlayer(0);
  const NetBallStopInfo stop = Stop(2, 0);
  // A ball stop takes 44 bytes, 12 of head and 32 of data. Bob acknowledges nothing here, so no
  // entry is trimmed and the log fills up.
  const uint32_t fit = NET_EVENT_LOG_CAPACITY / 44;
  for (uint32_t i = 0; i < fit; ++i) NetSendEvent(NET_EVENT_BALL_STOP, sizeof stop, &stop);
  EXPECT_TRUE(plat::testing::MessageBoxes().empty());
  // The log refuses this one by returning 0, which is no valid sequence since numbering starts at
  // 1. The round ends with a critical box instead.
  NetSendEvent(NET_EVENT_BALL_STOP, sizeof stop, &stop);
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Critical");
  plat::testing::RunUntilIdle();
  EXPECT_EQ(Count(NET_WM_GAME_COMMAND, GCMD_END_ROUND), 1);
}

TEST_F(Sync, ALostConnectionEndsTheRound) {
  Start(2, 0);
  // Start never connects the session, so the first poll already finds the connection gone.
  NetPoll();
  auto boxes = plat::testing::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Disconnected");
  EXPECT_EQ(boxes[0].caption, u"Critical");
  plat::testing::RunUntilIdle();
  EXPECT_EQ(Count(NET_WM_GAME_COMMAND, GCMD_END_ROUND), 1);
}

TEST_F(Sync, SyncLogNamesStayInTheFolder) {
  // Dots, slashes, backslashes and colons each become an underscore, so the two steps up before
  // boot turn into six of them. Names are cut to 15 characters, and a null player falls back to
  // net.
  struct Case {
    const char16_t* player;
    const char16_t* file;
  } cases[] = {
      {u"alice", u"alice_slog.txt"},
      {u"..\\..\\boot", u"______boot_slog.txt"},
      {u"a/b:c", u"a_b_c_slog.txt"},
      {u"", u"net_slog.txt"},
      {nullptr, u"net_slog.txt"},
      {u"abcdefghijklmnopqrst", u"abcdefghijklmno_slog.txt"},
  };
  for (const Case& c : cases) {
    // The longest result is 15 characters, the nine of _slog.txt and the terminator, 25 in all.
    WCHAR out[40];
    NetSyncLogName(out, c.player);
    EXPECT_EQ(std::u16string(out), std::u16string(c.file));
  }
}

TEST_F(Sync, SyncLogLinesLineUpTheirColumns) {
  // The first column is padded with tabs to the next multiple of 16, at eight columns a tab. Shot
  // has 4 characters and takes two tabs, New Owner has 9 and takes one, 16 characters take none
  // and 24 take one to reach 32. A null first column gives four tabs, which starts a detail line
  // at column 32.
  struct Case {
    const char* first;
    const char* line;
  } cases[] = {{"Shot", "Shot\t\tx\r\n"},
               {"Penalty", "Penalty\t\tx\r\n"},
               {"New Owner", "New Owner\tx\r\n"},
               {"Environment", "Environment\tx\r\n"},
               {"sixteen chars ab", "sixteen chars abx\r\n"},
               {"twenty-four characters..", "twenty-four characters..\tx\r\n"},
               {nullptr, "\t\t\t\tx\r\n"}};
  for (const Case& c : cases) {
    char out[64];
    NetLogWriteColumns(out, sizeof out, c.first, "x");
    EXPECT_STREQ(out, c.line);
  }
  // The owner's events appended to the file of the current player.
  Start(2, 0);
  // The file is named after the round's current player, here alice in slot 0.
  roundaccess::SetCurrentPlayer(0);
  const uint16_t one = 1;
  const NetShotInfo shot = Shot(3);
  // Sending does not apply the event, so slot 0 still owns the turn and the shot after it goes out
  // too.
  NetSendEvent(NET_EVENT_NEW_OWNER, sizeof one, &one);
  NetSendEvent(NET_EVENT_SHOT, sizeof shot, &shot);
  // Size is that of the event data without its head. The new owner adds a detail line of its own,
  // the shot does not.
  EXPECT_EQ(ReadRootFile("alice_slog.txt"),
            "New Owner\tLegend:1 Size:2 Status 0\r\n\t\t\t\tNew Owner = 1\r\nShot\t\tLegend:2 Size:28 Status 0\r\n");
}
