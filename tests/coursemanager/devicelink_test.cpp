// The reference-counted connection, folder prefixes and registry writes.
#include <memory>

#include "tests/coursemanager/cm_fixture.h"

using DeviceLink = CourseManagerRoots;

TEST_F(DeviceLink, ConnectionIsReferenceCounted) {
  ASSERT_EQ(RapiConnect(1), 0);
  EXPECT_EQ(plat::rapi::OpenConnections(), 1);
  // With the device gone, the count still goes 2, 1, 0, and the single connection closes only at
  // 0.
  plat::rapi::Unplug();
  // A held connection answers 0 without asking the device.
  EXPECT_EQ(RapiConnect(1), 0);
  EXPECT_EQ(RapiReferenceCount(), 2);
  EXPECT_EQ(plat::rapi::OpenConnections(), 1);
  RapiDisconnect();
  EXPECT_EQ(RapiReferenceCount(), 1);
  EXPECT_EQ(plat::rapi::OpenConnections(), 1);
  RapiDisconnect();
  EXPECT_EQ(RapiReferenceCount(), 0);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
}

TEST_F(DeviceLink, ConnectWithoutDeviceOrRemoteApi) {
  plat::rapi::Unplug();
  // With undo nothing is held; without it the pending reference stays.
  EXPECT_EQ(RapiConnect(1), 2);
  EXPECT_EQ(RapiReferenceCount(), 0);
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
  // A caller without undo owes one release even after the 2. The next connect finds that reference
  // held and answers 0 with no device there, so two disconnects are needed.
  EXPECT_EQ(RapiConnect(0), 2);
  EXPECT_EQ(RapiReferenceCount(), 1);
  EXPECT_EQ(RapiConnect(0), 0);
  RapiDisconnect();
  RapiDisconnect();
  EXPECT_EQ(plat::rapi::OpenConnections(), 0);
  plat::rapi::SetAvailable(false);
  // A missing remote API holds no reference, even without undo.
  EXPECT_EQ(RapiConnect(0), 1);
  EXPECT_EQ(RapiReferenceCount(), 0);
}

TEST_F(DeviceLink, RunWithRapiOnlyWithADevice) {
  // Static so that the lambda can count without a capture; reset because it outlives the test.
  static int calls;
  calls = 0;
  auto fn = [](HWND) { ++calls; };
  EXPECT_TRUE(RunWithRapi(fn, nullptr));
  EXPECT_EQ(RapiReferenceCount(), 0);
  plat::rapi::Unplug();
  EXPECT_FALSE(RunWithRapi(fn, nullptr));
  EXPECT_EQ(calls, 1);
}

TEST_F(DeviceLink, FolderPrefixesAndPaths) {
  // The separator is added only when it is missing, and an empty or null folder stays empty and
  // doesn't become the root.
  struct Case {
    const char* in;
    const char* stored;
  } cases[] = {{"\\Games", "\\Games\\"}, {"\\Games\\", "\\Games\\"}, {"", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    SetDeviceDir(c.in);
    EXPECT_STREQ(DeviceDir(), c.stored);
  }
  SetDesktopDir("C:\\Courses");
  char out[MAX_PATH];
  EXPECT_TRUE(MakeDesktopPath(out, "a.crs"));
  EXPECT_STREQ(out, "C:\\Courses\\a.crs");
  std::string longName(300, 'x');
  // Over MAX_PATH the call fails, yet out must still hold a terminated text.
  EXPECT_FALSE(MakeDesktopPath(out, longName.c_str()));
  EXPECT_LT(std::strlen(out), size_t(MAX_PATH));
}

TEST_F(DeviceLink, DeviceRegWriteConvertsStringsAndRefusesOthers) {
  ASSERT_EQ(RapiConnect(1), 0);
  // The size of 99 is ignored for a string: abc and its terminator become four 16-bit characters,
  // hence the 8 bytes seen below through the raw device call.
  EXPECT_EQ(DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "NetworkUser", REG_SZ,
                           reinterpret_cast<const BYTE*>("abc"), 99), 1);
  HKEY k;
  ASSERT_EQ(CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, KEY_QUERY_VALUE, &k), 0);
  DWORD type = 0, size = 0;
  ASSERT_EQ(CeRegQueryValueEx(k, u"NetworkUser", nullptr, &type, nullptr, &size), 0);
  CeRegCloseKey(k);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, "M", REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>("a\0\0"), 3), 0);
  // A missing key isn't created by the write.
  EXPECT_EQ(DeviceRegWrite(HKEY_LOCAL_MACHINE, "Software\\Missing", "V", REG_BINARY,
                           reinterpret_cast<const BYTE*>("a"), 1), 0);
  RapiDisconnect();
  EXPECT_EQ(DevRead("M"), "<absent>");
  // Reading converts back to one byte per character and keeps the terminator, hence 4.
  EXPECT_EQ(DevRead("NetworkUser"), std::string("abc", 4));
}

TEST_F(DeviceLink, DesktopRegistryRoundTrip) {
  const BYTE bin[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(DesktopRegWrite(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, "B", REG_BINARY, bin, 5), 1);
  EXPECT_EQ(DesktopRegWrite(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere", "B", REG_BINARY, bin, 5), 0);
  EXPECT_EQ(DeskRead(CM_DESKTOP_KEY, "B"), std::string("\1\2\3\4\5", 5));
  EXPECT_EQ(DeskRead(CM_DESKTOP_KEY, "none"), "<absent>");
}
