// The protocol's wire layout, builders and readers, and tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace {

// Pins down the byte layout of the network messages and checks that the builders and readers of
// net/protocol.h agree on it. Built packets go through Bytes to become a byte vector, View frames
// such a vector as a NetMessage, and ReadBack chains both into NetReadCommand. Raw, with U16, U32,
// Id and Cat, writes messages by hand, so expected and malformed bytes do not depend on the
// builders under test. The layout tests compare offsets and exact bytes, the round trip tests
// build and read back, and the malformed tests hand correctly framed messages with bad contents to
// one reader and expect false. A NetCommand points into the vector it was read from, so that
// vector has to live as long as the command is used.
std::vector<BYTE> Bytes(const NetPacket& p) {
  const BYTE* b = reinterpret_cast<const BYTE*>(&p);
  return std::vector<BYTE>(b, b + PacketSize(&p));
}

NetMessage View(const std::vector<BYTE>& bytes);

// Reads a built command back; the bytes stay in *held while cmd points into them.
bool ReadBack(const NetPacket& p, std::vector<BYTE>* held, NetCommand* cmd);

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. A framing failure is recorded and the test goes on with m.
NetMessage View(const std::vector<BYTE>& bytes) {
  NetMessage m{};
  EXPECT_TRUE(NetMessageFromBytes(bytes.data(), bytes.size(), &m));
  return m;
}

bool ReadBack(const NetPacket& p, std::vector<BYTE>* held, NetCommand* cmd) {
  *held = Bytes(p);
  // The view is taken from *held and not from a temporary, since cmd keeps pointers into these
  // bytes after the return. Calling again with the same held replaces them, so anything still
  // pointing at the earlier bytes must not be used any more.
  return NetReadCommand(View(*held), cmd);
}

// A raw message from header fields and payload bytes.
std::vector<BYTE> Raw(WORD id, WORD subId, std::vector<BYTE> payload) {
  // The first 8 bytes are the header: id, sub-id, a zero word and the payload length, 16 bits
  // each.
  std::vector<BYTE> out(8 + payload.size());
  // Each word goes low byte first, so id 0x0137 becomes 0x37, 1. The length is taken from the
  // payload with no upper limit, which lets the framing test write a message of 513 payload bytes.
  const BYTE head[8] = {(BYTE)id, (BYTE)(id >> 8), (BYTE)subId, (BYTE)(subId >> 8), 0, 0,
                        (BYTE)payload.size(), (BYTE)(payload.size() >> 8)};
  std::memcpy(out.data(), head, 8);
  // An empty vector may return a null data(), and memcpy must not be given null even for zero
  // bytes.
  if (!payload.empty()) std::memcpy(out.data() + 8, payload.data(), payload.size());
  return out;
}

// Low byte first: 0x0203 becomes 3, 2.
std::vector<BYTE> U16(WORD v) { return {(BYTE)v, (BYTE)(v >> 8)}; }
// Low byte first: 401, which is 0x191, becomes 0x91, 1, 0, 0.
std::vector<BYTE> U32(DWORD v) { return {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)}; }
// A fixed id field of 16 bytes, padded with zeros: "golfer" gives six letters and ten zeros.
std::vector<BYTE> Id(const char* s) {
  std::vector<BYTE> out(16, 0);
  // The copy is bounded only by the string's own length, so s may have at most 16 characters.
  std::memcpy(out.data(), s, std::strlen(s));
  return out;
}
// Joins the parts in the order given with nothing between them, so a payload reads field by field
// at the call.
std::vector<BYTE> Cat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A room with one guest, used whole by the round trip test and as the base for the damaged
// records. Starting from room{} leaves the slots other than 1 zero.
GameRoomInfo SampleRoom() {
  GameRoomInfo room{};
  room.version = GAME_ROOM_VERSION;
  NetCopyId(room.gameName, sizeof room.gameName, "Sunday four");
  NetCopyId(room.host, 16, "hostuser");
  NetCopyId(room.courseFile, sizeof room.courseFile, "links.crs");
  NetCopyId(room.courseName, sizeof room.courseName, "Links by the sea");
  room.courseSize = 123456;
  // Within the four slots the record has room for. The malformed test raises this one field to 5
  // to get a refusal.
  room.slotCount = 3;
  NetCopyId(room.slotUser[1], 16, "guest1");
  room.slotFlags[1] = ROOM_SLOT_OCCUPIED | ROOM_SLOT_READY | 3;
  room.slotBytes[1] = 4000;
  room.channelType = CHANNEL_TYPE_GAME;
  room.totalPar = 72;
  return room;
}

}  // namespace

// Field offsets that peers rely on.
TEST(NetProtocolLayout, RecordFieldOffsets) {
  // Each row pairs the offset the compiler gives with the wire position written out by hand. The
  // positions follow from the field widths: slotUser starts at 168 and holds four ids of 16 bytes,
  // so slotFlags comes at 168 + 64 = 232. A field that is added, widened or moved shifts those
  // behind it and shows up here.
  struct Case {
    const char* field;
    size_t offset, expected;
  } cases[] = {
      {"ServerInfo.port", offsetof(ServerInfo, port), 4},
      {"ChannelInfo.owner", offsetof(ChannelInfo, owner), 72},
      {"ChannelInfo.type", offsetof(ChannelInfo, type), 104},
      {"ChannelInfo.flags", offsetof(ChannelInfo, flags), 107},
      {"ChannelInfo.maxUsers", offsetof(ChannelInfo, maxUsers), 108},
      {"GameRoomInfo.host", offsetof(GameRoomInfo, host), 40},
      {"GameRoomInfo.courseFile", offsetof(GameRoomInfo, courseFile), 56},
      {"GameRoomInfo.courseName", offsetof(GameRoomInfo, courseName), 96},
      {"GameRoomInfo.slotCount", offsetof(GameRoomInfo, slotCount), 164},
      {"GameRoomInfo.slotUser", offsetof(GameRoomInfo, slotUser), 168},
      {"GameRoomInfo.slotFlags", offsetof(GameRoomInfo, slotFlags), 232},
      {"GameRoomInfo.slotBytes", offsetof(GameRoomInfo, slotBytes), 240},
      {"GameRoomInfo.channelType", offsetof(GameRoomInfo, channelType), 256},
      {"GameRoomInfo.totalPar", offsetof(GameRoomInfo, totalPar), 258},
      {"TourInfo.courseSerial", offsetof(TourInfo, courseSerial), 80},
      {"TourInfo.par", offsetof(TourInfo, par), 88},
      {"TourInfo.holesPerRounding", offsetof(TourInfo, holesPerRounding), 91},
      {"TourStartInfo.channel", offsetof(TourStartInfo, channel), 16},
      {"TourStartInfo.tourId2", offsetof(TourStartInfo, tourId2), 176},
      {"TourStartInfo.tourId1", offsetof(TourStartInfo, tourId1), 180},
      {"TourStartInfo.slotCount", offsetof(TourStartInfo, slotCount), 184},
      {"TourStartInfo.holes", offsetof(TourStartInfo, holes), 187},
      {"TourRankEntry.first", offsetof(TourRankEntry, first), 16},
      {"TourRankEntry.second", offsetof(TourRankEntry, second), 20},
      {"REGUSERFORM.userId", offsetof(REGUSERFORM, userId), 8},
      {"REGUSERFORM.password", offsetof(REGUSERFORM, password), 24},
      {"REGUSERFORM.name", offsetof(REGUSERFORM, name), 40},
      {"REGUSERFORM.email", offsetof(REGUSERFORM, email), 88},
      {"REGUSERFORM.comment", offsetof(REGUSERFORM, comment), 216},
      {"NetLoginRequest.service", offsetof(NetLoginRequest, service), 32},
      {"NetJoinChannelRequest.password", offsetof(NetJoinChannelRequest, password), 74},
      {"NetResendRequest.lastSequence", offsetof(NetResendRequest, lastSequence), 2},
      {"NetEventHead.type", offsetof(NetEventHead, type), 10},
  };
  // EXPECT_EQ carries on after a mismatch, so one run names every field that moved.
  for (const Case& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
}

TEST(NetProtocolLayout, HeaderAndServiceHeaderBytes) {
  NetPacket p;
  NetBuildCheckService(&p);
  // Header first: id 100, sub-id 0, a zero word and length 16. The 16 bytes of the service header
  // follow, which makes 24 in all.
  std::vector<BYTE> expected = {100, 0, 0, 0, 0, 0, 16, 0, 'K', 'R', 'D', 'V', 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(p), expected);

  // A header with payload length 0 is a complete message of 8 bytes.
  NetBuildEmpty(&p, CSM_DISJOIN_CHANNEL);
  // The id is 311, or 0x137, and is sent as 0x37, 1.
  EXPECT_EQ(Bytes(p), (std::vector<BYTE>{0x37, 1, 0, 0, 0, 0, 0, 0}));
  // The byte count has to equal 8 plus the payload length exactly. A ninth byte makes the answer
  // 0, not "complete with one byte over".
  EXPECT_EQ(PacketIsComplete(&p, 8), 1);
  EXPECT_EQ(PacketIsComplete(&p, 9), 0);
  NetMessage m = View(Bytes(p));
  EXPECT_TRUE(NetReadEmpty(m, CSM_DISJOIN_CHANNEL));
}

TEST(NetProtocolLayout, LoginAndCommandBytes) {
  NetPacket p;
  ASSERT_TRUE(NetBuildLogin(&p, "golfer", "secret"));
  std::vector<BYTE> service = {'K', 'R', 'D', 'V', 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // User id, password and service header take 16 bytes each, so the service header sits at payload
  // offset 32, as the offset table also demands.
  EXPECT_EQ(Bytes(p), Raw(CSM_LOGIN, 0, Cat({Id("golfer"), Id("secret"), service})));

  // Private command: sender, target, byte length, data; sub-id in the header.
  NetEventAck ack{2, 0x0001, 0x0203};
  ASSERT_TRUE(NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, GAMECMD_EVENT_ACK, "me", "owner", ack));
  // U16(6) counts the bytes of the record, which is three words of 2 bytes. It covers neither the
  // two ids nor itself.
  EXPECT_EQ(Bytes(p), Raw(CSM_PRIVATE_COMMAND, GAMECMD_EVENT_ACK,
                          Cat({Id("me"), Id("owner"), U16(6), U16(2), U16(1), U16(0x0203)})));

  // Channel chat: the count is in UTF-16 units including the NUL.
  ASSERT_TRUE(NetBuildChat(&p, "me", nullptr, u"hi"));
  // The null target selects the channel form, which has no target field: the count follows the
  // sender directly. "hi" is sent as count 3, then h, i and 0.
  EXPECT_EQ(Bytes(p), Raw(CSM_CHANNEL_MESSAGE, 0, Cat({Id("me"), U16(3), U16(u'h'), U16(u'i'), U16(0)})));
}

TEST(NetProtocolPacket, AppendRefusesOverflowAndGettersStayInPayload) {
  NetPacket p;
  PacketInit(&p, CSM_CHANNEL_COMMAND, 0, 0);
  // Leaves exactly one free payload byte, so a word cannot fit but a single byte still can.
  std::vector<BYTE> big(NET_MAX_PAYLOAD - 1, 7);
  ASSERT_TRUE(PacketAppend(&p, big.data(), big.size()));
  EXPECT_FALSE(PacketAppendU16(&p, 1));
  // The refused word must leave the length as it was, with no half of it appended; otherwise the
  // byte appended next would not fit.
  EXPECT_EQ(p.header.length, NET_MAX_PAYLOAD - 1);
  EXPECT_TRUE(PacketAppendU8(&p, 9));
  EXPECT_FALSE(PacketAppendU8(&p, 9));
  EXPECT_EQ(PacketSize(&p), NET_PACKET_SIZE);
  // 511 is the last index of a full 512 byte payload.
  EXPECT_EQ(PacketGetU8(&p, 511), 9);

  PacketInit(&p, CSM_CHANNEL_COMMAND, 0, 0);
  PacketAppendU8(&p, 0x34);
  PacketAppendU16(&p, 0x1234);
  // The payload is now 0x34, 0x34, 0x12. The word at offset 1 is made of the last two bytes, which
  // also shows that odd offsets can be read.
  EXPECT_EQ(PacketGetU16(&p, 1), 0x1234);
  // Only 0x12 is left at offset 2. The getter returns 0 and not a value made from half a word.
  EXPECT_EQ(PacketGetU16(&p, 2), 0);  // second byte lies beyond the payload
  EXPECT_EQ(PacketGetU8(&p, 3), 0);
  // An offset beyond the largest payload gives null, not a pointer past the packet.
  EXPECT_EQ(PacketPayload(&p, 513), nullptr);
}

// Every request and server message with a record payload survives its
// builder and reader unchanged.
TEST(NetProtocolRoundTrip, RequestsAndServerMessages) {
  // build fills a packet and reports whether it fitted. readAndCheck is true only if the reader
  // accepts the message and the values match what was put in. To cover a further message, add a
  // row to the list.
  struct Case {
    const char* name;
    std::function<bool(NetPacket*)> build;
    std::function<bool(const NetMessage&)> readAndCheck;
  };
  // form, channel and score are captured by reference in the rows below, so they must be set up
  // before the loop runs and stay unchanged through it.
  REGUSERFORM form{};
  form.size = REGUSERFORM_SIZE;
  form.version = REGUSERFORM_VERSION;
  form.letter = 'N';
  NetCopyId(form.userId, 16, "newbie");
  NetCopyId(form.password, 16, "pw");
  NetCopyText(form.name, 24, u"Ann Example");
  NetCopyId(form.email, 128, "ann@example.org");
  NetCopyText(form.comment, 128, u"hello \u00e9");
  ChannelInfo channel = NetMakeChannelInfo(u"Lobby room", "owner1", CHANNEL_TYPE_GAME, 4);
  BYTE score[100];
  // Every byte holds its own index, so a shifted, lost or repeated byte breaks the comparison.
  for (int i = 0; i < 100; ++i) score[i] = (BYTE)i;

  std::vector<Case> cases = {
      {"check service", [](NetPacket* p) { return NetBuildCheckService(p); },
       [](const NetMessage& m) {
         NetServiceHeader h;
         return NetReadCheckService(m, &h) && NetServiceHeaderIsValid(h);
       }},
      {"register user", [&](NetPacket* p) { return NetBuildRegisterUser(p, form); },
       [&](const NetMessage& m) {
         REGUSERFORM f;
         // Compares the whole record, so fields that are not named here are covered too.
         return NetReadRegisterUser(m, &f) && std::memcmp(&f, &form, sizeof f) == 0;
       }},
      {"query server info", [](NetPacket* p) { return NetBuildU16(p, CSM_QUERY_SERVERINFO, CS_SVRT_MAINSVR); },
       [](const NetMessage& m) {
         WORD v;
         return NetReadU16(m, CSM_QUERY_SERVERINFO, &v) && v == CS_SVRT_MAINSVR;
       }},
      {"set lock", [](NetPacket* p) { return NetBuildU16(p, CSM_SET_CHANNEL_LOCK, 1); },
       [](const NetMessage& m) {
         WORD v;
         // The last read asks for a different id on the same message. It must fail although the
         // payload has the right size, because the id is part of what the reader checks.
         return NetReadU16(m, CSM_SET_CHANNEL_LOCK, &v) && v == 1 && !NetReadU16(m, CSM_SET_CHANNEL_MAXUSER, &v);
       }},
      {"next channel index", [](NetPacket* p) { return NetBuildU16(p, CSM_NEXT_CHANNEL_INDEX, 40); },
       [](const NetMessage& m) {
         WORD v;
         return NetReadU16(m, CSM_NEXT_CHANNEL_INDEX, &v) && v == 40;
       }},
      {"check user id", [](NetPacket* p) { return NetBuildUserId(p, CSM_CHECK_USERID, "fifteen_chars__"); },
       [](const NetMessage& m) {
         char id[16];
         // 15 characters and the NUL fill the 16 byte field, the longest id that comes back uncut.
         return NetReadUserId(m, CSM_CHECK_USERID, id) && std::string(id) == "fifteen_chars__";
       }},
      {"ban user", [](NetPacket* p) { return NetBuildUserId(p, CSM_CHANNEL_BAN_USER, "pest"); },
       [](const NetMessage& m) {
         char id[16];
         return NetReadUserId(m, CSM_CHANNEL_BAN_USER, id) && std::string(id) == "pest";
       }},
      {"offline score", [&](NetPacket* p) { return NetBuildOfflineScore(p, score, sizeof score); },
       [&](const NetMessage& m) {
         const BYTE* d;
         size_t n;
         return NetReadOfflineScore(m, &d, &n) && n == sizeof score && std::memcmp(d, score, n) == 0;
       }},
      {"check login", [](NetPacket* p) { return NetBuildCheckLogin(p, "golfer", "pw1"); },
       [](const NetMessage& m) {
         NetCredentials c;
         return NetReadCheckLogin(m, &c) && std::string(c.userId) == "golfer" && std::string(c.password) == "pw1";
       }},
      {"login", [](NetPacket* p) { return NetBuildLogin(p, "golfer", "pw1"); },
       [](const NetMessage& m) {
         NetLoginRequest r;
         return NetReadLogin(m, &r) && std::string(r.userId) == "golfer" && NetServiceHeaderIsValid(r.service);
       }},
      {"create channel", [&](NetPacket* p) { return NetBuildChannelInfo(p, CSM_CREATE_CHANNEL, channel); },
       [&](const NetMessage& m) {
         ChannelInfo c;
         return NetReadChannelInfo(m, CSM_CREATE_CHANNEL, &c) && std::memcmp(&c, &channel, sizeof c) == 0;
       }},
      {"channel info", [&](NetPacket* p) { return NetBuildChannelInfo(p, CSM_CHANNELINFO, channel); },
       [&](const NetMessage& m) {
         ChannelInfo c;
         return NetReadChannelInfo(m, CSM_CHANNELINFO, &c) && std::memcmp(&c, &channel, sizeof c) == 0;
       }},
      {"join channel", [](NetPacket* p) { return NetBuildJoinChannel(p, CHANNEL_TYPE_CHAT, u"Lobby", nullptr); },
       [](const NetMessage& m) {
         NetJoinChannelRequest r;
         // A null password at the builder arrives as an empty string.
         return NetReadJoinChannel(m, &r) && r.type == 1 && std::u16string(r.name) == u"Lobby" &&
                r.password[0] == 0;
       }},
      {"query channel list", [](NetPacket* p) { return NetBuildQueryChannelList(p, 2, 10, 8); },
       [](const NetMessage& m) {
         NetChannelListQuery q;
         // The builder takes three values; the fourth field of the query must still arrive as 0.
         return NetReadQueryChannelList(m, &q) && q.type == 2 && q.start == 10 && q.count == 8 && q.zero == 0;
       }},
      {"result", [](NetPacket* p) { return NetBuildResult(p, CSM_JOIN_CHANNEL_RESULT, CSM_ERR_CHANNEL_FULL); },
       [](const NetMessage& m) {
         WORD c;
         return NetReadResult(m, &c) && c == CSM_ERR_CHANNEL_FULL;
       }},
      {"result with bytes behind the code",
       [](NetPacket* p) { return NetBuildResult(p, CSM_JOIN_CHANNEL_RESULT, 5) && PacketAppendU16(p, 0xBEEF); },
       [](const NetMessage& m) {
         WORD c, v;
         // Two more bytes follow the code. Both readers accept the longer payload and take the
         // first word, so these readers must not insist on a length of exactly 2.
         return NetReadResult(m, &c) && c == 5 && NetReadU16(m, CSM_JOIN_CHANNEL_RESULT, &v) && v == 5;
       }},
      {"server info", [](NetPacket* p) { return NetBuildServerInfo(p, ServerInfo{0x0A000001, 7000, 0}); },
       [](const NetMessage& m) {
         ServerInfo s;
         return NetReadServerInfo(m, &s) && s.address == 0x0A000001 && s.port == 7000;
       }},
      {"channel list entry", [&](NetPacket* p) { return NetBuildChannelListEntry(p, NET_LIST_REMOVE, channel); },
       [&](const NetMessage& m) {
         ChannelInfo c;
         WORD sub;
         return NetReadChannelListEntry(m, &sub, &c) && sub == NET_LIST_REMOVE && std::string(c.owner) == "owner1";
       }},
      {"channel user", [](NetPacket* p) { return NetBuildChannelUser(p, CSM_CHANNEL_USER_CHANGED, 1, "joiner"); },
       [](const NetMessage& m) {
         char id[16];
         WORD sub;
         return NetReadChannelUser(m, &sub, id) && sub == 1 && std::string(id) == "joiner";
       }},
  };
  for (const Case& c : cases) {
    NetPacket p;
    // ASSERT, because after a failed build there is no message worth reading.
    ASSERT_TRUE(c.build(&p)) << c.name;
    std::vector<BYTE> bytes = Bytes(p);
    EXPECT_TRUE(c.readAndCheck(View(bytes))) << c.name;
  }
}

TEST(NetProtocolRoundTrip, ChatAndCommands) {
  NetPacket p;
  NetChat chat;
  // With a target the text goes out as a private message, and the reader fills in both names.
  ASSERT_TRUE(NetBuildChat(&p, "alice", "bob", u"psst"));
  ASSERT_TRUE(NetReadChat(View(Bytes(p)), &chat));
  EXPECT_EQ(std::string(chat.sender), "alice");
  EXPECT_EQ(std::string(chat.target), "bob");
  EXPECT_EQ(std::u16string(chat.text), u"psst");
  // The longest line that fits, and one unit more that does not.
  std::u16string longest(NET_CHAT_MAX_CHARS - 1, u'x');
  // NET_CHAT_MAX_CHARS includes the NUL, so the longest text is one unit shorter than that.
  ASSERT_TRUE(NetBuildChat(&p, "a", nullptr, longest.c_str()));
  ASSERT_TRUE(NetReadChat(View(Bytes(p)), &chat));
  EXPECT_EQ(std::u16string(chat.text), longest);
  // Text that is too long is refused, not cut, unlike the fields of NetMakeRegUserForm.
  EXPECT_FALSE(NetBuildChat(&p, "a", nullptr, (longest + u"x").c_str()));

  // Room record in a channel command, and the reply form in a private one.
  GameRoomInfo room = SampleRoom();
  NetCommand cmd;
  std::vector<BYTE> held;
  ASSERT_TRUE(NetBuildCommandRecord(&p, CSM_CHANNEL_COMMAND, ROOMCMD_INFO, "hostuser", nullptr, room));
  ASSERT_TRUE(ReadBack(p, &held, &cmd));
  // A null target at the builder gives the form without a target id, and the reader reports that
  // through hasTarget.
  EXPECT_FALSE(cmd.hasTarget);
  GameRoomInfo roomOut;
  ASSERT_TRUE(NetReadRoomInfo(cmd, &roomOut));
  EXPECT_EQ(std::memcmp(&roomOut, &room, sizeof room), 0);

  // The reply puts a kind and a size field before the room. The size must be that of GameRoomInfo;
  // the malformed test shows a different number being refused.
  NetRoomReply reply{ROOM_QUERY_KIND, sizeof(GameRoomInfo), room};
  ASSERT_TRUE(NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, ROOMCMD_JOIN_REPLY, "hostuser", "guest1", reply));
  ASSERT_TRUE(ReadBack(p, &held, &cmd));
  EXPECT_TRUE(cmd.hasTarget);
  EXPECT_EQ(std::string(cmd.target), "guest1");
  NetRoomReply replyOut;
  ASSERT_TRUE(NetReadRoomReply(cmd, &replyOut));
  EXPECT_EQ(replyOut.room.totalPar, 72);

  // File transfer commands.
  WCHAR name[NET_FILE_NAME_MAX + 1];
  // Reading the name back needs a buffer with one unit more than NET_FILE_NAME_MAX, for the NUL.
  ASSERT_TRUE(NetBuildFileOpen(&p, "guest1", "hostuser", u"links.crs"));
  ASSERT_TRUE(ReadBack(p, &held, &cmd));
  ASSERT_TRUE(NetReadFileOpen(cmd, name));
  EXPECT_EQ(std::u16string(name), u"links.crs");

  BYTE block[NET_FILE_BLOCK_MAX];
  // The cast wraps at 256, so index 37 holds 259 - 256 = 3. As 7 is odd, the pattern repeats only
  // after 256 bytes, and a shifted block does not match.
  for (size_t i = 0; i < sizeof block; ++i) block[i] = (BYTE)(i * 7);
  // The smallest sizes and the largest. A block of zero bytes is valid and must read back as zero
  // bytes, not as a failure. The casts give the braced list a single element type.
  for (size_t n : {size_t(0), size_t(1), NET_FILE_BLOCK_MAX}) {
    ASSERT_TRUE(NetBuildFileData(&p, "hostuser", "guest1", 800, block, n));
    ASSERT_TRUE(ReadBack(p, &held, &cmd));
    DWORD offset;
    const BYTE* got;
    size_t gotN;
    ASSERT_TRUE(NetReadFileData(cmd, &offset, &got, &gotN)) << n;
    EXPECT_EQ(offset, 800u);
    // The count must be right before memcmp uses n, or the comparison could run past the data
    // received.
    ASSERT_EQ(gotN, n);
    EXPECT_EQ(std::memcmp(got, block, n), 0);
  }
  // block has only NET_FILE_BLOCK_MAX bytes, so the builder has to refuse by the count before it
  // copies anything.
  EXPECT_FALSE(NetBuildFileData(&p, "h", "g", 0, block, NET_FILE_BLOCK_MAX + 1));

  // Game event in an exclusive command, read back in the channel form.
  BYTE event[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The first number of the head is the size of the event data, 16 to match the array, and the
  // second is the sequence number checked below.
  ASSERT_TRUE(NetBuildGameEvent(&p, "owner", nullptr, NetEventHead{16, 7, 1, 1}, event));
  ASSERT_TRUE(ReadBack(p, &held, &cmd));
  EXPECT_FALSE(cmd.hasTarget);
  NetEventHead head;
  const BYTE* data;
  ASSERT_TRUE(NetReadGameEvent(cmd, &head, &data));
  EXPECT_EQ(head.sequence, 7u);
  EXPECT_EQ(std::memcmp(data, event, 16), 0);
  // The same with a target reads in the private form.
  ASSERT_TRUE(NetBuildGameEvent(&p, "owner", "late", NetEventHead{16, 8, 1, 1}, event));
  ASSERT_TRUE(ReadBack(p, &held, &cmd));
  EXPECT_TRUE(cmd.hasTarget);
  EXPECT_EQ(std::string(cmd.target), "late");
}

// The fixed command records: each sub-id with its record, through the generic
// builder and reader.
TEST(NetProtocolRoundTrip, FixedCommandRecords) {
  TourStartInfo start{};
  NetCopyId(start.manager, 16, "manager");
  start.channel = NetMakeChannelInfo(u"Tour game", "manager", CHANNEL_TYPE_TOUR_GAME, 4);
  // The two ids differ on purpose. The record stores tourId2 at 176 in front of tourId1 at 180, so
  // a swap of the two would show.
  start.tourId1 = 11;
  start.tourId2 = 22;
  start.slotCount = 4;
  start.holes = 9;
  TourInfo tour{};
  NetCopyText(tour.name, 40, u"Spring Cup");
  tour.prize = 5000;
  TourRankEntry rank{};
  NetCopyText(rank.name, 8, u"Ann");
  rank.first = 3;
  rank.second = 71;
  NetPacket p;
  NetCommand cmd;
  std::vector<BYTE> held;

  // Builds one command and reads it back into the shared p, held and cmd. Every call overwrites
  // all three, so cmd must be read out before the next send. The build is checked with EXPECT_TRUE
  // because the lambda returns a bool; the caller asserts on the result.
  auto send = [&](WORD id, WORD sub, const char* to, const void* data, size_t n) {
    EXPECT_TRUE(NetBuildCommand(&p, id, sub, "sender", to, data, n)) << sub;
    return ReadBack(p, &held, &cmd);
  };
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, TOURCMD_START_HOST, "player", &start, sizeof start));
  TourStartInfo startOut;
  ASSERT_TRUE(NetReadTourStart(cmd, &startOut));
  EXPECT_EQ(startOut.tourId1, 11u);
  EXPECT_EQ(std::u16string(startOut.channel.name), u"Tour game");
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, TOURCMD_INFO, "player", &tour, sizeof tour));
  TourInfo tourOut;
  ASSERT_TRUE(NetReadTourInfo(cmd, &tourOut));
  EXPECT_EQ(std::u16string(tourOut.name), u"Spring Cup");
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, TOURCMD_RANK, "player", &rank, sizeof rank));
  TourRankEntry rankOut;
  ASSERT_TRUE(NetReadTourRank(cmd, &rankOut));
  EXPECT_EQ(rankOut.second, 71);
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, TOURCMD_RANK, "player", nullptr, 0));  // an empty rank is valid...
  EXPECT_FALSE(NetReadTourRank(cmd, &rankOut));                                // ...and carries nothing

  NetFileTicket ticket{1200, 2};
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_READ, "host", &ticket, sizeof ticket));
  NetFileTicket ticketOut;
  ASSERT_TRUE(NetReadCommandRecord(cmd, ROOMCMD_FILE_READ, &ticketOut));
  EXPECT_EQ(ticketOut.received, 1200u);
  // The same command read under another sub-id. The record has the right size, so only the sub-id
  // check can refuse it.
  EXPECT_FALSE(NetReadCommandRecord(cmd, ROOMCMD_FILE_OPENED, &ticketOut));

  NetStatHole stat{22, 11, {}};
  // A mark well inside the array shows that its bytes travel too, not just the two ids in front.
  stat.hole[31] = 0x5A;
  ASSERT_TRUE(send(CSM_PRIVATE_COMMAND, STAT_LAST_HOLE, "manager", &stat, sizeof stat));
  NetStatHole statOut;
  ASSERT_TRUE(NetReadCommandRecord(cmd, STAT_LAST_HOLE, &statOut));
  EXPECT_EQ(statOut.hole[31], 0x5A);

  NetAimInfo aim{{1.5f, 0.0f, -200.25f}, 5};
  ASSERT_TRUE(send(CSM_CHANNEL_COMMAND, GAMECMD_AIM, nullptr, &aim, sizeof aim));
  NetAimInfo aimOut;
  ASSERT_TRUE(NetReadCommandRecord(cmd, GAMECMD_AIM, &aimOut));
  // Exact comparison is right here: -200.25 has an exact float form and the record travels as
  // plain bytes, with no conversion that could round it.
  EXPECT_EQ(aimOut.aim[2], -200.25f);
  EXPECT_EQ(aimOut.club, 5);
}

// Received bytes that must be refused, each by the reader named.
TEST(NetProtocolMalformed, ReadersRefuse) {
  NetPacket p;
  NetBuildChannelInfo(&p, CSM_CHANNELINFO, NetMakeChannelInfo(u"c", "o", 1, 0));
  std::vector<BYTE> channel = Bytes(p);
  std::vector<BYTE> channel111 = channel;
  channel111.pop_back();
  // Byte 6 is the low byte of the header's length. Setting it to 111 to match the dropped byte
  // keeps the framing valid, so the refusal has to come from the channel reader.
  channel111[6] = 111;
  std::vector<BYTE> channelType0 = channel;
  // 8 bytes of header plus the type's offset of 104. The valid type 1 becomes 0, and nothing else
  // changes.
  channelType0[8 + 104] = 0;

  GameRoomInfo room = SampleRoom();
  // One more than the four slots the record can hold. A reader that let it pass would send its
  // callers beyond the slot arrays.
  room.slotCount = 5;
  NetBuildCommandRecord(&p, CSM_CHANNEL_COMMAND, ROOMCMD_INFO, "h", nullptr, room);
  std::vector<BYTE> room5 = Bytes(p);
  // 259 stands where the accepted reply has sizeof(GameRoomInfo); the room itself is a good one.
  NetRoomReply reply{ROOM_QUERY_KIND, 259, SampleRoom()};
  NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, ROOMCMD_QUERY_REPLY, "h", "g", reply);
  std::vector<BYTE> replyBadSize = Bytes(p);

  // This lambda and those after it give the readers one common signature. What they read is thrown
  // away; only the verdict counts.
  auto readCommand = [](const NetMessage& m) {
    NetCommand c;
    return NetReadCommand(m, &c);
  };
  // Takes either form of room record, so one lambda serves both room rows. It is false when the
  // command itself does not read or when both room readers refuse it.
  auto readRoom = [](const NetMessage& m) {
    NetCommand c;
    GameRoomInfo r;
    NetRoomReply rr;
    return NetReadCommand(m, &c) && (NetReadRoomInfo(c, &r) || NetReadRoomReply(c, &rr));
  };
  auto readFileOpen = [](const NetMessage& m) {
    NetCommand c;
    WCHAR name[NET_FILE_NAME_MAX + 1];
    return NetReadCommand(m, &c) && NetReadFileOpen(c, name);
  };
  auto readChat = [](const NetMessage& m) {
    NetChat c;
    return NetReadChat(m, &c);
  };
  auto readChannel = [](const NetMessage& m) {
    ChannelInfo c;
    return NetReadChannelInfo(m, CSM_CHANNELINFO, &c);
  };
  auto readResult = [](const NetMessage& m) {
    WORD c;
    return NetReadResult(m, &c);
  };
  auto readRegister = [](const NetMessage& m) {
    REGUSERFORM f;
    return NetReadRegisterUser(m, &f);
  };
  // Two bytes per UTF-16 unit, low byte first, and a closing NUL. The five units of the folder
  // name become 12 bytes and the 32 letters become 66, the lengths written in the rows below.
  auto fileName = [](const std::u16string& s) {
    std::vector<BYTE> out;
    for (char16_t c : s) out.insert(out.end(), {(BYTE)c, (BYTE)(c >> 8)});
    out.insert(out.end(), {0, 0});
    return out;
  };
  std::vector<BYTE> regForm(472, 0);
  // 472 is 0x1D8, sent as 0xD8, 1.
  regForm[0] = 0xD8;
  regForm[1] = 1;  // size 472 but version 0

  // Each row damages one thing and keeps the rest consistent. In the row where the file data
  // length lies, the command length 8 + 4 is right, but the inner field claims 400 bytes with 4
  // present. The event row has a correct 12 byte head that promises 16 bytes, and none follow. The
  // ack row is consistent but carries 4 bytes where the record has 6.
  struct Case {
    const char* name;
    // Must stay within 512 payload bytes to get past the framing. The block of 401 needs 16 + 16 +
    // 2 + 409 = 443, so only the block limit can refuse it.
    std::vector<BYTE> bytes;
    std::function<bool(const NetMessage&)> read;
  } cases[] = {
      {"channel info 111 bytes", channel111, readChannel},
      {"channel info type 0", channelType0, readChannel},
      {"result short", Raw(CSM_LOGIN_RESULT, 0, {0}), readResult},
      {"result of a non-result id", Raw(CSM_SERVERINFO, 0, {0, 0}), readResult},
      {"register wrong version", Raw(CSM_REGISTER_USER, 0, regForm), readRegister},
      {"chat count 0", Raw(CSM_CHANNEL_MESSAGE, 0, Cat({Id("a"), U16(0)})), readChat},
      {"chat count beyond data", Raw(CSM_CHANNEL_MESSAGE, 0, Cat({Id("a"), U16(3), U16('h'), U16(0)})), readChat},
      {"chat count short of data", Raw(CSM_CHANNEL_MESSAGE, 0, Cat({Id("a"), U16(1), U16('h'), U16(0)})), readChat},
      {"chat without form", Raw(CSM_PRIVATE_MESSAGE, 0, Id("a")), readChat},
      {"command length beyond data", Raw(CSM_CHANNEL_COMMAND, 150, Cat({Id("a"), U16(2)})), readCommand},
      {"command length short of data", Raw(CSM_PRIVATE_COMMAND, 350, Cat({Id("a"), Id("b"), U16(0), U16(0)})),
       readCommand},
      {"private command in channel form", Raw(CSM_PRIVATE_COMMAND, 350, Cat({Id("a"), U16(0)})), readCommand},
      {"file data block over 400", Raw(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_DATA,
                                       Cat({Id("a"), Id("b"), U16(8 + 401), U32(0), U32(401),
                                            std::vector<BYTE>(401, 1)})),
       readCommand},
      {"file data length field lies", Raw(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_DATA,
                                          Cat({Id("a"), Id("b"), U16(8 + 4), U32(0), U32(400), U32(0)})),
       readCommand},
      {"event size lies", Raw(CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT,
                              Cat({Id("a"), U16(12), U32(16), U32(1), U16(0), U16(1)})),
       readCommand},
      {"resend reply size lies", Raw(CSM_PRIVATE_COMMAND, GAMECMD_RESEND_REPLY,
                                     Cat({Id("a"), Id("b"), U16(12), U32(64), U32(1), U16(0), U16(1)})),
       readCommand},
      {"ack wrong length", Raw(CSM_PRIVATE_COMMAND, GAMECMD_EVENT_ACK, Cat({Id("a"), Id("b"), U16(4), U32(1)})),
       readCommand},
      {"room slot count 5", room5, readRoom},
      {"room reply wrong size field", replyBadSize, readRoom},
      {"file name with folder",
       Raw(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPEN, Cat({Id("a"), Id("b"), U16(12), fileName(u"..\\x.")})),
       readFileOpen},
      {"file name too long",
       Raw(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPEN,
           Cat({Id("a"), Id("b"), U16(66), fileName(std::u16string(32, u'a'))})),
       readFileOpen},
      {"file name unterminated",
       Raw(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPEN, Cat({Id("a"), Id("b"), U16(4), U16('a'), U16('b')})),
       readFileOpen},
  };
  for (const Case& c : cases) {
    NetMessage m{};
    // The framing has to succeed, or the refusal below would say nothing about the reader named in
    // the row.
    ASSERT_TRUE(NetMessageFromBytes(c.bytes.data(), c.bytes.size(), &m)) << c.name;
    EXPECT_FALSE(c.read(m)) << c.name;
  }
}

TEST(NetProtocolMalformed, FramingAndStringsTerminated) {
  // The header's length must match the bytes, and stay within 512.
  std::vector<BYTE> ok = Raw(CSM_KEEP_ALIVE, 0, {1, 2});
  NetMessage m;
  EXPECT_TRUE(NetMessageFromBytes(ok.data(), ok.size(), &m));
  EXPECT_FALSE(NetMessageFromBytes(ok.data(), ok.size() - 1, &m));
  ok.push_back(0);
  EXPECT_FALSE(NetMessageFromBytes(ok.data(), ok.size(), &m));
  // Fewer bytes than a header, so there is not even a length to look at.
  EXPECT_FALSE(NetMessageFromBytes(ok.data(), 7, &m));
  // Here the header's 513 agrees with the bytes present, so only the upper limit can refuse the
  // message.
  std::vector<BYTE> huge = Raw(CSM_KEEP_ALIVE, 0, std::vector<BYTE>(513, 0));
  EXPECT_FALSE(NetMessageFromBytes(huge.data(), huge.size(), &m));

  // Fields that fill their whole width come out terminated.
  std::vector<BYTE> full(16, 'x');
  std::vector<BYTE> msg = Raw(CSM_CHANNEL_USER_LIST, 1, full);
  char id[16];
  WORD sub;
  ASSERT_TRUE(NetReadChannelUser(View(msg), &sub, id));
  // 16 letters with no NUL arrive as 15 and a NUL: the last one gives way, and the message is
  // still accepted.
  EXPECT_EQ(std::string(id), std::string(15, 'x'));
  std::vector<BYTE> chat = Raw(CSM_CHANNEL_MESSAGE, 0, Cat({full, U16(2), U16('h'), U16('i')}));
  NetChat c;
  ASSERT_TRUE(NetReadChat(View(chat), &c));
  EXPECT_EQ(std::string(c.sender), std::string(15, 'x'));
  // The count of 2 is true, but the last unit is i and not a NUL. The reader puts the NUL in its
  // place and keeps h. A file name without a NUL is refused instead.
  EXPECT_EQ(std::u16string(c.text), u"h");
}

TEST(NetProtocolRecords, RegUserFormCutsAndTerminatesFields) {
  // Both strings are longer than their fields: 20 units for an id of 16 bytes and 30 for a name of
  // 24 units.
  std::u16string longId(20, u'u');
  std::u16string longName(30, u'n');
  REGUSERFORM f = NetMakeRegUserForm(longId.c_str(), u"pass", longName.c_str(), u"a@b.c", u"hi");
  const BYTE* b = reinterpret_cast<const BYTE*>(&f);
  // The shift binds tighter than the or, so this is the low byte plus 256 times the high byte:
  // 0xD8 + 256 = 472.
  EXPECT_EQ(b[0] | b[1] << 8, 472);
  EXPECT_EQ(b[2] | b[3] << 8, 1);
  EXPECT_EQ(b[4], 'N');
  EXPECT_EQ(std::string(f.userId), std::string(15, 'u'));  // first 15 characters
  // The last byte of userId, at 8 + 16 - 1. The two checks after it do the same for password, at
  // 24 + 16 - 1, and email, at 88 + 128 - 1. A NUL there keeps any content of the field
  // terminated.
  EXPECT_EQ(b[23], 0);
  EXPECT_EQ(b[39], 0);
  EXPECT_EQ(b[215], 0);
  // 23 units and the NUL fill the 24 units of the name.
  EXPECT_EQ(std::u16string(f.name), longName.substr(0, 23));
  EXPECT_EQ(std::string(f.email), "a@b.c");
  // Survives the wire.
  NetPacket p;
  ASSERT_TRUE(NetBuildRegisterUser(&p, f));
  std::vector<BYTE> bytes = Bytes(p);
  REGUSERFORM out;
  ASSERT_TRUE(NetReadRegisterUser(View(bytes), &out));
  EXPECT_EQ(std::memcmp(&out, &f, sizeof f), 0);

  // All four have a password in the payload; for joining, it is the channel's. A new message with
  // a password belongs in this list.
  for (WORD id : {CSM_REGISTER_USER, CSM_CHECK_LOGIN, CSM_LOGIN, CSM_JOIN_CHANNEL})
    EXPECT_TRUE(NetMessageCarriesSecret(id)) << id;
  for (WORD id : {CSM_CHECK_USERID, CSM_CHANNEL_MESSAGE, CSM_LOGIN_RESULT}) EXPECT_FALSE(NetMessageCarriesSecret(id));
}

TEST(NetProtocolTables, TextsNamesAndIds) {
  EXPECT_STREQ(NetResultText(0), "no error");
  EXPECT_STREQ(NetResultText(33), "user not registered");
  EXPECT_STREQ(NetResultText(35), "user have no authority");
  EXPECT_STREQ(NetResultText(80), "file not found");
  // 14 lies inside the range of known codes but has no text of its own, so it gets the same
  // fallback as a negative code. The texts are compared letter by letter, so a changed spelling
  // fails here.
  EXPECT_STREQ(NetResultText(14), "unkown error");
  EXPECT_STREQ(NetResultText(-1), "unkown error");
  EXPECT_STREQ(NetMessageName(CSM_EXCLUSIVE_CHANNEL_COMMAND), "CSM_EXCLUSIVE_CHANNEL_COMMAND");
  EXPECT_STREQ(NetMessageName(204), "CSM_CHECK_USERID_RESULT");
  // 106 has no name although the id table below gives it the answer 206. The two tables are
  // separate, and an entry in one does not imply one in the other.
  EXPECT_STREQ(NetMessageName(106), "unknown message");
  EXPECT_STREQ(NetMessageName(206), "unknown message");
  EXPECT_STREQ(NetMessageName(501), "unknown message");

  // No single formula gives the answers. 100 goes to 200 by adding 100 and 300 to 410 by adding
  // 110, while 102, 330 and 500 share the answer 400. An answer of 0 means there is none, as for
  // 328, for an id that is itself an answer such as 200, and for 0.
  struct {
    int request, answer;
  } ids[] = {{100, 200}, {101, 201}, {102, 400}, {103, 400}, {104, 204}, {105, 205}, {106, 206},
             {300, 410}, {301, 411}, {310, 420}, {314, 424}, {320, 430}, {327, 437}, {328, 0},
             {330, 400}, {350, 400}, {360, 470}, {361, 471}, {500, 400}, {501, 0},   {502, 400},
             {505, 400}, {200, 0},   {0, 0}};
  for (auto& c : ids) EXPECT_EQ(NetResultIdOf(c.request), c.answer) << c.request;

  EXPECT_EQ(NetServerTypeFromName("CS_SVRT_MAINSVR"), CS_SVRT_MAINSVR);
  EXPECT_EQ(NetServerTypeFromName("CS_SVRT_FILESVR"), CS_SVRT_FILESVR);
  // Names match only in their exact case; anything else, null included, gives CS_SVRT_NONE.
  EXPECT_EQ(NetServerTypeFromName("cs_svrt_mainsvr"), CS_SVRT_NONE);
  EXPECT_EQ(NetServerTypeFromName(nullptr), CS_SVRT_NONE);

  const BYTE* b = NetAddressToBytes(0xC0A80102);
  // The highest byte comes first: 0xC0, 0xA8, 1, 2 are 192, 168, 1, 2. A fifth byte of 0 follows,
  // so the result must have at least five readable bytes.
  EXPECT_EQ(std::vector<BYTE>(b, b + 5), (std::vector<BYTE>{192, 168, 1, 2, 0}));
  // The text prints each byte as a signed number with commas between: 0xC0 is 192 - 256 = -64 and
  // 0xA8 is 168 - 256 = -88, while 0x7F stays 127.
  EXPECT_EQ(std::u16string(NetAddressToText(0xC0A8017F)), u"-64,-88,1,127");
}
