// The Course Manager's server requests: the records' bytes, the result
// texts, and the exchanges against our own server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coursemanager/online.h"
#include "coursemanager/userrecords.h"
#include "platform/net.h"
#include "tests/server/server_runner.h"

namespace {
using namespace harblin;

// Reads 16-bit characters, low byte first, up to a zero or the field's full width, so a field
// without a terminator shows up as a text of full width.
std::u16string WideAt(const BYTE* p, size_t chars) {
  std::u16string out;
  for (size_t i = 0; i < chars && (p[2 * i] | p[2 * i + 1]); ++i) out.push_back(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
  return out;
}

TEST(OnlineRecords, RegistrationAndLoginFormsCutTheirFields) {
  std::string comment(200, 'c');
  // Id, password, name and comment are each longer than their field holds; only the mail address
  // fits.
  RegistrationFields f{"abcdefghijklmnop", "0123456789abcdefgh", "Jos\xE9 Maria Alvarez de la Cruz", "me@example.org",
                       comment.c_str()};
  BYTE form[REGUSERFORM_BYTES];
  // A filler that isn't zero exposes bytes the builder leaves unwritten.
  std::memset(form, 0xAA, sizeof form);
  BuildRegUserForm(form, f);
  // The record's length, low byte first: 0x1D8 = 472, which is 216 + 128 * 2, the end of the
  // comment field.
  EXPECT_EQ(form[0] | (form[1] << 8), 472);
  EXPECT_EQ(form[2] | (form[3] << 8), 1);
  EXPECT_EQ(form[4], 0x4E);
  EXPECT_EQ(form[5] | form[6] | form[7], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(form + 8)), "abcdefghijklmno");  // 16 characters: the first 15
  EXPECT_EQ(std::string(reinterpret_cast<char*>(form + 24)), "0123456789abcde");
  // The 48-byte field holds 24 characters, the last of them zero, so the name stops inside "la".
  // The single byte 0xE9 widens to U+00E9.
  EXPECT_EQ(WideAt(form + 40, 24), u"Jos\u00e9 Maria Alvarez de l");  // 23 characters
  EXPECT_EQ(form[86] | form[87], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(form + 88)), "me@example.org");
  EXPECT_EQ(WideAt(form + 216, 128), std::u16string(127, u'c'));
  EXPECT_EQ(form[470] | form[471], 0);
  // The whole record, byte for byte: those fields and zeros elsewhere.
  std::vector<BYTE> image(REGUSERFORM_BYTES, 0);
  auto put = [&](size_t at, const std::string& bytes) { std::memcpy(image.data() + at, bytes.data(), bytes.size()); };
  auto putWide = [&](size_t at, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) put(at + 2 * i, {char(text[i] & 0xff), char(text[i] >> 8)});
  };
  // The explicit length is needed because the text holds a zero byte, where a plain literal would
  // end.
  put(0, std::string("\xD8\x01\x01\x00N", 5));
  put(8, "abcdefghijklmno");
  put(24, "0123456789abcde");
  putWide(40, u"Jos\u00e9 Maria Alvarez de l");
  put(88, "me@example.org");
  putWide(216, std::u16string(127, u'c'));
  EXPECT_EQ(std::vector<BYTE>(form, form + REGUSERFORM_BYTES), image);

  BYTE login[LOGINCHECKFORM_BYTES];
  std::memset(login, 0xAA, sizeof login);
  BuildLoginCheckForm(login, "abcdefghijklmnop", "pw");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(login), 16), std::string("abcdefghijklmno\0", 16));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(login + 16), 16), std::string("pw") + std::string(14, '\0'));

  // An array because TrimText edits in place; blanks inside the text stay.
  char text[] = " \t a b \t";
  TrimText(text);
  EXPECT_STREQ(text, "a b");
}

TEST(OnlineRecords, ResultTexts) {
  // The same number differs by request: 33 is a free id when checking an id and an unknown one at
  // login, so each has its own function. Both return 1 for success, and 0 with a text to show.
  struct Check {
    int (*outcome)(int, const char**);
    int result;
    int ok;
    const char* text;
  } checks[] = {
      {CheckUserIdOutcome, 33, 1, nullptr},
      {CheckUserIdOutcome, 1, 0, "User Not Identical. Try Another UserID!"},
      {CheckUserIdOutcome, 2, 0, "Internal Server Error"},
      {CheckUserIdOutcome, 101, 0, "User Cancelled Conversation"},
      {CheckUserIdOutcome, 100, 0, "Network Error"},
      {CheckUserIdOutcome, 0, 0, "Network Error"},
      {CheckLoginOutcome, 0, 1, nullptr},
      {CheckLoginOutcome, 1, 0, "Internal Server Error"},
      {CheckLoginOutcome, 60, 0, "Internal Server Error"},
      {CheckLoginOutcome, 30, 0, "Wrong Password"},
      {CheckLoginOutcome, 33, 0, "Invalid User ID"},
      {CheckLoginOutcome, 101, 0, "User Cancelled Conversation"},
      {CheckLoginOutcome, 22, 0, "Network Error"},
  };
  for (const Check& c : checks) {
    const char* text = "unset";
    EXPECT_EQ(c.outcome(c.result, &text), c.ok) << c.result;
    if (c.text) {
      EXPECT_STREQ(text, c.text) << c.result;
    }
  }
  // A null text means there is nothing to show. Upload results 0 and 1 both mean the record was
  // accepted, and the registration text is null for 100 too, not only for success.
  struct Shown {
    const char* (*text)(int);
    int result;
    const char* expected;
  } shown[] = {
      {RegistrationResultText, 1, "User Not Identical. Try Another UserID!"},
      {RegistrationResultText, 2, "Internal Server Error"},
      {RegistrationResultText, 0, nullptr},
      {RegistrationResultText, 100, nullptr},
      {UploadResultText, 2, "Invalid User ID"},
      {UploadResultText, 3, "Wrong Password"},
      {UploadResultText, 0, nullptr},
      {UploadResultText, 1, nullptr},
  };
  for (const Shown& s : shown) {
    if (s.expected) EXPECT_STREQ(s.text(s.result), s.expected) << s.result;
    else EXPECT_EQ(s.text(s.result), nullptr) << s.result;
  }
}

// Runs each test against the server that the fixture's run_ member provides, reached through
// host_. Upload builds a whole record locally, so a test can send any id, password and number of
// rounds. go_ is the cancel flag and stays false.
class OnlineExchange : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    host_ = run_.address();
  }
  // An upload record with n best rounds of 70 strokes.
  std::vector<BYTE> Upload(const char* id, const char* password, DWORD n) {
    std::vector<CourseBestEntry> best(n);
    for (DWORD i = 0; i < n; ++i) best[i] = CourseBestEntry{uint16_t(i + 1), 70, 1};
    PlayerStats stats{};
    stats.rounds = 1;
    UserRecordSet set{id, password, best.data(), DWORD(n * sizeof(CourseBestEntry)), nullptr, 0, &stats,
                      sizeof stats, 0};
    DWORD size = 0;
    BYTE* form = PackOfflineScoreForm(&size, 0, &set);
    // Copied out because the packed array belongs to the caller and has to be deleted.
    std::vector<BYTE> out(form, form + size);
    delete[] form;
    return out;
  }
  ServerRunner run_;
  std::string host_;
  std::atomic<bool> go_{false};
};

TEST_F(OnlineExchange, RequestsAgainstOurServer) {
  const char* h = host_.c_str();
  // Order matters from here on: the id has to be free before it is registered, and the uploads
  // need the account.
  EXPECT_EQ(RequestCheckUserId(h, "golfer", go_), 33);  // free
  RegistrationFields f{"golfer", "pw1", "Gol Fer", "g@example.org", ""};
  EXPECT_EQ(RequestRegister(h, f, go_), 0);
  EXPECT_EQ(RequestRegister(h, f, go_), 1);      // taken
  EXPECT_EQ(RequestCheckUserId(h, "golfer", go_), 1);  // already registered
  EXPECT_EQ(RequestCheckLogin(h, "golfer", "pw1", go_), 0);
  EXPECT_EQ(RequestCheckLogin(h, "golfer", "pw2", go_), 30);
  EXPECT_EQ(RequestCheckLogin(h, "nobody", "pw1", go_), 33);
  // An upload far larger than a game packet: 600 rounds, 4900 bytes.
  std::vector<BYTE> big = Upload("golfer", "pw1", 600);
  // 36 bytes of head, 64 of statistics and 600 * 8 of rounds.
  ASSERT_EQ(big.size(), 4900u);
  EXPECT_EQ(RequestUpload(h, big.data(), DWORD(big.size()), go_), 1);  // stored, bests changed
  EXPECT_EQ(RequestUpload(h, big.data(), DWORD(big.size()), go_), 0);  // nothing better
  std::vector<BYTE> wrong = Upload("golfer", "pw9", 1);
  EXPECT_EQ(RequestUpload(h, wrong.data(), DWORD(wrong.size()), go_), 3);
  // An unknown id is 2 here, where the login request answers 33.
  std::vector<BYTE> unknown = Upload("nobody", "pw1", 1);
  EXPECT_EQ(RequestUpload(h, unknown.data(), DWORD(unknown.size()), go_), 2);
}

TEST_F(OnlineExchange, FailuresAndCancel) {
  WORD result = 7;
  // One byte over the payload limit, which is reported as a network error like the failures to
  // connect below.
  std::vector<BYTE> tooBig(EXCHANGE_MAX_PAYLOAD + 1);
  EXPECT_EQ(RequestUpload(host_.c_str(), tooBig.data(), DWORD(tooBig.size()), go_), EXCHANGE_NETWORK_ERROR);
  EXPECT_EQ(RequestCheckUserId("127.0.0.254", "golfer", go_), EXCHANGE_NETWORK_ERROR);  // nobody listens
  // The .invalid top-level name is reserved and never resolves.
  EXPECT_EQ(RequestCheckUserId("no.such.host.invalid", "golfer", go_), EXCHANGE_NETWORK_ERROR);
  // A reply of another id is a failure too.
  WSADATA wsa;
  // NetExchangeRequest is called directly from here, so the test starts Winsock itself and ends it
  // below.
  ASSERT_EQ(WSAStartup(0x0101, &wsa), 0);
  // Six letters, nine zeros and the literal's own terminator make the 16 bytes. The server answers
  // request 104 with reply 204, so asking for 201 fails while the next call, the same but for that
  // number, succeeds.
  EXPECT_EQ(NetExchangeRequest(104, "golfer\0\0\0\0\0\0\0\0\0", 16, 201, go_, host_.c_str(), &result),
            EXCHANGE_NETWORK_ERROR);
  EXPECT_EQ(NetExchangeRequest(104, "golfer\0\0\0\0\0\0\0\0\0", 16, 204, go_, host_.c_str(), &result), 0);
  EXPECT_EQ(result, 33);
  // Set before the call, so the exchange is given up whatever the server would answer.
  std::atomic<bool> cancelled{true};
  EXPECT_EQ(NetExchangeRequest(104, "golfer\0\0\0\0\0\0\0\0\0", 16, 204, cancelled, host_.c_str(), &result),
            EXCHANGE_CANCELLED);
  WSACleanup();
  EXPECT_EQ(RequestCheckLogin(host_.c_str(), "golfer", "pw", cancelled), EXCHANGE_CANCELLED);
}

}  // namespace
