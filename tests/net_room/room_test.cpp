// The game room's record and commands on the host and the guest, the start
// of a networked round from the room record, the tour start and ranking
// lines, and the room and tour lobby screens against our own server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "net/gameroom.h"
#include "net/lobby.h"
#include "net/netsync.h"
#include "net/tour.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"
#include "tests/net_client/client_fixture.h"

namespace {

using namespace plat::testing;

// Reads a file of the real disk byte for byte. A file that cannot be opened gives an empty string
// and no error, so a caller that depends on the content has to check for that.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the room functions on the global g_roomInfo and g_netClient, with the user "ann" as the
// player at this machine. The fixture makes a fresh record before each test and deletes it
// afterwards; tests fill it with HostRoom and feed commands in with Receive, with no connection
// needed.
class Room : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    for (const char* f : {"globby.bmc", "tourloby.bmc"})
      Put(std::string("Darudir/") + f, ReadHostFile(std::string(OX_NETBANK_DIR) + "/" + f));
    course_ = ReadHostFile(std::string(OX_NETBANK_DIR) + "/oxdefault.crs");
    ASSERT_FALSE(course_.empty());
    Put("Darudir/oxdefault.crs", course_);
    // Four bytes are the three letters and the terminating zero.
    std::memcpy(g_netClient.ownId, "ann", 4);
    delete g_roomInfo;
    g_roomInfo = new GameRoomInfo();
  }
  void TearDown() override {
    delete g_roomInfo;
    g_roomInfo = nullptr;
    NetFixture::TearDown();
  }
  // A room hosted by ann on the default course.
  void HostRoom(int slots) {
    // NetStartGame leaves g_roomInfo null, so a test that starts a round and then hosts again
    // needs a new record here.
    if (!g_roomInfo) g_roomInfo = new GameRoomInfo();
    GameRoomInfo& r = *g_roomInfo;
    // Clears the whole record first, so that no names or flags of an earlier HostRoom call in the
    // same test remain in the slots.
    r = GameRoomInfo{};
    r.version = GAME_ROOM_VERSION;
    std::strcpy(r.host, "ann");
    std::strcpy(r.gameName, "ann's Game");
    std::strcpy(r.courseFile, "oxdefault.crs");
    std::strcpy(r.courseName, "Ox Default");
    r.courseSize = DWORD(course_.size());
    r.slotCount = DWORD(slots);
    r.slotFlags[0] = ROOM_SLOT_OCCUPIED;
    std::strcpy(r.slotUser[0], "ann");
    // A slot whose byte count equals the course size shows the plain name; a smaller count would
    // put a percentage before it in SlotText.
    for (int i = 0; i < 4; ++i) r.slotBytes[i] = r.courseSize;
  }
  // Builds a private command from the sender to ann and hands it straight to the room's handler,
  // as if it had just arrived. The sender's name is what the handler goes by to find the slot, so
  // tests vary it to act as different guests.
  static void Receive(const char* sender, WORD subId, const void* data, size_t n) {
    NetPacket p;
    ASSERT_TRUE(NetBuildCommand(&p, CSM_PRIVATE_COMMAND, subId, sender, "ann", data, n));
    RoomHandleCommand(nullptr, &p.header);
  }
  // Pending window messages are run first so that the picture shows the finished screen. Only the
  // saving is checked; the picture itself is not compared with anything.
  void Shot(const std::string& name) {
    RunUntilIdle();
    const std::string path = TempDir() + "/" + name + ".png";
    EXPECT_TRUE(SavePng(path));
    std::printf("screenshot %s\n", path.c_str());
  }
  std::string course_;
};

std::u16string SlotText(int slot) {
  WCHAR t[48];
  RoomSlotText(t, 48, slot);
  return t;
}

}  // namespace

// An id ending in s, small or capital, takes a bare apostrophe and any other takes 's. The second
// half checks which golfer plays for each computer skill.
TEST_F(Room, DefaultGameNamesAndGolfersBySkill) {
  struct Name {
    const char* id;
    const char* game;
  } names[] = {{"Chris", "Chris' Game"}, {"Anna", "Anna's Game"}, {"BOSS", "BOSS' Game"}, {"x", "x's Game"}};
  for (const Name& n : names) {
    char out[36];
    RoomDefaultGameName(out, n.id);
    EXPECT_STREQ(out, n.game);
  }
  // The index is the skill: 1 to 4 give golfers 3, 1, 0 and 2, and 5 to 7 have no golfer and give
  // -1.
  const int golfers[8] = {-2, 3, 1, 0, 2, -1, -1, -1};  // -2: random 0-3
  for (int skill = 0; skill < 8; ++skill) {
    const int g = RoomGolferOfSkill(skill);
    if (golfers[skill] == -2) {
      EXPECT_TRUE(g >= 0 && g <= 3);
    } else {
      EXPECT_EQ(g, golfers[skill]) << "skill " << skill;
    }
  }
}

TEST_F(Room, JoinsFillFreeSlotsUntilTheRoomIsFull) {
  HostRoom(3);
  // With ann in slot 0 and the computer in slot 1, slot 2 is the single free one of the three. Bob
  // takes it, so carol finds nothing.
  g_roomInfo->slotFlags[1] = ROOM_SLOT_COMPUTER;
  Receive("bob", ROOMCMD_JOIN, nullptr, 0);
  EXPECT_EQ(RoomSlotOf("bob"), 2) << "the computer slot is not free";
  Receive("bob", ROOMCMD_JOIN, nullptr, 0);  // asked again: still one slot
  Receive("carol", ROOMCMD_JOIN, nullptr, 0);
  EXPECT_EQ(RoomSlotOf("carol"), -1) << "room full";
  EXPECT_EQ(g_roomInfo->slotFlags[2] & ROOM_SLOT_OCCUPIED, ROOM_SLOT_OCCUPIED);
  EXPECT_EQ(SlotText(0), u"ann");
  EXPECT_EQ(SlotText(1), u"Computer");
  // Slot 3 lies beyond the room's three slots and still reads as open.
  EXPECT_EQ(SlotText(3), u"Open");
  g_roomInfo->courseSize = 1000;
  // 505 of 1000 bytes is 50.5 percent, and the text shows 50: the fraction is dropped.
  g_roomInfo->slotBytes[2] = 505;
  EXPECT_EQ(SlotText(2), u"(50)bob");
  Receive("bob", ROOMCMD_READY, nullptr, 0);
  EXPECT_TRUE(g_roomInfo->slotFlags[2] & ROOM_SLOT_READY);
  EXPECT_FALSE(g_roomInfo->slotFlags[0] & ROOM_SLOT_READY);
  // A room of no slots answers nobody.
  HostRoom(3);
  // With no slots the join is not just refused: the host is shown a message box.
  g_roomInfo->slotCount = 0;
  Receive("dave", ROOMCMD_JOIN, nullptr, 0);
  EXPECT_EQ(BoxTexts().back(), u"Max User is 0");
}

// A guest's flag word may change the skill in the low three bits and the computer bit of the
// sender's own slot, and nothing else. Each case sends one word and compares the slot's complete
// flags, so a bit wrongly set or lost shows up as well.
TEST_F(Room, AGuestChoosesOnlyItsOwnSkillAndComputerBit) {
  struct Case {
    const char* sender;
    WORD value;
    int slot;
    WORD flags;  // the slot's flags afterwards
  } cases[] = {
      {"bob", 0x0003, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 3},
      {"bob", 0x0105, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | ROOM_SLOT_COMPUTER | 5},
      {"bob", 0x0006, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 1},
      {"bob", 0x0007, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 1},
      {"bob", 0x0002, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 2},  // ready and occupied stay
      {"bob", 0xFE80, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY},  // other bits are not a guest's
      {"carol", 0x0004, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 1},  // another slot untouched
      {"mallory", 0x0004, 1, ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 1},
      {"ann", 0x0004, 0, ROOM_SLOT_OCCUPIED},  // the host's own slot is not a guest's
  };
  // The room is rebuilt for each case with bob ready at skill 1. A refused word therefore leaves 1
  // behind, as with skills 6 and 7, while 0xFE80 has zero in its skill bits and so brings the
  // skill down to 0.
  for (const Case& c : cases) {
    HostRoom(3);
    g_roomInfo->slotFlags[1] = ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 1;
    std::strcpy(g_roomInfo->slotUser[1], "bob");
    g_roomInfo->slotFlags[2] = ROOM_SLOT_OCCUPIED;
    std::strcpy(g_roomInfo->slotUser[2], "carol");
    Receive(c.sender, ROOMCMD_SLOT_FLAGS, &c.value, 2);
    EXPECT_EQ(g_roomInfo->slotFlags[c.slot], c.flags) << c.sender << " " << std::hex << c.value;
    // Carol's word must leave bob's slot 1 alone, which the line above checks, and must land in
    // her own slot 2 as skill 4.
    if (std::strcmp(c.sender, "carol") == 0) {
      EXPECT_EQ(g_roomInfo->slotFlags[2], ROOM_SLOT_OCCUPIED | 4);
    }
  }
  // The wrong length is refused by the command's own check.
  HostRoom(3);
  std::strcpy(g_roomInfo->slotUser[1], "bob");
  g_roomInfo->slotFlags[1] = ROOM_SLOT_OCCUPIED;
  // Had the first two bytes been taken from this longer value, the slot would show skill 4; the
  // unchanged flags prove that the length is checked first.
  const DWORD four = 4;
  Receive("bob", ROOMCMD_SLOT_FLAGS, &four, 4);
  EXPECT_EQ(g_roomInfo->slotFlags[1], ROOM_SLOT_OCCUPIED);
}

TEST_F(Room, AGuestIsCheckedForVersionAndCourseAndSlotCountsAreClamped) {
  HostRoom(2);
  GameRoomInfo r = *g_roomInfo;
  // A null result means the guest may play; otherwise the result is the text of the reason.
  EXPECT_EQ(RoomGuestCheck(&r), nullptr);
  r.version = 20010118;
  EXPECT_STREQ(RoomGuestCheck(&r), "Version not matched");
  r = *g_roomInfo;
  r.courseSize += 1;  // same name, another size
  EXPECT_STREQ(RoomGuestCheck(&r), "Course file not matched");
  r = *g_roomInfo;
  // The file name is compared with its case, and a name with a path in front is refused too, even
  // though the size still matches.
  std::strcpy(r.courseFile, "OXDEFAULT.CRS");
  EXPECT_STREQ(RoomGuestCheck(&r), "Course file not matched");
  std::strcpy(r.courseFile, "..\\oxdefault.crs");
  EXPECT_STREQ(RoomGuestCheck(&r), "Course file not matched");
  // The count comes from another machine, so it is forced into 1 to 4 before it is used: 0 becomes
  // 1, while 9 and 0xFFFFFFFF become 4.
  for (DWORD n : {0u, 9u, 0xFFFFFFFFu}) {
    r = *g_roomInfo;
    r.slotCount = n;
    // The name fills its field with no terminating zero. Receiving must put one in the last place,
    // which leaves a length of the field size less one.
    std::memset(r.gameName, 'x', sizeof r.gameName);
    ASSERT_EQ(RoomReceiveInfo(&r), 1);
    EXPECT_EQ(g_roomInfo->slotCount, n == 0 ? 1u : 4u);
    EXPECT_EQ(std::strlen(g_roomInfo->gameName), sizeof r.gameName - 1);
  }
}

// Follows a full room through NetStartGame seen from bob's machine: slot order becomes player
// order, bob's slot is the local player, ann is remote, the computer slot is a net computer and
// the open slot makes no player.
TEST_F(Room, TheStartPutsTheRoomOnTheScoreCard) {
  HostRoom(4);
  GameRoomInfo& r = *g_roomInfo;
  r.slotFlags[0] |= 3;  // ann: PRO, golfer 0
  r.slotFlags[1] = ROOM_SLOT_OCCUPIED | ROOM_SKILL_SUBSTITUTE;
  std::strcpy(r.slotUser[1], "bob");
  r.slotFlags[2] = ROOM_SLOT_COMPUTER | 4;  // TOP PRO, golfer 2
  r.slotFlags[3] = 0;                       // open: not in the game
  // The own id decides who is local, so the fixture's "ann" is replaced to start the round as a
  // guest.
  std::memcpy(g_netClient.ownId, "bob", 4);
  ASSERT_EQ(g_netClient.AllocMembers(4), 1);
  ASSERT_EQ(NetStartGame(), 1);
  // The start uses the record up: it is gone afterwards, so nothing may read g_roomInfo until a
  // new one is made.
  EXPECT_EQ(g_roomInfo, nullptr);
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(0)), u"ann");
  EXPECT_EQ(ScoreCardPlayerType(0), PLAYER_REMOTE);
  EXPECT_EQ(ScoreCardGolferIndex(ScoreCardGolfer(0)), 0);
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(1)), u"bob");
  EXPECT_EQ(ScoreCardPlayerType(1), PLAYER_LOCAL);
  EXPECT_EQ(std::u16string(ScoreCardPlayerName(2)), u"Computer");
  EXPECT_EQ(ScoreCardPlayerType(2), PLAYER_NET_COMPUTER);
  EXPECT_EQ(ScoreCardGolferIndex(ScoreCardGolfer(2)), 2);
  EXPECT_EQ(ScoreCardPlayerName(3), nullptr);
  EXPECT_EQ(g_netClient.localPlayer, 1);
  EXPECT_EQ(g_netClient.playersInGame, 3);
  EXPECT_EQ(g_netClient.turnOwner, 0);
  EXPECT_EQ(g_NetRoundInfo.substitute, 1) << "bob's own slot is the substitute";
  // One bit per player in the game: slots 0, 1 and 2 give 1 + 2 + 4 = 7, and the open slot 3 adds
  // none.
  EXPECT_EQ(NetEventLog().allMask, 7u);
  EXPECT_TRUE(g_netClient.MemberFlags(MEMBER_OP_TEST, 2, MEMBER_ACTIVE));
  EXPECT_FALSE(g_netClient.MemberFlags(MEMBER_OP_TEST, 3, MEMBER_ACTIVE));
  // On the host the substitute is another handheld's: the host plays itself.
  HostRoom(2);
  g_roomInfo->slotFlags[1] = ROOM_SLOT_OCCUPIED | ROOM_SKILL_SUBSTITUTE;
  std::strcpy(g_roomInfo->slotUser[1], "bob");
  std::memcpy(g_netClient.ownId, "ann", 4);
  ASSERT_EQ(NetStartGame(), 1);
  EXPECT_EQ(g_NetRoundInfo.substitute, 0);
  EXPECT_EQ(g_netClient.localPlayer, 0);
}

// A tour start carries no course file, so the host's room takes the default course and its size
// from disk. The game name comes from the tour's channel name, and the 9 slots asked for are cut
// to 4.
TEST_F(Room, ATourHostsRoomIsOnTheDefaultCourse) {
  TourStartInfo start{};
  std::strcpy(start.manager, "TourManager");
  const std::u16string name = u"Spring Open #1";
  // The length is in UTF-16 units of two bytes each, plus one for the terminating zero.
  std::memcpy(start.channel.name, name.c_str(), (name.size() + 1) * 2);
  start.tourId1 = 11;
  start.tourId2 = 22;
  start.slotCount = 9;
  start.holes = 3;
  TourTakeStart(&start, true);
  EXPECT_STREQ(g_tourManagerId, "TourManager");
  EXPECT_EQ(g_NetRoundInfo.tourId1, 11u);
  EXPECT_EQ(g_NetRoundInfo.tourId2, 22u);
  EXPECT_EQ(g_NetRoundInfo.tourHoles, 3);
  EXPECT_STREQ(g_roomInfo->courseFile, "oxdefault.crs");
  EXPECT_EQ(g_roomInfo->courseSize, DWORD(course_.size()));
  EXPECT_STREQ(g_roomInfo->gameName, "Spring Open #1");
  EXPECT_EQ(g_roomInfo->slotCount, 4u);
  EXPECT_EQ(g_roomInfo->channelType, CHANNEL_TYPE_TOUR_GAME);
  EXPECT_STREQ(g_roomInfo->host, "ann");
  TourRankEntry e{};
  // Eight bytes are three letters and the terminating zero at two bytes each.
  std::memcpy(e.name, u"ace", 8);
  e.first = 7;
  e.second = 2;
  WCHAR line[40];
  TourRankLine(line, 40, &e);
  EXPECT_EQ(std::u16string(line), u"ace 7 2");
}

// ---------------------------------------------------------------------------
// Against our own server

#include "server/settings.h"

namespace {

// Adds a running server to the room fixture. The host is the global g_netClient, driven by the
// window loop, while guests are separate CNetSession objects which the test has to pump itself.
class RoomOnServer : public Room {
 protected:
  // A guest logged in on the server and in the channel of that name.
  std::unique_ptr<CNetSession> Guest(ServerRunner& run, const char* id, int type, const std::u16string& channel) {
    EXPECT_TRUE(Register(id, "pw"));
    auto c = std::make_unique<CNetSession>();
    EXPECT_TRUE(ConnectAndLogin(c.get(), run.address(), run.port(), id, "pw"));
    EXPECT_EQ(c->JoinChannel(channel.c_str(), nullptr, type), 1);
    return c;
  }
  void LogIn(ServerRunner& run) {
    ASSERT_TRUE(run.ok()) << run.error();
    SetServer(run.address(), run.port());
    // The account has to exist on this server before the login can succeed.
    ASSERT_TRUE(Register("ann", "pw"));
    ASSERT_TRUE(ConnectAndLogin(&g_netClient, run.address(), run.port(), "ann", "pw"));
    g_netGame.setTimer(main_, NET_TIMER_POLL, NET_POLL_PERIOD);
  }
  // Reads the serial number from the course file with the game's own reader, so the tour settings
  // below can name exactly the course that is installed, or one that is not.
  DWORD CourseSerial() {
    CPlainBitmap logo;
    WCHAR name[64];
    DWORD bytes = 0, serial = 0;
    int par = 0;
    HDC dc = GetDC(main_);
    EXPECT_EQ(CourseReadInfo(u"\\Darudir\\oxdefault.crs", dc, &logo, nullptr, name, 64, &bytes, &par, &serial), 1);
    ReleaseDC(main_, dc);
    return serial;
  }
};

// Runs the host's loop while reading a guest's messages until a command of
// that sub-id arrives.
bool AwaitCommand(CNetSession* c, WORD subId, std::vector<uint8_t>* data) {
  // Host and guest share this one thread, so they take turns: 20 ms of the host's loop, then the
  // guest's pump. After 200 turns, about four seconds, the wait fails.
  for (int i = 0; i < 200; ++i) {
    RunFor(20);
    c->Pump(FALSE);
    while (const NetPacketHeader* h = c->GetMessage(TRUE)) {
      NetMessage m;
      NetCommand cmd;
      // Messages of other kinds are taken off the queue and dropped, so commands have to be
      // awaited in the order they arrive.
      if (!NetMessageFromBytes(h, NET_HEADER_SIZE + h->length, &m) || !NetReadCommand(m, &cmd) || cmd.subId != subId)
        continue;
      data->assign(cmd.data, cmd.data + cmd.length);
      return true;
    }
  }
  return false;
}

}  // namespace

TEST_F(RoomOnServer, TheHostsRoomTakesAGuestAndRefusesOneTooMany) {
  ServerRunner run;
  LogIn(run);
  HostRoom(2);
  // Opening with 0 makes ann the host, which creates a game channel under the room's game name;
  // the guests below join that channel by name.
  HWND room = NetOpenGameRoom(0);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(g_netClient.channel.type, CHANNEL_TYPE_GAME);
  EXPECT_EQ(std::u16string(g_netClient.channel.name), u"ann's Game");
  auto bob = Guest(run, "bob", CHANNEL_TYPE_GAME, u"ann's Game");
  ASSERT_EQ(bob->SendCommand("ann", ROOMCMD_JOIN, 0, nullptr), 1);
  std::vector<uint8_t> data;
  ASSERT_TRUE(AwaitCommand(bob.get(), ROOMCMD_JOIN_REPLY, &data));
  ASSERT_EQ(data.size(), sizeof(NetRoomReply));
  NetRoomReply reply;
  std::memcpy(&reply, data.data(), sizeof reply);
  EXPECT_STREQ(reply.room.slotUser[1], "bob");
  EXPECT_EQ(reply.room.slotFlags[1] & ROOM_SLOT_OCCUPIED, ROOM_SLOT_OCCUPIED);
  RunUntilIdle();
  WCHAR text[48];
  GetDlgItemTextW(room, IDC_ROOM_NAME0 + 1, text, 48);
  EXPECT_EQ(std::u16string(text), u"bob");
  Shot("game_room");
  // The room is full: the next guest's join is answered without a record.
  auto carl = Guest(run, "carl", CHANNEL_TYPE_GAME, u"ann's Game");
  // Being in the channel and holding a slot are separate things: carl gets into the channel, but
  // the room of two has no slot left for him.
  ASSERT_EQ(carl->SendCommand("ann", ROOMCMD_JOIN, 0, nullptr), 1);
  // Starts with one byte in the vector, so finding it empty afterwards proves that the reply
  // itself carried no data.
  data.assign(1, 0);
  ASSERT_TRUE(AwaitCommand(carl.get(), ROOMCMD_JOIN_REPLY, &data));
  EXPECT_TRUE(data.empty()) << "an empty join reply";
  EXPECT_EQ(RoomSlotOf("carl"), -1);
  // The guest leaves: its slot opens again.
  bob->Disconnect();
  // The host learns of the lost guest only through the server, so its loop has to run until the
  // slot is released.
  RunUntil([&] { return RoomSlotOf("bob") == -1; }, 5000);
  GetDlgItemTextW(room, IDC_ROOM_NAME0 + 1, text, 48);
  EXPECT_EQ(std::u16string(text), u"Open");
  DestroyWindow(room);
}

// Runs the lobby twice against a server with one tour: first with the serial of the installed
// course, then with that serial plus one, which no installed course has. The first pass must show
// the tour, the second must close the lobby with a message.
TEST_F(RoomOnServer, TheTourLobbyShowsTheTourOrLosesItsCourse) {
  for (bool known : {true, false}) {
    const DWORD serial = CourseSerial();
    ServerRunner run([&](ServerSettings* s) {
      TourSetting t;
      ASSERT_TRUE(TourFromText("Spring Open|" + std::to_string(known ? serial : serial + 1) + "|5000|72|1|9|2", &t));
      s->tours.push_back(t);
    });
    LogIn(run);
    ASSERT_EQ(g_netClient.JoinChannel(u"Spring Open", nullptr, CHANNEL_TYPE_TOUR), 1);
    // The second pass compares the complete list of boxes, so earlier ones must be cleared.
    ClearMessageBoxes();
    HWND lobby = NetOpenTourLobby();
    ASSERT_NE(lobby, nullptr);
    if (known) {
      // The tour's details arrive from the server after the window is already open, so they have
      // to be waited for.
      ASSERT_TRUE(RunUntil([] { return TourCurrentInfo() != nullptr; }, 5000));
      EXPECT_EQ(TourCourseIndex(), 0);
      EXPECT_EQ(TourCurrentInfo()->prize, 5000u);
      InvalidateRect(lobby, nullptr, TRUE);
      Shot("tour_lobby");
      SendMessageW(lobby, WM_COMMAND, IDC_TOUR_ENTRY, 0);
      Shot("tour_lobby_entered");
      SendMessageW(lobby, WM_COMMAND, IDCANCEL, 0);
      RunUntilIdle();
      EXPECT_EQ(commands().back(), NETCMD_LOBBY);
    } else {
      ASSERT_TRUE(RunUntil([&] { return !IsWindow(lobby); }, 5000));
      EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Coursefile Lost"});
    }
    // Each pass starts a server of its own, so the client is stopped while this one still runs and
    // then reset for the next login.
    NetStop();
    g_netClient.Init();
  }
}
