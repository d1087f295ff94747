// A device with the game installed in "\Games" and a desktop course folder
// "C:\Courses", both empty, the device in the cradle.
#pragma once

#include <cstring>
#include <string>

#include "coursemanager/devicelink.h"
#include "tests/desktop_platform/desktop_fixture.h"

// Each test gets a plugged-in device, the registry keys that the reads and writes below expect,
// and both folder prefixes set. The helpers then plant and inspect values: DevWrite and DevRead
// take a connection reference of their own and drop it again, so they work whether or not the test
// already holds one, while DeskRead needs none. Both readers answer "<absent>" for a missing
// value, which keeps it apart from an empty one.
class CourseManagerRoots : public DesktopRoots {
 protected:
  void SetUp() override {
    DesktopRoots::SetUp();
    plat::rapi::Plug();
    HKEY k;
    // The handheld's own registry, as the game leaves it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Zentrik Ulmex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CM_DESKTOP_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    Put("Games/.keep", "");
    PutDesk("c/Courses/.keep", "");
    SetDeviceDir("\\Games");
    SetDesktopDir("C:\\Courses");
  }
  // References a test still holds, such as after a failed assertion, are dropped before the roots
  // go, so that the next test starts from 0.
  void TearDown() override {
    while (RapiReferenceCount() > 0) RapiDisconnect();
    DesktopRoots::TearDown();
  }
  void DevWrite(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RapiConnect(1), 0);
    ASSERT_EQ(DeviceRegWrite(HKEY_LOCAL_MACHINE, CM_GAME_KEY, name, type, static_cast<const BYTE*>(data), size), 1);
    RapiDisconnect();
  }
  std::string DevRead(const char* name) {
    EXPECT_EQ(RapiConnect(1), 0);
    DWORD size = 0;
    BYTE* data = DeviceRegRead(HKEY_LOCAL_MACHINE, CM_GAME_KEY, name, nullptr, &size);
    RapiDisconnect();
    std::string out = data ? std::string(reinterpret_cast<char*>(data), size) : std::string("<absent>");
    delete[] data;
    return out;
  }
  std::string DeskRead(const std::string& key, const char* name) {
    DWORD size = 0;
    BYTE* data = DesktopRegRead(HKEY_LOCAL_MACHINE, key.c_str(), name, nullptr, &size);
    std::string out = data ? std::string(reinterpret_cast<char*>(data), size) : std::string("<absent>");
    delete[] data;
    return out;
  }
};
