// The session layer: login, channels, commands, chat and the course file
// transfer between a game room's host and its guests.
#include <cstring>
#include <new>

#include "net/netclient.h"
#include "net/netsocket.h"

namespace {

// Carries out one client's dialogue with the game server: it builds a packet, sends it, and blocks
// until the matching result or reply arrives. A successful Login stores ownId, which commands and
// chat then carry as sender; creating or joining a channel fills channel, whose owner is the id
// that file requests go to. A course file is pulled by the guest: RequestCourseFile obtains a
// ticket, each ReceiveCourseBlock asks for the block at the offset reached, and the host's
// SendCourseBlock reads it from the slot the ticket names. Init has to run before the rest, since
// it resets the state, transfer and file handles they share.
void Box(const WCHAR* text) { MessageBoxW(nullptr, text, u"", MB_OK); }

bool ValidType(int type) { return type >= CHANNEL_TYPE_CHAT && type <= CHANNEL_TYPE_TOUR_GAME; }

// Reads at most max units, so an unterminated buffer is not overrun; a null pointer has length 0.
size_t WideLength(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}

// A plain file name that stays inside its folder: no separators, no drive,
// no name starting with a dot, at most 31 characters.
bool PlainFileName(const WCHAR* name) {
  // Measuring one unit past the limit separates a full name from one that is too long: 31 units
  // give n = 31 and pass, while 32 or more give n = 32 and are refused.
  size_t n = WideLength(name, NET_FILE_NAME_MAX + 1);
  // The dot test also refuses "." and "..", which would name the folder itself or its parent.
  if (n == 0 || n > NET_FILE_NAME_MAX || name[0] == u'.') return false;
  for (size_t i = 0; i < n; ++i)
    if (name[i] == u'\\' || name[i] == u'/' || name[i] == u':' || name[i] < 0x20) return false;
  return true;
}

// Folds A to Z only, by adding 32 ('A' 65 becomes 'a' 97); other letters must match exactly. Both
// strings must be non-null and terminated, as the loop stops only at a difference or a shared end.
bool SameNameNoCase(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    WCHAR x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = (WCHAR)(x + 32);
    if (y >= u'A' && y <= u'Z') y = (WCHAR)(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// folder + name (+ suffix) into out; false when it does not fit.
bool JoinPath(WCHAR* out, size_t chars, const WCHAR* folder, const WCHAR* name, const WCHAR* suffix) {
  size_t n = 0;
  // Nothing is inserted between the parts, so folder must bring its own trailing separator. A null
  // part is skipped, which is how callers leave out the suffix.
  for (const WCHAR* part : {folder, name, suffix})
    for (const WCHAR* p = part; p && *p; ++p) {
      // One unit is held back for the terminator: with chars = 260, at most 259 are copied. On
      // failure out is left unterminated and must not be used as a path.
      if (n + 1 >= chars) return false;
      out[n++] = *p;
    }
  out[n] = 0;
  return true;
}

}  // namespace

void CNetSession::Init() {
  CNetConnection::Init();
  state = NET_STATE_NONE;
  std::memset(ownId, 0, sizeof ownId);
  std::memset(&channel, 0, sizeof channel);
  waitDialogOpen = 0;
  transfer = {};
  // The close helpers skip handles equal to INVALID_HANDLE_VALUE, so the handle fields must hold
  // that or an open file on entry. Calling Init on a session in use therefore closes its files and
  // deletes a partial download.
  CloseDownload(FALSE);
  blockBusy = 0;
  for (int i = 0; i < NET_UPLOAD_SLOTS; ++i) CloseUpload(i);
  waitCountdown = 0;
}

void CNetSession::Close() {
  CNetConnection::Close();
  delete[] members;
  // With the pointer cleared, a second Close is harmless and MemberFlags takes its no-table path
  // instead of reading freed memory.
  members = nullptr;
  memberCount = 0;
}

// Gives -1 when the packet could not be sent, otherwise WaitResult's code, which callers read as 0
// for the expected result, 1 for no reply and 2 for another result. Because -1 matches neither
// message box test in the callers, a failed send shows no box and leaves only errorCode.
int CNetSession::SendAndWaitResult(NetPacket* packet, WORD replyId, DWORD flags, WORD expected) {
  int sent = Send(packet, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    errorCode = NETERR_SEND;
    return -1;
  }
  return WaitResult(replyId, flags, NET_REPLY_TIMEOUT, expected, 0);
}

int CNetSession::CheckService() {
  NetPacket p;
  NetBuildCheckService(&p);
  Send(&p, 1);
  return WaitResultOk(CSM_CHECK_SERVICE_RESULT, 5, NET_REPLY_TIMEOUT, CSM_OK, 0);
}

int CNetSession::QueryServerInfo(ServerInfo* out) {
  NetPacket p;
  NetBuildU16(&p, CSM_QUERY_SERVERINFO, CS_SVRT_MAINSVR);
  Send(&p, 1);
  // Two messages answer this query: a general result first, then the record itself. Both waits are
  // needed, in this order.
  if (!WaitResultOk(CSM_MESSAGE_RESULT, 5, NET_REPLY_TIMEOUT, CSM_OK, 0)) return 0;
  const NetPacketHeader* m = WaitReply(CSM_SERVERINFO, 0, 5, NET_REPLY_TIMEOUT);
  NetMessage msg;
  // A record that arrives but cannot be read is reported as a time-out too, so the error code does
  // not tell the two cases apart.
  if (!m || !CurrentMessage(&msg) || !NetReadServerInfo(msg, out)) {
    errorCode = NETERR_TIMEOUT;
    return 0;
  }
  return 1;
}

int CNetSession::SendLogin(const char* userId, const char* password) {
  NetPacket p;
  if (!NetBuildLogin(&p, userId, password)) return 0;
  return SendAndWaitResult(&p, CSM_LOGIN_RESULT, 5, CSM_OK) == 0 ? 1 : 0;
}

// Only performs the exchange; state and channel are updated by CreateChannel once this returns 1.
int CNetSession::SendCreateChannel(const ChannelInfo* info) {
  if (!info || !ValidType(info->type)) {
    errorCode = NETERR_CHANNEL_TYPE;
    return 0;
  }
  NetPacket p;
  NetBuildChannelInfo(&p, CSM_CREATE_CHANNEL, *info);
  int r = SendAndWaitResult(&p, CSM_CREATE_CHANNEL_RESULT, 5, CSM_OK);
  if (r == 1) Box(u"Server doesn't reply ..");
  if (r == 2) Box(u"Channel Create Failed");
  return r == 0 ? 1 : 0;
}

int CNetSession::SendJoinChannel(const WCHAR* name, const char* password, int type) {
  if (!ValidType(type)) {
    errorCode = NETERR_CHANNEL_TYPE;
    return 0;
  }
  NetPacket p;
  NetBuildJoinChannel(&p, (WORD)type, name, password);
  int r = SendAndWaitResult(&p, CSM_JOIN_CHANNEL_RESULT, 5, CSM_OK);
  if (r == 1) Box(u"Server doesn't reply ..");
  if (r == 2) Box(u"Join Failed");
  return r == 0 ? 1 : 0;
}

// type is checked against the upper bound only and is not sent: the packet is empty.
int CNetSession::SendDisjoinChannel(int type) {
  if (type > CHANNEL_TYPE_TOUR_GAME) {
    errorCode = NETERR_CHANNEL_TYPE;
    return 0;
  }
  NetPacket p;
  NetBuildEmpty(&p, CSM_DISJOIN_CHANNEL);
  int r = SendAndWaitResult(&p, CSM_DISJOIN_CHANNEL_RESULT, 1, CSM_OK);
  // An "already done" answer counts as success, because the goal, being outside the channel, has
  // been reached. lastResult has meaning here only when a result did arrive, hence the r == 2 test
  // before it.
  if (r == 0 || (r == 2 && lastResult == CSM_ERR_ALREADY_DONE)) return 1;
  if (r == 1) Box(u"Server doesn't reply ..");
  if (r == 2) Box(u"Disjoin Failed");
  return 0;
}

int CNetSession::QueryChannelInfo(ChannelInfo* out) {
  NetPacket p;
  NetBuildEmpty(&p, CSM_QUERY_CHANNELINFO);
  int sent = Send(&p, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    errorCode = NETERR_SEND;
    return 0;
  }
  NetMessage m;
  if (!WaitReply(CSM_CHANNELINFO, 0, 1, NET_REPLY_TIMEOUT) || !CurrentMessage(&m)) return 0;
  // The reader checks the exact size and refuses type 0.
  return NetReadChannelInfo(m, CSM_CHANNELINFO, out) ? 1 : 0;
}

// Asks the user named in to for a record and copies it to out, which must hold size bytes. Returns
// 0 and leaves out untouched unless the reply repeats both the kind and the size asked for.
int CNetSession::QueryUserRecord(const char* from, const char* to, WORD kind, WORD size, void* out) {
  NetRoomQuery q{kind, size};
  NetPacket p;
  if (!NetBuildCommand(&p, CSM_PRIVATE_COMMAND, ROOMCMD_QUERY, from, to, &q, sizeof q)) return 0;
  int sent = Send(&p, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    errorCode = NETERR_SEND;
    return 0;
  }
  NetMessage m;
  NetCommand c;
  if (!WaitReply(CSM_PRIVATE_COMMAND, ROOMCMD_QUERY_REPLY, 1, NET_REPLY_TIMEOUT) || !CurrentMessage(&m) ||
      !NetReadCommand(m, &c))
    return 0;
  // The reply is kind and size, two bytes each, followed by the record, so a size of 20 needs a
  // length of at least 24. Testing for less than 4 first keeps the unsigned subtraction from
  // wrapping to a huge value.
  if (c.length < 4 || (size_t)c.length - 4 < size) return 0;
  WORD k, s;
  std::memcpy(&k, c.data, 2);
  std::memcpy(&s, c.data + 2, 2);
  if (k != kind || s != size) return 0;
  std::memcpy(out, c.data + 4, size);
  return 1;
}

int CNetSession::SetChannelLock(WORD lock) {
  SendRequest(CSM_SET_CHANNEL_LOCK, 0, nullptr, nullptr, 2, &lock);
  return WaitResult(CSM_SET_CHANNEL_LOCK_RESULT, 1, NET_REPLY_TIMEOUT, CSM_OK, 0) == 0 ? 1 : 0;
}

int CNetSession::SetChannelMaxUser(WORD count) {
  SendRequest(CSM_SET_CHANNEL_MAXUSER, 0, nullptr, nullptr, 2, &count);
  return WaitResult(CSM_SET_CHANNEL_MAXUSER_RESULT, 1, NET_REPLY_TIMEOUT, CSM_OK, 0) == 0 ? 1 : 0;
}

// With wait FALSE the return value says only that the form was sent; whether the server accepted
// the user is then not known here.
int CNetSession::RegisterUser(const char* userId, const char* password, BOOL wait) {
  REGUSERFORM form{};
  form.size = REGUSERFORM_SIZE;
  form.version = REGUSERFORM_VERSION;
  NetCopyId(form.userId, sizeof form.userId, userId);
  NetCopyId(form.password, sizeof form.password, password);
  // The first eight bytes of the e-mail field are spaces; the rest stay zero from the form's
  // initialisation.
  std::memset(form.email, ' ', 8);
  NetPacket p;
  PacketInit(&p, CSM_REGISTER_USER, 0, 0);
  NetServiceHeader service = NetServiceHeaderMake();
  if (!PacketAppend(&p, &service, sizeof service) || !PacketAppend(&p, &form, sizeof form)) return 0;
  int sent = Send(&p, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    errorCode = NETERR_SEND;
    return 0;
  }
  if (!wait) return 1;
  return WaitResult(CSM_REGISTER_USER_RESULT, 5, NET_REPLY_TIMEOUT, CSM_OK, 0) == 0 ? 1 : 0;
}

// Replaces the member table. The old one is released first, so a failed allocation leaves a null
// table with a count of 0, not the previous members.
int CNetSession::AllocMembers(int count) {
  delete[] members;
  members = nullptr;
  memberCount = 0;
  playersInGame = 0;
  if (count < 0) count = 0;
  // A count of 0 still allocates one entry, so a null members means that no table exists rather
  // than that it is empty. The closing parentheses zero the flags of each entry.
  members = new (std::nothrow) DWORD[count > 0 ? count : 1]();
  if (!members) {
    errorCode = NETERR_MEMORY;
    return 0;
  }
  memberCount = count;
  return 1;
}

int CNetSession::Login(const char* userId, const char* password) {
  if (!SendLogin(userId, password)) return 0;
  // Stored only after the server accepted the login, so a refused attempt keeps the previous id.
  NetCopyId(ownId, sizeof ownId, userId);
  state = NET_STATE_LOGGED_IN;
  channel.type = 0;
  // The wait dialogs count this down, one per timer tick from their fifth tick on, and give up
  // when it reaches 0.
  waitCountdown = 10000;
  return 1;
}

// Changes local state only: nothing is sent to the server, and ownId keeps its value.
void CNetSession::ForgetLogin() {
  state = NET_STATE_NONE;
  channel.type = 0;
}

int CNetSession::CreateChannel(const ChannelInfo* info) {
  if (!SendCreateChannel(info)) return 0;
  // The caller's record is taken over as it stands, without asking the server, so info->owner must
  // already hold the creator's id for IsChannelOwner to be true.
  channel = *info;
  state = NET_STATE_IN_CHANNEL;
  return 1;
}

int CNetSession::JoinChannel(const WCHAR* name, const char* password, int type) {
  if (!SendJoinChannel(name, password, type)) return 0;
  ChannelInfo info;
  // The channel's data, including the owner that file requests are addressed to, comes from this
  // query, so the join counts as complete only when it succeeds.
  if (QueryChannelInfo(&info)) {
    channel = info;
    state = NET_STATE_IN_CHANNEL;
    return 1;
  }
  Box(u"Can't Query Channel Info");
  // The server has already accepted the join, so it is undone. The outcome is not checked: local
  // state returns to logged in either way.
  SendDisjoinChannel(type);
  state = NET_STATE_LOGGED_IN;
  channel.type = 0;
  return 0;
}

int CNetSession::LeaveChannel() {
  // Not being in a channel counts as having left, so callers need not check first. If the server
  // refuses below, state and channel stay as they were.
  if (state != NET_STATE_IN_CHANNEL) return 1;
  if (!SendDisjoinChannel(channel.type)) return 0;
  state = NET_STATE_LOGGED_IN;
  channel.type = 0;
  std::memset(channel.name, 0, sizeof channel.name);
  return 1;
}

// Sends the request whatever state says, unlike LeaveChannel, so it also works when the client has
// not recorded itself as being in a channel.
int CNetSession::LeaveChannelOfType(int type) {
  if (!SendDisjoinChannel(type)) return 0;
  state = NET_STATE_LOGGED_IN;
  channel.type = 0;
  return 1;
}

// Compares ids only and does not look at state. Leaving a channel keeps channel.owner, and after
// Init both ids are zero-filled and compare equal, so the answer is meaningful only while in a
// channel.
int CNetSession::IsChannelOwner() const {
  return std::strncmp(ownId, channel.owner, NET_USERID_SIZE) == 0 ? 1 : 0;
}

// The low three bits of op choose clear, set or test, and MEMBER_OP_ALL widens it to the whole
// table, in which case member is ignored. An unknown kind changes nothing and returns 1.
int CNetSession::MemberFlags(int op, int member, DWORD bits) {
  const int kind = op & 7;
  const bool all = (op & MEMBER_OP_ALL) != 0;
  if (kind != MEMBER_OP_CLEAR && kind != MEMBER_OP_SET && kind != MEMBER_OP_TEST) return 1;
  // With no table, "do all members have it" is true because nobody is left to wait for; other
  // operations report failure.
  if (!members) return kind == MEMBER_OP_TEST && all ? 1 : 0;
  if (!all && (member < 0 || member >= memberCount)) return 0;
  if (kind == MEMBER_OP_TEST) {
    // One matching bit is enough when bits holds several.
    if (!all) return (members[member] & bits) ? 1 : 0;
    // Inactive members are passed over, so someone who has left cannot hold up a wait. With member
    // 0 active and done and member 1 active but not done the answer is 0; once member 1 is
    // inactive it becomes 1.
    for (int i = 0; i < memberCount; ++i)
      if ((members[i] & MEMBER_ACTIVE) && !(members[i] & bits)) return 0;
    return 1;
  }
  // A single member is a range of one: member 2 runs from 2 up to, but not including, 3. The all
  // form also changes inactive entries.
  for (int i = all ? 0 : member; i < (all ? memberCount : member + 1); ++i) {
    if (kind == MEMBER_OP_SET) members[i] |= bits;
    else members[i] &= ~bits;
  }
  return 1;
}

// Lays out the payload in a fixed order: sender, receiver, length word, data. A null from or to
// leaves its field out entirely rather than sending blanks, so the caller must pass just the
// fields that the id calls for.
int CNetSession::SendRequest(WORD id, WORD subId, const char* from, const char* to, WORD length, const void* data) {
  NetPacket p;
  PacketInit(&p, id, subId, 0);
  char field[NET_USERID_SIZE];
  if (from) {
    NetCopyId(field, sizeof field, from);
    if (!PacketAppend(&p, field, sizeof field)) return 0;
  }
  if (to) {
    NetCopyId(field, sizeof field, to);
    if (!PacketAppend(&p, field, sizeof field)) return 0;
  }
  // Channel messages and the command ids carry an explicit data length; for other ids the receiver
  // has only the packet header's length.
  if (id == CSM_CHANNEL_MESSAGE || (id >= CSM_CHANNEL_COMMAND && id <= CSM_EXCLUSIVE_CHANNEL_COMMAND))
    if (!PacketAppendU16(&p, length)) return 0;
  if (length > 0 && (!data || !PacketAppend(&p, data, length))) return 0;
  int sent = Send(&p, 1);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

// The receiver decides the kind of command: a non-null to makes it private, a null one addresses
// the channel.
bool CNetSession::BuildCommand(NetPacket* packet, WORD subId, const char* from, const char* to, WORD length,
                               const void* data) {
  return NetBuildCommand(packet, to ? CSM_PRIVATE_COMMAND : CSM_CHANNEL_COMMAND, subId, from, to, data, length);
}

bool CNetSession::BuildCommandFromSelf(NetPacket* packet, const char* to, WORD subId, WORD length, const void* data) {
  return BuildCommand(packet, subId, ownId, to, length, data);
}

int CNetSession::SendCommandAs(WORD subId, const char* from, const char* to, WORD length, const void* data) {
  NetPacket p;
  if (!BuildCommand(&p, subId, from, to, length, data)) return 0;
  int sent = Send(&p, 1);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

int CNetSession::SendCommand(const char* to, WORD subId, WORD length, const void* data) {
  return SendCommandAs(subId, ownId, to, length, data);
}

// Answers with an empty command to the user whose id opens the payload, so it suits only messages
// that begin with a sender id. The length test makes sure that the whole id field is present
// before it is read.
int CNetSession::ReplyToSender(const NetPacketHeader* message, WORD subId) {
  if (!message || message->length < NET_USERID_SIZE || message->length > NET_MAX_PAYLOAD) return 0;
  char sender[NET_USERID_SIZE];
  NetCopyId(sender, sizeof sender, reinterpret_cast<const char*>(message) + NET_HEADER_SIZE);
  return SendCommand(sender, subId, 0, nullptr);
}

namespace {
// out must hold NET_CHAT_CUT + 1 units; longer text is cut without notice and a null text gives an
// empty line.
void CutChat(WCHAR* out, const WCHAR* text) {
  size_t n = WideLength(text, NET_CHAT_CUT);
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}
}  // namespace

int CNetSession::SendChat(const WCHAR* text) {
  // Chat depends on channel.type, not on state; Login and the leave methods set that type to 0.
  if (!ValidType(channel.type) || !text) return 0;
  WCHAR line[NET_CHAT_CUT + 1];
  CutChat(line, text);
  NetPacket p;
  if (!NetBuildChat(&p, ownId, nullptr, line)) return 0;
  int sent = Send(&p, 0);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

int CNetSession::SendPrivateMessage(const WCHAR* text, const char* to) {
  if (!ValidType(channel.type) || !text || !to) return 0;
  WCHAR line[NET_CHAT_CUT + 1];
  CutChat(line, text);
  NetPacket p;
  if (!NetBuildChat(&p, ownId, to, line)) return 0;
  int sent = Send(&p, 0);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

// Ends an open wait dialog from outside. The zero lParam marks this as an order to close, and the
// dialog's procedure takes code as its result.
void CNetSession::NotifyWaitDialog(int code) {
  HWND top = GetNotifyWindow();
  if (waitDialogOpen && top) SendMessageW(top, notifyMessages[notifyDepth - 1], (WPARAM)code, 0);
}

// ---------------------------------------------------------------------------
// Course file transfer

int CNetSession::RequestCourseFile(const WCHAR* fileName, const WCHAR* folder) {
  if (!PlainFileName(fileName)) return 0;
  // Both paths are settled first: blocks collect in the .part file, and the plain name is touched
  // only when CloseDownload is told that the file is complete.
  if (!JoinPath(downloadName_, MAX_PATH, folder, fileName, nullptr) ||
      !JoinPath(downloadPart_, MAX_PATH, folder, fileName, u".part"))
    return 0;
  NetPacket p;
  if (!NetBuildFileOpen(&p, ownId, channel.owner, fileName)) return 0;
  int sent = Send(&p, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    errorCode = NETERR_SEND;
    return 0;
  }
  Sleep(500);
  NetMessage m;
  NetCommand c;
  if (!WaitReply(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPENED, 1, NET_REPLY_TIMEOUT) || !CurrentMessage(&m) ||
      !NetReadCommand(m, &c))
    return 0;
  NetFileTicket ticket;
  // A reply that is a command but holds no valid ticket gives 6, so callers must test for 1 rather
  // than for non-zero.
  if (!NetReadCommandRecord(c, ROOMCMD_FILE_OPENED, &ticket)) return 6;
  CloseDownload(FALSE);
  transfer = ticket;
  // The host's slot is kept from the ticket, but the offset starts at 0 whatever the ticket said,
  // to match the newly created empty file.
  transfer.received = 0;
  downloadFile = CreateFileW(downloadPart_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return downloadFile != INVALID_HANDLE_VALUE ? 1 : 0;
}

// Asks for one block and stores it. Returns 5 when a request is already under way, 0 without an
// open download, 2 when no usable reply came, 3 when one was handled and 4 when the disk write
// failed. A 3 does not prove progress: an empty or refused block gives it too.
int CNetSession::ReceiveCourseBlock() {
  if (blockBusy) return 5;
  if (downloadFile == INVALID_HANDLE_VALUE) return 0;
  blockBusy = 1;
  int result = 2;
  NetPacket p;
  // The whole ticket goes back to the host: its slot picks the open file and its received count is
  // the offset wanted next.
  if (NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_READ, ownId, channel.owner, transfer)) {
    int sent = Send(&p, 1);
    if (sent != 0 && sent != SOCKET_ERROR) {
      NetMessage m;
      NetCommand c;
      DWORD offset = 0;
      const BYTE* block = nullptr;
      size_t n = 0;
      if (WaitReply(CSM_PRIVATE_COMMAND, ROOMCMD_FILE_DATA, 1, NET_REPLY_TIMEOUT) && CurrentMessage(&m) &&
          NetReadCommand(m, &c) && NetReadFileData(c, &offset, &block, &n)) {
        result = 3;
        // A block is written where it says it belongs; one beyond the bytes
        // received so far would leave a hole and is not taken.
        if (n > 0 && offset <= transfer.received) {
          DWORD written = 0;
          if (SetFilePointer(downloadFile, (LONG)offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
              !WriteFile(downloadFile, block, (DWORD)n, &written, nullptr) || written != n) {
            // Discards the .part file and clears the handle, so later calls return 0 until the
            // file is requested again.
            CloseDownload(FALSE);
            result = 4;
          } else if (offset + n > transfer.received) {
            // Only bytes beyond the known end count. With 1000 received, a block of 400 at offset
            // 800 raises the count to 1200, while a repeated block of 500 at offset 0 is rewritten
            // and leaves it at 1000.
            transfer.received = offset + (DWORD)n;
          }
        }
      }
    }
  }
  blockBusy = 0;
  return result;
}

void CNetSession::CloseDownload(BOOL complete) {
  if (downloadFile == INVALID_HANDLE_VALUE) return;
  // The file was opened without sharing, so it must be closed before it can be renamed or deleted.
  CloseHandle(downloadFile);
  downloadFile = INVALID_HANDLE_VALUE;
  if (complete) {
    // MoveFileW fails if the target exists, so an earlier copy of the course is removed first.
    DeleteFileW(downloadName_);
    if (!MoveFileW(downloadPart_, downloadName_)) DeleteFileW(downloadPart_);
  } else {
    DeleteFileW(downloadPart_);
  }
}

// Host side of a file request: opens the file into a free slot and sends the requester a ticket
// for it. The caller picks the slot and names in served the one file that may be handed out.
int CNetSession::OpenCourseUpload(const WCHAR* folder, const NetPacketHeader* request, int slot,
                                  const WCHAR* served) {
  if (slot < 0 || slot >= NET_UPLOAD_SLOTS || uploadFiles[slot] != INVALID_HANDLE_VALUE || !request) return 0;
  NetMessage m;
  NetCommand c;
  WCHAR name[NET_FILE_NAME_MAX + 1];
  if (!NetMessageFromBytes(request, NET_HEADER_SIZE + request->length, &m) || !NetReadCommand(m, &c) ||
      !NetReadFileOpen(c, name))
    return 0;
  // The guest's name must be a plain one and equal served, ignoring case, so a request cannot
  // reach other files in the folder.
  if (!PlainFileName(name) || !served || !SameNameNoCase(name, served)) return 0;
  WCHAR path[MAX_PATH];
  if (!JoinPath(path, MAX_PATH, folder, name, nullptr)) return 0;
  // Read sharing lets several slots have the same course open at once, one for each guest.
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  // From here the slot owns the handle, until CloseUpload releases it.
  uploadFiles[slot] = f;
  NetFileTicket ticket{0, (DWORD)slot};
  NetPacket p;
  if (!NetBuildCommandRecord(&p, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_OPENED, ownId, c.sender, ticket)) return 0;
  int sent = Send(&p, 1);
  return sent != 0 && sent != SOCKET_ERROR ? 1 : 0;
}

// Answers one read request. Returns the number of file bytes sent, 0 at the end of the file, and
// -1 when the request, the read or the send fails.
int CNetSession::SendCourseBlock(const NetPacketHeader* request) {
  if (!request) return -1;
  NetMessage m;
  NetCommand c;
  NetFileTicket ticket;
  if (!NetMessageFromBytes(request, NET_HEADER_SIZE + request->length, &m) || !NetReadCommand(m, &c) ||
      !NetReadCommandRecord(c, ROOMCMD_FILE_READ, &ticket))
    return -1;
  // The slot number comes from the guest's packet, so it is range-checked before it is used as an
  // index.
  if (ticket.slot >= (DWORD)NET_UPLOAD_SLOTS || uploadFiles[ticket.slot] == INVALID_HANDLE_VALUE) return -1;
  HANDLE f = uploadFiles[ticket.slot];
  BYTE block[NET_FILE_BLOCK_MAX];
  DWORD got = 0;
  // The guest names the offset it has reached; the block is read from there.
  if (ticket.received > 0x7FFFFFFF ||
      SetFilePointer(f, (LONG)ticket.received, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(f, block, sizeof block, &got, nullptr))
    return -1;
  NetPacket p;
  if (!NetBuildFileData(&p, ownId, c.sender, ticket.received, block, got)) return -1;
  int sent = Send(&p, 1);
  if (sent == 0 || sent == SOCKET_ERROR) return -1;
  // The end shows as an empty read. If blocks were 1000 bytes, a file of 2500 would be answered
  // with 1000, 1000 and 500, and the request at offset 2500 would get an empty block, then the end
  // command, and free the slot.
  if (got == 0) {
    NetPacket end;
    if (NetBuildCommand(&end, CSM_PRIVATE_COMMAND, ROOMCMD_FILE_END, ownId, c.sender, nullptr, 0)) Send(&end, 1);
    CloseUpload((int)ticket.slot);
  }
  return (int)got;
}

// An out-of-range or already closed slot is ignored, so it can be called for each slot without
// checking.
void CNetSession::CloseUpload(int slot) {
  if (slot < 0 || slot >= NET_UPLOAD_SLOTS || uploadFiles[slot] == INVALID_HANDLE_VALUE) return;
  CloseHandle(uploadFiles[slot]);
  uploadFiles[slot] = INVALID_HANDLE_VALUE;
}
