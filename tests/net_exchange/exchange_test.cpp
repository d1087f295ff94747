// The one-shot exchange and the registration form: the form's bytes, and
// the requests against our own server on the registration port.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/registry.h"
#include "net/exchange.h"
#include "platform/net.h"
#include "tests/server/server_runner.h"

namespace {

const WCHAR kKey[] = u"Software\\Apps\\Zentrik Ulmex";

TEST(RegForm, TextsAreTrimmedCutAndTerminated) {
  struct Case {
    const WCHAR* in;
    const WCHAR* out;
  } trims[] = {{u"  a b\t", u"a b"}, {u"\t\t", u""}, {u"", u""}, {u"x", u"x"}, {u" \tx y \t ", u"x y"}};
  for (const Case& k : trims) {
    WCHAR buffer[32];
    std::u16string in(k.in);
    // TrimBlanks works in place, so each literal is copied to a writable buffer, its terminator
    // included.
    std::memcpy(buffer, in.c_str(), (in.size() + 1) * 2);
    TrimBlanks(buffer);
    EXPECT_EQ(std::u16string(buffer), std::u16string(k.out));
  }
  // U+00E9 still fits in one byte; U+0100 is the first character that does not.
  EXPECT_EQ(IsEightBitText(u"caf\u00e9"), 1);
  EXPECT_EQ(IsEightBitText(u"ab\u0100"), 0);
  char narrow[4];
  // The low byte of U+0141 is 0x41, 'A'. The limit of 3 leaves the fourth byte for the terminator.
  WideToNarrowLow(narrow, u"\u0141bcdef", 3);
  EXPECT_STREQ(narrow, "Abc");  // low bytes only, cut, terminated

  // After trimming the id has 20 characters and the name 30, both too long for their fields, so
  // the cuts are tested along with the trimming.
  RegistrationTexts texts{u"  abcdefghijklmnopqrst\t", u" pw ", u" The Name Of A Long Golfer Here ",
                          u"", u" no comment "};
  size_t size = 0;
  std::unique_ptr<BYTE[]> form(BuildRegUserForm(&size, texts));
  ASSERT_TRUE(form);
  // 8 bytes of header, 16 of id, 16 of password, 48 of name, 128 of e-mail and 256 of comment.
  ASSERT_EQ(size, 472u);
  const BYTE* f = form.get();
  // The form carries its own size, low byte first: 0xD8, 0x01.
  EXPECT_EQ(f[0] | (f[1] << 8), 472);
  EXPECT_EQ(f[2] | (f[3] << 8), 1);
  EXPECT_EQ(f[4], 'N');
  EXPECT_EQ(f[5] | f[6] | f[7], 0);
  EXPECT_STREQ((const char*)f + 8, "abcdefghijklmno");  // first 15 characters
  EXPECT_STREQ((const char*)f + 24, "pw");
  // The last byte of a field stays zero even when its text was cut to fit.
  EXPECT_EQ(f[23], 0);
  EXPECT_EQ(f[39], 0);
  EXPECT_EQ(f[215], 0);
  std::u16string name;
  // The name is stored as two bytes a character, low byte first; reading stops at a zero pair or
  // at the end of the field.
  for (int i = 0; i < 24 && (f[40 + 2 * i] | f[41 + 2 * i]); ++i) name.push_back((char16_t)(f[40 + 2 * i] | (f[41 + 2 * i] << 8)));
  EXPECT_EQ(name, u"The Name Of A Long Golf");  // 23 characters
  EXPECT_EQ(f[88], 0);                           // no e-mail
  EXPECT_EQ(f[216], 'n');
  EXPECT_EQ(f[216 + 2 * 10], 0);  // "no comment", terminated
}

class Exchange : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    ASSERT_TRUE(run_.ok()) << run_.error();
    // Creates the key but no "Server" value, since the first check below depends on its absence.
    // Tests that talk to the server call SetServer.
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(WSAStartup(0x0101, &wsa_), 0);
  }
  void TearDown() override {
    WSACleanup();
    DeviceRoot::TearDown();
  }
  void SetServer(const std::string& host) {
    // Widening byte by byte is enough for a numeric address.
    std::u16string w(host.begin(), host.end());
    ASSERT_EQ(RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"Server", REG_SZ, w.c_str(), (DWORD)((w.size() + 1) * 2)), 1);
  }
  ServerRunner run_;
  WSADATA wsa_;
};

TEST_F(Exchange, CheckRegisterAndCheckAgainAgainstOurServer) {
  EXPECT_EQ(NetCheckUserIdFree(u"newbie"), 0);  // no "Server" value: not free
  SetServer(run_.address());
  EXPECT_EQ(NetCheckUserIdFree(u" newbie "), 1);
  RegistrationTexts texts{u" newbie ", u"pass word", u"New Bie", u"nb@example.org", u""};
  EXPECT_EQ(NetSubmitRegistration(texts), 1);
  // The same question as before, now answered 0 because the registration went through.
  EXPECT_EQ(NetCheckUserIdFree(u"newbie"), 0);
  EXPECT_EQ(NetSubmitRegistration(texts), 0);  // taken

  // The raw exchange: results come back as the server sent them.
  WORD result = 99;
  int cancel = 0;
  // Six letters, nine written zeros and the literal's own terminator make the 16 bytes of the id
  // field.
  EXPECT_EQ(NetExchangeRequest(CSM_CHECK_USERID, "newbie\0\0\0\0\0\0\0\0\0", 16, CSM_CHECK_USERID_RESULT, &cancel,
                               run_.address().c_str(), &result),
            0);
  // The return value tells only whether the exchange worked; the server's answer about the id is
  // in result. Here the exchange succeeds while the id is refused as taken.
  EXPECT_EQ(result, 21);
  // Zeroed first, so that the bytes after each text go out as zeros.
  NetCredentials login{};
  std::strcpy(login.userId, "newbie");
  std::strcpy(login.password, "pass word");  // trimmed, inner blank kept
  EXPECT_EQ(NetExchangeRequest(CSM_CHECK_LOGIN, &login, sizeof login, CSM_CHECK_LOGIN_RESULT, &cancel,
                               run_.address().c_str(), &result),
            0);
  EXPECT_EQ(result, 0);
  // A reply of another id fails the exchange; so do no server and a cancel.
  EXPECT_EQ(NetExchangeRequest(CSM_CHECK_USERID, "newbie\0\0\0\0\0\0\0\0\0", 16, CSM_REGISTER_USER_RESULT, &cancel,
                               run_.address().c_str(), &result),
            257);
  EXPECT_EQ(NetExchangeRequest(CSM_CHECK_USERID, "x\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16, CSM_CHECK_USERID_RESULT,
                               &cancel, "127.0.0.254", &result),
            257);
  // Set before the call, so the exchange gives up with 258, distinct from the 257 of a failed one.
  cancel = 1;
  EXPECT_EQ(NetExchangeRequest(CSM_CHECK_USERID, "x\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16, CSM_CHECK_USERID_RESULT,
                               &cancel, run_.address().c_str(), &result),
            258);
}

TEST_F(Exchange, NetworkUserKeepsTheFifteenCharactersTheServerKeeps) {
  ASSERT_EQ(NetStoreNetworkUser(u"  abcdefghijklmnopqrst "), 1);
  DWORD type = 0, size = 0;
  std::unique_ptr<BYTE[]> value(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"NetworkUser", &type, &size));
  ASSERT_TRUE(value);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  // 15 characters and the terminator, two bytes each.
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value.get())), u"abcdefghijklmno");
}

}  // namespace
