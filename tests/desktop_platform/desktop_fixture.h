// A fresh device root and desktop root for each test, the device out of the
// cradle and no Remote API connection held.
#pragma once

#include "platform/base/clock.h"
#include "platform/desktop/desktop.h"
#include "tests/common/device_root.h"

class DesktopRoots : public DeviceRoot {
 protected:
  void SetUp() override {
    DeviceRoot::SetUp();
    desk_ = NewTestDir("desk");
    ASSERT_FALSE(desk_.empty());
    plat::SetDesktopRoot(desk_);
    plat::rapi::Unplug();
    plat::rapi::FailReadAfter(-1);
    plat::rapi::SetStoreSize(0);
    plat::rapi::SetAvailable(true);
    while (plat::rapi::OpenConnections() > 0) CeRapiUninit();
  }
  void TearDown() override {
    while (plat::rapi::OpenConnections() > 0) CeRapiUninit();
    plat::clock::SetDriven(false);
    std::system(("rm -rf '" + desk_ + "'").c_str());
    DeviceRoot::TearDown();
  }
  // A connection to a device that is in the cradle.
  void Connect() {
    plat::rapi::Plug();
    RAPIINIT ri{sizeof(RAPIINIT), 0, 0};
    ASSERT_EQ(CeRapiInitEx(&ri), S_OK);
    ASSERT_EQ(WaitForSingleObject(RapiInitEvent(ri), 0), WAIT_OBJECT_0);
  }
  void PutDesk(const std::string& rel, const std::string& bytes) {
    std::string saved = root_;
    root_ = desk_;
    Put(rel, bytes);
    root_ = saved;
  }
  std::string GetDesk(const std::string& rel) {
    std::ifstream in(desk_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string desk_;
};
