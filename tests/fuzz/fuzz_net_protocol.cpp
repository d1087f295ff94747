// Fuzzes every message reader of the protocol over arbitrary received bytes.
// The input is a whole message (header and payload); a second pass forces the
// header's length to fit so that the payload readers see most inputs.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/protocol.h"

namespace {

// Being volatile, it forces the sum in Touch to be computed, so the reads are not optimised away.
volatile unsigned g_sink;

void Touch(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += b[i];
  g_sink = s;
}

// max counts characters including the terminator, so a 24-character field passes with at most 23
// of text. The bound is tested before each read, which keeps the scan inside the field.
size_t WideLength(const WCHAR* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  if (n == max) __builtin_trap();  // a reader left a string unterminated
  return n;
}

// The scan itself has no bound; an id passes only if its terminator lies within the first
// NET_USERID_SIZE bytes.
size_t IdLength(const char* text) {
  size_t n = std::strlen(text);
  if (n >= NET_USERID_SIZE) __builtin_trap();
  return n;
}

// Offers one message to every reader, whatever its id. Outputs are examined only after a reader
// reports success, since a refusal promises nothing about them.
void ReadAll(const NetMessage& m) {
  NetServiceHeader service;
  NetReadCheckService(m, &service);
  REGUSERFORM form;
  if (NetReadRegisterUser(m, &form)) {
    IdLength(form.userId);
    WideLength(form.name, 24);
    WideLength(form.comment, 128);
  }
  WORD value;
  for (WORD id : {CSM_QUERY_SERVERINFO, CSM_SET_CHANNEL_LOCK, CSM_SET_CHANNEL_MAXUSER, CSM_NEXT_CHANNEL_INDEX})
    NetReadU16(m, id, &value);
  char user[NET_USERID_SIZE];
  for (WORD id : {CSM_CHECK_USERID, CSM_CHANNEL_BAN_USER})
    if (NetReadUserId(m, id, user)) IdLength(user);
  const BYTE* bytes;
  size_t n;
  if (NetReadOfflineScore(m, &bytes, &n)) Touch(bytes, n);
  NetCredentials credentials;
  if (NetReadCheckLogin(m, &credentials)) IdLength(credentials.password);
  NetLoginRequest login;
  if (NetReadLogin(m, &login)) IdLength(login.userId);
  ChannelInfo channel;
  for (WORD id : {CSM_CREATE_CHANNEL, CSM_CHANNELINFO})
    if (NetReadChannelInfo(m, id, &channel)) WideLength(channel.name, NET_CHANNEL_NAME_CHARS);
  NetJoinChannelRequest join;
  if (NetReadJoinChannel(m, &join)) WideLength(join.name, NET_CHANNEL_NAME_CHARS);
  NetChannelListQuery query;
  NetReadQueryChannelList(m, &query);
  NetReadResult(m, &value);
  ServerInfo server;
  NetReadServerInfo(m, &server);
  if (NetReadChannelListEntry(m, &value, &channel)) IdLength(channel.owner);
  if (NetReadChannelUser(m, &value, user)) IdLength(user);
  // Passing the message's own id rules out a mismatch of ids.
  NetReadEmpty(m, m.id);

  NetChat chat;
  if (NetReadChat(m, &chat)) {
    IdLength(chat.sender);
    WideLength(chat.text, NET_CHAT_MAX_CHARS);
  }
  NetCommand command;
  // The readers from here on take the command, not the message, so message-level readers must stay
  // above this return.
  if (!NetReadCommand(m, &command)) return;
  IdLength(command.sender);
  IdLength(command.target);
  Touch(command.data, command.length);
  GameRoomInfo room;
  // Looks at the last slot in use. This relies on the reader accepting only counts from 1 up to
  // the size of slotUser, as 0 would index before the array.
  if (NetReadRoomInfo(command, &room)) IdLength(room.slotUser[room.slotCount - 1]);
  NetRoomReply reply;
  if (NetReadRoomReply(command, &reply)) IdLength(reply.room.host);
  TourStartInfo start;
  if (NetReadTourStart(command, &start)) WideLength(start.channel.name, NET_CHANNEL_NAME_CHARS);
  TourInfo tour;
  if (NetReadTourInfo(command, &tour)) WideLength(tour.name, 40);
  TourRankEntry rank;
  if (NetReadTourRank(command, &rank)) WideLength(rank.name, 8);
  WCHAR name[NET_FILE_NAME_MAX + 1];
  if (NetReadFileOpen(command, name)) WideLength(name, NET_FILE_NAME_MAX + 1);
  DWORD offset;
  if (NetReadFileData(command, &offset, &bytes, &n)) {
    if (n > NET_FILE_BLOCK_MAX) __builtin_trap();
    Touch(bytes, n);
  }
  NetEventHead head;
  if (NetReadGameEvent(command, &head, &bytes)) Touch(bytes, head.size);
  NetEventEntryHead entry;
  // entrySize includes the head, so only the rest is data. A reader that let through a smaller
  // entrySize would make the subtraction wrap to a huge length.
  if (NetReadEventEntry(command, &entry, &bytes)) Touch(bytes, entry.entrySize - sizeof entry);
  NetFileTicket ticket;
  NetReadCommandRecord(command, ROOMCMD_FILE_READ, &ticket);
  NetEventAck ack;
  NetReadCommandRecord(command, GAMECMD_EVENT_ACK, &ack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so that any over-read of the input is caught.
  std::vector<uint8_t> bytes(data, data + size);
  NetMessage m;
  if (NetMessageFromBytes(bytes.data(), bytes.size(), &m)) ReadAll(m);
  // The first test keeps the subtraction from wrapping on inputs shorter than a header.
  if (size >= NET_HEADER_SIZE && size - NET_HEADER_SIZE <= NET_MAX_PAYLOAD) {
    WORD length = (WORD)(size - NET_HEADER_SIZE);
    // The length field sits at byte 6 and counts the payload alone: 5 bytes after the header store
    // 5. The first pass is over by now, so its message can be overwritten.
    std::memcpy(bytes.data() + 6, &length, 2);
    // Once the length fits, no other header content may make the parse fail.
    if (!NetMessageFromBytes(bytes.data(), bytes.size(), &m)) __builtin_trap();
    ReadAll(m);
  }
  return 0;
}
