// The reliable game command of a networked round and its wait dialog: the
// command is resent on a growing interval until every remote member has
// answered, the countdown runs out or the user disconnects.
#include <cstdio>
#include <cstring>

#include "net/netsync.h"
#include "platform/ui.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "shell/scorecard.h"
#include "shell/shellcalls.h"

namespace {

// Holds the round until the remote players have answered a command. NetSendGameCommand tries
// SendReliable first and falls back to a modal dialog that resends the packet from a timer;
// NetWaitForReply runs the same dialog without sending. The record lives on the caller's stack,
// reaches the handlers through the dialog's user data and must outlive the dialog. The dialog's
// result tells the caller what happened: 0 when everyone answered, 1 when a short wait ran out, 4
// when the user gave up after a failed send, 5 on disconnect or when the countdown ended.
struct NetWaitRecord {
  DWORD flags = 0;
  DWORD ticks = 0;
  // Counted in timer ticks, not milliseconds.
  DWORD resendInterval = 0;
  DWORD sinceResend = 0;
  DWORD period = 1000;
  WCHAR text[100] = {};
  NetPacket packet{};
  bool resend = true;
  // The reply that ends the wait (kept here, not in the client, so that a
  // wait run by a handler inside this one leaves it alone).
  WORD replyId = 0;
  WORD replySubId = 0;
  void Await(WORD subId) {
    replyId = CNetClient::CommandReplyId(subId);
    replySubId = subId;
  }
};

constexpr LPCWSTR kDisconnectAsk = u"Do you want to disconnect this game ?";

void CopyText(WCHAR* out, size_t n, const WCHAR* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < n; ++i) out[i] = text[i];
  out[i] = 0;
}

NetWaitRecord* RecordOf(HWND dialog) { return reinterpret_cast<NetWaitRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

void ShowWaitText(HWND dialog, const NetWaitRecord* r) {
  WCHAR text[400];
  NetFormatWaitText(text, sizeof text / sizeof text[0], r->text);
  SetDlgItemTextW(dialog, IDC_NET_WAIT_TEXT, text);
}

// Without RELF_ALL_MEMBERS this is false, so replies do not end the wait.
bool EveryoneAnswered(const NetWaitRecord* r) {
  return (r->flags & RELF_ALL_MEMBERS) && g_netClient.MemberFlags(MEMBER_OP_ALL | MEMBER_OP_TEST, 0, MEMBER_DONE) == 1;
}

// Messages of the wait: the reply ends the wait once every member answered;
// everything else goes on to the window below.
bool PassMessages(HWND dialog, NetWaitRecord* r, WPARAM n, CNetConnection* connection) {
  for (WPARAM i = 0; i < n; ++i) {
    const NetPacketHeader* m = connection->GetMessage(FALSE);
    if (!m) break;
    // Copied before the message is passed on, because m may no longer be valid once the window
    // below has handled it.
    const WORD id = m->id, sub = m->subId;
    if (sub == 101 || sub == 310) {
      // These two sub-ids stop here and do not reach the window below. An interval of 0 makes the
      // next tick from the fifth on resend at once.
      r->resendInterval = 0;
      connection->GetMessage(TRUE);
      continue;
    }
    HWND below = connection->GetNotifyWindowBelow(dialog);
    if (below)
      SendMessageW(below, NET_WM_NET_MESSAGES, 1, LPARAM(connection));
    else
      connection->GetMessage(TRUE);
    // The awaited reply ends the wait once everyone answered; so does a
    // message that dropped the last member still awaited (a leave), after
    // which no reply can come.
    const bool reply = id == r->replyId && sub == r->replySubId;
    if ((reply || id == CSM_CHANNEL_USER_CHANGED || id == CSM_CHANNEL_USER_LIST) && EveryoneAnswered(r)) {
      // Messages after this one are not read here and are left for whoever handles the connection
      // next.
      EndDialog(dialog, 0);
      return true;
    }
  }
  return false;
}

// Without RELF_EXCLUSIVE it sends nothing and ends with 1 on the fifth tick. Otherwise it sends on
// ticks 1 to 4 and then at widening gaps: starting from an interval of 0, sends fall on ticks 5,
// 6, 8, 11 and 15. From the fifth tick on it also lowers the client's countdown and ends with 5 at
// zero.
void OnResendTick(HWND dialog, NetWaitRecord* r) {
  CNetClient& c = g_netClient;
  if (g_netNewOwner) c.Pump(1);
  ++r->ticks;
  ++r->sinceResend;
  if (!(r->flags & RELF_EXCLUSIVE)) {
    if (r->ticks >= 5) EndDialog(dialog, 1);
    return;
  }
  bool send = r->ticks < 5;
  if (r->ticks >= 5) {
    --c.waitCountdown;
    ShowWaitText(dialog, r);
    if (c.waitCountdown <= 0) {
      EndDialog(dialog, 5);
      return;
    }
    if (r->sinceResend >= r->resendInterval) {
      send = true;
      ++r->resendInterval;
      r->sinceResend = 0;
    }
  }
  // A wait without resend still runs the countdown above; it just has no packet to repeat.
  if (!send || !r->resend) return;
  const int sent = c.Send(&r->packet, 1);
  if (sent == 0 || sent == SOCKET_ERROR) {
    // Answering No keeps the dialog open, and the next due tick tries again.
    if (MessageBoxW(dialog, u"Send Failed.Disconnect this game ?", u"", MB_YESNO) == IDYES) EndDialog(dialog, 4);
  }
}

INT_PTR CALLBACK WaitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CNetClient& c = g_netClient;
  switch (message) {
    case WM_INITDIALOG: {
      auto* r = reinterpret_cast<NetWaitRecord*>(lParam);
      // Stored first, because the timer and message cases find the record through it.
      SetWindowLongPtrW(dialog, GWLP_USERDATA, LONG_PTR(r));
      ViewPlaceDialog(dialog);
      SetDlgItemTextW(dialog, IDC_NET_WAIT_TEXT, r->text);
      c.PushNotifyWindow(dialog, NET_WM_NET_MESSAGES);
      c.waitDialogOpen = 1;
      // Done before the first tick, so that the answers counted belong to this wait.
      if (r->flags & RELF_ALL_MEMBERS) c.MarkMembersForWait();
      GameTimerSet(dialog, NET_TIMER_RESEND, r->period);
      ShowWindow(dialog, SW_HIDE);
      return TRUE;
    }
    case NET_WM_NET_MESSAGES: {
      NetWaitRecord* r = RecordOf(dialog);
      // A zero lParam is NotifyWaitDialog's order to close, with the result in wParam; otherwise
      // lParam is the connection and wParam the number of messages.
      if (!lParam) {
        EndDialog(dialog, INT_PTR(wParam));
        return TRUE;
      }
      if (r) PassMessages(dialog, r, wParam, reinterpret_cast<CNetConnection*>(lParam));
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == NET_TIMER_RESEND && RecordOf(dialog)) OnResendTick(dialog, RecordOf(dialog));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_NET_WAIT_DISCONNECT) {
        const NetWaitRecord* r = RecordOf(dialog);
        LPCWSTR caption = r && !r->resend ? u"Warning" : u"";
        if (MessageBoxW(dialog, kDisconnectAsk, caption, MB_YESNO) == IDYES) EndDialog(dialog, 5);
      } else if (LOWORD(wParam) == IDC_NET_WAIT_CHAT) {
        ChatInputShow(NetInstance(), dialog);
      }
      return TRUE;
    case WM_DESTROY:
      // Undoes the set-up from WM_INITDIALOG whichever way the dialog ended, so network messages
      // go to the previous window again.
      c.waitDialogOpen = 0;
      c.PopNotifyWindow();
      GameTimerKill(NET_TIMER_RESEND);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR RunWait(NetWaitRecord* r) {
  return DialogBoxParamW(NetInstance(), MAKEINTRESOURCEW(IDD_NET_WAIT), g_hwndMain, WaitProc, LPARAM(r));
}

}  // namespace

// Writes the text, the countdown in brackets and one line for each active player still to answer,
// as in "Waiting [9990]" followed by the names. Output that does not fit in n units is cut, with
// the last unit kept for the terminator.
void NetFormatWaitText(WCHAR* out, size_t n, const WCHAR* text) {
  CNetClient& c = g_netClient;
  char head[32];
  std::snprintf(head, sizeof head, " [%d]", c.waitCountdown);
  size_t k = 0;
  auto put = [&](WCHAR ch) {
    if (k + 1 < n) out[k++] = ch;
  };
  for (size_t i = 0; text && text[i]; ++i) put(text[i]);
  for (const char* p = head; *p; ++p) put(WCHAR(*p));
  for (int i = 0; i < c.memberCount && i < kScoreCardPlayers; ++i) {
    if (!c.MemberFlags(MEMBER_OP_TEST, i, MEMBER_ACTIVE) || c.MemberFlags(MEMBER_OP_TEST, i, MEMBER_DONE)) continue;
    put(u'\n');
    LPCWSTR name = ScoreCardPlayerName(i);
    for (int j = 0; name && j < kPlayerNameChars && name[j]; ++j) put(name[j]);
  }
  if (n) out[k] = 0;
}

int NetSendGameCommand(WORD subId, WORD length, const void* data, WORD replySubId, const WCHAR* text, DWORD flags) {
  CNetClient& c = g_netClient;
  const NetReliableCommand command{subId, replySubId, length, data, 1000, flags | RELF_ALL_MEMBERS | 8, nullptr};
  // A non-zero result means the command is settled and no dialog is needed.
  if (c.SendReliable(&command)) return 1;
  NetWaitRecord r;
  r.flags = flags | 2 | 4 | 8 | 16;
  CopyText(r.text, 100, text);
  const WORD id = (flags & (RELF_EXCLUSIVE | RELF_WAIT_FIRST)) ? CSM_EXCLUSIVE_CHANNEL_COMMAND : CSM_CHANNEL_COMMAND;
  // Built once, so each resend repeats the same bytes.
  if (!NetBuildCommand(&r.packet, id, subId, c.ownId, nullptr, data, length)) return 0;
  r.Await(replySubId);
  const INT_PTR result = RunWait(&r);
  if (result == 0 || result == 3) return 1;
  if (result == 5) {
    // After a disconnect or an expired countdown, only the active players who have not answered
    // are dropped. The call still returns 0, so the caller must not take the command as delivered.
    for (int i = 0; i < c.memberCount && i < kScoreCardPlayers; ++i) {
      if (!c.MemberFlags(MEMBER_OP_TEST, i, MEMBER_ACTIVE) || c.MemberFlags(MEMBER_OP_TEST, i, MEMBER_DONE)) continue;
      LPCWSTR n = ScoreCardPlayerName(i);
      if (!n) continue;
      // A local copy, so the name does not point into the score card while that player is being
      // removed.
      WCHAR name[kPlayerNameChars];
      CopyText(name, kPlayerNameChars, n);
      NetDropPlayer(name);
    }
  }
  return 0;
}

// Waits for a command that another player is expected to send. When the wait fails, all remote
// players are dropped and it still returns 1, so the round can go on without them; 0 is left for
// other results, such as the -1 of a dialog that could not be created.
int NetWaitForReply(WORD replySubId, const WCHAR* text) {
  NetWaitRecord r;
  // The exclusive flag puts the timer on the countdown path; without it the wait would end on the
  // fifth tick.
  r.flags = RELF_ALL_MEMBERS | RELF_EXCLUSIVE;
  r.resend = false;
  CopyText(r.text, 100, text);
  r.Await(replySubId);
  const INT_PTR result = RunWait(&r);
  if (result == 0 || result == 3) return 1;
  if (result == 1 || result == 2 || result == 4 || result == 5) {
    NetDropAllRemotePlayers();
    return 1;
  }
  return 0;
}
