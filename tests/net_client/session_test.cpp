// The session layer against our own server over loopback: the login and
// channel state table, chat cut and echo, chat outside a channel, disjoin
// "already done", member flags, the reliable send, and the course transfer.
#include <gtest/gtest.h>

#include <atomic>

#include "shell/scorecard.h"
#include "tests/net_client/client_fixture.h"

namespace {

class Session : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    SetServer(run_.address(), run_.port());
  }
  bool Login(CNetSession* s, const char* id, const char* pw) {
    return ConnectAndLogin(s, run_.address(), run_.port(), id, pw);
  }
  // The next chat line the session receives (wall-time bound).
  static bool NextChat(CNetSession* s, NetChat* out) {
    // Returns at the first chat line, so what follows it stays in the session for the next call.
    // Messages of other kinds that come before it are taken and dropped.
    bool got = false;
    WaitFor([&] {
      s->Pump(FALSE);
      while (const NetPacketHeader* m = s->GetMessage(TRUE)) {
        NetMessage msg;
        if (m->id == CSM_CHANNEL_MESSAGE && s->CurrentMessage(&msg) && NetReadChat(msg, out)) return got = true;
      }
      return false;
    });
    return got;
  }
  ServerRunner run_;
};

TEST_F(Session, LoginAndChannelStatesFollowTheServersAnswers) {
  ASSERT_TRUE(Register("ann", "pw1"));
  CNetSession s;
  // The rows run in order on one session, so each starts from the state the row before it left:
  // "leave" needs the channel of "create", and "disjoin already done" needs "leave" to have ended
  // it.
  struct Step {
    const char* name;
    std::function<int()> act;
    int result;
    BYTE state;
  } steps[] = {
      {"wrong password", [&] { return Login(&s, "ann", "nope"); }, 0, NET_STATE_NONE},
      {"unknown user", [&] { return Login(&s, "nobody", "pw1"); }, 0, NET_STATE_NONE},
      {"login", [&] { return Login(&s, "ann", "pw1"); }, 1, NET_STATE_LOGGED_IN},
      {"leave outside a channel", [&] { return s.LeaveChannel(); }, 1, NET_STATE_LOGGED_IN},
      {"bad channel type", [&] {
         // Type 7 is refused with NETERR_CHANNEL_TYPE, and the login survives the refusal.
         ChannelInfo c = NetMakeChannelInfo(u"x", "ann", 7, 0);
         return s.CreateChannel(&c);
       }, 0, NET_STATE_LOGGED_IN},
      {"create", [&] {
         ChannelInfo c = NetMakeChannelInfo(u"Range", "ann", CHANNEL_TYPE_CHAT, 0);
         return s.CreateChannel(&c);
       }, 1, NET_STATE_IN_CHANNEL},
      {"leave", [&] { return s.LeaveChannel(); }, 1, NET_STATE_LOGGED_IN},
      {"disjoin already done", [&] { return s.LeaveChannelOfType(CHANNEL_TYPE_CHAT); }, 1, NET_STATE_LOGGED_IN},
      {"join a missing channel", [&] { return s.JoinChannel(u"Nowhere", nullptr, CHANNEL_TYPE_CHAT); }, 0,
       NET_STATE_LOGGED_IN},
  };
  for (Step& k : steps) {
    SCOPED_TRACE(k.name);
    // Emptied before each step, so that the box checks below see only what this step showed.
    plat::testing::ClearMessageBoxes();
    EXPECT_EQ(k.act(), k.result);
    EXPECT_EQ(s.state, k.state);
    // The extra checks are tied to rows by name; a row renamed above without its twin here would
    // lose its check without any failure.
    if (std::string(k.name) == "bad channel type") {
      EXPECT_EQ(s.errorCode, NETERR_CHANNEL_TYPE);
    }
    if (std::string(k.name) == "disjoin already done") {
      // Leaving a second time counts as success and tells the player nothing, unlike the failed
      // join below.
      EXPECT_TRUE(BoxTexts().empty());
    }
    if (std::string(k.name) == "join a missing channel") {
      ASSERT_EQ(BoxTexts().size(), 1u);
      EXPECT_EQ(BoxTexts()[0], u"Join Failed");
    }
  }
  // The two refused logins came first, so this also shows that the accepted id is the one kept.
  EXPECT_STREQ(s.ownId, "ann");
  EXPECT_EQ(s.waitCountdown, 10000);
  s.Disconnect();
}

TEST_F(Session, ChatIsCutAt235CharactersAndEchoedOnlyInsideAChannel) {
  ASSERT_TRUE(Register("bob", "pw"));
  ASSERT_TRUE(Register("cy", "pw"));
  CNetSession a, b;
  ASSERT_TRUE(Login(&a, "bob", "pw"));
  ASSERT_TRUE(Login(&b, "cy", "pw"));
  std::u16string text(300, u'x');
  // A running alphabet makes a cut in the wrong place visible, which equal characters would hide.
  // The last character kept is at index 234, an 'a' since 234 is 9 * 26, and the first one lost is
  // a 'b'.
  for (size_t i = 0; i < text.size(); ++i) text[i] = (char16_t)(u'a' + i % 26);
  std::u16string before = text;
  EXPECT_EQ(a.SendChat(text.c_str()), 0);  // no channel yet
  ChannelInfo c = NetMakeChannelInfo(u"Chat", "bob", CHANNEL_TYPE_CHAT, 0);
  ASSERT_EQ(a.CreateChannel(&c), 1);
  ASSERT_EQ(b.JoinChannel(u"Chat", nullptr, CHANNEL_TYPE_CHAT), 1);
  EXPECT_EQ(std::u16string(b.channel.name), u"Chat");
  EXPECT_STREQ(b.channel.owner, "bob");
  EXPECT_EQ(a.IsChannelOwner(), 1);
  EXPECT_EQ(b.IsChannelOwner(), 0);
  ASSERT_EQ(a.SendChat(text.c_str()), 1);
  EXPECT_EQ(text, before);  // the caller's text is left whole
  // The sender is in the list too: its own line comes back from the server in the same cut form as
  // the other member gets it.
  for (CNetSession* s : {&a, &b}) {
    NetChat chat;
    ASSERT_TRUE(NextChat(s, &chat));
    EXPECT_STREQ(chat.sender, "bob");
    // 235 characters and the terminating zero.
    EXPECT_EQ(chat.count, 236);
    EXPECT_EQ(std::u16string(chat.text), text.substr(0, 235));
  }
  ASSERT_EQ(b.LeaveChannel(), 1);
  // Being logged in is not enough; once the channel is left, chat is refused again.
  EXPECT_EQ(b.SendChat(u"gone"), 0);
  a.Disconnect();
  b.Disconnect();
}

TEST_F(Session, MemberFlagsTestAllLooksOnlyAtActiveMembers) {
  CNetSession s;
  s.Init();
  ASSERT_EQ(s.AllocMembers(4), 1);
  // One member active and done, one active only, and slot 2 empty. The empty slot never gets
  // MEMBER_DONE, yet must not hold back the test over all.
  s.members[0] = MEMBER_ACTIVE | MEMBER_DONE;
  s.members[1] = MEMBER_ACTIVE;
  s.members[2] = 0;
  const int all = MEMBER_OP_ALL | MEMBER_OP_TEST;
  EXPECT_EQ(s.MemberFlags(all, 0, MEMBER_DONE), 0);
  EXPECT_EQ(s.MemberFlags(MEMBER_OP_SET, 1, MEMBER_DONE), 1);
  // Members 0 and 1 are now both done, so the answer turns to 1 although slot 2 is not.
  EXPECT_EQ(s.MemberFlags(all, 0, MEMBER_DONE), 1);
  // Asked about by its own index, the empty slot is looked at and answers 0.
  EXPECT_EQ(s.MemberFlags(MEMBER_OP_TEST, 2, MEMBER_DONE), 0);
  EXPECT_EQ(s.MemberFlags(MEMBER_OP_ALL | MEMBER_OP_CLEAR, 0, MEMBER_DONE), 1);
  // MEMBER_DONE was just cleared everywhere, so only MEMBER_ACTIVE is left of the mask: one
  // matching bit is enough for a single member.
  EXPECT_EQ(s.MemberFlags(MEMBER_OP_TEST, 0, MEMBER_DONE | MEMBER_ACTIVE), 1);
  EXPECT_EQ(s.MemberFlags(all, 0, MEMBER_DONE), 0);
  EXPECT_EQ(s.MemberFlags(6, 0, MEMBER_DONE), 1);  // no such operation
  s.Close();
}

TEST_F(Session, ReliableSendToLocalAndComputerMembersEndsAfterTheFirstWait) {
  ASSERT_TRUE(Register("dee", "pw"));
  CNetClient& c = g_netClient;
  ASSERT_TRUE(Login(&c, "dee", "pw"));
  ChannelInfo ch = NetMakeChannelInfo(u"Room", "dee", CHANNEL_TYPE_GAME, 2);
  ASSERT_EQ(c.CreateChannel(&ch), 1);
  ASSERT_EQ(c.AllocMembers(4), 1);
  c.members[0] = c.members[1] = MEMBER_ACTIVE;
  c.localPlayer = 0;
  // The score card tells the send what kind of player sits in each slot. A local and a computer
  // player have no other process to answer for them, so the send has to complete without a reply.
  ScoreCardSetPlayer(0, u"dee", PLAYER_LOCAL, 0);
  ScoreCardSetPlayer(1, u"cpu", PLAYER_COMPUTER, 1);
  BYTE data[4] = {1, 2, 3, 4};
  NetReliableCommand cmd{ROOMCMD_READY, ROOMCMD_READY, 4, data, 200, RELF_ALL_MEMBERS, nullptr};
  EXPECT_EQ(c.SendReliable(&cmd), 1);
  // Without the all-members flag nobody marks it done: six tries, then 0.
  cmd.flags = 0;
  // Shorter than the 200 above, because this send waits out all of its tries.
  cmd.tryTimeout = 20;
  EXPECT_EQ(c.SendReliable(&cmd), 0);
  EXPECT_EQ(c.awaitedSubId, 0) << "its waits give back what was awaited before them";
  // The score card is not part of the session and outlives the test, so both slots are emptied
  // again.
  ScoreCardSetPlayer(0, nullptr, 0, 0);
  ScoreCardSetPlayer(1, nullptr, 0, 0);
}

// The host of a game room serves its course file to a guest in blocks.
TEST_F(Session, CourseFileTravelsInBlocksAndArrivesUnderItsNameWhenComplete) {
  ASSERT_TRUE(Register("host", "pw"));
  ASSERT_TRUE(Register("guest", "pw"));
  std::string course(1234, '\0');
  // The pattern repeats every 256 bytes, not every 400, so a block swapped or written twice
  // changes the file: block 0 starts with byte 3, block 1 with 243 (2803 mod 256).
  for (size_t i = 0; i < course.size(); ++i) course[i] = (char)(i * 7 + 3);
  Put("Host/links.crs", course);
  Put("Host/secret.dat", "not served");
  ::mkdir((root_ + "/Guest").c_str(), 0777);

  CNetSession host, guest;
  ASSERT_TRUE(Login(&host, "host", "pw"));
  ASSERT_TRUE(Login(&guest, "guest", "pw"));
  ChannelInfo ch = NetMakeChannelInfo(u"Links", "host", CHANNEL_TYPE_GAME, 2);
  ASSERT_EQ(host.CreateChannel(&ch), 1);
  ASSERT_EQ(guest.JoinChannel(u"Links", nullptr, CHANNEL_TYPE_GAME), 1);

  // The host's side on a thread of its own: every request is answered as the room does.
  std::atomic<bool> stop{false};
  std::atomic<int> opens{0}, blocks{0};
  // A failed ASSERT returns from the test at once, and destroying a thread that was not joined
  // would end the whole program. Declared after the sessions and the counters, this object is
  // destroyed before them, so the thread never outlives what it uses.
  struct Joiner {
    std::atomic<bool>* stop;
    std::thread thread;
    ~Joiner() {
      *stop = true;
      if (thread.joinable()) thread.join();
    }
  } hostSide{&stop, {}};
  hostSide.thread = std::thread([&] {
    while (!stop) {
      host.Pump(FALSE);
      while (const NetPacketHeader* m = host.GetMessage(TRUE)) {
        if (m->id != CSM_PRIVATE_COMMAND) continue;
        // Adds the result itself, so a refused open leaves the count at 0, as checked below.
        if (m->subId == ROOMCMD_FILE_OPEN) opens += host.OpenCourseUpload(u"\\Host\\", m, 1, u"links.crs");
        // The closing block of 0 bytes counts as well; only a refusal, -1, does not.
        if (m->subId == ROOMCMD_FILE_READ && host.SendCourseBlock(m) >= 0) ++blocks;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  // The guest's room window: takes every message offered and notes the end notice.
  static bool endSeen;
  // Static because the window procedure is a lambda without captures. It keeps its value between
  // runs of the test, hence the reset.
  endSeen = false;
  WNDCLASSW wc{};
  wc.lpszClassName = u"NetTestRoom";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != NET_WM_NET_MESSAGES) return DefWindowProcW(h, m, w, l);
    // w is the number of messages offered and l the connection that holds them; each one is taken,
    // whether it matters here or not.
    for (WPARAM i = 0; i < w; ++i)
      if (const NetPacketHeader* p = reinterpret_cast<CNetConnection*>(l)->GetMessage(TRUE))
        endSeen = endSeen || (p->id == CSM_PRIVATE_COMMAND && p->subId == ROOMCMD_FILE_END);
    return 1;
  };
  RegisterClassW(&wc);
  HWND room = CreateWindowExW(0, u"NetTestRoom", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  guest.PushNotifyWindow(room, NET_WM_NET_MESSAGES);
  EXPECT_EQ(guest.RequestCourseFile(u"..\\links.crs", u"\\Guest\\"), 0);  // never leaves the folder
  EXPECT_EQ(guest.RequestCourseFile(u".hidden", u"\\Guest\\"), 0);
  EXPECT_EQ(guest.RequestCourseFile(u"secret.dat", u"\\Guest\\"), 0);  // not the room's course: no answer
  EXPECT_EQ(opens.load(), 0);
  ASSERT_EQ(guest.RequestCourseFile(u"links.crs", u"\\Guest\\"), 1);
  // The slot is the 1 that the host's thread passes to OpenCourseUpload.
  EXPECT_EQ(guest.transfer.slot, 1u);
  // Data gathers under the ".part" name, and the real name appears only after CloseDownload(TRUE),
  // so an unfinished file is never taken for a course.
  EXPECT_TRUE(Exists("Guest/links.crs.part"));
  EXPECT_FALSE(Exists("Guest/links.crs"));
  // Blocks until the host's empty block; the end notice follows it.
  int r = 0, rounds = 0;
  // No real count equals this value, so the first round runs. The loop ends when a round adds
  // nothing: 400, 800, 1200, 1234, 1234, five rounds of the ten allowed.
  DWORD received = ~0u;
  while (rounds++ < 10 && received != guest.transfer.received) {
    received = guest.transfer.received;
    r = guest.ReceiveCourseBlock();
    ASSERT_EQ(r, 3);
  }
  EXPECT_EQ(guest.transfer.received, course.size());
  EXPECT_EQ(blocks.load(), 5);  // 400, 400, 400, 34, then 0 bytes
  EXPECT_TRUE(WaitFor([&] {
    guest.Pump(TRUE);
    plat::testing::RunUntilIdle();
    return endSeen;
  }));
  guest.CloseDownload(TRUE);
  EXPECT_EQ(Get("Guest/links.crs"), course);
  EXPECT_FALSE(Exists("Guest/links.crs.part"));
  EXPECT_EQ(guest.ReceiveCourseBlock(), 0);  // no download open
  guest.blockBusy = 1;
  EXPECT_EQ(guest.ReceiveCourseBlock(), 5);  // a request already outstanding
  guest.blockBusy = 0;
  stop = true;
  // The host's thread pumps the same session that is disconnected next, so it has to be finished
  // first.
  hostSide.thread.join();
  host.Disconnect();
  guest.Disconnect();
  DestroyWindow(room);
}

TEST_F(Session, HostIgnoresBlockRequestsOfBadSlotsAndSizes) {
  CNetSession host;
  host.Init();
  // The ticket is 8 bytes with the slot at byte 4. Slot 4 is past the last one, and slot 2 is in
  // range but had no upload opened. Each is refused with -1 on a session that was never connected.
  struct Case {
    const char* name;
    std::vector<BYTE> data;
  } cases[] = {
      {"short ticket", {0, 0, 0, 0}},
      {"slot beyond the room", {0, 0, 0, 0, 4, 0, 0, 0}},
      {"slot without a file", {0, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetPacket p;
    ASSERT_TRUE(NetBuildCommand(&p, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_READ, "g", "h", k.data.data(), k.data.size()));
    EXPECT_EQ(host.SendCourseBlock(&p.header), -1);
  }
}

}  // namespace
