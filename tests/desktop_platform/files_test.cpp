// The desktop's 8-bit file calls on the desktop root, and the paths neither
// side may leave its root by.
#include "tests/desktop_platform/desktop_fixture.h"

using DesktopFiles = DesktopRoots;

// Drive letters become lower-case folders of the desktop root, so C:\Courses is c/Courses there.
// Lookups ignore case, while names keep the case they were created with.
TEST_F(DesktopFiles, DriveLetterPathsLiveUnderTheDesktopRoot) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Courses", nullptr));
  // "Café.crs" in the desktop code page: é is 0xE9.
  const char name[] = "C:\\Courses\\Caf\xE9.crs";
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(GetDesk("c/Courses/Caf\xC3\xA9.crs"), "abc");  // host names are UTF-8
  EXPECT_FALSE(Exists("c"));                               // nothing on the device side

  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA("c:\\courses\\*.crs", &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(fd.cFileName, "Caf\xE9.crs");
  EXPECT_EQ(fd.nFileSizeLow, 3u);
  EXPECT_FALSE(FindNextFileA(f, &fd));
  FindClose(f);

  // The failed move must leave the source where it was, because the same name is moved again
  // below.
  ASSERT_TRUE(MoveFileA(name, "D:\\x.crs") == FALSE);  // no folder D: yet
  // Either outcome will do: the call makes the drive's folder, or it fails because the folder is
  // already there.
  ASSERT_TRUE(CreateDirectoryA("D:\\", nullptr) || GetFileAttributesA("D:\\") != INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(MoveFileA(name, "D:\\x.crs"));
  EXPECT_EQ(GetDesk("d/x.crs"), "abc");
  EXPECT_TRUE(DeleteFileA("d:\\X.CRS"));
  EXPECT_EQ(GetFileAttributesA("D:\\x.crs"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DesktopFiles, PathsCannotLeaveTheirRoots) {
  PutDesk("c/in.txt", "x");
  Put("Darudir/in.txt", "x");
  // Without a connection the Ce calls would fail with ERROR_DEVICE_NOT_CONNECTED, hiding the
  // ERROR_INVALID_NAME expected below.
  Connect();
  // C:\a\..\..\b goes one folder down and two up, so it ends above its drive even though it starts
  // with a plain folder.
  const char* desktopRefused[] = {"C:\\..\\..\\etc\\passwd", "..\\outside.txt", "\\\\server\\share\\x",
                                  "C:\\a\\..\\..\\b", "1:\\x", "C:\\x|y"};
  for (const char* p : desktopRefused) {
    SCOPED_TRACE(p);
    EXPECT_EQ(CreateFileA(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    std::string host;
    EXPECT_FALSE(plat::DesktopPathToHost(p, &host));
  }
  const char16_t* deviceRefused[] = {u"\\..\\escape.txt", u"\\Darudir\\..\\..\\x", u"/etc/passwd",
                                     u"\\\\server\\x", u"C:\\x"};
  for (const char16_t* p : deviceRefused) {
    SCOPED_TRACE(plat::Utf16ToUtf8(p));
    EXPECT_EQ(CeCreateFile(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CeGetLastError(), DWORD(ERROR_INVALID_NAME));
    // The source is a good path to an existing file, so only the target can be the reason for the
    // refusal.
    EXPECT_FALSE(CeMoveFile(u"\\Darudir\\in.txt", p));
  }
  // Neither the refused creates nor the refused moves may touch the files that were there before.
  EXPECT_EQ(Get("Darudir/in.txt"), "x");
  EXPECT_EQ(GetDesk("c/in.txt"), "x");
}
