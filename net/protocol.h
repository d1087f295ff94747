// The game server's binary message protocol: packet header, message ids,
// relayed command sub-ids, result codes, the records that travel, and one
// builder and one reader per message. The game, the Course Manager and the
// test server all put messages on the wire and take them off through here.
//
// Wire rules: integers little-endian, records packed; user IDs and passwords
// are char[16] (8-bit, NUL-terminated, at most 15 characters); channel names,
// chat lines and tour texts are UTF-16. A payload is at most 512 bytes.
//
// Builders write a whole message into a NetPacket and return false (leaving
// the packet unusable) when the data does not fit. Readers take a NetMessage
// (a checked view of a received message), check the id, the payload length
// and every count and length field against the data, terminate every string
// they copy out, and return false for anything malformed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

static_assert(std::endian::native == std::endian::little, "wire records are stored as the host lays them out");

// ---------------------------------------------------------------------------
// Sizes and constants

constexpr size_t NET_HEADER_SIZE = 8;
constexpr size_t NET_MAX_PAYLOAD = 512;
constexpr size_t NET_PACKET_SIZE = NET_HEADER_SIZE + NET_MAX_PAYLOAD;
constexpr size_t NET_USERID_SIZE = 16;           // char[16], also passwords
constexpr size_t NET_CHANNEL_NAME_CHARS = 36;     // UTF-16 units with the NUL
constexpr size_t NET_CHANNEL_FORM_SIZE = 18;      // sender, length
constexpr size_t NET_PRIVATE_FORM_SIZE = 34;      // sender, target, length
constexpr size_t NET_FILE_BLOCK_MAX = 400;        // ROOMCMD_FILE_DATA block
constexpr size_t NET_FILE_NAME_MAX = 31;          // course file name served to a guest
// Longest chat line (UTF-16 units with the NUL) that fits a channel message.
constexpr size_t NET_CHAT_MAX_CHARS = (NET_MAX_PAYLOAD - NET_CHANNEL_FORM_SIZE) / 2;

constexpr DWORD KRDV_VERSION = 0x00020000;
constexpr DWORD GAME_ROOM_VERSION = 20010119;
constexpr WORD REGUSERFORM_SIZE = 472;
constexpr WORD REGUSERFORM_VERSION = 1;
constexpr WORD NET_PORT_REGISTRATION = 4000;

// Sub-ids of the list messages.
constexpr WORD NET_LIST_ADD = 1;
constexpr WORD NET_LIST_REMOVE = 2;

// ---------------------------------------------------------------------------
// Message ids

enum CsmMessageId : WORD {
  CSM_CHECK_SERVICE = 100,
  CSM_REGISTER_USER = 101,
  CSM_QUERY_SERVER_LIST = 102,
  CSM_QUERY_SERVERINFO = 103,
  CSM_CHECK_USERID = 104,
  CSM_UPDATE_OFFLINESCORE = 105,
  CSM_CHECK_LOGIN = 106,
  CSM_CHECK_SERVICE_RESULT = 200,
  CSM_REGISTER_USER_RESULT = 201,
  CSM_SERVER_LIST = 202,
  CSM_SERVERINFO = 203,
  CSM_CHECK_USERID_RESULT = 204,
  CSM_UPDATE_OFFLINESCORE_RESULT = 205,
  CSM_CHECK_LOGIN_RESULT = 206,
  CSM_LOGIN = 300,
  CSM_LOGOUT = 301,
  CSM_CREATE_CHANNEL = 310,
  CSM_DISJOIN_CHANNEL = 311,
  CSM_JOIN_CHANNEL = 312,
  CSM_JOIN_CHANNEL_IDX = 313,
  CSM_DESTROY_CHANNEL = 314,
  CSM_SET_CHANNEL_LEVEL = 320,
  CSM_SET_CHANNEL_LOCK = 321,
  CSM_SET_CHANNEL_MAXUSER = 322,
  CSM_SET_CHANNEL_NAME = 323,
  CSM_SET_CHANNEL_PASSWORD = 324,
  CSM_SET_USER_NICKNAME = 325,
  CSM_SET_USER_FLAGS = 326,
  CSM_SET_MISC_USERINFO = 327,
  CSM_QUERY_CHANNELINFO = 330,
  CSM_QUERY_CHANNEL_LIST = 331,
  CSM_QUERY_CHANNEL_USER_LIST = 332,
  CSM_QUERY_USERINFO = 340,
  CSM_QUERY_LOBBY_USER_LIST = 350,
  CSM_CHANNEL_INVITE_USER = 360,
  CSM_CHANNEL_BAN_USER = 361,
  CSM_MESSAGE_RESULT = 400,
  CSM_LOGIN_RESULT = 410,
  CSM_LOGOUT_RESULT = 411,
  CSM_CREATE_CHANNEL_RESULT = 420,
  CSM_DISJOIN_CHANNEL_RESULT = 421,
  CSM_JOIN_CHANNEL_RESULT = 422,
  CSM_JOIN_CHANNEL_IDX_RESULT = 423,
  CSM_DESTROY_CHANNEL_RESULT = 424,
  CSM_SET_CHANNEL_LEVEL_RESULT = 430,
  CSM_SET_CHANNEL_LOCK_RESULT = 431,
  CSM_SET_CHANNEL_MAXUSER_RESULT = 432,
  CSM_SET_CHANNEL_NAME_RESULT = 433,
  CSM_SET_CHANNEL_PASSWORD_RESULT = 434,
  CSM_SET_USER_NICKNAME_RESULT = 435,
  CSM_SET_USER_FLAGS_RESULT = 436,
  CSM_SET_MISC_USERINFO_RESULT = 437,
  CSM_CHANNELINFO = 440,
  CSM_CHANNEL_LIST = 441,
  CSM_NEXT_CHANNEL_INDEX = 442,
  CSM_CHANNEL_USER_LIST = 443,
  CSM_CHANNEL_INVITEINFO = 445,
  CSM_CHANNEL_BANINFO = 446,
  CSM_USERINFO = 450,
  CSM_LOBBY_USER_LIST = 460,
  CSM_NEXT_LOBBY_USER_INDEX = 461,
  CSM_CHANNEL_INVITE_USER_RESULT = 470,
  CSM_CHANNEL_BAN_USER_RESULT = 471,
  CSM_CHANNEL_OWNER_CHANGED = 480,
  CSM_CHANNEL_USER_CHANGED = 481,
  CSM_CHANNEL_MESSAGE = 500,
  CSM_CHANNEL_COMMAND = 502,
  CSM_PRIVATE_MESSAGE = 503,
  CSM_PRIVATE_COMMAND = 504,
  CSM_EXCLUSIVE_CHANNEL_COMMAND = 505,
  CSM_SYSTEM_MESSAGE = 997,
  CSM_WILLBE_DISCONNECTED = 998,
  CSM_KEEP_ALIVE = 999,
};

// Command sub-ids carried inside relayed commands (502, 504, 505).
enum NetCommandId : WORD {
  ROOMCMD_START = 150,
  ROOMCMD_CHANGED = 151,
  ROOMCMD_INFO = 152,
  GAMECMD_AIM = 153,
  GAMECMD_SYNC_CHECK = 154,
  GAMECMD_EVENT = 155,
  ROOMCMD_QUERY = 301,
  ROOMCMD_QUERY_REPLY = 302,
  ROOMCMD_FILE_OPEN = 305,
  ROOMCMD_FILE_OPENED = 306,
  ROOMCMD_FILE_READ = 307,
  ROOMCMD_FILE_DATA = 308,
  ROOMCMD_FILE_END = 309,
  ROOMCMD_JOIN = 350,
  ROOMCMD_JOIN_REPLY = 351,
  ROOMCMD_READY = 354,
  ROOMCMD_SLOT_FLAGS = 355,
  GAMECMD_RESEND = 356,
  GAMECMD_RESEND_REPLY = 357,
  GAMECMD_DONE = 358,
  GAMECMD_EVENT_ACK = 361,
  TOURCMD_START_HOST = 1001,
  TOURCMD_START_GUEST = 1002,
  TOURCMD_ABORT = 1003,
  TOURCMD_RANK = 1005,
  TOURCMD_INFO = 1006,
  TOURCMD_GAME_STARTED = 1010,
  STAT_HOLE = 1011,
  STAT_LAST_HOLE = 1012,
  TOURCMD_ROOM_CREATED = 1101,
  TOURCMD_JOINED = 1102,
  TOURCMD_ENTRY = 1104,
  TOURCMD_QUERY_RANK = 1105,
  TOURCMD_QUERY_INFO = 1106,
};

// An awaited answer to a command below this sub-id comes back in a 502,
// one at or above it in a 504.
constexpr WORD NET_PRIVATE_REPLY_FIRST = 299;

// Result codes of the result form (u16 at payload offset 0).
enum CsmResult : WORD {
  CSM_OK = 0,
  CSM_ERR_GENERAL = 1,
  CSM_ERR_INVALID_ARGUMENT = 2,
  CSM_ERR_NO_MEMORY = 3,
  CSM_ERR_WAIT_TIMEOUT = 4,
  CSM_ERR_ALREADY_DONE = 5,
  CSM_ERR_CREATE_RESOURCE = 6,
  CSM_ERR_SOCKET = 7,
  CSM_ERR_NOT_IMPLEMENTED = 8,
  CSM_ERR_IDLE_TIMEOUT = 9,
  CSM_ERR_SERVICE_UNAVAILABLE = 10,
  CSM_ERR_SERVICE_NOT_SUPPORTED = 11,
  CSM_ERR_SERVICE_VERSION = 12,
  CSM_ERR_SERVICE_COMPATIBLE = 13,
  CSM_ERR_REGUSERFORM = 20,
  CSM_ERR_ALREADY_REGISTERED = 21,
  CSM_ERR_INVALID_USERID = 22,
  CSM_ERR_INVALID_PASSWORD = 23,
  CSM_ERR_WRONG_PASSWORD = 30,
  CSM_ERR_NOT_LOGGED_IN = 31,
  CSM_ERR_ALREADY_LOGGED_IN = 32,
  CSM_ERR_NOT_REGISTERED = 33,
  CSM_ERR_USER_NOT_FOUND = 34,
  CSM_ERR_NO_AUTHORITY = 35,
  CSM_ERR_USER_STATE = 40,
  CSM_ERR_USER_LEVEL = 41,
  CSM_ERR_USER_FLAGS = 42,
  CSM_ERR_CHANNEL_LOCKED = 50,
  CSM_ERR_CHANNEL_FULL = 51,
  CSM_ERR_CHANNEL_EMPTY = 52,
  CSM_ERR_CHANNEL_EXISTS = 53,
  CSM_ERR_CHANNEL_NOT_FOUND = 54,
  CSM_ERR_DB = 60,
  CSM_ERR_LIST_INCOMPLETE = 70,
  CSM_ERR_FILE_NOT_FOUND = 80,
};

// Server types of CSM_QUERY_SERVERINFO.
enum NetServerType : WORD {
  CS_SVRT_NONE = 0,
  CS_SVRT_CONNSVR = 1,
  CS_SVRT_DATASVR = 2,
  CS_SVRT_MAINSVR = 3,
  CS_SVRT_FILESVR = 4,
};

// Channel types (ChannelInfo type byte, join and list requests).
enum NetChannelType : BYTE {
  CHANNEL_TYPE_CHAT = 1,
  CHANNEL_TYPE_GAME = 2,
  CHANNEL_TYPE_TOUR = 3,
  CHANNEL_TYPE_TOUR_GAME = 4,
};
constexpr BYTE CHANNEL_FLAG_LOCKED = 2;
constexpr BYTE CHANNEL_MAX_USERS = 16;
constexpr BYTE CHANNEL_BYTE109 = 240;

// Room slot flags of GameRoomInfo.
constexpr WORD ROOM_SLOT_SKILL_MASK = 0x07;
constexpr WORD ROOM_SLOT_READY = 0x40;
constexpr WORD ROOM_SLOT_OCCUPIED = 0x80;
constexpr WORD ROOM_SLOT_COMPUTER = 0x100;
constexpr size_t ROOM_MAX_SLOTS = 4;
constexpr WORD ROOM_QUERY_KIND = 1;

// ---------------------------------------------------------------------------
// Records

#pragma pack(push, 1)

struct NetPacketHeader {
  WORD id;
  WORD subId;
  WORD reserved;  // always 0
  WORD length;    // payload bytes, the header not counted
};
static_assert(sizeof(NetPacketHeader) == 8);

struct NetServiceHeader {
  char magic[4];  // "KRDV"
  DWORD version;  // KRDV_VERSION
  BYTE zero[8];
};
static_assert(sizeof(NetServiceHeader) == 16);

struct ServerInfo {
  DWORD address;  // IPv4, host order
  WORD port;      // host order
  WORD unused;
};
static_assert(sizeof(ServerInfo) == 8);

struct ChannelInfo {
  WCHAR name[NET_CHANNEL_NAME_CHARS];
  char owner[NET_USERID_SIZE];
  BYTE reserved88[16];
  BYTE type;       // NetChannelType
  BYTE slotCount;  // game channels: the room's slot count
  BYTE unused106;
  BYTE flags;     // CHANNEL_FLAG_LOCKED, set by the server
  BYTE maxUsers;  // CHANNEL_MAX_USERS
  BYTE byte109;   // CHANNEL_BYTE109
  BYTE unused110[2];
};
static_assert(sizeof(ChannelInfo) == 112);

struct GameRoomInfo {
  DWORD version;  // GAME_ROOM_VERSION
  char gameName[36];
  char host[NET_USERID_SIZE];
  char courseFile[40];
  char courseName[64];
  DWORD courseSize;
  DWORD slotCount;  // 1 to 4
  char slotUser[ROOM_MAX_SLOTS][NET_USERID_SIZE];
  WORD slotFlags[ROOM_MAX_SLOTS];
  DWORD slotBytes[ROOM_MAX_SLOTS];
  WORD channelType;  // CHANNEL_TYPE_GAME or CHANNEL_TYPE_TOUR_GAME
  WORD totalPar;
};
static_assert(sizeof(GameRoomInfo) == 260);

struct TourInfo {
  WCHAR name[40];
  DWORD courseSerial;
  DWORD prize;
  WORD par;
  BYTE roundings;
  BYTE holesPerRounding;
  BYTE unused92[4];
};
static_assert(sizeof(TourInfo) == 96);

struct TourStartInfo {
  char manager[NET_USERID_SIZE];
  ChannelInfo channel;
  BYTE unused128[48];
  DWORD tourId2;  // second tour identifier
  DWORD tourId1;  // first tour identifier
  WORD slotCount;
  BYTE unused186;
  BYTE holes;
};
static_assert(sizeof(TourStartInfo) == 188);

struct TourRankEntry {
  WCHAR name[8];
  WORD first;
  BYTE unused18[2];
  BYTE second;
  BYTE unused21[31];
};
static_assert(sizeof(TourRankEntry) == 52);

struct REGUSERFORM {
  WORD size;     // REGUSERFORM_SIZE
  WORD version;  // REGUSERFORM_VERSION
  BYTE letter;   // 'N'
  BYTE zero5[3];
  char userId[NET_USERID_SIZE];
  char password[NET_USERID_SIZE];
  WCHAR name[24];
  char email[128];
  WCHAR comment[128];
};
static_assert(sizeof(REGUSERFORM) == 472);

// Request payloads.
struct NetCredentials {  // CSM_CHECK_LOGIN
  char userId[NET_USERID_SIZE];
  char password[NET_USERID_SIZE];
};
static_assert(sizeof(NetCredentials) == 32);

struct NetLoginRequest {  // CSM_LOGIN
  char userId[NET_USERID_SIZE];
  char password[NET_USERID_SIZE];
  NetServiceHeader service;
};
static_assert(sizeof(NetLoginRequest) == 48);

struct NetJoinChannelRequest {  // CSM_JOIN_CHANNEL
  WORD type;
  WCHAR name[NET_CHANNEL_NAME_CHARS];
  char password[NET_USERID_SIZE];
};
static_assert(sizeof(NetJoinChannelRequest) == 90);

struct NetChannelListQuery {  // CSM_QUERY_CHANNEL_LIST
  WORD type;
  WORD start;
  WORD count;
  WORD zero;
};
static_assert(sizeof(NetChannelListQuery) == 8);

// Command data records.
struct NetRoomQuery {  // ROOMCMD_QUERY
  WORD kind;           // ROOM_QUERY_KIND
  WORD size;           // sizeof(GameRoomInfo)
};
static_assert(sizeof(NetRoomQuery) == 4);

struct NetRoomReply {  // ROOMCMD_QUERY_REPLY, ROOMCMD_JOIN_REPLY
  WORD kind;
  WORD size;
  GameRoomInfo room;
};
static_assert(sizeof(NetRoomReply) == 264);

struct NetFileTicket {  // ROOMCMD_FILE_OPENED {0, slot}, ROOMCMD_FILE_READ {received, slot}
  DWORD received;
  DWORD slot;
};
static_assert(sizeof(NetFileTicket) == 8);

struct NetFileDataHead {  // ROOMCMD_FILE_DATA, followed by the block
  DWORD offset;
  DWORD length;
};
static_assert(sizeof(NetFileDataHead) == 8);

struct NetResendRequest {  // GAMECMD_RESEND
  WORD player;
  DWORD lastSequence;
};
static_assert(sizeof(NetResendRequest) == 6);

struct NetEventAck {  // GAMECMD_EVENT_ACK
  WORD player;
  WORD sequenceHigh;
  WORD sequenceLow;
};
static_assert(sizeof(NetEventAck) == 6);

struct NetAimInfo {  // GAMECMD_AIM
  FLOAT aim[3];
  INT club;
};
static_assert(sizeof(NetAimInfo) == 16);

struct NetEventHead {  // GAMECMD_EVENT, followed by the event data
  DWORD size;
  DWORD sequence;
  WORD player;
  WORD type;
};
static_assert(sizeof(NetEventHead) == 12);

struct NetEventEntryHead {  // GAMECMD_RESEND_REPLY, followed by the padded data
  DWORD entrySize;  // data size + 12, rounded up to a multiple of 4
  DWORD sequence;
  WORD ackMask;
  WORD type;
};
static_assert(sizeof(NetEventEntryHead) == 12);

struct NetTourIds {  // TOURCMD_GAME_STARTED, TOURCMD_ROOM_CREATED, TOURCMD_JOINED
  DWORD tourId2;
  DWORD tourId1;
};
static_assert(sizeof(NetTourIds) == 8);

struct NetStatHole {  // STAT_HOLE, STAT_LAST_HOLE
  DWORD tourId2;
  DWORD tourId1;
  BYTE hole[32];
};
static_assert(sizeof(NetStatHole) == 40);

struct NetTourRankQuery {  // TOURCMD_QUERY_RANK
  DWORD tourId2;
  WORD count;  // 40
};
static_assert(sizeof(NetTourRankQuery) == 6);

// The packet buffer: a header and room for the largest payload.
struct NetPacket {
  NetPacketHeader header;
  BYTE payload[NET_MAX_PAYLOAD];
};
static_assert(sizeof(NetPacket) == 520);

#pragma pack(pop)

// ---------------------------------------------------------------------------
// Packet buffer operations (offsets are payload offsets)

void PacketInit(NetPacket* packet, WORD id, WORD subId, WORD reserved);
NetPacketHeader* PacketHeader(NetPacket* packet);
// Address of the payload byte at offset; NULL beyond the buffer.
BYTE* PacketPayload(NetPacket* packet, size_t offset);
const BYTE* PacketPayload(const NetPacket* packet, size_t offset);
// Payload fields inside the payload length; 0 for a field that lies beyond it.
BYTE PacketGetU8(const NetPacket* packet, size_t offset);
WORD PacketGetU16(const NetPacket* packet, size_t offset);
// Append at the end of the payload; false (nothing written) when it does not fit.
bool PacketAppend(NetPacket* packet, const void* data, size_t n);
bool PacketAppendU8(NetPacket* packet, BYTE value);
bool PacketAppendU16(NetPacket* packet, WORD value);
bool PacketAppendU32(NetPacket* packet, DWORD value);
// Header and payload bytes of the message in the buffer.
size_t PacketSize(const NetPacket* packet);
// 1 when n equals the payload length + 8.
int PacketIsComplete(const NetPacket* packet, size_t n);

// ---------------------------------------------------------------------------
// Protocol tables

// Text of a result code ("unkown error" for unknown codes).
const char* NetResultText(int code);
// Name of a message id, "unknown message" for others.
const char* NetMessageName(int id);
// The result id answering a request id, 0 for others.
WORD NetResultIdOf(int requestId);
// 0 to 4 for the CS_SVRT_ names, 0 for anything else.
WORD NetServerTypeFromName(const char* name);
// Four bytes of the address from the highest, then 0 (per-thread static buffer).
const BYTE* NetAddressToBytes(DWORD address);
// "%d,%d,%d,%d" of the four bytes from the highest as signed 8-bit values
// (per-thread static buffer).
const WCHAR* NetAddressToText(DWORD address);
// True for every message id that carries the result form.
bool NetIsResultId(WORD id);
// True for the requests whose payload holds a password (registration, login
// check, login, channel join). The peer needs it in the clear, so such
// payloads must never be written to a log or trace.
bool NetMessageCarriesSecret(WORD id);

// ---------------------------------------------------------------------------
// Received messages

// A checked view of one message: the payload pointer stays valid as long as
// the bytes it was taken from.
struct NetMessage {
  WORD id;
  WORD subId;
  WORD reserved;
  WORD length;
  const BYTE* payload;
};

// Takes exactly one message from n bytes: false when n is not 8 + the payload
// length or the payload length exceeds 512.
bool NetMessageFromBytes(const void* data, size_t n, NetMessage* out);
// The message in a packet buffer (false when its length exceeds the buffer).
bool NetMessageFromPacket(const NetPacket* packet, NetMessage* out);

// ---------------------------------------------------------------------------
// Records

NetServiceHeader NetServiceHeaderMake();
bool NetServiceHeaderIsValid(const NetServiceHeader& header);
// Copies a text into a fixed char field: at most size - 1 bytes, rest zero.
void NetCopyId(char* field, size_t size, const char* text);
// Copies a UTF-16 text into a fixed field: at most chars - 1 units, rest zero.
void NetCopyText(WCHAR* field, size_t chars, const WCHAR* text);
// A registration form from entered texts: the low byte of each character of
// ID, password and e-mail, name and comment as UTF-16, each cut to its field
// and terminated; size, version and the letter N set.
REGUSERFORM NetMakeRegUserForm(const WCHAR* userId, const WCHAR* password, const WCHAR* name, const WCHAR* email,
                               const WCHAR* comment);
// A chat or game channel record as the game creates it.
ChannelInfo NetMakeChannelInfo(const WCHAR* name, const char* owner, BYTE type, BYTE slotCount);

// ---------------------------------------------------------------------------
// Requests from a client. Each builder has its reader next to it.

// Messages without payload (CSM_LOGOUT, CSM_DISJOIN_CHANNEL,
// CSM_QUERY_CHANNELINFO, CSM_QUERY_CHANNEL_USER_LIST, ...). The reader accepts
// only an empty payload of that id, except CSM_CHANNEL_BANINFO, whose payload
// is not read.
bool NetBuildEmpty(NetPacket* packet, WORD id, WORD subId = 0);
bool NetReadEmpty(const NetMessage& message, WORD id);

bool NetBuildCheckService(NetPacket* packet);
bool NetReadCheckService(const NetMessage& message, NetServiceHeader* out);

bool NetBuildRegisterUser(NetPacket* packet, const REGUSERFORM& form);
// Also refuses a form whose size or version field is wrong.
bool NetReadRegisterUser(const NetMessage& message, REGUSERFORM* out);

// CSM_QUERY_SERVERINFO, CSM_SET_CHANNEL_LOCK, CSM_SET_CHANNEL_MAXUSER,
// CSM_NEXT_CHANNEL_INDEX: one u16 (the reader takes it at offset 0 of a
// payload of 2 bytes or more).
bool NetBuildU16(NetPacket* packet, WORD id, WORD value);
bool NetReadU16(const NetMessage& message, WORD id, WORD* out);

// CSM_CHECK_USERID, CSM_CHANNEL_BAN_USER: one user ID.
bool NetBuildUserId(NetPacket* packet, WORD id, const char* userId);
bool NetReadUserId(const NetMessage& message, WORD id, char out[NET_USERID_SIZE]);

// CSM_UPDATE_OFFLINESCORE: the score upload record, carried as bytes.
bool NetBuildOfflineScore(NetPacket* packet, const void* data, size_t n);
bool NetReadOfflineScore(const NetMessage& message, const BYTE** data, size_t* n);

bool NetBuildCheckLogin(NetPacket* packet, const char* userId, const char* password);
bool NetReadCheckLogin(const NetMessage& message, NetCredentials* out);

bool NetBuildLogin(NetPacket* packet, const char* userId, const char* password);
bool NetReadLogin(const NetMessage& message, NetLoginRequest* out);

// CSM_CREATE_CHANNEL, CSM_CHANNELINFO: a ChannelInfo; the reader also refuses
// a type outside 1 to 4.
bool NetBuildChannelInfo(NetPacket* packet, WORD id, const ChannelInfo& info);
bool NetReadChannelInfo(const NetMessage& message, WORD id, ChannelInfo* out);

// password may be NULL (16 zero bytes).
bool NetBuildJoinChannel(NetPacket* packet, WORD type, const WCHAR* name, const char* password);
bool NetReadJoinChannel(const NetMessage& message, NetJoinChannelRequest* out);

bool NetBuildQueryChannelList(NetPacket* packet, WORD type, WORD start, WORD count);
bool NetReadQueryChannelList(const NetMessage& message, NetChannelListQuery* out);

// ---------------------------------------------------------------------------
// Server messages

// Every *_RESULT id and CSM_MESSAGE_RESULT: u16 result code at offset 0 (a
// longer payload is accepted).
bool NetBuildResult(NetPacket* packet, WORD id, WORD code);
bool NetReadResult(const NetMessage& message, WORD* code);

bool NetBuildServerInfo(NetPacket* packet, const ServerInfo& info);
bool NetReadServerInfo(const NetMessage& message, ServerInfo* out);

// CSM_CHANNEL_LIST: one ChannelInfo, sub-id NET_LIST_ADD or NET_LIST_REMOVE.
bool NetBuildChannelListEntry(NetPacket* packet, WORD subId, const ChannelInfo& info);
bool NetReadChannelListEntry(const NetMessage& message, WORD* subId, ChannelInfo* out);

// CSM_CHANNEL_USER_LIST, CSM_CHANNEL_USER_CHANGED: one user ID, sub-id add or remove.
bool NetBuildChannelUser(NetPacket* packet, WORD id, WORD subId, const char* userId);
bool NetReadChannelUser(const NetMessage& message, WORD* subId, char out[NET_USERID_SIZE]);

// ---------------------------------------------------------------------------
// Relayed chat and commands

// A received chat line (CSM_CHANNEL_MESSAGE, CSM_PRIVATE_MESSAGE).
struct NetChat {
  char sender[NET_USERID_SIZE];
  char target[NET_USERID_SIZE];  // empty for a channel message
  WORD count;                    // UTF-16 units with the NUL, as on the wire
  WCHAR text[NET_CHAT_MAX_CHARS];  // always terminated
};

// to NULL builds CSM_CHANNEL_MESSAGE, else CSM_PRIVATE_MESSAGE. The text is
// sent whole with its NUL; false when it does not fit.
bool NetBuildChat(NetPacket* packet, const char* from, const char* to, const WCHAR* text);
bool NetReadChat(const NetMessage& message, NetChat* out);

// A received command (502, 504, 505).
struct NetCommand {
  WORD id;
  WORD subId;
  char sender[NET_USERID_SIZE];
  char target[NET_USERID_SIZE];  // empty in the channel form
  bool hasTarget;
  WORD length;  // data bytes
  const BYTE* data;
};

// id is CSM_CHANNEL_COMMAND (to must be NULL), CSM_PRIVATE_COMMAND (to
// required) or CSM_EXCLUSIVE_CHANNEL_COMMAND (either form).
bool NetBuildCommand(NetPacket* packet, WORD id, WORD subId, const char* from, const char* to, const void* data,
                     size_t n);
// Checks the form's length field against the payload, and the data against
// the sub-id's size rules (NetCommandDataValid). A 505 is read in the channel
// form when its length field fits that form, else in the private form.
bool NetReadCommand(const NetMessage& message, NetCommand* out);

// The data sizes each known sub-id allows; unknown sub-ids pass.
bool NetCommandDataValid(WORD subId, const BYTE* data, size_t n);

// Typed command data. The reader refuses a command of another sub-id or a
// data length other than the record's, and terminates the record's strings.
bool NetReadRoomInfo(const NetCommand& command, GameRoomInfo* out);  // ROOMCMD_INFO
bool NetReadRoomReply(const NetCommand& command, NetRoomReply* out);  // ROOMCMD_QUERY_REPLY, ROOMCMD_JOIN_REPLY
bool NetReadTourStart(const NetCommand& command, TourStartInfo* out);  // TOURCMD_START_HOST/GUEST
bool NetReadTourInfo(const NetCommand& command, TourInfo* out);
bool NetReadTourRank(const NetCommand& command, TourRankEntry* out);  // false also for the empty rank

// Fixed records by sub-id: the reader checks the sub-id and the exact length.
template <typename T>
bool NetReadCommandRecord(const NetCommand& command, WORD subId, T* out) {
  if (command.subId != subId || command.length != sizeof(T) || !out) return false;
  const BYTE* src = command.data;
  BYTE* dst = reinterpret_cast<BYTE*>(out);
  for (size_t i = 0; i < sizeof(T); ++i) dst[i] = src[i];
  return true;
}
template <typename T>
bool NetBuildCommandRecord(NetPacket* packet, WORD id, WORD subId, const char* from, const char* to, const T& record) {
  return NetBuildCommand(packet, id, subId, from, to, &record, sizeof(T));
}

// ROOMCMD_FILE_OPEN: the course file name, UTF-16 with its NUL. The reader
// also refuses a name longer than 31 characters or one with a drive or
// folder part.
bool NetBuildFileOpen(NetPacket* packet, const char* from, const char* to, const WCHAR* name);
bool NetReadFileOpen(const NetCommand& command, WCHAR out[NET_FILE_NAME_MAX + 1]);

// ROOMCMD_FILE_DATA: offset, length and at most 400 bytes of block.
bool NetBuildFileData(NetPacket* packet, const char* from, const char* to, DWORD offset, const void* block,
                      size_t n);
bool NetReadFileData(const NetCommand& command, DWORD* offset, const BYTE** block, size_t* n);

// GAMECMD_EVENT: the event head and its data (size bytes).
bool NetBuildGameEvent(NetPacket* packet, const char* from, const char* to, const NetEventHead& head,
                       const void* data);
bool NetReadGameEvent(const NetCommand& command, NetEventHead* head, const BYTE** data);

// GAMECMD_RESEND_REPLY: one event log entry (head, data padded to its size).
bool NetReadEventEntry(const NetCommand& command, NetEventEntryHead* head, const BYTE** data);
