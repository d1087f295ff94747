/*
 * Checks how device paths map to host files under one root folder, and how the Win32-style file
 * calls behave on top of that, down to the last-error codes. Tests plant host files with Put, act
 * through device paths and compare results with Get. Lookups ignore case but keep the spelling
 * already on disk, which many of the expectations rely on. The last test works on the choice of
 * the root itself, from arguments and from the environment.
 */
#include <vector>

#include "tests/common/device_root.h"

namespace {

using Files = DeviceRoot;

TEST_F(Files, DevicePathMapping) {
  Put("Darudir/Tex8S.PKB", "x");
  Put("Darudir/sub/a.crs", "y");
  struct Case {
    const WCHAR* device;
    const char* host;  // relative to the root; nullptr: refused
  };
  // Existing names come back in their on-disk spelling, unknown ones as given, and doubled
  // separators or a "." part vanish. Refused are paths that climb above the root, start with a
  // forward slash, name a share or drive, or hold a wildcard or control character.
  const Case cases[] = {
      {u"\\Darudir\\tex8s.pkb", "Darudir/Tex8S.PKB"},
      {u"\\DARUDIR\\TEX8S.pkb", "Darudir/Tex8S.PKB"},
      {u"\\darudir/SUB\\A.CRS", "Darudir/sub/a.crs"},
      {u"Darudir\\\\.\\sub\\a.crs", "Darudir/sub/a.crs"},
      {u"\\Darudir\\new.gam", "Darudir/new.gam"},
      {u"\\Nowhere\\x.txt", "Nowhere/x.txt"},
      {u"\\", ""},
      {u"\\Darudir\\..\\..\\etc\\passwd", nullptr},
      {u"\\..", nullptr},
      {u"..\\x", nullptr},
      {u"/etc/passwd", nullptr},
      {u"\\\\server\\share\\x", nullptr},
      {u"C:\\Windows\\x", nullptr},
      {u"\\Darudir\\a*b", nullptr},
      {u"\\Darudir\\a\x01", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.device));
    std::string host;
    bool ok = plat::DevicePathToHost(c.device, &host);
    if (!c.host) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    // An empty expected path means the root itself, without a trailing slash.
    EXPECT_EQ(host, *c.host ? root_ + "/" + c.host : root_);
  }
  // Refused paths fail every call without touching the host.
  SetLastError(0);
  // The last error was cleared just before, so the code checked next must come from this call.
  EXPECT_EQ(CreateFileW(u"\\..\\escape.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
  EXPECT_EQ(GetFileAttributesW(u"/tmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileW(u"\\Darudir\\..\\..\\x"));
}

TEST_F(Files, CreateReadSeekTruncate) {
  HANDLE h = CreateFileW(u"\\Darudir\\Save.gam", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);  // no \Darudir yet
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryW(u"\\Darudir", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"\\DARUDIR", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileAttributesW(u"\\darudir"), DWORD(FILE_ATTRIBUTE_DIRECTORY));

  h = CreateFileW(u"\\Darudir\\Save.gam", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS sets the last error even on success: NO_ERROR for a new file here,
  // ERROR_ALREADY_EXISTS further down when it replaces one.
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  // From the end, from the current position, and before the start.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  // A read that meets the end of the file succeeds with fewer bytes: 16 asked for, 4 left after
  // offset 6.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(SetFilePointer(h, -8, nullptr, FILE_CURRENT), 2u);
  // A move to before the start fails and must leave the position alone; the query two checks later
  // still finds 2, which came from 10 - 8.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 2u);
  // With a pointer for the high half the offset is 64 bits wide, and the call writes the upper
  // part of the new position back, here 0.
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 0);
  // The file is cut at the current position, so the seek to 5 just before turns ten bytes into
  // five.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  // CREATE_ALWAYS over an existing file (other case) truncates it.
  h = CreateFileW(u"\\DARUDIR\\SAVE.GAM", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  // Reading under the first spelling shows that the open in capitals reused the same host file
  // instead of adding a second one.
  EXPECT_EQ(Get("Darudir/Save.gam"), "");

  // OPEN_EXISTING on a missing file; CREATE_NEW on an existing one.
  EXPECT_EQ(CreateFileW(u"\\Darudir\\none.sco", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileW(u"\\Darudir\\save.gam", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  // A folder exists under this name, so the error is access denied and not file not found.
  EXPECT_EQ(CreateFileW(u"\\Darudir", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(Files, DeleteMoveCopy) {
  Put("Darudir/a.crs", "course");
  // The last argument, TRUE, forbids overwriting. This copy succeeds as the target is new; the
  // next one fails because B.CRS matches b.crs.
  EXPECT_TRUE(CopyFileW(u"\\darudir\\A.crs", u"\\Darudir\\b.crs", TRUE));
  EXPECT_FALSE(CopyFileW(u"\\Darudir\\a.crs", u"\\Darudir\\B.CRS", TRUE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_EQ(Get("Darudir/b.crs"), "course");
  EXPECT_FALSE(MoveFileW(u"\\Darudir\\a.crs", u"\\Darudir\\b.crs"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileW(u"\\Darudir\\a.crs", u"\\Darudir\\c.crs"));
  // A lookup that ignores case finds the source under the target name, and that must not count as
  // an existing file.
  EXPECT_TRUE(MoveFileW(u"\\Darudir\\c.crs", u"\\Darudir\\C.crs"));  // a change of case only
  EXPECT_EQ(Get("Darudir/C.crs"), "course");
  EXPECT_TRUE(DeleteFileW(u"\\Darudir\\c.CRS"));
  EXPECT_FALSE(DeleteFileW(u"\\Darudir\\c.crs"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // A missing folder gives a path error, whereas a missing file in an existing folder gives a file
  // error.
  EXPECT_FALSE(DeleteFileW(u"\\Nope\\c.crs"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  // The copy b.crs is still inside, so the folder cannot be removed.
  EXPECT_FALSE(RemoveDirectoryW(u"\\Darudir"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
}

TEST_F(Files, FindPatterns) {
  Put("Darudir/Alpha.crs", "1");
  Put("Darudir/beta.CRS", "22");
  Put("Darudir/1.gam", "333");
  Put("Darudir/noext", "");
  Put("Darudir/Sub/x.crs", "");
  // Collects the names in the order the search returns them. When the search fails to start it
  // returns at once, leaving the last error for the caller to check.
  auto find = [](const WCHAR* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // The first match is already in fd when the search opens, so it is stored before the next one
    // is requested.
    do names.push_back(plat::Utf16ToUtf8(fd.cFileName));
    while (FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(find(u"\\darudir\\*.crs"), (V{"Alpha.crs", "beta.CRS"}));
  // As on Windows, *.* also matches names without a dot, such as noext and Sub. The expected order
  // ignores case: Sub comes last, though a plain byte comparison would put it before beta.CRS.
  EXPECT_EQ(find(u"\\Darudir\\*.*"), (V{"1.gam", "Alpha.crs", "beta.CRS", "noext", "Sub"}));
  EXPECT_EQ(find(u"\\Darudir\\?.gam"), (V{"1.gam"}));
  EXPECT_EQ(find(u"\\Darudir\\ALPHA.CRS"), (V{"Alpha.crs"}));
  EXPECT_EQ(find(u"\\Darudir\\*a*"), (V{"1.gam", "Alpha.crs", "beta.CRS"}));
  EXPECT_EQ(find(u"\\Darudir\\*.sco"), V{});
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(find(u"\\Darudir\\"), V{});
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(find(u"\\Missing\\*.*"), V{});
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(u"\\Darudir\\1.gam", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 3u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(ReadFile(h, &fd, 1, nullptr, nullptr));  // a find handle is no file
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(h));  // CloseHandle ends a search too
  // The handle is already gone, so ending the search twice is an error.
  EXPECT_FALSE(FindClose(h));
}

TEST_F(Files, RootFromArguments) {
  const char* argv0[] = {"prog", "--backend=headless", "--device-root=/tmp/elsewhere/", "keep", nullptr};
  char* argv[5];
  for (int i = 0; i < 5; ++i) argv[i] = const_cast<char*>(argv0[i]);
  int argc = 4;
  plat::PlatInitFromArgs(&argc, argv);
  // The two recognised options are removed from argv: the count drops from 4 to 2, "keep" moves to
  // index 1 and the null terminator follows it. The root also loses its trailing slash.
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "keep");
  EXPECT_EQ(argv[2], nullptr);
  EXPECT_EQ(plat::DeviceRoot(), "/tmp/elsewhere");
  EXPECT_EQ(plat::StartupOption("backend"), "headless");

  // Without an option: OX_DEVICE_ROOT, else the XDG data folder, else ~/.local/share.
  auto saved = [](const char* n) { const char* v = std::getenv(n); return v ? std::string(v) : std::string("\x01"); };
  // A variable that was not set is saved as "\x01", so that restoring can unset it again instead
  // of leaving it defined.
  std::string env = saved("OX_DEVICE_ROOT"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  ::unsetenv("OX_DEVICE_ROOT");
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // The root is set again after each change to the environment, so that the new variables take
  // effect.
  plat::SetDeviceRoot("");
  EXPECT_EQ(plat::DeviceRoot(), "/xdg/data/ostrilan2/device");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/someone", 1);
  plat::SetDeviceRoot("");
  EXPECT_EQ(plat::DeviceRoot(), "/home/someone/.local/share/ostrilan2/device");
  ::setenv("OX_DEVICE_ROOT", "/from/env", 1);
  plat::SetDeviceRoot("");
  EXPECT_EQ(plat::DeviceRoot(), "/from/env");
  auto restore = [](const char* n, const std::string& v) {
    if (v == "\x01") ::unsetenv(n);
    else ::setenv(n, v.c_str(), 1);
  };
  // The checks above use EXPECT, which does not leave the test on a mismatch, so the environment
  // is put back for later tests in either case.
  restore("OX_DEVICE_ROOT", env);
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

}  // namespace
