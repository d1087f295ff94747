// Installing onto a device root, and a second install over a player's files and settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base.h"
#include "tests/common/device_root.h"
#include "tools/gamedata/install.h"

namespace {

// Each test installs onto its own device root, then looks at the files there and at the values
// under the game's registry key. Value reads the raw bytes and type, and Text and Number build on
// it, failing the test when the type is not the expected one. SetText stands in for a player
// changing a setting between two installs. Options supplies a working set of options that single
// tests then alter.
class Install : public DeviceRoot {
 protected:
  // Only the root and the data folder are set. The other options keep their defaults, which the
  // registry test relies on.
  gamedata::InstallOptions Options() {
    gamedata::InstallOptions o;
    o.deviceRoot = root_;
    o.dataDir = OX_GAMEDATA_DIR;
    return o;
  }
  // A value under the game's key: the bytes and the type, or type REG_NONE when missing.
  std::string Value(const char16_t* name, DWORD* type) {
    HKEY key = nullptr;
    *type = REG_NONE;
    // A missing key gives the same answer as a missing value. Callers tell a missing value from an
    // empty one by the type, not by the returned string.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, gamedata::kGameKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    BYTE data[512];
    // Goes in as the room in the buffer and comes back as the bytes read. A value over 512 bytes
    // makes the query fail and so reads as missing.
    DWORD size = sizeof data;
    std::string out;
    if (RegQueryValueExW(key, name, nullptr, type, data, &size) == ERROR_SUCCESS) out.assign(reinterpret_cast<char*>(data), size);
    else *type = REG_NONE;
    RegCloseKey(key);
    return out;
  }
  // The text "1" is stored as four bytes, two UTF-16 units with the terminator; the trailing zero
  // is dropped so the result compares equal to u"1". A missing value fails the type check and
  // gives an empty string.
  std::u16string Text(const char16_t* name) {
    DWORD type = 0;
    const std::string v = Value(name, &type);
    EXPECT_EQ(type, DWORD(REG_SZ)) << plat::Utf16ToUtf8(std::u16string(name));
    std::u16string s(v.size() / 2, u'\0');
    memcpy(s.data(), v.data(), s.size() * 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
  }
  // Returns 0 when the value is not four bytes long. The type check keeps a missing value from
  // passing as a stored 0.
  DWORD Number(const char16_t* name) {
    DWORD type = 0;
    const std::string v = Value(name, &type);
    EXPECT_EQ(type, DWORD(REG_DWORD)) << plat::Utf16ToUtf8(std::u16string(name));
    DWORD n = 0;
    if (v.size() == 4) memcpy(&n, v.data(), 4);
    return n;
  }
  // Opens the key without creating it, so an install must have run before. The size is in bytes
  // and counts the terminator: "0" takes (1 + 1) * 2 = 4.
  void SetText(const char16_t* name, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, gamedata::kGameKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
  }
};

TEST_F(Install, PutsTheDataProgramAndRegistryValuesOnTheDevice) {
  std::string error;
  ASSERT_TRUE(gamedata::InstallGame(Options(), &error)) << error;
  for (const char* f : {"tex8s.pkb", "odata.bno", "control.bmc", "chat.bmc", "ostrilan2.exe"})
    EXPECT_TRUE(Exists(std::string("Darudir/") + f)) << f;
  EXPECT_EQ(Text(u"InstallDir"), u"\\Darudir\\");
  EXPECT_EQ(Text(u"InstlDir"), u"\\Darudir");
  EXPECT_EQ(Number(u"VER"), 101u);
  EXPECT_EQ(Number(u"Screen"), 1u);
  EXPECT_EQ(Number(u"Log"), 0u);
  EXPECT_EQ(Text(u"Sound"), u"1");
  EXPECT_EQ(Text(u"Server"), u"127.0.0.1");
  EXPECT_EQ(Text(u"PortNum"), u"4001");
  EXPECT_EQ(Text(u"Portnum"), u"4001");  // the title screen asks with this spelling
  // Only the type matters here; REG_NONE shows that the install left the value out.
  DWORD type = 0;
  Value(u"Speed", &type);
  EXPECT_EQ(type, DWORD(REG_NONE));  // the game measures the swing speed on its first round
}

TEST_F(Install, ASecondInstallKeepsSavesScoresAndSettingsAndReplacesTheData) {
  std::string error;
  ASSERT_TRUE(gamedata::InstallGame(Options(), &error)) << error;
  // The pack from the first install is the reference for what must replace the "stale" file.
  const std::string pack = Get("Darudir/tex8s.pkb");
  Put("Darudir/tex8s.pkb", "stale");
  Put("Darudir/slot1.gam", "saved round");
  Put("Darudir/golfscore.sco", "scores");
  SetText(u"Sound", u"0");
  SetText(u"Server", u"golf.example");
  SetText(u"NetworkUser", u"player");
  ASSERT_TRUE(gamedata::InstallGame(Options(), &error)) << error;
  EXPECT_EQ(Get("Darudir/tex8s.pkb"), pack);
  EXPECT_EQ(Get("Darudir/slot1.gam"), "saved round");
  EXPECT_EQ(Get("Darudir/golfscore.sco"), "scores");
  EXPECT_EQ(Text(u"Sound"), u"0");
  EXPECT_EQ(Text(u"Server"), u"golf.example");
  EXPECT_EQ(Text(u"NetworkUser"), u"player");
  EXPECT_EQ(Number(u"VER"), 101u);
}

TEST_F(Install, ThePlaceholderProgramGivesWayToALinkToTheBuild) {
  std::string error;
  gamedata::InstallOptions o = Options();
  // A program path that does not exist is no error: the install succeeds and leaves a placeholder
  // file.
  o.program = root_ + "/no-such-build";
  ASSERT_TRUE(gamedata::InstallGame(o, &error)) << error;
  const std::string placeholder = Get("Darudir/ostrilan2.exe");
  EXPECT_NE(placeholder.find("placeholder"), std::string::npos);
  Put("build/ostrilan2", "the game");
  o.program = root_ + "/build/ostrilan2";
  ASSERT_TRUE(gamedata::InstallGame(o, &error)) << error;
  EXPECT_EQ(Get("Darudir/ostrilan2.exe"), "the game");
  struct stat st;
  // lstat looks at the link itself, where stat would follow it and report the regular file behind
  // it.
  ASSERT_EQ(lstat((root_ + "/Darudir/ostrilan2.exe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Installing again without a build keeps the working link.
  o.program.clear();
  ASSERT_TRUE(gamedata::InstallGame(o, &error)) << error;
  EXPECT_EQ(Get("Darudir/ostrilan2.exe"), "the game");
}

TEST_F(Install, RefusesBadOptions) {
  struct Case {
    const char* what;
    void (*spoil)(gamedata::InstallOptions&);
    const char* says;
  };
  // The port cases cover text that is no number and a number above 65535, the highest port.
  const Case cases[] = {
      {"port text", [](gamedata::InstallOptions& o) { o.port = "http"; }, "port"},
      {"port range", [](gamedata::InstallOptions& o) { o.port = "70000"; }, "port"},
      {"speed text", [](gamedata::InstallOptions& o) { o.speed = "fast"; }, "speed"},
      {"empty server", [](gamedata::InstallOptions& o) { o.server.clear(); }, "server"},
      {"missing data", [](gamedata::InstallOptions& o) { o.dataDir = "/nonexistent/data"; }, "/nonexistent/data"},
  };
  for (const Case& c : cases) {
    gamedata::InstallOptions o = Options();
    c.spoil(o);
    std::string error;
    EXPECT_FALSE(gamedata::InstallGame(o, &error)) << c.what;
    // The message has to name the option or path at fault, so a refusal for some other reason does
    // not pass.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
