// Packet buffer, protocol tables, and the builders and readers of every message.
#include "net/protocol.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies a fixed char field out and terminates it.
void CopyIdOut(char* out, const char* field, size_t size) {
  // The last byte of the field is overwritten whatever it held, so a field filled to the end loses
  // its final character. The size must be at least 1 and must cover both the source field and the
  // output buffer.
  std::memcpy(out, field, size);
  out[size - 1] = 0;
}

// Stops at max even when no NUL has been seen, so the text may be a fixed field that is full and
// unterminated.
size_t IdLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// Counts UTF-16 units without the NUL. There is no upper bound, so the text must be non-null and
// terminated; the builders that use this check for null first.
size_t TextLength(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The payload must be exactly as long as T, neither shorter nor longer, because the struct layout
// is the wire layout. The copy avoids reading T through a payload pointer that may not be aligned.
// Char fields arrive as sent, so callers put in the terminators before using them as strings.
template <typename T>
bool ReadRecord(const NetMessage& message, WORD id, T* out) {
  if (message.id != id || message.length != sizeof(T) || !out) return false;
  std::memcpy(out, message.payload, sizeof(T));
  return true;
}

// The whole struct goes out byte for byte, so callers must fill each field, including the tail of
// short strings. PacketInit resets the length first, which makes the record start at payload
// offset 0 even in a reused packet.
template <typename T>
bool BuildRecord(NetPacket* packet, WORD id, WORD subId, const T& record) {
  PacketInit(packet, id, subId, 0);
  return PacketAppend(packet, &record, sizeof(T));
}

// Received names may fill their fields completely. Writing the last element bounds later string
// reads and leaves shorter names untouched.
void TerminateChannel(ChannelInfo* info) {
  info->name[NET_CHANNEL_NAME_CHARS - 1] = 0;
  info->owner[NET_USERID_SIZE - 1] = 0;
}

// A range test on the constants, so it relies on the valid channel types being consecutive from
// CHANNEL_TYPE_CHAT to CHANNEL_TYPE_TOUR_GAME.
bool ChannelTypeValid(unsigned type) { return type >= CHANNEL_TYPE_CHAT && type <= CHANNEL_TYPE_TOUR_GAME; }

// A room record whose slot count lies outside 1 to 4 would index past the
// slot arrays of every reader.
bool TerminateRoom(GameRoomInfo* room) {
  // The terminators are written before the slot count is judged, so the strings are bounded even
  // when the result is false.
  room->gameName[sizeof(room->gameName) - 1] = 0;
  room->host[NET_USERID_SIZE - 1] = 0;
  room->courseFile[sizeof(room->courseFile) - 1] = 0;
  room->courseName[sizeof(room->courseName) - 1] = 0;
  for (auto& user : room->slotUser) user[NET_USERID_SIZE - 1] = 0;
  return room->slotCount >= 1 && room->slotCount <= ROOM_MAX_SLOTS;
}

// Low byte first, whatever the alignment of p: the bytes 0x34 0x12 give 0x1234. The caller must
// know that two bytes are there.
WORD LoadU16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

}  // namespace

// ---------------------------------------------------------------------------
// Packet buffer

void PacketInit(NetPacket* packet, WORD id, WORD subId, WORD reserved) {
  packet->header.id = id;
  packet->header.subId = subId;
  packet->header.reserved = reserved;
  packet->header.length = 0;
}

NetPacketHeader* PacketHeader(NetPacket* packet) { return &packet->header; }

// An offset equal to NET_MAX_PAYLOAD is accepted and gives the one-past-the-end pointer, which may
// be compared but not read. The limit is the buffer, not the length currently in use.
BYTE* PacketPayload(NetPacket* packet, size_t offset) {
  return offset <= NET_MAX_PAYLOAD ? packet->payload + offset : nullptr;
}

const BYTE* PacketPayload(const NetPacket* packet, size_t offset) {
  return offset <= NET_MAX_PAYLOAD ? packet->payload + offset : nullptr;
}

BYTE PacketGetU8(const NetPacket* packet, size_t offset) {
  // The header length can exceed the buffer if it was filled from outside, so it is capped before
  // it serves as the read limit.
  size_t length = packet->header.length < NET_MAX_PAYLOAD ? packet->header.length : NET_MAX_PAYLOAD;
  // Reading past the end gives 0, which looks the same as a stored 0. Callers that must tell them
  // apart need to check the length.
  return offset < length ? packet->payload[offset] : 0;
}

WORD PacketGetU16(const NetPacket* packet, size_t offset) {
  size_t length = packet->header.length < NET_MAX_PAYLOAD ? packet->header.length : NET_MAX_PAYLOAD;
  // The offset is tested before the subtraction so that length - offset cannot wrap. With length
  // 5, offset 3 reads bytes 3 and 4, while offset 4 has one byte left and gives 0.
  return (offset < length && length - offset >= 2) ? LoadU16(packet->payload + offset) : 0;
}

// All or nothing: if the data does not fit, the payload and length stay as they were. The other
// append functions and the builders go through here, so this is where the payload limit is
// enforced.
bool PacketAppend(NetPacket* packet, const void* data, size_t n) {
  size_t length = packet->header.length;
  // The first test keeps the subtraction in the second from wrapping. Comparing n with the room
  // left also avoids the overflow that length + n could have for a huge n.
  if (length > NET_MAX_PAYLOAD || n > NET_MAX_PAYLOAD - length) return false;
  // With n of 0 the copy is skipped, so a null data pointer is allowed for an empty append.
  if (n) std::memcpy(packet->payload + length, data, n);
  packet->header.length = (WORD)(length + n);
  return true;
}

bool PacketAppendU8(NetPacket* packet, BYTE value) { return PacketAppend(packet, &value, 1); }

// The bytes are split by hand so the wire order is low byte first on any host: 0x1234 goes out as
// 0x34 0x12, matching LoadU16.
bool PacketAppendU16(NetPacket* packet, WORD value) {
  BYTE b[2] = {(BYTE)value, (BYTE)(value >> 8)};
  return PacketAppend(packet, b, 2);
}

bool PacketAppendU32(NetPacket* packet, DWORD value) {
  BYTE b[4] = {(BYTE)value, (BYTE)(value >> 8), (BYTE)(value >> 16), (BYTE)(value >> 24)};
  return PacketAppend(packet, b, 4);
}

size_t PacketSize(const NetPacket* packet) { return NET_HEADER_SIZE + packet->header.length; }

// The match is exact. A count that is too small means more bytes are due, and one that is too
// large means the buffer holds more than this packet; both give 0. The header must already be
// present, since its length field is read.
int PacketIsComplete(const NetPacket* packet, size_t n) { return n == PacketSize(packet) ? 1 : 0; }

// ---------------------------------------------------------------------------
// Tables

const char* NetResultText(int code) {
  switch (code) {
    case 0: return "no error";
    case 1: return "general error";
    case 2: return "invalid argument";
    case 3: return "cannot allocate memory";
    case 4: return "wait timeout";
    case 5: return "already done";
    case 6: return "cannot create resource";
    case 7: return "socket error";
    case 8: return "not implemented yet";
    case 9: return "idle timeout";
    case 10: return "service unavailable";
    case 11: return "service not supported";
    case 12: return "wrong service version";
    case 13: return "service compatible";
    case 20: return "invalid field in REGUSERFORM";
    case 21: return "already registered";
    case 22: return "invalid user ID";
    case 23: return "invalid password";
    case 30: return "wrong password";
    case 31: return "user not logged in";
    case 32: return "user already logged in";
    case 33: return "user not registered";
    case 34: return "user not found";
    case 35: return "user have no authority";
    case 40: return "user in not permitted state";
    case 41: return "user in not permitted level";
    case 42: return "user in not permitted flag state";
    case 50: return "channel locked";
    case 51: return "channel full";
    case 52: return "channel empty";
    case 53: return "channel already exist";
    case 54: return "channel not found";
    case 60: return "cannot access DB";
    case 70: return "list incomplete";
    case 80: return "file not found";
    default: return "unkown error";
  }
}

const char* NetMessageName(int id) {
  switch (id) {
// The macro turns the constant's own name into the text, so label and string cannot drift apart.
// Two constants with the same value would be a duplicate case and fail to compile. It is undefined
// after the list to keep it local to this switch.
#define OX_NAME(n) \
  case n: return #n;
    OX_NAME(CSM_CHECK_SERVICE)
    OX_NAME(CSM_REGISTER_USER)
    OX_NAME(CSM_QUERY_SERVER_LIST)
    OX_NAME(CSM_QUERY_SERVERINFO)
    OX_NAME(CSM_CHECK_USERID)
    OX_NAME(CSM_UPDATE_OFFLINESCORE)
    OX_NAME(CSM_CHECK_SERVICE_RESULT)
    OX_NAME(CSM_REGISTER_USER_RESULT)
    OX_NAME(CSM_SERVER_LIST)
    OX_NAME(CSM_SERVERINFO)
    OX_NAME(CSM_CHECK_USERID_RESULT)
    OX_NAME(CSM_UPDATE_OFFLINESCORE_RESULT)
    OX_NAME(CSM_LOGIN)
    OX_NAME(CSM_LOGOUT)
    OX_NAME(CSM_CREATE_CHANNEL)
    OX_NAME(CSM_DISJOIN_CHANNEL)
    OX_NAME(CSM_JOIN_CHANNEL)
    OX_NAME(CSM_JOIN_CHANNEL_IDX)
    OX_NAME(CSM_DESTROY_CHANNEL)
    OX_NAME(CSM_SET_CHANNEL_LEVEL)
    OX_NAME(CSM_SET_CHANNEL_LOCK)
    OX_NAME(CSM_SET_CHANNEL_MAXUSER)
    OX_NAME(CSM_SET_CHANNEL_NAME)
    OX_NAME(CSM_SET_CHANNEL_PASSWORD)
    OX_NAME(CSM_SET_USER_NICKNAME)
    OX_NAME(CSM_SET_USER_FLAGS)
    OX_NAME(CSM_SET_MISC_USERINFO)
    OX_NAME(CSM_QUERY_CHANNELINFO)
    OX_NAME(CSM_QUERY_CHANNEL_LIST)
    OX_NAME(CSM_QUERY_CHANNEL_USER_LIST)
    OX_NAME(CSM_QUERY_USERINFO)
    OX_NAME(CSM_QUERY_LOBBY_USER_LIST)
    OX_NAME(CSM_CHANNEL_INVITE_USER)
    OX_NAME(CSM_CHANNEL_BAN_USER)
    OX_NAME(CSM_MESSAGE_RESULT)
    OX_NAME(CSM_LOGIN_RESULT)
    OX_NAME(CSM_LOGOUT_RESULT)
    OX_NAME(CSM_CREATE_CHANNEL_RESULT)
    OX_NAME(CSM_DISJOIN_CHANNEL_RESULT)
    OX_NAME(CSM_JOIN_CHANNEL_RESULT)
    OX_NAME(CSM_JOIN_CHANNEL_IDX_RESULT)
    OX_NAME(CSM_DESTROY_CHANNEL_RESULT)
    OX_NAME(CSM_SET_CHANNEL_LEVEL_RESULT)
    OX_NAME(CSM_SET_CHANNEL_LOCK_RESULT)
    OX_NAME(CSM_SET_CHANNEL_MAXUSER_RESULT)
    OX_NAME(CSM_SET_CHANNEL_NAME_RESULT)
    OX_NAME(CSM_SET_CHANNEL_PASSWORD_RESULT)
    OX_NAME(CSM_SET_USER_NICKNAME_RESULT)
    OX_NAME(CSM_SET_USER_FLAGS_RESULT)
    OX_NAME(CSM_SET_MISC_USERINFO_RESULT)
    OX_NAME(CSM_CHANNELINFO)
    OX_NAME(CSM_CHANNEL_LIST)
    OX_NAME(CSM_NEXT_CHANNEL_INDEX)
    OX_NAME(CSM_CHANNEL_USER_LIST)
    OX_NAME(CSM_CHANNEL_INVITEINFO)
    OX_NAME(CSM_CHANNEL_BANINFO)
    OX_NAME(CSM_USERINFO)
    OX_NAME(CSM_LOBBY_USER_LIST)
    OX_NAME(CSM_NEXT_LOBBY_USER_INDEX)
    OX_NAME(CSM_CHANNEL_INVITE_USER_RESULT)
    OX_NAME(CSM_CHANNEL_BAN_USER_RESULT)
    OX_NAME(CSM_CHANNEL_OWNER_CHANGED)
    OX_NAME(CSM_CHANNEL_USER_CHANGED)
    OX_NAME(CSM_CHANNEL_MESSAGE)
    OX_NAME(CSM_CHANNEL_COMMAND)
    OX_NAME(CSM_PRIVATE_MESSAGE)
    OX_NAME(CSM_PRIVATE_COMMAND)
    OX_NAME(CSM_EXCLUSIVE_CHANNEL_COMMAND)
    OX_NAME(CSM_SYSTEM_MESSAGE)
    OX_NAME(CSM_WILLBE_DISCONNECTED)
    OX_NAME(CSM_KEEP_ALIVE)
#undef OX_NAME
    default: return "unknown message";
  }
}

// Maps a request id to the id its answer arrives under. Requests without an answer id of their own
// share 400, and 0 means the id is not a known request.
WORD NetResultIdOf(int requestId) {
  switch (requestId) {
    case 100: return 200;
    case 101: return 201;
    case 102:
    case 103: return 400;
    case 104: return 204;
    case 105: return 205;
    case 106: return 206;
    case 300: return 410;
    case 301: return 411;
    case 310: return 420;
    case 311: return 421;
    case 312: return 422;
    case 313: return 423;
    case 314: return 424;
    case 330:
    case 331:
    case 332:
    case 340:
    case 350: return 400;
    case 360: return 470;
    case 361: return 471;
    case 500:
    case 502:
    case 503:
    case 504:
    case 505: return 400;
    default:
      // These eight requests lie in the same order as their results, a fixed 110 apart: 320 gives
      // 430 and 327 gives 437.
      if (requestId >= 320 && requestId <= 327) return (WORD)(requestId + 110);
      return 0;
  }
}

// Tells whether a message is a plain result code. The server list and server info ids lie within
// 200 to 206 but carry records, so they are cut out of the range. NetBuildResult and NetReadResult
// both rely on this test, so a new result id has to be added here as well as in NetResultIdOf.
bool NetIsResultId(WORD id) {
  return (id >= 200 && id <= 206 && id != CSM_SERVER_LIST && id != CSM_SERVERINFO) || id == CSM_MESSAGE_RESULT ||
         id == 410 || id == 411 || (id >= 420 && id <= 424) || (id >= 430 && id <= 437) || id == 470 || id == 471;
}

bool NetMessageCarriesSecret(WORD id) {
  return id == CSM_REGISTER_USER || id == CSM_CHECK_LOGIN || id == CSM_LOGIN || id == CSM_JOIN_CHANNEL;
}

// The array index is the returned type, so the order of the names must follow the CS_SVRT values
// and the loop bound must follow the array. The match is case-sensitive; null and unknown names
// give CS_SVRT_NONE.
WORD NetServerTypeFromName(const char* name) {
  static const char* const names[] = {"CS_SVRT_NONE", "CS_SVRT_CONNSVR", "CS_SVRT_DATASVR", "CS_SVRT_MAINSVR",
                                      "CS_SVRT_FILESVR"};
  if (!name) return CS_SVRT_NONE;
  for (WORD i = 0; i < 5; ++i)
    if (std::strcmp(name, names[i]) == 0) return i;
  return CS_SVRT_NONE;
}

// The high byte comes first: 0x7F000001 gives 127, 0, 0, 1 and then a closing 0. The buffer
// belongs to the calling thread and is overwritten by its next call, so copy the bytes to keep two
// addresses at once.
const BYTE* NetAddressToBytes(DWORD address) {
  thread_local BYTE bytes[5];
  bytes[0] = (BYTE)(address >> 24);
  bytes[1] = (BYTE)(address >> 16);
  bytes[2] = (BYTE)(address >> 8);
  bytes[3] = (BYTE)address;
  bytes[4] = 0;
  return bytes;
}

const WCHAR* NetAddressToText(DWORD address) {
  // One buffer per thread: the pointer stays usable while the thread lives, but the next call on
  // that thread replaces the text.
  thread_local WCHAR text[24];
  char narrow[24];
  std::snprintf(narrow, sizeof narrow, "%d,%d,%d,%d", (int)(int8_t)(address >> 24), (int)(int8_t)(address >> 16),
                (int)(int8_t)(address >> 8), (int)(int8_t)address);
  size_t i = 0;
  // Widens one char at a time and stops one short of the buffer so the terminator always has room.
  for (; narrow[i] && i + 1 < 24; ++i) text[i] = (WCHAR)(unsigned char)narrow[i];
  text[i] = 0;
  return text;
}

// ---------------------------------------------------------------------------
// Received messages

bool NetMessageFromBytes(const void* data, size_t n, NetMessage* out) {
  if (!data || !out || n < NET_HEADER_SIZE) return false;
  NetPacketHeader header;
  // Copied rather than cast, since the received bytes need not be aligned for the header type.
  std::memcpy(&header, data, sizeof header);
  // The byte count must equal header plus payload exactly, so the caller has to cut a stream into
  // single packets first. Out is not touched until this passes.
  if (header.length > NET_MAX_PAYLOAD || n != NET_HEADER_SIZE + header.length) return false;
  out->id = header.id;
  out->subId = header.subId;
  out->reserved = header.reserved;
  out->length = header.length;
  out->payload = static_cast<const BYTE*>(data) + NET_HEADER_SIZE;
  return true;
}

// The view points at the packet's own payload, so reusing or destroying the packet changes or ends
// the message.
bool NetMessageFromPacket(const NetPacket* packet, NetMessage* out) {
  if (!packet || !out || packet->header.length > NET_MAX_PAYLOAD) return false;
  out->id = packet->header.id;
  out->subId = packet->header.subId;
  out->reserved = packet->header.reserved;
  out->length = packet->header.length;
  out->payload = packet->payload;
  return true;
}

// ---------------------------------------------------------------------------
// Records

NetServiceHeader NetServiceHeaderMake() {
  NetServiceHeader header{};
  std::memcpy(header.magic, "KRDV", 4);
  header.version = KRDV_VERSION;
  return header;
}

// Both the magic and the exact version must match; there is no range of accepted versions.
// NetReadCheckService and NetReadLogin do not call this, so their callers have to.
bool NetServiceHeaderIsValid(const NetServiceHeader& header) {
  return std::memcmp(header.magic, "KRDV", 4) == 0 && header.version == KRDV_VERSION;
}

void NetCopyId(char* field, size_t size, const char* text) {
  // Clearing the whole field first supplies the terminator and keeps leftover memory out of
  // records that are sent as raw bytes. Several builders pass uninitialised structs and depend on
  // this.
  std::memset(field, 0, size);
  // At most size - 1 characters are kept, so a 20-character text in a 16-byte field becomes 15
  // characters and a NUL. The size must not be 0, or the subtraction would wrap. Null text leaves
  // an empty field.
  if (text) std::memcpy(field, text, IdLength(text, size - 1));
}

// The size is given in characters, not bytes. Text that is too long is cut to chars - 1 units,
// which can split a surrogate pair; null text leaves the field empty.
void NetCopyText(WCHAR* field, size_t chars, const WCHAR* text) {
  std::memset(field, 0, chars * sizeof(WCHAR));
  for (size_t i = 0; text && i + 1 < chars && text[i]; ++i) field[i] = text[i];
}

namespace {

void CopyLowBytes(char* field, size_t size, const WCHAR* text) {
  std::memset(field, 0, size);
  // Only the low byte of each unit is kept, so text within Latin-1 survives while U+0141 turns
  // into 0x41. The cut at size - 1 leaves the last zero as terminator.
  for (size_t i = 0; text && i + 1 < size && text[i]; ++i) field[i] = (char)(BYTE)text[i];
}

}  // namespace

// Size and version are set here because NetReadRegisterUser rejects a form where either differs.
// Overlong inputs are cut silently to their fields, and null inputs give empty ones.
REGUSERFORM NetMakeRegUserForm(const WCHAR* userId, const WCHAR* password, const WCHAR* name, const WCHAR* email,
                               const WCHAR* comment) {
  REGUSERFORM form{};
  form.size = REGUSERFORM_SIZE;
  form.version = REGUSERFORM_VERSION;
  form.letter = 'N';
  CopyLowBytes(form.userId, sizeof form.userId, userId);
  CopyLowBytes(form.password, sizeof form.password, password);
  NetCopyText(form.name, 24, name);
  CopyLowBytes(form.email, sizeof form.email, email);
  NetCopyText(form.comment, 128, comment);
  return form;
}

// The info starts zeroed, so fields not set below go out as 0. The type is stored unchecked;
// NetReadChannelInfo refuses one outside the valid range on arrival.
ChannelInfo NetMakeChannelInfo(const WCHAR* name, const char* owner, BYTE type, BYTE slotCount) {
  ChannelInfo info{};
  NetCopyText(info.name, NET_CHANNEL_NAME_CHARS, name);
  NetCopyId(info.owner, NET_USERID_SIZE, owner);
  info.type = type;
  info.slotCount = slotCount;
  info.maxUsers = CHANNEL_MAX_USERS;
  info.byte109 = CHANNEL_BYTE109;
  return info;
}

// ---------------------------------------------------------------------------
// Requests

bool NetBuildEmpty(NetPacket* packet, WORD id, WORD subId) {
  PacketInit(packet, id, subId, 0);
  return true;
}

bool NetReadEmpty(const NetMessage& message, WORD id) {
  if (message.id != id) return false;
  // Ban info is let through with a payload of any length; other ids must be truly empty.
  return id == CSM_CHANNEL_BANINFO || message.length == 0;
}

bool NetBuildCheckService(NetPacket* packet) {
  return BuildRecord(packet, CSM_CHECK_SERVICE, 0, NetServiceHeaderMake());
}

bool NetReadCheckService(const NetMessage& message, NetServiceHeader* out) {
  return ReadRecord(message, CSM_CHECK_SERVICE, out);
}

bool NetBuildRegisterUser(NetPacket* packet, const REGUSERFORM& form) {
  return BuildRecord(packet, CSM_REGISTER_USER, 0, form);
}

bool NetReadRegisterUser(const NetMessage& message, REGUSERFORM* out) {
  if (!ReadRecord(message, CSM_REGISTER_USER, out)) return false;
  // Checked after the copy, so a false result can leave out filled with a form that must not be
  // used, its strings not yet terminated.
  if (out->size != REGUSERFORM_SIZE || out->version != REGUSERFORM_VERSION) return false;
  out->userId[NET_USERID_SIZE - 1] = 0;
  out->password[NET_USERID_SIZE - 1] = 0;
  out->name[23] = 0;
  out->email[127] = 0;
  out->comment[127] = 0;
  return true;
}

bool NetBuildU16(NetPacket* packet, WORD id, WORD value) {
  PacketInit(packet, id, 0, 0);
  return PacketAppendU16(packet, value);
}

bool NetReadU16(const NetMessage& message, WORD id, WORD* out) {
  // Longer payloads are accepted and only the first two bytes are read, unlike the record readers,
  // which demand an exact length.
  if (message.id != id || message.length < 2 || !out) return false;
  *out = LoadU16(message.payload);
  return true;
}

// The id travels as a full fixed-size field padded with zeros, not as a variable string, because
// NetReadUserId accepts only that exact length.
bool NetBuildUserId(NetPacket* packet, WORD id, const char* userId) {
  char field[NET_USERID_SIZE];
  NetCopyId(field, sizeof field, userId);
  PacketInit(packet, id, 0, 0);
  return PacketAppend(packet, field, sizeof field);
}

bool NetReadUserId(const NetMessage& message, WORD id, char out[NET_USERID_SIZE]) {
  if (message.id != id || message.length != NET_USERID_SIZE || !out) return false;
  CopyIdOut(out, reinterpret_cast<const char*>(message.payload), NET_USERID_SIZE);
  return true;
}

bool NetBuildOfflineScore(NetPacket* packet, const void* data, size_t n) {
  PacketInit(packet, CSM_UPDATE_OFFLINESCORE, 0, 0);
  // An empty score is refused, in line with NetReadOfflineScore. The packet header has been reset
  // by then, so after a false result the packet holds an empty message and should not be sent.
  return n > 0 && PacketAppend(packet, data, n);
}

// Hands out a pointer into the message payload, valid only as long as the underlying buffer.
bool NetReadOfflineScore(const NetMessage& message, const BYTE** data, size_t* n) {
  if (message.id != CSM_UPDATE_OFFLINESCORE || message.length == 0 || !data || !n) return false;
  *data = message.payload;
  *n = message.length;
  return true;
}

bool NetBuildCheckLogin(NetPacket* packet, const char* userId, const char* password) {
  NetCredentials record;
  NetCopyId(record.userId, NET_USERID_SIZE, userId);
  NetCopyId(record.password, NET_USERID_SIZE, password);
  return BuildRecord(packet, CSM_CHECK_LOGIN, 0, record);
}

bool NetReadCheckLogin(const NetMessage& message, NetCredentials* out) {
  if (!ReadRecord(message, CSM_CHECK_LOGIN, out)) return false;
  out->userId[NET_USERID_SIZE - 1] = 0;
  out->password[NET_USERID_SIZE - 1] = 0;
  return true;
}

// Carries the service header along with the credentials. The record is not zeroed as a whole; the
// two NetCopyId calls and the header assignment fill its fields.
bool NetBuildLogin(NetPacket* packet, const char* userId, const char* password) {
  NetLoginRequest record;
  NetCopyId(record.userId, NET_USERID_SIZE, userId);
  NetCopyId(record.password, NET_USERID_SIZE, password);
  record.service = NetServiceHeaderMake();
  return BuildRecord(packet, CSM_LOGIN, 0, record);
}

bool NetReadLogin(const NetMessage& message, NetLoginRequest* out) {
  if (!ReadRecord(message, CSM_LOGIN, out)) return false;
  out->userId[NET_USERID_SIZE - 1] = 0;
  out->password[NET_USERID_SIZE - 1] = 0;
  return true;
}

bool NetBuildChannelInfo(NetPacket* packet, WORD id, const ChannelInfo& info) {
  return BuildRecord(packet, id, 0, info);
}

// The caller names the id, because the same record is used under several of them. When the type
// check fails, out has already been written, so only the return value tells whether to use it.
bool NetReadChannelInfo(const NetMessage& message, WORD id, ChannelInfo* out) {
  if (!ReadRecord(message, id, out)) return false;
  TerminateChannel(out);
  return ChannelTypeValid(out->type);
}

bool NetBuildJoinChannel(NetPacket* packet, WORD type, const WCHAR* name, const char* password) {
  NetJoinChannelRequest record;
  record.type = type;
  NetCopyText(record.name, NET_CHANNEL_NAME_CHARS, name);
  NetCopyId(record.password, NET_USERID_SIZE, password);
  return BuildRecord(packet, CSM_JOIN_CHANNEL, 0, record);
}

bool NetReadJoinChannel(const NetMessage& message, NetJoinChannelRequest* out) {
  if (!ReadRecord(message, CSM_JOIN_CHANNEL, out)) return false;
  out->name[NET_CHANNEL_NAME_CHARS - 1] = 0;
  out->password[NET_USERID_SIZE - 1] = 0;
  return ChannelTypeValid(out->type);
}

bool NetBuildQueryChannelList(NetPacket* packet, WORD type, WORD start, WORD count) {
  return BuildRecord(packet, CSM_QUERY_CHANNEL_LIST, 0, NetChannelListQuery{type, start, count, 0});
}

bool NetReadQueryChannelList(const NetMessage& message, NetChannelListQuery* out) {
  return ReadRecord(message, CSM_QUERY_CHANNEL_LIST, out);
}

// ---------------------------------------------------------------------------
// Server messages

bool NetBuildResult(NetPacket* packet, WORD id, WORD code) {
  // Refused before the packet is touched, so a wrong id leaves the previous contents in place.
  if (!NetIsResultId(id)) return false;
  PacketInit(packet, id, 0, 0);
  return PacketAppendU16(packet, code);
}

bool NetReadResult(const NetMessage& message, WORD* code) {
  if (!NetIsResultId(message.id) || message.length < 2 || !code) return false;
  *code = LoadU16(message.payload);
  return true;
}

bool NetBuildServerInfo(NetPacket* packet, const ServerInfo& info) {
  return BuildRecord(packet, CSM_SERVERINFO, 0, info);
}

bool NetReadServerInfo(const NetMessage& message, ServerInfo* out) { return ReadRecord(message, CSM_SERVERINFO, out); }

// The subId says whether the entry is added to or removed from the list, and the reader refuses
// other values too. Each packet carries a single channel.
bool NetBuildChannelListEntry(NetPacket* packet, WORD subId, const ChannelInfo& info) {
  if (subId != NET_LIST_ADD && subId != NET_LIST_REMOVE) return false;
  return BuildRecord(packet, CSM_CHANNEL_LIST, subId, info);
}

bool NetReadChannelListEntry(const NetMessage& message, WORD* subId, ChannelInfo* out) {
  if (!subId || (message.subId != NET_LIST_ADD && message.subId != NET_LIST_REMOVE)) return false;
  if (!ReadRecord(message, CSM_CHANNEL_LIST, out)) return false;
  TerminateChannel(out);
  *subId = message.subId;
  return true;
}

bool NetBuildChannelUser(NetPacket* packet, WORD id, WORD subId, const char* userId) {
  if (id != CSM_CHANNEL_USER_LIST && id != CSM_CHANNEL_USER_CHANGED) return false;
  if (subId != NET_LIST_ADD && subId != NET_LIST_REMOVE) return false;
  if (!NetBuildUserId(packet, id, userId)) return false;
  // Set last because NetBuildUserId initialises the packet with subId 0 and would wipe an earlier
  // value.
  packet->header.subId = subId;
  return true;
}

bool NetReadChannelUser(const NetMessage& message, WORD* subId, char out[NET_USERID_SIZE]) {
  if (message.id != CSM_CHANNEL_USER_LIST && message.id != CSM_CHANNEL_USER_CHANGED) return false;
  if (!subId || (message.subId != NET_LIST_ADD && message.subId != NET_LIST_REMOVE)) return false;
  // Passing the message's own id makes the id test inside trivially true; the pair of allowed ids
  // was checked above. What remains is the exact length check and the copy.
  if (!NetReadUserId(message, message.id, out)) return false;
  *subId = message.subId;
  return true;
}

// ---------------------------------------------------------------------------
// Relayed chat and commands

bool NetBuildChat(NetPacket* packet, const char* from, const char* to, const WCHAR* text) {
  if (!text) return false;
  size_t count = TextLength(text) + 1;
  size_t form = to ? NET_PRIVATE_FORM_SIZE : NET_CHANNEL_FORM_SIZE;
  // The full size is checked before anything is written. That is why the results of the appends
  // for ids and count can be ignored further down.
  if (count * 2 > NET_MAX_PAYLOAD - form) return false;
  char field[NET_USERID_SIZE];
  PacketInit(packet, to ? CSM_PRIVATE_MESSAGE : CSM_CHANNEL_MESSAGE, 0, 0);
  NetCopyId(field, sizeof field, from);
  PacketAppend(packet, field, sizeof field);
  if (to) {
    NetCopyId(field, sizeof field, to);
    PacketAppend(packet, field, sizeof field);
  }
  PacketAppendU16(packet, (WORD)count);
  return PacketAppend(packet, text, count * 2);
}

bool NetReadChat(const NetMessage& message, NetChat* out) {
  if (!out) return false;
  bool priv = message.id == CSM_PRIVATE_MESSAGE;
  if (!priv && message.id != CSM_CHANNEL_MESSAGE) return false;
  size_t form = priv ? NET_PRIVATE_FORM_SIZE : NET_CHANNEL_FORM_SIZE;
  if (message.length < form) return false;
  // The count is the last two bytes of either form, directly before the text.
  WORD count = LoadU16(message.payload + form - 2);
  // A zero count is refused because the terminator is written at count - 1. The payload must end
  // exactly where the count says, with no trailing bytes.
  if (count == 0 || form + (size_t)count * 2 != message.length) return false;
  CopyIdOut(out->sender, reinterpret_cast<const char*>(message.payload), NET_USERID_SIZE);
  if (priv)
    CopyIdOut(out->target, reinterpret_cast<const char*>(message.payload + NET_USERID_SIZE), NET_USERID_SIZE);
  else
    std::memset(out->target, 0, NET_USERID_SIZE);
  out->count = count;
  std::memcpy(out->text, message.payload + form, (size_t)count * 2);
  // The sender should have included a NUL, but the last unit is forced to 0 so the text ends
  // within count units regardless.
  out->text[count - 1] = 0;
  return true;
}

bool NetBuildCommand(NetPacket* packet, WORD id, WORD subId, const char* from, const char* to, const void* data,
                     size_t n) {
  // Channel commands must have no target and private ones must have one. The exclusive command may
  // go either way, and the target then decides which form is written.
  if (id == CSM_CHANNEL_COMMAND && to) return false;
  if (id == CSM_PRIVATE_COMMAND && !to) return false;
  if (id != CSM_CHANNEL_COMMAND && id != CSM_PRIVATE_COMMAND && id != CSM_EXCLUSIVE_CHANNEL_COMMAND) return false;
  size_t form = to ? NET_PRIVATE_FORM_SIZE : NET_CHANNEL_FORM_SIZE;
  // Data must fit behind the form chosen by the target. A null pointer is fine when n is 0.
  if (n > NET_MAX_PAYLOAD - form || (n && !data)) return false;
  char field[NET_USERID_SIZE];
  PacketInit(packet, id, subId, 0);
  NetCopyId(field, sizeof field, from);
  PacketAppend(packet, field, sizeof field);
  if (to) {
    NetCopyId(field, sizeof field, to);
    PacketAppend(packet, field, sizeof field);
  }
  PacketAppendU16(packet, (WORD)n);
  return PacketAppend(packet, data, n);
}

// Out->data points into the message payload, so the command lives no longer than the buffer behind
// the message. Out is not written until the lengths and the data have been checked.
bool NetReadCommand(const NetMessage& message, NetCommand* out) {
  if (!out) return false;
  bool priv;
  size_t n = message.length;
  const BYTE* p = message.payload;
  if (message.id == CSM_CHANNEL_COMMAND) {
    priv = false;
  } else if (message.id == CSM_PRIVATE_COMMAND) {
    priv = true;
  } else if (message.id == CSM_EXCLUSIVE_CHANNEL_COMMAND) {
    // The exclusive id does not say which form follows, so the channel form is tried first: if the
    // word after the sender id accounts exactly for the rest of the payload, there is no target.
    // Otherwise those bytes are taken as the start of a target id and the private form is checked
    // below. The size test comes first so the word at offset 16 exists.
    priv = !(n >= NET_CHANNEL_FORM_SIZE && NET_CHANNEL_FORM_SIZE + LoadU16(p + 16) == n);
  } else {
    return false;
  }
  size_t form = priv ? NET_PRIVATE_FORM_SIZE : NET_CHANNEL_FORM_SIZE;
  if (n < form) return false;
  WORD length = LoadU16(p + form - 2);
  if (form + length != n) return false;
  // Data of the wrong shape for its subId rejects the whole command here, so handlers receive only
  // commands whose size has passed the table.
  if (!NetCommandDataValid(message.subId, p + form, length)) return false;
  out->id = message.id;
  out->subId = message.subId;
  CopyIdOut(out->sender, reinterpret_cast<const char*>(p), NET_USERID_SIZE);
  if (priv)
    CopyIdOut(out->target, reinterpret_cast<const char*>(p + NET_USERID_SIZE), NET_USERID_SIZE);
  else
    std::memset(out->target, 0, NET_USERID_SIZE);
  out->hasTarget = priv;
  out->length = length;
  out->data = p + form;
  return true;
}

// Checks sizes and length fields only, not the values inside the records. The readers below call
// it again because a NetCommand can be filled by other means than NetReadCommand. A new command
// with a fixed record needs a case here, since unknown subIds pass with any length.
bool NetCommandDataValid(WORD subId, const BYTE* data, size_t n) {
  switch (subId) {
    case ROOMCMD_START:
    case ROOMCMD_CHANGED:
    case GAMECMD_SYNC_CHECK:
    case ROOMCMD_FILE_END:
    case ROOMCMD_JOIN:
    case ROOMCMD_READY:
    case GAMECMD_DONE: return n == 0;
    case ROOMCMD_INFO: return n == sizeof(GameRoomInfo);
    case GAMECMD_AIM: return n == sizeof(NetAimInfo);
    case GAMECMD_EVENT: {
      if (n < sizeof(NetEventHead)) return false;
      NetEventHead head;
      std::memcpy(&head, data, sizeof head);
      // The size field counts only the bytes after the head. The test above guarantees n is at
      // least the head, so the subtraction cannot wrap.
      return head.size == n - sizeof(NetEventHead);
    }
    case ROOMCMD_QUERY: return n == sizeof(NetRoomQuery);
    case ROOMCMD_QUERY_REPLY: return n == sizeof(NetRoomReply);
    // A join reply may come without a record, so an empty one passes the table. Code that handles
    // it must look at the length before reading a room.
    case ROOMCMD_JOIN_REPLY: return n == 0 || n == sizeof(NetRoomReply);
    case ROOMCMD_FILE_OPEN: {
      // UTF-16 with its NUL as the last unit.
      if (n < 2 || n % 2) return false;
      // The length is even and at least 2 here, so the last unit can be read. A NUL earlier in the
      // name is not caught at this point; NetReadFileOpen rejects it.
      return LoadU16(data + n - 2) == 0;
    }
    case ROOMCMD_FILE_OPENED:
    case ROOMCMD_FILE_READ: return n == sizeof(NetFileTicket);
    case ROOMCMD_FILE_DATA: {
      if (n < sizeof(NetFileDataHead)) return false;
      NetFileDataHead head;
      std::memcpy(&head, data, sizeof head);
      // The block limit is tested apart from the match with n, so receivers can rely on
      // NET_FILE_BLOCK_MAX as the largest block.
      return head.length <= NET_FILE_BLOCK_MAX && head.length == n - sizeof(NetFileDataHead);
    }
    case ROOMCMD_SLOT_FLAGS: return n == 2;
    case GAMECMD_RESEND: return n == sizeof(NetResendRequest);
    case GAMECMD_RESEND_REPLY: {
      if (n < sizeof(NetEventEntryHead)) return false;
      NetEventEntryHead head;
      std::memcpy(&head, data, sizeof head);
      // Unlike the size in an event head, entrySize includes its own head and must be a multiple
      // of 4. The smallest valid entry is therefore the head alone.
      return head.entrySize >= sizeof(NetEventEntryHead) && head.entrySize % 4 == 0 && head.entrySize == n;
    }
    case GAMECMD_EVENT_ACK: return n == sizeof(NetEventAck);
    case TOURCMD_START_HOST:
    case TOURCMD_START_GUEST: return n == sizeof(TourStartInfo);
    case TOURCMD_ABORT: return true;
    case TOURCMD_RANK: return n == 0 || n == sizeof(TourRankEntry);
    case TOURCMD_INFO: return n == sizeof(TourInfo);
    case TOURCMD_GAME_STARTED:
    case TOURCMD_ROOM_CREATED:
    case TOURCMD_JOINED: return n == sizeof(NetTourIds);
    case STAT_HOLE:
    case STAT_LAST_HOLE: return n == sizeof(NetStatHole);
    case TOURCMD_ENTRY: return n == 2;
    case TOURCMD_QUERY_RANK: return n == sizeof(NetTourRankQuery);
    case TOURCMD_QUERY_INFO: return n == 4;
    default: return true;
  }
}

// Besides the size, the slot count must be within range, so a true result means the slot arrays
// can be indexed up to it.
bool NetReadRoomInfo(const NetCommand& command, GameRoomInfo* out) {
  if (!NetReadCommandRecord(command, ROOMCMD_INFO, out)) return false;
  return TerminateRoom(out);
}

bool NetReadRoomReply(const NetCommand& command, NetRoomReply* out) {
  if (command.subId != ROOMCMD_QUERY_REPLY && command.subId != ROOMCMD_JOIN_REPLY) return false;
  if (!NetReadCommandRecord(command, command.subId, out)) return false;
  // The reply wraps a room with its own kind and size. Both must match before the room is used, as
  // the outer length alone does not prove what the record holds.
  if (out->kind != ROOM_QUERY_KIND || out->size != sizeof(GameRoomInfo)) return false;
  return TerminateRoom(&out->room);
}

// Both start commands share one record, so the subId decides which fields are checked. The slot
// count is left unchecked for a guest, and guest code must not index by it without a check of its
// own.
bool NetReadTourStart(const NetCommand& command, TourStartInfo* out) {
  if (command.subId != TOURCMD_START_HOST && command.subId != TOURCMD_START_GUEST) return false;
  if (!NetReadCommandRecord(command, command.subId, out)) return false;
  out->manager[NET_USERID_SIZE - 1] = 0;
  TerminateChannel(&out->channel);
  // The slot count sizes the room the host opens; the holes count a round.
  if (command.subId == TOURCMD_START_HOST && (out->slotCount < 1 || out->slotCount > ROOM_MAX_SLOTS)) return false;
  // Rounds of 1 to 18 holes are accepted; 0 and 19 are refused.
  return out->holes >= 1 && out->holes <= 18;
}

bool NetReadTourInfo(const NetCommand& command, TourInfo* out) {
  if (!NetReadCommandRecord(command, TOURCMD_INFO, out)) return false;
  out->name[39] = 0;
  return true;
}

bool NetReadTourRank(const NetCommand& command, TourRankEntry* out) {
  if (!NetReadCommandRecord(command, TOURCMD_RANK, out)) return false;
  out->name[7] = 0;
  return true;
}

bool NetBuildFileOpen(NetPacket* packet, const char* from, const char* to, const WCHAR* name) {
  if (!name) return false;
  size_t count = TextLength(name) + 1;
  // This is only a first limit. NetBuildCommand applies the tighter one, which also takes off the
  // two ids and the length word.
  if (count * 2 > NET_MAX_PAYLOAD) return false;
  return NetBuildCommand(packet, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPEN, from, to, name, count * 2);
}

bool NetReadFileOpen(const NetCommand& command, WCHAR out[NET_FILE_NAME_MAX + 1]) {
  if (command.subId != ROOMCMD_FILE_OPEN || !out) return false;
  if (!NetCommandDataValid(ROOMCMD_FILE_OPEN, command.data, command.length)) return false;
  // The closing NUL is taken off: a 5-character name arrives as 12 bytes, and 12 / 2 - 1 gives 5.
  // A lone NUL gives 0 and is refused.
  size_t chars = command.length / 2 - 1;
  if (chars == 0 || chars > NET_FILE_NAME_MAX) return false;
  for (size_t i = 0; i < chars; ++i) {
    WCHAR c = LoadU16(command.data + 2 * i);
    // Separators and the colon are refused so the name cannot reach into another folder, drive or
    // stream. An embedded NUL is refused because it would make the name end earlier than its
    // length says. Out may hold part of the name when this fails.
    if (c == 0 || c == u'\\' || c == u'/' || c == u':') return false;
    out[i] = c;
  }
  out[chars] = 0;
  // "." and ".." name folders, not files.
  if ((chars == 1 && out[0] == u'.') || (chars == 2 && out[0] == u'.' && out[1] == u'.')) return false;
  return true;
}

bool NetBuildFileData(NetPacket* packet, const char* from, const char* to, DWORD offset, const void* block,
                      size_t n) {
  // Checked first because the block is copied into a local array sized for the head plus the
  // largest block. An empty block is allowed and needs no pointer.
  if (n > NET_FILE_BLOCK_MAX || (n && !block)) return false;
  BYTE data[sizeof(NetFileDataHead) + NET_FILE_BLOCK_MAX];
  NetFileDataHead head{offset, (DWORD)n};
  std::memcpy(data, &head, sizeof head);
  if (n) std::memcpy(data + sizeof head, block, n);
  return NetBuildCommand(packet, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_DATA, from, to, data, sizeof head + n);
}

// The block is not copied; it points into the command data, directly after the head, and shares
// its lifetime. The caller must still check the offset against the file it is writing.
bool NetReadFileData(const NetCommand& command, DWORD* offset, const BYTE** block, size_t* n) {
  if (command.subId != ROOMCMD_FILE_DATA || !offset || !block || !n) return false;
  if (!NetCommandDataValid(ROOMCMD_FILE_DATA, command.data, command.length)) return false;
  NetFileDataHead head;
  std::memcpy(&head, command.data, sizeof head);
  *offset = head.offset;
  *n = head.length;
  *block = command.data + sizeof head;
  return true;
}

bool NetBuildGameEvent(NetPacket* packet, const char* from, const char* to, const NetEventHead& head,
                       const void* data) {
  size_t form = to ? NET_PRIVATE_FORM_SIZE : NET_CHANNEL_FORM_SIZE;
  // Leaves room for the form and the event head, so the local buffer cannot overflow and the later
  // length limit is met. The size in the head must already be the byte count of data, since it is
  // what drives the copy.
  if (head.size > NET_MAX_PAYLOAD - form - sizeof head || (head.size && !data)) return false;
  BYTE buffer[NET_MAX_PAYLOAD];
  std::memcpy(buffer, &head, sizeof head);
  if (head.size) std::memcpy(buffer + sizeof head, data, head.size);
  return NetBuildCommand(packet, CSM_EXCLUSIVE_CHANNEL_COMMAND, GAMECMD_EVENT, from, to, buffer,
                         sizeof head + head.size);
}

// The payload length is head->size, which the check below has matched against the command length.
// Data stays a pointer into the received buffer.
bool NetReadGameEvent(const NetCommand& command, NetEventHead* head, const BYTE** data) {
  if (command.subId != GAMECMD_EVENT || !head || !data) return false;
  if (!NetCommandDataValid(GAMECMD_EVENT, command.data, command.length)) return false;
  std::memcpy(head, command.data, sizeof *head);
  *data = command.data + sizeof *head;
  return true;
}

bool NetReadEventEntry(const NetCommand& command, NetEventEntryHead* head, const BYTE** data) {
  if (command.subId != GAMECMD_RESEND_REPLY || !head || !data) return false;
  if (!NetCommandDataValid(GAMECMD_RESEND_REPLY, command.data, command.length)) return false;
  std::memcpy(head, command.data, sizeof *head);
  *data = command.data + sizeof *head;
  return true;
}
