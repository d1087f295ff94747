// Two game processes on one machine, each with its own device root and on
// the real clock, log in to one server, meet in a channel and chat: each sees
// the other's line once and its own line once, through the server's echo.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/exchange.h"
#include "platform/net.h"
#include "tests/common/process.h"
#include "tests/server/server_runner.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(60);  // wall-time bound of each process

pid_t Start(const std::string& root, std::vector<std::string> extra) {
  std::vector<std::string> args = {NET_PEER_PROGRAM, "--device-root=" + root, "--backend=headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return SpawnProgram(NET_PEER_PROGRAM, std::move(args));
}

int Finish(pid_t pid) { return FinishProgram(pid, kLimit); }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1)) ++n;
  return n;
}

class TwoGames : public DeviceRoot {};

TEST_F(TwoGames, MeetInAChannelAndSeeEachOthersLineOnce) {
  ServerRunner run;
  ASSERT_TRUE(run.ok()) << run.error();
  // The players register first, as the registration dialog would.
  const WCHAR kKey[] = u"Software\\Apps\\Zentrik Ulmex";
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  std::u16string server(run.address().begin(), run.address().end());
  RegSetValueExW(key, u"Server", 0, REG_SZ, (const BYTE*)server.c_str(), (DWORD)((server.size() + 1) * 2));
  RegCloseKey(key);
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(0x0101, &wsa), 0);
  for (const char16_t* id : {u"alpha", u"bravo"}) {
    RegistrationTexts t{id, u"pw", u"Player", u"", u""};
    ASSERT_EQ(NetSubmitRegistration(t), 1);
  }
  WSACleanup();

  const std::string rootA = NewTestDir("peer"), rootB = NewTestDir("peer");
  const std::string port = std::to_string(run.port());
  pid_t a = Start(rootA, {run.address(), port, "alpha", "pw", "create"});
  pid_t b = Start(rootB, {run.address(), port, "bravo", "pw", "join"});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(Finish(a), 0);
  EXPECT_EQ(Finish(b), 0);
  for (const std::string& root : {rootA, rootB}) {
    std::ifstream in(root + "/chat.txt", std::ios::binary);
    std::string chat((std::istreambuf_iterator<char>(in)), {});
    SCOPED_TRACE(root);
    EXPECT_EQ(Count(chat, "alpha : hello from alpha\r\n"), 1u) << chat;
    EXPECT_EQ(Count(chat, "bravo : hello from bravo\r\n"), 1u) << chat;
    EXPECT_EQ(Count(chat, "\r\n"), 2u) << chat;
  }
  std::system(("rm -rf '" + rootA + "' '" + rootB + "'").c_str());
}

}  // namespace
