/*
 * Exercises a registry kept as text in registry.txt under the device root, through the Win32-style
 * calls, through a RegistryStore opened on the same file and through the parser alone. The tests
 * fix the text form, the size and handle rules, and what happens when the file changes underneath:
 * edited by hand, damaged, or written by another process. For the last case the test binary starts
 * itself again, and a static initialiser turns that copy into the child. Three small helpers
 * create keys and move strings in and out.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/base/registry.h"
#include "tests/common/device_root.h"

namespace {

using Registry = DeviceRoot;

const WCHAR* kGameKey = u"Software\\Apps\\Zentrik Ulmex";

// Opens the key or creates it; the caller must close the handle. A failure is recorded by EXPECT,
// yet the function still returns, so later calls in the test may fail as well.
HKEY Create(const WCHAR* path) {
  HKEY k = nullptr;
  DWORD disp = 0;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  return k;
}

std::u16string QueryString(HKEY k, const WCHAR* name) {
  WCHAR buf[128] = {};
  DWORD size = sizeof buf, type = 0;
  if (RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS) return u"<none>";
  return type == REG_SZ ? std::u16string(buf) : u"<type>";
}

// The size is in bytes and includes the terminator: u"1" is stored as 4 bytes. A null name sets
// the key's default value.
void SetString(HKEY k, const WCHAR* name, const WCHAR* text) {
  EXPECT_EQ(RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD((wcslen(text) + 1) * 2)),
            ERROR_SUCCESS);
}

TEST_F(Registry, RoundTripThroughTheFile) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
  SetString(k, u"Sound", u"1");
  // Mixes characters outside ASCII with a quote, a backslash and a newline, so that both the UTF-8
  // conversion and the escapes are needed in the file.
  SetString(k, u"NetworkUser", u"J\u00F6rg \"\\\u20AC\"\n");
  DWORD speed = 300;
  ASSERT_EQ(RegSetValueExW(k, u"Speed", 0, REG_DWORD, reinterpret_cast<BYTE*>(&speed), 4), ERROR_SUCCESS);
  const BYTE rec[] = {1, 0, 0x2a, 0xff, 0};
  ASSERT_EQ(RegSetValueExW(k, u"UDHS", 0, REG_BINARY, rec, sizeof rec), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"Raw", 0, REG_SZ, rec, 3), ERROR_SUCCESS);  // not a terminated string
  SetString(k, nullptr, u"default");
  // Same name in another case replaces the value in place.
  SetString(k, u"SOUND", u"0");
  RegCloseKey(k);

  const std::string text = Get("registry.txt");
  // A DWORD is written as eight hex digits, 300 becoming 0000012c. Raw holds three bytes, which
  // cannot be whole UTF-16 units, so it is written as hex with its type number in brackets and
  // nothing is lost. The default value is written as @.
  for (const char* line : {"[HKEY_LOCAL_MACHINE\\Software\\Apps\\Zentrik Ulmex]\n", "\"Sound\"=sz:\"0\"\n",
                           "\"NetworkUser\"=sz:\"J\xC3\xB6rg \\\"\\\\\xE2\x82\xAC\\\"\\n\"\n",
                           "\"Speed\"=dword:0000012c\n", "\"UDHS\"=hex:01,00,2a,ff,00\n", "\"Raw\"=hex(1):01,00,2a\n",
                           "@=sz:\"default\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_LT(text.find("\"Sound\""), text.find("\"Raw\""));  // order kept
  // The replaced value keeps its first spelling as well as its place.
  EXPECT_EQ(text.find("SOUND"), std::string::npos);

  // A second store over the same file sees everything, in order.
  plat::RegistryStore other(root_ + "/registry.txt");
  std::vector<BYTE> d;
  DWORD type = 0;
  // The store takes the root's name as part of the path, and key and value names match in any
  // case.
  ASSERT_EQ(other.QueryValue(u"hkey_local_machine\\SOFTWARE\\apps\\zentrik ulmex", u"udhs", &type, &d), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(d, std::vector<BYTE>(rec, rec + sizeof rec));
  plat::RegistryStore::Value v;
  // Indexes start at 0 and follow the order of first writing: Sound, NetworkUser, Speed, UDHS,
  // Raw.
  ASSERT_EQ(other.EnumValue(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Zentrik Ulmex", 4, &v), ERROR_SUCCESS);
  EXPECT_EQ(v.name, u"Raw");
  EXPECT_EQ(v.data.size(), 3u);

  // Enumerating values and subkeys through handles.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\APPS\\ZENTRIK ULMEX", 0, KEY_READ, &k), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    // Both sizes are set afresh for each value, because the call overwrites cch with the name's
    // length, without the terminator. The null data pointer asks for the data size only.
    DWORD cch = 64, size = 0;
    LONG r = RegEnumValueW(k, i, name, &cch, nullptr, &type, nullptr, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    EXPECT_EQ(cch, wcslen(name));
    names.push_back(name);
  }
  // The default value has an empty name and comes last because it was added last; rewriting Sound
  // did not move it from the front.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Sound", u"NetworkUser", u"Speed", u"UDHS", u"Raw", u""}));
  EXPECT_EQ(RegDeleteValueW(k, u"networkuser"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(k, u"networkuser"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  HKEY apps = nullptr;
  // This key was never created by name; it exists as the parent of the game key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps", 0, KEY_READ, &apps), ERROR_SUCCESS);
  WCHAR sub[64];
  DWORD cch = 64;
  ASSERT_EQ(RegEnumKeyExW(apps, 0, sub, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(sub), u"Zentrik Ulmex");
  cch = 64;
  EXPECT_EQ(RegEnumKeyExW(apps, 1, sub, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegDeleteKeyW(apps, u"zentrik ulmex"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  RegCloseKey(apps);
  // A closed handle is no longer valid, so closing it again is reported as an error.
  EXPECT_EQ(RegCloseKey(apps), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, QuerySizeProbeAndShortBuffer) {
  HKEY k = Create(kGameKey);
  SetString(k, u"Server", u"games.example");
  DWORD size = 0, type = 0;
  ASSERT_EQ(RegQueryValueExW(k, u"server", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The text has 13 characters; with the terminator that makes 14 units of 2 bytes.
  EXPECT_EQ(size, 28u);
  EXPECT_EQ(type, DWORD(REG_SZ));
  BYTE small[10];
  DWORD have = sizeof small;
  // A buffer that is too small fails, but the size comes back as the full 28 bytes, so a caller
  // can allocate that much and try again.
  EXPECT_EQ(RegQueryValueExW(k, u"Server", nullptr, &type, small, &have), ERROR_MORE_DATA);
  EXPECT_EQ(have, 28u);
  EXPECT_EQ(QueryString(k, u"SERVER"), u"games.example");
  EXPECT_EQ(RegQueryValueExW(k, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A data buffer without a size pointer is refused, as its length would be unknown.
  EXPECT_EQ(RegQueryValueExW(k, u"Server", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(uintptr_t(0x7777)), u"Server", nullptr, &type, nullptr, &size),
            ERROR_INVALID_HANDLE);
  RegCloseKey(k);
}

// The second process: the test binary started again with OX_REGISTRY_CHILD_ROOT
// reads the parent's value, writes its own and exits before any test runs.
int RunChild(const char* root) {
  plat::SetDeviceRoot(root);
  HKEY k = nullptr;
  // Each failing step has its own exit code, so the parent's check of the status shows which one
  // went wrong.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 2;
  if (QueryString(k, u"FromParent") != u"hello") return 3;
  const WCHAR* text = u"w\u00F6rld";
  // Five characters and the terminator take 12 bytes.
  if (RegSetValueExW(k, u"FromChild", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 12) != ERROR_SUCCESS) return 4;
  RegCloseKey(k);
  return 0;
}

// Runs during static initialisation, so a child never reaches the test runner. _exit ends it at
// once with RunChild's code, skipping exit handlers and static destructors. In a normal run the
// variable is absent and this merely yields false.
[[maybe_unused]] const bool kChildDone = [] {
  const char* root = std::getenv("OX_REGISTRY_CHILD_ROOT");
  if (root) ::_exit(RunChild(root));
  return false;
}();

TEST_F(Registry, SecondProcessSeesChanges) {
  HKEY k = Create(kGameKey);
  SetString(k, u"FromParent", u"hello");
  EXPECT_EQ(QueryString(k, u"FromChild"), u"<none>");  // loaded before the child writes
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The forked copy only sets the variable and replaces itself with a fresh run of this binary.
  // Should that fail, 127 tells the parent so, and _exit keeps the copy from carrying on with the
  // tests.
  if (pid == 0) {
    ::setenv("OX_REGISTRY_CHILD_ROOT", root_.c_str(), 1);
    const char* argv[] = {"test_base", nullptr};
    ::execv("/proc/self/exe", const_cast<char**>(argv));
    ::_exit(127);
  }
  int status = 0;
  // Waiting here guarantees that the child has finished writing before the parent reads again.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // This process notices the new file and reads the child's value; its own stay.
  EXPECT_EQ(QueryString(k, u"FromChild"), u"w\u00F6rld");
  EXPECT_EQ(QueryString(k, u"FromParent"), u"hello");
  // Saving must build on the reloaded content; a write from the copy loaded earlier would drop the
  // child's value from the file.
  SetString(k, u"After", u"x");
  EXPECT_NE(Get("registry.txt").find("\"FromChild\"=sz:\"w\xC3\xB6rld\""), std::string::npos);
  RegCloseKey(k);
}

TEST_F(Registry, DamagedFileIsRefusedAndKept) {
  HKEY k = Create(kGameKey);
  SetString(k, u"Sound", u"1");
  // A single bad line, a DWORD that is not hex, is added after good content.
  const std::string damaged = Get("registry.txt") + "\"Speed\"=dword:zz\n";
  Put("registry.txt", damaged);
  DWORD size = 0, type = 0;
  EXPECT_EQ(RegQueryValueExW(k, u"Sound", nullptr, &type, nullptr, &size), ERROR_BADDB);
  // Writes are refused along with reads, even under another root key, because saving would
  // overwrite what could still be mended. The comparison below checks that the file is unchanged
  // byte for byte.
  EXPECT_EQ(RegSetValueExW(k, u"Sound", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"0"), 4), ERROR_BADDB);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, nullptr, 0, 0, nullptr, &other, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(Get("registry.txt"), damaged);
  // Mended by hand: used again.
  Put("registry.txt", damaged.substr(0, damaged.rfind("\"Speed\"")));
  // The handle opened before the damage still works once the file parses again.
  EXPECT_EQ(QueryString(k, u"Sound"), u"1");
  RegCloseKey(k);
}

TEST_F(Registry, HandWrittenFile) {
  // Covers what an editor may leave behind: CRLF line ends, a comment line and a character given
  // as an escape with four hex digits.
  Put("registry.txt",
      "OXREG 1\r\n; written by hand\r\n[HKEY_CURRENT_USER\\ControlPanel\\Owner]\r\n"
      "\"Owner\"=sz:\"Ann \\x00e9\"\r\n");
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"controlpanel\\owner", 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(k, u"OWNER"), u"Ann \u00e9");
  RegCloseKey(k);
  // The parent is implied by its subkey.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel", 0, KEY_READ, &k), ERROR_SUCCESS);
  WCHAR sub[16];
  // Owner needs six units with its terminator, so a capacity of five is one too few.
  DWORD cch = 5;
  EXPECT_EQ(RegEnumKeyExW(k, 0, sub, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 16;
  ASSERT_EQ(RegEnumKeyExW(k, 0, sub, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(sub), u"Owner");
  SetString(k, u"Theme", u"1");
  RegCloseKey(k);
  // Setting a value on the implied parent gives it a section of its own in the file.
  EXPECT_NE(Get("registry.txt").find("[HKEY_CURRENT_USER\\ControlPanel]\n\"Theme\"=sz:\"1\""), std::string::npos);
}

TEST(RegistryText, ParserRefusesDamage) {
  const char* head = "OXREG 1\n[HKEY_LOCAL_MACHINE\\A]\n";
  struct Case {
    std::string text;
    const char* error;  // nullptr: parses
  };
  const Case cases[] = {
      {"", nullptr},
      {"OXREG 1\n; just a comment\n", nullptr},
      {std::string(head) + "\"a\"=sz:\"x\\x0041\\t\"\r\n@=hex:\n\"b\"=hex(7):00,01\n", nullptr},
      {"OXREG 2\n", "line 1"},
      {"garbage", "line 1"},
      {"OXREG 1\n\"a\"=sz:\"x\"\n", "line 2: value outside a key"},
      {"OXREG 1\n[HKEY_NOWHERE\\A]\n", "line 2: bad key name"},
      {"OXREG 1\n[HKEY_LOCAL_MACHINE\\\\A]\n", "line 2: bad key name"},
      {std::string(head) + "[hkey_local_machine\\a]\n", "line 3: key listed twice"},
      {std::string(head) + "\"a\"=sz:\"x\"\n\"A\"=dword:1\n", "line 4: value listed twice"},
      {std::string(head) + "\"a\"=sz:\"unterminated\n", "line 3"},
      {std::string(head) + "\"a\"=sz:\"bad \\q\"\n", "line 3: unknown escape"},
      {std::string(head) + "\"a\"=sz:\"\xC3\x28\"\n", "line 3: bad UTF-8 text"},
      {std::string(head) + "\"a\"=dword:123456789\n", "line 3: text after the value"},
      {std::string(head) + "\"a\"=hex:0g\n", "line 3: bad hex byte"},
      {std::string(head) + "\"a\"=hex:01,\n", "line 3"},
      {std::string(head) + "\"a\"=hex(99999999999):00\n", "line 3: bad type"},
      {std::string(head) + "\"a\"=text\n", "line 3: unknown value kind"},
      {std::string(head) + "\"\"=sz:\"\"\n", "line 3: empty value name (use @)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    plat::RegistryStore::Content content;
    std::string error;
    bool ok = plat::RegistryStore::Parse(c.text, &content, &error);
    EXPECT_EQ(ok, c.error == nullptr) << error;
    if (c.error) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  // Whatever parses, serializes back to the same content.
  plat::RegistryStore::Content content, again;
  std::string error;
  // Picks the third case by its index, so inserting a case before it would change what is checked
  // here.
  ASSERT_TRUE(plat::RegistryStore::Parse(cases[2].text, &content, &error));
  ASSERT_EQ(content.keys.size(), 1u);
  ASSERT_EQ(content.keys[0].values.size(), 3u);
  // Strings are held as little-endian UTF-16 with the terminator: x, the escaped A, a tab and the
  // zero make 8 bytes.
  EXPECT_EQ(content.keys[0].values[0].data, (std::vector<BYTE>{'x', 0, 'A', 0, '\t', 0, 0, 0}));
  ASSERT_TRUE(plat::RegistryStore::Parse(plat::RegistryStore::Serialize(content), &again, &error));
  // The contents are compared through their serialized text.
  EXPECT_EQ(plat::RegistryStore::Serialize(again), plat::RegistryStore::Serialize(content));
}

}  // namespace
