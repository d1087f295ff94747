// The lobby against our own server: chat outside a channel, creating a chat
// channel through its dialog, users and chat arriving through the poll, the
// channel list filled page by page, joining, and leaving network play.
#include <gtest/gtest.h>

#include "net/lobby.h"
#include "net/netdialogs.h"
#include "tests/net_client/client_fixture.h"

namespace {

using namespace plat::testing;

std::vector<std::u16string> Items(HWND list) {
  std::vector<std::u16string> out;
  const int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    WCHAR t[64] = {};
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)t);
    out.push_back(t);
  }
  return out;
}

class Lobby : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    SetServer(run_.address(), run_.port());
    ASSERT_TRUE(Register("ann", "pw"));
    ASSERT_TRUE(Register("friend", "pw"));
    ASSERT_TRUE(ConnectAndLogin(&g_netClient, run_.address(), run_.port(), "ann", "pw"));
    g_netGame.setTimer(main_, NET_TIMER_POLL, NET_POLL_PERIOD);
  }
  // Types a line into the input and presses Enter.
  void Say(HWND lobby, const std::u16string& text) {
    TapWindow(GetDlgItem(lobby, IDC_LOBBY_INPUT));
    RunUntilIdle();
    Type(text);
    RunUntilIdle();
    EXPECT_EQ(TextOf(lobby, IDC_LOBBY_INPUT), text);
    SendMessageW(lobby, WM_COMMAND, IDOK, 0);
  }
  ServerRunner run_;
};

TEST_F(Lobby, CreateAChannelChatAndSeeTheOtherPlayer) {
  HWND lobby = NetOpenLobby();
  ASSERT_NE(lobby, nullptr);
  ASSERT_NE(g_roomInfo, nullptr);
  EXPECT_EQ(g_netClient.GetNotifyWindow(), lobby);
  RECT r;
  GetWindowRect(lobby, &r);
  EXPECT_EQ(r.top, 26);  // under the task bar
  EXPECT_EQ(r.right - r.left, 240);

  // Outside a channel the line is cleared and nothing goes out.
  Say(lobby, u"anyone here?");
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_INPUT), u"");
  RunFor(300);
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_CHAT), u"");

  // Create: the name dialog comes up modally; type the name and press OK.
  Later(50, [] {
    HWND d = DialogWith(IDC_CHANNEL_NAME);
    ASSERT_NE(d, nullptr);
    TapWindow(GetDlgItem(d, IDC_CHANNEL_NAME));
    RunUntilIdle();
    Type(u"Clubhouse");
    TapWindow(GetDlgItem(d, IDOK));
  });
  TapAt(lobby, 5 + 20, 248 + 8);
  ASSERT_TRUE(RunUntil([&] { return g_netClient.state == NET_STATE_IN_CHANNEL; }, 5000));
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_TITLE), u"[Clubhouse] Creator : ann");
  EXPECT_EQ(GetFocus(), GetDlgItem(lobby, IDC_LOBBY_INPUT));

  CNetSession other;
  ASSERT_TRUE(ConnectAndLogin(&other, run_.address(), run_.port(), "friend", "pw"));
  ASSERT_EQ(other.JoinChannel(u"Clubhouse", nullptr, CHANNEL_TYPE_CHAT), 1);
  HWND users = GetDlgItem(lobby, IDC_LOBBY_USERS);
  ASSERT_TRUE(RunUntil([&] { return Items(users).size() == 2; }, 5000));
  EXPECT_EQ(Items(users), (std::vector<std::u16string>{u"ann", u"friend"}));

  Say(lobby, u"Hello from the clubhouse");
  ASSERT_EQ(other.SendChat(u"Hi ann, nice course"), 1);
  const std::u16string both = u"ann : Hello from the clubhouse\r\nfriend : Hi ann, nice course\r\n";
  ASSERT_TRUE(RunUntil([&] { return TextOf(lobby, IDC_LOBBY_CHAT).size() >= both.size(); }, 5000));
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_CHAT), both);
  NetSetInputPanel(FALSE);  // the input panel covers the buttons while the line has the focus
  Shot("lobby-chat");

  other.Disconnect();
  ASSERT_TRUE(RunUntil([&] { return Items(users).size() == 1; }, 5000));

  // Exit: the dispatcher is told to forget the dialog, stop network play and show the title.
  TapAt(lobby, 158 + 20, 248 + 8);
  ASSERT_TRUE(RunUntil([&] { return !IsWindow(lobby); }, 3000));
  RunUntilIdle();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{NETCMD_FORGET_DIALOG, NETCMD_NET_STOP, NETCMD_TITLE_KEEP}));
  EXPECT_EQ(g_roomInfo, nullptr);
  EXPECT_EQ(g_netClient.notifyDepth, 0);
}

TEST_F(Lobby, ChannelListFillsPageByPageAndJoinsTheChosenChannel) {
  std::vector<std::unique_ptr<CNetSession>> owners;
  for (int i = 0; i < 25; ++i) {
    std::string id = "owner" + std::to_string(i);
    ASSERT_TRUE(Register(id.c_str(), "pw"));
    owners.push_back(std::make_unique<CNetSession>());
    ASSERT_TRUE(ConnectAndLogin(owners.back().get(), run_.address(), run_.port(), id.c_str(), "pw"));
    std::u16string name = u"Chan " + std::u16string(1, u'A' + i);
    ChannelInfo c = NetMakeChannelInfo(name.c_str(), id.c_str(), CHANNEL_TYPE_CHAT, 0);
    ASSERT_EQ(owners.back()->CreateChannel(&c), 1);
  }
  HWND lobby = NetOpenLobby();
  ASSERT_NE(lobby, nullptr);
  size_t listed = 0;
  bool tappedWithout = false;
  std::function<void()> step = [&] {
    HWND d = DialogWith(IDC_CHANNEL_LIST);
    HWND list = d ? GetDlgItem(d, IDC_CHANNEL_LIST) : nullptr;
    if (!list || Items(list).size() < 25) return Later(50, step);
    listed = Items(list).size();
    Shot("channel-list");
    if (!tappedWithout) {  // joining without a choice only shows its box
      tappedWithout = true;
      TapAt(d, 5 + 20, 248 + 8);
      return Later(50, step);
    }
    const int at = (int)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"Chan Q");
    SendMessageW(list, LB_SETCURSEL, at, 0);
    TapAt(d, 5 + 20, 248 + 8);
  };
  Later(50, step);
  TapAt(lobby, 5 + 20, 225 + 8);  // join a chat channel
  ASSERT_TRUE(RunUntil([&] { return g_netClient.state == NET_STATE_IN_CHANNEL; }, 8000));
  EXPECT_EQ(listed, 25u);
  auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Please select channel you want to join");
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_TITLE), u"[Chan Q] Creator : owner16");
  ASSERT_TRUE(RunUntil([&] { return Items(GetDlgItem(lobby, IDC_LOBBY_USERS)).size() == 2; }, 5000));

  // The channel the player is in: the list closes without leaving or joining.
  bool reached = false;
  std::function<void()> again = [&] {
    HWND d = DialogWith(IDC_CHANNEL_LIST);
    HWND list = d ? GetDlgItem(d, IDC_CHANNEL_LIST) : nullptr;
    if (!list || Items(list).size() < 25) return Later(50, again);
    SendMessageW(list, LB_SETCURSEL, SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"Chan Q"), 0);
    reached = true;
    TapAt(d, 5 + 20, 248 + 8);
  };
  Later(50, again);
  ClearMessageBoxes();
  NetSetInputPanel(FALSE);
  TapAt(lobby, 5 + 20, 225 + 8);
  ASSERT_TRUE(RunUntil([&] { return reached && DialogWith(IDC_CHANNEL_LIST) == nullptr; }, 8000));
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(TextOf(lobby, IDC_LOBBY_TITLE), u"[Chan Q] Creator : owner16");
  EXPECT_EQ(g_netClient.state, NET_STATE_IN_CHANNEL);
  DestroyWindow(lobby);
  for (auto& o : owners) o->Disconnect();
}

}  // namespace
