// The Remote API over the device root: the cradle, connections, device files,
// a rename, the store and the errors a copy meets.
#include <string>

#include "tests/desktop_platform/desktop_fixture.h"

using Rapi = DesktopRoots;

namespace {
// Copies a device file to the desktop in 4096-byte blocks, as the synchronisation does.
bool CopyFromDevice(const char16_t* from, const char* to, int* blocks) {
  HANDLE in = CeCreateFile(from, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  DWORD size = CeGetFileSize(in, nullptr), done = 0;
  bool ok = out != INVALID_HANDLE_VALUE && size != INVALID_FILE_SIZE;
  char buf[4096];
  while (ok && done < size) {
    DWORD n = 0, w = 0;
    ok = CeReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0 && WriteFile(out, buf, n, &w, nullptr);
    done += n;
    ++*blocks;
    if (*blocks == 2) plat::rapi::Unplug();  // only when the test armed it (see below)
  }
  CeCloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return ok;
}
}  // namespace

TEST_F(Rapi, ConnectionFollowsTheCradle) {
  // Out of the cradle: the connection starts but its event stays unsignalled
  // and every call fails.
  RAPIINIT ri{sizeof(RAPIINIT), 0, 0};
  ASSERT_EQ(CeRapiInitEx(&ri), S_OK);
  EXPECT_EQ(WaitForSingleObject(RapiInitEvent(ri), 0), WAIT_TIMEOUT);
  EXPECT_EQ(CeGetFileAttributes(u"\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CeGetLastError(), DWORD(ERROR_DEVICE_NOT_CONNECTED));
  // Plugged 5 seconds later on the driven clock: the event fires then.
  plat::clock::SetDriven(true);
  plat::rapi::Plug(5000);
  EXPECT_EQ(WaitForSingleObject(RapiInitEvent(ri), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::Now(), 5000u);
  EXPECT_TRUE(plat::rapi::InCradle());
  EXPECT_NE(CeGetFileAttributes(u"\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CeRapiUninit(), S_OK);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);

  // Already in the cradle: signalled at once. A bad record size or a missing
  // Remote API fails the init.
  RAPIINIT bad{8, 0, 0};
  EXPECT_EQ(CeRapiInitEx(&bad), E_INVALIDARG);
  plat::rapi::SetAvailable(false);
  EXPECT_TRUE(FAILED(CeRapiInitEx(&ri)));
  plat::rapi::SetAvailable(true);
  ASSERT_EQ(CeRapiInitEx(&ri), S_OK);
  EXPECT_EQ(WaitForSingleObject(RapiInitEvent(ri), 0), WAIT_OBJECT_0);
  // A plug from another process names its time on the wall clock.
  plat::rapi::Unplug();
  EXPECT_TRUE(plat::rapi::PlugAtWallTime(4102444800000ll));  // 2100
  EXPECT_FALSE(plat::rapi::InCradle());
  EXPECT_TRUE(plat::rapi::PlugAtWallTime(1000));
  EXPECT_TRUE(plat::rapi::InCradle());
}

TEST_F(Rapi, DeviceFilesRenameAndStore) {
  Put("Darudir/a.crs", std::string(10000, 'a'));
  Put("Darudir/b.crs", std::string(2000, 'b'));
  Connect();
  // Found in name order with their sizes.
  CE_FIND_DATA fd;
  HANDLE f = CeFindFirstFile(u"\\Darudir\\*.crs", &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(fd.cFileName), u"a.crs");
  EXPECT_EQ(fd.nFileSizeLow, 10000u);
  ASSERT_TRUE(CeFindNextFile(f, &fd));
  EXPECT_EQ(std::u16string(fd.cFileName), u"b.crs");
  EXPECT_FALSE(CeFindNextFile(f, &fd));
  EXPECT_TRUE(CeFindClose(f));

  // A copy lands under a temporary name and is renamed into place; a rename
  // onto an existing file is refused.
  HANDLE h = CeCreateFile(u"\\Darudir\\c.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(CeWriteFile(h, "new", 3, &n, nullptr));
  EXPECT_EQ(CeGetFileSize(h, nullptr), 3u);
  CeCloseHandle(h);
  EXPECT_FALSE(CeMoveFile(u"\\Darudir\\c.tmp", u"\\Darudir\\a.crs"));
  EXPECT_EQ(CeGetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(CeMoveFile(u"\\Darudir\\c.tmp", u"\\Darudir\\c.crs"));
  EXPECT_EQ(Get("Darudir/c.crs"), "new");
  EXPECT_FALSE(Exists("Darudir/c.tmp"));
  EXPECT_FALSE(CeDeleteFile(u"\\Darudir\\none.crs"));
  EXPECT_EQ(CeGetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

  // Store: the size set, the used bytes counted under the root.
  plat::rapi::SetStoreSize(1u << 20);
  STORE_INFORMATION si{};
  ASSERT_TRUE(CeGetStoreInformation(&si));
  EXPECT_EQ(si.dwStoreSize, 1u << 20);
  DWORD used = (1u << 20) - si.dwFreeSize;
  EXPECT_GE(used, 12003u);
  EXPECT_LT(used, 12003u + 256);  // plus the cradle flag and nothing else
  Put("Darudir/big.bin", std::string(4096, 'x'));
  ASSERT_TRUE(CeGetStoreInformation(&si));
  EXPECT_EQ((1u << 20) - si.dwFreeSize, used + 4096);
  plat::rapi::SetStoreSize(8192);  // a full store has nothing free, never less
  ASSERT_TRUE(CeGetStoreInformation(&si));
  EXPECT_EQ(si.dwFreeSize, 0u);
}

TEST_F(Rapi, CopiesMeetUnplugAndFailingReads) {
  Put("Darudir/big.crs", std::string(20000, 'z'));
  ASSERT_TRUE(CreateDirectoryA("C:\\Courses", nullptr));
  Connect();
  // Unplugged after the second block: the copy stops and the connection stays
  // broken even when the device comes back.
  int blocks = 0;
  EXPECT_FALSE(CopyFromDevice(u"\\Darudir\\big.crs", "C:\\Courses\\big.crs", &blocks));
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(CeGetLastError(), DWORD(ERROR_DEVICE_NOT_CONNECTED));
  plat::rapi::Plug();
  EXPECT_EQ(CeGetFileAttributes(u"\\Darudir\\big.crs"), INVALID_FILE_ATTRIBUTES);
  CeRapiUninit();
  // A new connection copies the whole file.
  Connect();
  blocks = 10;
  ASSERT_TRUE(CopyFromDevice(u"\\Darudir\\big.crs", "C:\\Courses\\big.crs", &blocks));
  EXPECT_EQ(GetDesk("c/Courses/big.crs"), std::string(20000, 'z'));
  // The third read fails.
  plat::rapi::FailReadAfter(2);
  blocks = 10;
  EXPECT_FALSE(CopyFromDevice(u"\\Darudir\\big.crs", "C:\\Courses\\big.crs", &blocks));
  EXPECT_EQ(blocks, 13);
  EXPECT_EQ(CeGetLastError(), DWORD(ERROR_READ_FAULT));
  blocks = 10;
  EXPECT_TRUE(CopyFromDevice(u"\\Darudir\\big.crs", "C:\\Courses\\big.crs", &blocks));  // only once
}
