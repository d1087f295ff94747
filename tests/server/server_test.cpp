// The game server over loopback with several clients: registration port,
// login, channels, relay rules, ban, disconnects, tours, bad frames.
#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/wait.h>

#include "tests/server/server_runner.h"
#include "tests/server/test_client.h"

namespace {

// Runs a real game server on a loopback address and drives it with client connections, checking
// both the result codes and what other clients receive. In the Server fixture, Reg opens the
// registration port, where accounts are made, and Conn the connection port, where users log in and
// meet in channels. A user must be registered before logging in, and logged in before using
// channels. The tests read each client's messages in the order expected, so a notice caused by one
// client must be read from the others before their next reply. The last tests cover settings and
// the server as a separate process.
std::u16string U(const char* s) { return std::u16string(s, s + std::strlen(s)); }

class Server : public ::testing::Test {
 protected:
  // A failure here keeps the test body from running, which matters because run_.port() would use a
  // server that does not exist.
  void SetUp() override { ASSERT_TRUE(run_.ok()) << run_.error(); }

  // Registration uses the fixed port 4000, which is why each runner needs an address of its own.
  // The connection port is chosen by the system and must be asked for.
  std::unique_ptr<TestClient> Reg() { return std::make_unique<TestClient>(run_.address(), 4000); }
  std::unique_ptr<TestClient> Conn() { return std::make_unique<TestClient>(run_.address(), run_.port()); }

  // Uses a new connection for each call and returns the server's code unjudged, so that tests can
  // also expect refusals. 0 means the account was made.
  int Register(const char* id, const char* password) {
    auto c = Reg();
    std::u16string wid = U(id), wpw = U(password);
    REGUSERFORM form = NetMakeRegUserForm(wid.c_str(), wpw.c_str(), u"Name", u"", u"");
    NetPacket p;
    NetBuildRegisterUser(&p, form);
    c->Send(p);
    return c->Result(CSM_REGISTER_USER_RESULT);
  }
  int LoginOn(TestClient* c, const char* id, const char* password) {
    NetPacket p;
    NetBuildLogin(&p, id, password);
    c->Send(p);
    return c->Result(CSM_LOGIN_RESULT);
  }
  // A registered, logged-in user.
  std::unique_ptr<TestClient> User(const char* id) {
    Register(id, "pw");
    auto c = Conn();
    EXPECT_EQ(LoginOn(c.get(), id, "pw"), 0) << id;
    return c;
  }
  // The owner "someone" in the request is deliberately not the caller: the server is expected to
  // put the logged-in user there.
  int Create(TestClient* c, const char16_t* name, BYTE type = CHANNEL_TYPE_CHAT) {
    NetPacket p;
    NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, NetMakeChannelInfo(name, "someone", type, 0));
    c->Send(p);
    return c->Result(CSM_CREATE_CHANNEL_RESULT);
  }
  int Join(TestClient* c, const char16_t* name, WORD type = CHANNEL_TYPE_CHAT) {
    NetPacket p;
    NetBuildJoinChannel(&p, type, name, nullptr);
    c->Send(p);
    return c->Result(CSM_JOIN_CHANNEL_RESULT);
  }
  // forgedFrom is the sender written into the packet. The server should replace it with the
  // session's user, so tests may pass a wrong or empty name.
  void Chat(TestClient* c, const char* forgedFrom, const char16_t* text) {
    NetPacket p;
    NetBuildChat(&p, forgedFrom, nullptr, text);
    c->Send(p);
  }
  // Expects a user-list change (481) of the given kind and user.
  void ExpectMember(TestClient* c, WORD subId, const char* user) {
    NetMessage m;
    ASSERT_TRUE(c->Next(&m));
    ASSERT_EQ(m.id, CSM_CHANNEL_USER_CHANGED);
    WORD sub;
    char id[NET_USERID_SIZE];
    ASSERT_TRUE(NetReadChannelUser(m, &sub, id));
    EXPECT_EQ(sub, subId);
    EXPECT_STREQ(id, user);
  }
  void ExpectChat(TestClient* c, const char* sender, const char16_t* text) {
    NetMessage m;
    ASSERT_TRUE(c->Next(&m));
    NetChat chat;
    ASSERT_TRUE(NetReadChat(m, &chat));
    EXPECT_STREQ(chat.sender, sender);
    EXPECT_EQ(std::u16string(chat.text), std::u16string(text));
  }
  // Uses EXPECT throughout because ASSERT needs a function that returns nothing. The command
  // starts zeroed, so a failed read still returns defined values.
  NetCommand ExpectCommand(TestClient* c, WORD id, WORD subId, const char* sender) {
    NetMessage m;
    NetCommand cmd{};
    EXPECT_TRUE(c->Next(&m));
    EXPECT_EQ(m.id, id);
    EXPECT_TRUE(NetReadCommand(m, &cmd));
    EXPECT_EQ(cmd.subId, subId);
    EXPECT_STREQ(cmd.sender, sender);
    return cmd;
  }

  // Built before SetUp and destroyed after the test body, so the clients a test holds as locals
  // are gone before the server is stopped.
  ServerRunner run_;
};

TEST_F(Server, RegistrationPortAnswersEachRequestWithItsCode) {
  auto c = Reg();
  NetPacket p;
  NetBuildCheckService(&p);
  c->Send(p);
  EXPECT_EQ(c->Result(CSM_CHECK_SERVICE_RESULT), 0);
  NetServiceHeader wrong = NetServiceHeaderMake();
  // Only the version differs from a good header, so the 12 can come from nothing else.
  wrong.version = 0x00010000;
  PacketInit(&p, CSM_CHECK_SERVICE, 0, 0);
  PacketAppend(&p, &wrong, sizeof wrong);
  c->Send(p);
  EXPECT_EQ(c->Result(CSM_CHECK_SERVICE_RESULT), 12);

  EXPECT_EQ(Register("alice", "secret"), 0);
  EXPECT_EQ(Register("alice", "other"), 1);  // taken
  EXPECT_EQ(Register("Alice", "other"), 0);  // IDs are case-sensitive
  EXPECT_EQ(Register("TourManager", "x"), 1);  // the server's own user

  struct Check {
    const char* id;
    int code;
  } checks[] = {{"alice", 21}, {"bob", 33}};
  for (const Check& k : checks) {
    NetBuildUserId(&p, CSM_CHECK_USERID, k.id);
    c->Send(p);
    EXPECT_EQ(c->Result(CSM_CHECK_USERID_RESULT), k.code) << k.id;
  }
  struct Login {
    const char* id;
    const char* password;
    int code;
  } logins[] = {{"alice", "secret", 0}, {"alice", "Secret", 30}, {"nobody", "secret", 33}, {"", "x", 33}};
  for (const Login& k : logins) {
    NetBuildCheckLogin(&p, k.id, k.password);
    c->Send(p);
    EXPECT_EQ(c->Result(CSM_CHECK_LOGIN_RESULT), k.code) << k.id << "/" << k.password;
  }
}

TEST_F(Server, MalformedRegistrationFormsGetTheirFieldCodes) {
  // Each case copies this valid form and spoils one field, so the code must come from that field.
  // The ID and the password have codes of their own, 22 and 23; the other fields share 20.
  REGUSERFORM good = NetMakeRegUserForm(u"carol", u"pw", u"Carol", u"c@x", u"hi");
  struct Case {
    const char* what;
    void (*spoil)(REGUSERFORM*);
    int code;
  } cases[] = {
      {"size field", [](REGUSERFORM* f) { f->size = 470; }, 20},
      {"letter", [](REGUSERFORM* f) { f->letter = 'X'; }, 20},
      {"empty ID", [](REGUSERFORM* f) { f->userId[0] = 0; }, 22},
      {"unterminated ID", [](REGUSERFORM* f) { std::memset(f->userId, 'a', 16); }, 22},
      {"control byte in ID", [](REGUSERFORM* f) { f->userId[1] = '\n'; }, 22},
      {"empty password", [](REGUSERFORM* f) { f->password[0] = 0; }, 23},
      {"unterminated e-mail", [](REGUSERFORM* f) { std::memset(f->email, 'e', 128); }, 20},
      {"unterminated name", [](REGUSERFORM* f) { for (auto& ch : f->name) ch = u'n'; }, 20},
  };
  for (const Case& k : cases) {
    REGUSERFORM f = good;
    k.spoil(&f);
    auto c = Reg();
    NetPacket p;
    // The packet is put together by hand so that the spoiled form goes out byte for byte.
    PacketInit(&p, CSM_REGISTER_USER, 0, 0);
    PacketAppend(&p, &f, sizeof f);
    c->Send(p);
    EXPECT_EQ(c->Result(CSM_REGISTER_USER_RESULT), k.code) << k.what;
  }
  // Most of the bad forms still carry the ID "carol", so storing one of them would make this
  // answer 1.
  EXPECT_EQ(Register("carol", "pw"), 0);  // nothing of the bad forms was stored
}

// Upload record: ID, password, u32 count, 64 bytes of statistics, 8-byte entries.
std::vector<uint8_t> Upload(const char* id, const char* password, std::vector<std::pair<WORD, WORD>> bests) {
  // The fixed part is 16 + 16 + 4 + 64 = 100 bytes, zeroed so that unused bytes are defined.
  // Copying at most 15 characters leaves each name its terminator.
  std::vector<uint8_t> r(100 + 8 * bests.size(), 0);
  std::strncpy(reinterpret_cast<char*>(r.data()), id, 15);
  std::strncpy(reinterpret_cast<char*>(r.data() + 16), password, 15);
  // The count covers what follows it, not the 36 bytes before. One best gives 64 + 8 = 72 in a
  // record of 108 bytes.
  DWORD count = (DWORD)(64 + 8 * bests.size());
  std::memcpy(r.data() + 32, &count, 4);
  for (size_t i = 0; i < bests.size(); ++i) {
    // Two 16-bit values fill the first half of each 8-byte entry; the other four bytes stay zero.
    std::memcpy(r.data() + 100 + 8 * i, &bests[i].first, 2);
    std::memcpy(r.data() + 102 + 8 * i, &bests[i].second, 2);
  }
  return r;
}

TEST_F(Server, ScoreUploadsUpToThePacketBufferAreStoredAndRanked) {
  Register("dave", "pw");
  std::vector<std::pair<WORD, WORD>> many;
  for (WORD i = 0; i < 1000; ++i) many.push_back({(WORD)(i + 1), 90});  // 8100 bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    int code;
  } cases[] = {
      {"unknown user", Upload("erin", "pw", {{1, 80}}), 2},
      {"wrong password", Upload("dave", "px", {{1, 80}}), 3},
      {"first best", Upload("dave", "pw", {{1, 80}}), 1},
      {"same best", Upload("dave", "pw", {{1, 80}}), 0},
      {"worse best", Upload("dave", "pw", {{1, 85}}), 0},
      {"better best", Upload("dave", "pw", {{1, 79}}), 1},
      {"statistics only", Upload("dave", "pw", {}), 0},
      {"large upload", Upload("dave", "pw", many), 1},
  };
  for (auto& k : cases) {
    auto c = Reg();
    // The header's length is the true record size and is sent apart from the record, so the server
    // must join the two pieces.
    NetPacketHeader h{CSM_UPDATE_OFFLINESCORE, 0, 0, (WORD)k.record.size()};
    c->SendRaw(&h, sizeof h);
    c->SendRaw(k.record.data(), k.record.size());
    EXPECT_EQ(c->Result(CSM_UPDATE_OFFLINESCORE_RESULT), k.code) << k.what;
  }
  // A count field that disagrees with the length is refused.
  auto bad = Upload("dave", "pw", {{2, 70}});
  // Changes the low byte of the count from 72 to 70 while the record stays 108 bytes long.
  bad[32] = 70;
  auto c = Reg();
  NetPacketHeader h{CSM_UPDATE_OFFLINESCORE, 0, 0, (WORD)bad.size()};
  c->SendRaw(&h, sizeof h);
  c->SendRaw(bad.data(), bad.size());
  EXPECT_EQ(c->Result(CSM_UPDATE_OFFLINESCORE_RESULT), 20);
}

TEST_F(Server, ConnectionPortNamesItselfAndGuardsTheLogin) {
  Register("frank", "pw");
  auto c = Conn();
  NetPacket p;
  NetBuildU16(&p, CSM_QUERY_SERVERINFO, CS_SVRT_MAINSVR);
  c->Send(p);
  // The query is answered in two messages, a result and then the server's address and port, so
  // both must be read.
  EXPECT_EQ(c->Result(CSM_MESSAGE_RESULT), 0);
  NetMessage m;
  ASSERT_TRUE(c->Next(&m));
  ServerInfo info;
  ASSERT_TRUE(NetReadServerInfo(m, &info));
  in_addr a;
  inet_pton(AF_INET, run_.address().c_str(), &a);
  // inet_pton gives network byte order while the message carries host order, so one side must be
  // converted.
  EXPECT_EQ(info.address, ntohl(a.s_addr));
  EXPECT_EQ(info.port, run_.port());

  // Anything but the service requests before a login: 31.
  NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, NetMakeChannelInfo(u"x", "frank", 1, 0));
  c->Send(p);
  EXPECT_EQ(c->Result(CSM_CREATE_CHANNEL_RESULT), 31);
  Chat(c.get(), "frank", u"hi");
  // Chat has no result message of its own, so its refusal comes as the general CSM_MESSAGE_RESULT.
  EXPECT_EQ(c->Result(CSM_MESSAGE_RESULT), 31);

  // Refused logins leave the connection open: the same client goes on trying and gets in at the
  // end.
  EXPECT_EQ(LoginOn(c.get(), "frank", "wrong"), 30);
  EXPECT_EQ(LoginOn(c.get(), "ghost", "pw"), 33);
  NetLoginRequest login{};
  std::strcpy(login.userId, "frank");
  std::strcpy(login.password, "pw");
  login.service = NetServiceHeaderMake();
  // The user and password are right here, so 12 shows that a bad service header is enough for a
  // refusal.
  login.service.magic[0] = 'X';
  PacketInit(&p, CSM_LOGIN, 0, 0);
  PacketAppend(&p, &login, sizeof login);
  c->Send(p);
  EXPECT_EQ(c->Result(CSM_LOGIN_RESULT), 12);
  EXPECT_EQ(LoginOn(c.get(), "frank", "pw"), 0);

  auto second = Conn();
  // One user can hold only one session at a time; a second login gets 32 while the first lasts.
  EXPECT_EQ(LoginOn(second.get(), "frank", "pw"), 32);
  // After the first session ends the user may log in again.
  c->Close();
  // The server notices the close in its own time, so 32 may still come for a moment and the login
  // is tried again. Any other code must be 0.
  for (int i = 0; i < 50; ++i) {
    auto again = Conn();
    int code = LoginOn(again.get(), "frank", "pw");
    if (code != 32) {
      EXPECT_EQ(code, 0);
      break;
    }
  }
}

TEST_F(Server, ChatReachesEveryMemberAndCommandsAllButTheSender) {
  auto a = User("anna"), b = User("ben"), c = User("cleo");
  ASSERT_EQ(Create(a.get(), u"Lounge"), 0);
  // A channel name can be in use only once, even by another user; the second creation gets 53.
  EXPECT_EQ(Create(b.get(), u"Lounge"), 53);
  ASSERT_EQ(Join(b.get(), u"Lounge"), 0);
  // Those already in the channel are told about a newcomer, while the newcomer gets only its join
  // result. Each notice has to be read here or it would be taken for a later message.
  ExpectMember(a.get(), NET_LIST_ADD, "ben");
  ASSERT_EQ(Join(c.get(), u"Lounge"), 0);
  ExpectMember(a.get(), NET_LIST_ADD, "cleo");
  ExpectMember(b.get(), NET_LIST_ADD, "cleo");

  ChannelInfo info;
  ASSERT_TRUE(b->QueryChannelInfo(&info));
  // Create asked for the owner "someone", yet the channel reports the user who made it.
  EXPECT_STREQ(info.owner, "anna");
  NetPacket p;
  NetMessage m;  // the server, not the request, names the owner
  NetBuildEmpty(&p, CSM_QUERY_CHANNEL_USER_LIST);
  b->Send(p);
  // The list comes one user per message, in the order of entry, and includes the user who asks.
  for (const char* who : {"anna", "ben", "cleo"}) {
    ASSERT_TRUE(b->Next(&m));
    WORD sub;
    char id[NET_USERID_SIZE];
    ASSERT_TRUE(NetReadChannelUser(m, &sub, id));
    EXPECT_STREQ(id, who);
  }

  // Chat: to all, the sender too, with the sender the server knows.
  Chat(b.get(), "anna", u"hello");
  // The packet claimed to come from anna, but ben's session sent it, so all three must see ben.
  for (auto* x : {a.get(), b.get(), c.get()}) ExpectChat(x, "ben", u"hello");

  // Channel command: all but the sender (the sender's next message is its own chat echo).
  NetBuildCommand(&p, CSM_CHANNEL_COMMAND, ROOMCMD_START, "forged", nullptr, nullptr, 0);
  a->Send(p);
  ExpectCommand(b.get(), CSM_CHANNEL_COMMAND, ROOMCMD_START, "anna");
  ExpectCommand(c.get(), CSM_CHANNEL_COMMAND, ROOMCMD_START, "anna");
  Chat(a.get(), "anna", u"mark");
  ExpectChat(a.get(), "anna", u"mark");
  ExpectChat(b.get(), "anna", u"mark");
  ExpectChat(c.get(), "anna", u"mark");

  // Exclusive command without target: all but the sender; with one: that user alone.
  NetEventHead head{4, 1, 0, 102};
  DWORD data = 7;
  // A null target addresses the whole channel. The sender name "x" is replaced by cleo, as in
  // chat.
  NetBuildGameEvent(&p, "x", nullptr, head, &data);
  c->Send(p);
  ExpectCommand(a.get(), CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, "cleo");
  ExpectCommand(b.get(), CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, "cleo");
  NetBuildGameEvent(&p, "x", "ben", head, &data);
  c->Send(p);
  NetCommand got = ExpectCommand(b.get(), CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, "cleo");
  EXPECT_STREQ(got.target, "ben");

  // Private command to a user in another channel; an unknown target: 34.
  auto d = User("dora");
  NetBuildCommand(&p, CSM_PRIVATE_COMMAND, ROOMCMD_JOIN, "x", "dora", nullptr, 0);
  a->Send(p);
  // dora has logged in but joined no channel, so a private command is delivered by user and needs
  // no shared channel.
  ExpectCommand(d.get(), CSM_PRIVATE_COMMAND, ROOMCMD_JOIN, "anna");
  NetBuildCommand(&p, CSM_PRIVATE_COMMAND, ROOMCMD_JOIN, "x", "nobody", nullptr, 0);
  a->Send(p);
  EXPECT_EQ(a->Result(CSM_MESSAGE_RESULT), 34);
  // Nobody else got anything meanwhile.
  Chat(a.get(), "anna", u"end");
  // This being the next message for ben proves that neither private command reached him.
  ExpectChat(b.get(), "anna", u"end");
  ExpectChat(c.get(), "anna", u"end");
}

TEST_F(Server, LockBanLeaveAndDisconnectKeepTheChannelConsistent) {
  auto a = User("host"), b = User("guest"), c = User("late");
  ASSERT_EQ(Create(a.get(), u"Game", CHANNEL_TYPE_GAME), 0);
  ASSERT_EQ(Join(b.get(), u"Game", CHANNEL_TYPE_GAME), 0);
  ExpectMember(a.get(), NET_LIST_ADD, "guest");
  // A wrong type counts as no such channel, so the code is the 54 that a missing channel gets.
  EXPECT_EQ(Join(c.get(), u"Game", CHANNEL_TYPE_CHAT), 54);  // same name, other type

  NetPacket p;
  NetBuildUserId(&p, CSM_CHANNEL_BAN_USER, "host");
  b->Send(p);
  EXPECT_EQ(b->Result(CSM_CHANNEL_BAN_USER_RESULT), 35);  // only the owner bans
  NetBuildU16(&p, CSM_SET_CHANNEL_LOCK, 1);
  b->Send(p);
  EXPECT_EQ(b->Result(CSM_SET_CHANNEL_LOCK_RESULT), 35);
  // The very packet that was refused for the guest is accepted from the owner, so only the sending
  // session decides.
  a->Send(p);
  EXPECT_EQ(a->Result(CSM_SET_CHANNEL_LOCK_RESULT), 0);
  // 50 is the answer for a locked channel. The same join succeeds below once the lock is off.
  EXPECT_EQ(Join(c.get(), u"Game", CHANNEL_TYPE_GAME), 50);
  NetBuildU16(&p, CSM_SET_CHANNEL_LOCK, 0);
  a->Send(p);
  EXPECT_EQ(a->Result(CSM_SET_CHANNEL_LOCK_RESULT), 0);
  ASSERT_EQ(Join(c.get(), u"Game", CHANNEL_TYPE_GAME), 0);
  ExpectMember(a.get(), NET_LIST_ADD, "late");
  ExpectMember(b.get(), NET_LIST_ADD, "late");

  NetBuildUserId(&p, CSM_CHANNEL_BAN_USER, "guest");
  a->Send(p);
  NetMessage m;
  ASSERT_TRUE(b->Next(&m));
  EXPECT_EQ(m.id, CSM_CHANNEL_BANINFO);
  // The owner is told of the removal before the result of the ban request, so the two must be read
  // in this order.
  ExpectMember(a.get(), NET_LIST_REMOVE, "guest");
  EXPECT_EQ(a->Result(CSM_CHANNEL_BAN_USER_RESULT), 0);
  ExpectMember(c.get(), NET_LIST_REMOVE, "guest");
  NetBuildEmpty(&p, CSM_DISJOIN_CHANNEL);
  b->Send(p);
  EXPECT_EQ(b->Result(CSM_DISJOIN_CHANNEL_RESULT), 5);  // already out
  // A ban outlasts the removal: the banned user gets 35 on trying to return, although the channel
  // is unlocked.
  EXPECT_EQ(Join(b.get(), u"Game", CHANNEL_TYPE_GAME), 35);

  // A disconnect is a leave; the last member's leave closes the channel.
  c->Close();
  ExpectMember(a.get(), NET_LIST_REMOVE, "late");
  // The packet still holds the leave request built for the guest above.
  a->Send(p);
  EXPECT_EQ(a->Result(CSM_DISJOIN_CHANNEL_RESULT), 0);
  // The code is now 54 and no longer 35: the channel has gone and its ban with it.
  EXPECT_EQ(Join(b.get(), u"Game", CHANNEL_TYPE_GAME), 54);
}

TEST_F(Server, ChannelListComesInPages) {
  auto a = User("lister");
  // Keeps all 25 owners connected, since a channel closes when its last member disconnects.
  std::vector<std::unique_ptr<TestClient>> owners;
  for (int i = 0; i < 25; ++i) {
    std::string id = "own" + std::to_string(i);
    owners.push_back(User(id.c_str()));
    std::u16string name = U(("Chan " + std::to_string(i)).c_str());
    ASSERT_EQ(Create(owners.back().get(), name.c_str()), 0);
  }
  std::vector<std::u16string> seen;
  // 0 is both the first index to ask for and the value the server sends when no page is left,
  // hence the loop that tests at the end.
  WORD start = 0;
  std::vector<size_t> pages;
  do {
    NetPacket p;
    NetBuildQueryChannelList(&p, CHANNEL_TYPE_CHAT, start, 10);
    a->Send(p);
    size_t page = 0;
    for (;;) {
      NetMessage m;
      ASSERT_TRUE(a->Next(&m));
      // Each page ends with this message, which carries the start of the next page. It must be
      // read even after a short page.
      if (m.id == CSM_NEXT_CHANNEL_INDEX) {
        ASSERT_TRUE(NetReadU16(m, CSM_NEXT_CHANNEL_INDEX, &start));
        break;
      }
      WORD sub;
      ChannelInfo info;
      ASSERT_TRUE(NetReadChannelListEntry(m, &sub, &info));
      seen.push_back(info.name);
      ++page;
    }
    pages.push_back(page);
  } while (start != 0);
  // 25 channels in pages of up to 10 give 10, 10 and 5.
  EXPECT_EQ(pages, (std::vector<size_t>{10, 10, 5}));
  ASSERT_EQ(seen.size(), 25u);
  EXPECT_EQ(seen[24], u"Chan 24");
}

TEST_F(Server, BadFramesEndOnlyTheirOwnConnection) {
  auto a = User("steady");
  ASSERT_EQ(Create(a.get(), u"Calm"), 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool disconnect;
    // Two kinds of fault are told apart. A frame whose header cannot be accepted ends the
    // connection; a whole frame with contents that do not add up gets code 2 and the session goes
    // on.
    int code;  // of the 400 reply when not disconnected
  } cases[] = {
      {"oversized length", {0xf4, 0x01, 0, 0, 0, 0, 0x01, 0x02}, true, 0},
      {"unknown id", {0x61, 0x1e, 0, 0, 0, 0, 0, 0}, true, 0},
      {"server-only id", {0xc8, 0x00, 0, 0, 0, 0, 0, 0}, true, 0},
      {"chat count past the payload", {0xf4, 0x01, 0, 0, 0, 0, 20, 0, 's', 't', 'e', 'a', 'd', 0, 0, 0,
                                       0,    0,    0, 0, 0, 0, 0,  0, 9,   0,   'h', 0},
       false, 2},
      {"command length short", {0xf6, 0x01, 0x96, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0,    0,    0,    0, 0, 0, 0, 5,  0},
       false, 2},
  };
  int n = 0;
  for (const Case& k : cases) {
    std::string id = "noisy" + std::to_string(n++);
    // Each case logs in a new user, so a session still being closed cannot refuse the next login
    // with 32.
    auto bad = User(id.c_str());
    ASSERT_TRUE(bad->SendRaw(k.bytes.data(), k.bytes.size()));
    if (k.disconnect) {
      EXPECT_TRUE(bad->ClosedByServer()) << k.what;
    } else {
      EXPECT_EQ(bad->Result(CSM_MESSAGE_RESULT), k.code) << k.what;
    }
    bad->Close();
    // The logged-in session of the bad client is gone, and the server serves others.
    Chat(a.get(), "", u"still here");
    // steady is alone in its channel, so its own echo must come next. The name was left empty in
    // the packet and is filled in by the server.
    ExpectChat(a.get(), "steady", u"still here");
  }
  // A frame cut short, then a close: nothing is left hanging.
  {
    auto cut = Conn();
    uint8_t head[] = {0x2c, 0x01, 0, 0, 0, 0, 48, 0, 'x'};
    cut->SendRaw(head, sizeof head);
  }
  // A header sent a byte at a time is still one frame.
  auto slow = Conn();
  NetPacket p;
  NetBuildCheckService(&p);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&p);
  // The whole packet goes out in single bytes, payload included, so the server must collect a
  // frame over several reads.
  for (size_t i = 0; i < PacketSize(&p); ++i) slow->SendRaw(raw + i, 1);
  EXPECT_EQ(slow->Result(CSM_CHECK_SERVICE_RESULT), 0);
}

TEST_F(Server, LogNamesSessionEventsButNeverPasswords) {
  Register("logger", "Pa55word!");
  auto c = Conn();
  EXPECT_EQ(LoginOn(c.get(), "logger", "Pa55word!"), 0);
  EXPECT_EQ(Create(c.get(), u"Logged"), 0);
  c->Close();
  // Stopping joins the server's thread, so the log is read only after the server has finished
  // running.
  run_.Stop();
  std::string log = run_.LogText();
  for (const char* expected : {"register logger: result 0", "login logger", "created by logger", "logout logger"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected;
  // Searching without the last character also finds a password that was logged cut short.
  EXPECT_EQ(log.find("Pa55word"), std::string::npos);
}

TEST(ServerTour, ManagerAnswersInfoStartsGamesAndRanks) {
  // The runner calls this with new settings at each attempt to bind, so the tour is added once to
  // the server that finally starts.
  ServerRunner run([](ServerSettings* s) {
    TourSetting t;
    // As the checks below confirm, 1234 comes back as the course serial, 9 as the number of holes
    // and the final 2 as the slots in a game.
    ASSERT_TRUE(TourFromText("Spring Open|1234|5000|72|1|9|2", &t));
    s->tours.push_back(t);
  });
  ASSERT_TRUE(run.ok()) << run.error();
  // Does all that a player needs before entering: registers, logs in and joins the tour channel,
  // which the server itself has opened.
  auto login = [&](const char* id) {
    auto r = std::make_unique<TestClient>(run.address(), 4000);
    std::u16string wid = U(id);
    NetPacket p;
    NetBuildRegisterUser(&p, NetMakeRegUserForm(wid.c_str(), u"pw", u"N", u"", u""));
    r->Send(p);
    EXPECT_EQ(r->Result(CSM_REGISTER_USER_RESULT), 0);
    auto c = std::make_unique<TestClient>(run.address(), run.port());
    NetBuildLogin(&p, id, "pw");
    c->Send(p);
    EXPECT_EQ(c->Result(CSM_LOGIN_RESULT), 0);
    NetBuildJoinChannel(&p, CHANNEL_TYPE_TOUR, u"Spring Open", nullptr);
    c->Send(p);
    EXPECT_EQ(c->Result(CSM_JOIN_CHANNEL_RESULT), 0);
    return c;
  };
  auto a = login("ace");
  ChannelInfo channel;
  ASSERT_TRUE(a->QueryChannelInfo(&channel));
  EXPECT_STREQ(channel.owner, "TourManager");
  NetPacket p;
  NetMessage m;
  DWORD zero = 0;
  // The manager is addressed like any user, by a private command to the channel's owner, and
  // answers in the same way.
  NetBuildCommand(&p, CSM_PRIVATE_COMMAND, TOURCMD_QUERY_INFO, "ace", channel.owner, &zero, 4);
  a->Send(p);
  ASSERT_TRUE(a->Next(&m));
  NetCommand cmd;
  ASSERT_TRUE(NetReadCommand(m, &cmd));
  TourInfo info;
  ASSERT_TRUE(NetReadTourInfo(cmd, &info));
  EXPECT_EQ(std::u16string(info.name), u"Spring Open");
  EXPECT_EQ(info.courseSerial, 1234u);
  EXPECT_EQ(info.holesPerRounding, 9);

  auto b = login("bea");
  // This notice must be taken off first, or it would be read as the reply to the query below.
  ASSERT_TRUE(a->Next(&m));  // bea entered the tour channel
  WORD entry = 0;
  NetBuildCommand(&p, CSM_PRIVATE_COMMAND, TOURCMD_ENTRY, "", "TourManager", &entry, 2);
  a->Send(p);
  NetPacket query;
  NetBuildEmpty(&query, CSM_QUERY_CHANNELINFO);
  a->Send(query);  // a round trip: ace's entry is in before bea's
  ASSERT_TRUE(a->Next(&m));
  EXPECT_EQ(m.id, CSM_CHANNELINFO);
  // bea sends the same packet as ace. Its sender is empty, so the server must tell the entrants
  // apart by their sessions.
  b->Send(p);
  // Two entrants make a game: the first hosts it.
  ASSERT_TRUE(a->Next(&m));
  ASSERT_TRUE(NetReadCommand(m, &cmd));
  TourStartInfo start;
  ASSERT_TRUE(NetReadTourStart(cmd, &start));
  EXPECT_EQ(cmd.subId, TOURCMD_START_HOST);
  EXPECT_STREQ(start.manager, "TourManager");
  EXPECT_EQ(start.slotCount, 2);
  EXPECT_EQ(start.holes, 9);
  EXPECT_EQ(start.channel.type, CHANNEL_TYPE_TOUR_GAME);

  // The host opens the room; the manager then sends the guests to it.
  NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, start.channel);
  a->Send(p);
  EXPECT_EQ(a->Result(CSM_CREATE_CHANNEL_RESULT), 0);
  NetTourIds ids{start.tourId2, start.tourId1};
  NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, TOURCMD_ROOM_CREATED, "ace", "TourManager", ids);
  a->Send(p);
  // Changes to the user list may reach bea before the manager's command, so they are passed over.
  do ASSERT_TRUE(b->Next(&m));
  while (m.id == CSM_CHANNEL_USER_CHANGED);
  ASSERT_TRUE(NetReadCommand(m, &cmd));
  TourStartInfo guest;
  ASSERT_TRUE(NetReadTourStart(cmd, &guest));
  EXPECT_EQ(cmd.subId, TOURCMD_START_GUEST);
  NetBuildJoinChannel(&p, CHANNEL_TYPE_TOUR_GAME, guest.channel.name, nullptr);
  b->Send(p);
  EXPECT_EQ(b->Result(CSM_JOIN_CHANNEL_RESULT), 0);

  // Reported holes make the ranking: 4 on a par 4, 3 on a par 3.
  NetStatHole stat{start.tourId2, start.tourId1, {}};
  stat.hole[12] = 0x44;
  stat.hole[13] = 0x03;
  NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, STAT_LAST_HOLE, "ace", "TourManager", stat);
  a->Send(p);
  // The report itself brings no reply to wait for. The answer to this query shows that the server
  // has dealt with it before bea asks on another connection.
  a->Send(query);
  do ASSERT_TRUE(a->Next(&m));
  while (m.id != CSM_CHANNELINFO);
  NetTourRankQuery q{start.tourId2, 40};
  NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, TOURCMD_QUERY_RANK, "bea", "TourManager", q);
  b->Send(p);
  ASSERT_TRUE(b->Next(&m));
  ASSERT_TRUE(NetReadCommand(m, &cmd));
  TourRankEntry rank;
  ASSERT_TRUE(NetReadTourRank(cmd, &rank));
  EXPECT_EQ(std::u16string(rank.name), u"ace");
  // 4 + 3 strokes make 7, and the second value is the 2 holes played.
  EXPECT_EQ(rank.first, 7);
  EXPECT_EQ(rank.second, 2);
}

TEST(ServerSettingsTest, FlagsAndFileValues) {
  ServerSettings s;
  std::string error;
  struct Case {
    const char* key;
    const char* value;
    bool ok;
  } cases[] = {{"listen", "127.0.0.9", true},     {"listen", "localhost", false}, {"port", "4100", true},
               {"port", "-1", false},              {"port", "70000", false},      {"hash_cost", "min", true},
               {"hash_cost", "fast", false},      {"workers", "0", false},       {"tour_manager", "0123456789abcdef", false},
               {"tour", "Open|1|2|72|1|18|4", true}, {"tour", "Open|1|2|72|1|19|4", false}, {"colour", "red", false}};
  for (const Case& k : cases) EXPECT_EQ(SettingsApply(&s, k.key, k.value, &error), k.ok) << k.key << "=" << k.value;
  EXPECT_EQ(s.listenAddress, "127.0.0.9");
  EXPECT_EQ(s.connectionPort, 4100);

  std::string dir = NewTestDir("settings");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. It includes a comment, an empty line and spaces around the equals sign.
  std::ofstream(dir + "/s.conf") << "# comment\n\nport = 4200\ndatabase = /tmp/x.db\n";
  // The port flag stands before the configuration file, so it must win whatever the order of the
  // arguments.
  std::vector<std::string> args = {"server", "--port=4300", "--config=" + dir + "/s.conf", "--hash-cost=min"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change while argv is in use.
  for (auto& a : args) argv.push_back(a.data());
  ServerSettings f;
  ASSERT_TRUE(SettingsFromArgs(&f, (int)argv.size(), argv.data(), &error)) << error;
  EXPECT_EQ(f.connectionPort, 4300);  // flags win over the file
  EXPECT_EQ(f.database, "/tmp/x.db");
  EXPECT_EQ(f.hashCost, HashCost::kMin);
  // A line without an equals sign makes the whole load fail.
  std::ofstream(dir + "/bad.conf") << "port 4200\n";
  EXPECT_FALSE(SettingsLoadFile(&f, dir + "/bad.conf", &error));
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

namespace {

TEST(ServerProgram, StopsCleanlyOnSigterm) {
  std::string dir = NewTestDir("program");
  std::string log = dir + "/server.log";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Named strings, because execl needs their characters to stay alive until the call.
    std::string a1 = "--log=" + log, a2 = "--database=" + dir + "/users.db";
    execl(OX_SERVER_BIN, OX_SERVER_BIN, "--listen=127.0.0.1", "--port=0", "--registration-port=0", "--hash-cost=min",
          a1.c_str(), a2.c_str(), (char*)nullptr);
    // Reached only when the program could not be started. Leaving at once keeps the child from
    // running the remaining tests as a second copy of this process.
    _exit(127);
  }
  auto read = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  bool listening = false;
  // Waits up to about 5 seconds, 500 times 10 ms. The signal must not be sent before the server is
  // up, since it might then end the process without an orderly stop.
  for (int i = 0; i < 500 && !listening; ++i) {
    listening = read().find("listening on") != std::string::npos;
    if (!listening) usleep(10000);
  }
  ASSERT_TRUE(listening) << read();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Tells a normal exit from death by the signal: an unhandled SIGTERM would make this false.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read after waitpid, when the process has ended and can write nothing more.
  EXPECT_NE(read().find("stopped"), std::string::npos);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
