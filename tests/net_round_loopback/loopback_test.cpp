// A receiving handheld's side of the networked round over our own server: the
// owner is a second session in the same game channel, sending events and
// synchronisation checks as the owner's game does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/netsync.h"
#include "round/playscreen.h"
#include "round/shot.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"
#include "tests/net_client/client_fixture.h"
#include "tests/net_round/roundaccess.h"

namespace {

using namespace plat::testing;

class Loopback : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    SetServer(run_.address(), run_.port());
    ASSERT_TRUE(Register("ann", "pw"));
    ASSERT_TRUE(Register("bob", "pw"));
    ASSERT_TRUE(ConnectAndLogin(&owner_, run_.address(), run_.port(), "ann", "pw"));
    ChannelInfo info{};
    std::memcpy(info.name, u"Match", sizeof(u"Match"));
    std::strcpy(info.owner, "ann");
    info.type = CHANNEL_TYPE_GAME;
    info.slotCount = 2;
    info.maxUsers = CHANNEL_MAX_USERS;
    info.byte109 = CHANNEL_BYTE109;
    ASSERT_EQ(owner_.CreateChannel(&info), 1);
    ASSERT_TRUE(ConnectAndLogin(&g_netClient, run_.address(), run_.port(), "bob", "pw"));
    ASSERT_EQ(g_netClient.JoinChannel(u"Match", nullptr, CHANNEL_TYPE_GAME), 1);
    ASSERT_EQ(g_netClient.AllocMembers(4), 1);
    ScoreCardClearPlayers();
    ScoreCardSetPlayer(0, u"ann", PLAYER_REMOTE, 0);
    ScoreCardSetPlayer(1, u"bob", PLAYER_LOCAL, 1);
    g_netClient.members[0] = g_netClient.members[1] = MEMBER_ACTIVE;
    g_netClient.localPlayer = 1;
    g_netClient.playersInGame = 2;
    roundaccess::Reset(2);
    roundaccess::SetNetworkGame(true);
    roundaccess::SetCurrentPlayer(0);
    roundaccess::SetTurnOpen(true);
    g_hwndMain = main_;
    g_netClient.PushNotifyWindow(main_, NET_WM_NET_MESSAGES);  // as at the round's start
    ASSERT_EQ(NetResetEventLog(), 1);
  }
  void TearDown() override {
    owner_.Disconnect();
    g_hwndMain = nullptr;
    NetFixture::TearDown();
  }
  // The owner's event to the channel, as its game sends it.
  void SendEvent(uint32_t seq, int type, const void* data, uint32_t size) {
    uint8_t buf[64];
    const NetEventHead head{size, seq, 0, uint16_t(type)};
    std::memcpy(buf, &head, sizeof head);
    std::memcpy(buf + sizeof head, data, size);
    ASSERT_EQ(owner_.SendRequest(CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, "ann", nullptr, WORD(sizeof head + size),
                                 buf),
              1);
  }
  // Runs the receiver's message handling until the owner has a command of
  // that sub-id, or a wall-time bound passes.
  bool OwnerGets(WORD subId, std::vector<uint8_t>* data, int rounds = 100) {
    for (int i = 0; i < rounds; ++i) {
      Receive();
      owner_.Pump(FALSE);
      while (const NetPacketHeader* h = owner_.GetMessage(TRUE)) {
        NetMessage m;
        NetCommand cmd;
        if (NetMessageFromBytes(h, NET_HEADER_SIZE + h->length, &m) && NetReadCommand(m, &cmd) && cmd.subId == subId) {
          data->assign(cmd.data, cmd.data + cmd.length);
          return true;
        }
      }
      Sleep(10);
    }
    return false;
  }
  static void Receive() {
    g_netClient.Pump(FALSE);
    if (g_netClient.queued > 0) NetProcessMessages(WPARAM(g_netClient.queued), LPARAM(&g_netClient));
  }
  ServerRunner run_;
  CNetSession owner_;
};

}  // namespace

TEST_F(Loopback, EventsAreAcknowledgedAndTheSyncCheckAnsweredOnceApplied) {
  const NetPenaltyInfo pen{2, 0};
  SendEvent(1, NET_EVENT_PENALTY, &pen, sizeof pen);
  std::vector<uint8_t> ack;
  ASSERT_TRUE(OwnerGets(GAMECMD_EVENT_ACK, &ack));
  ASSERT_EQ(ack.size(), sizeof(NetEventAck));
  NetEventAck a;
  std::memcpy(&a, ack.data(), sizeof a);
  EXPECT_EQ(a.player, 1);
  EXPECT_EQ((uint32_t(a.sequenceHigh) << 16) | a.sequenceLow, 1u);
  EXPECT_EQ(NetEventLog().count, 1);
  // Out of sequence and from another player: stored by nobody, acknowledged by nobody.
  SendEvent(3, NET_EVENT_PENALTY, &pen, sizeof pen);
  const NetShotInfo shot{0.5f, 0.f, {1, 0, 1}, 18, 1.f};  // club 18 is no club
  SendEvent(2, NET_EVENT_SHOT, &shot, sizeof shot);
  EXPECT_FALSE(OwnerGets(GAMECMD_EVENT_ACK, &ack, 30));
  EXPECT_EQ(NetEventLog().count, 1);
  // Not yet applied: the check goes unanswered.
  ASSERT_EQ(owner_.SendCommand(nullptr, GAMECMD_SYNC_CHECK, 0, nullptr), 1);
  std::vector<uint8_t> done;
  EXPECT_FALSE(OwnerGets(GAMECMD_DONE, &done, 30));
  NetSetEventReady(1);
  NetApplyNextEvent();
  EXPECT_EQ(g_netClient.lastApplied, 1u);
  ASSERT_EQ(owner_.SendCommand(nullptr, GAMECMD_SYNC_CHECK, 0, nullptr), 1);
  EXPECT_TRUE(OwnerGets(GAMECMD_DONE, &done));
  EXPECT_EQ(NetEventLog().count, 0);
}

TEST_F(Loopback, AnOwnerThatLeavesTheChannelIsDroppedAndTheRoundTurnsLocal) {
  g_netClient.turnOwner = 0;
  owner_.Disconnect();  // the owner's handheld is gone
  for (int i = 0; i < 200 && roundaccess::NetworkGame(); ++i) {
    Receive();
    Sleep(10);
  }
  EXPECT_FALSE(roundaccess::NetworkGame());
  EXPECT_EQ(ScoreCardPlayerType(0), PLAYER_NET_COMPUTER);
  EXPECT_EQ(g_netClient.turnOwner, -1);
  const auto boxes = BoxTexts();
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), u"[ann] Dropped"), boxes.end());
}
