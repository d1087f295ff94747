// The headless screen: kept in memory only; nothing is shown and the host
// gives no input (tests inject it).
#include "platform/ui/internal.h"

namespace plat::ui {

namespace {
class HeadlessBackend : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  void Present(const Surface&) override {}
  void Pump() override {}
  bool WaitEvents(DWORD) override { return false; }
  void Wake() override {}
  bool Interactive() const override { return false; }
};
}  // namespace

Backend* MakeHeadlessBackend() {
  static HeadlessBackend b;
  return &b;
}

}  // namespace plat::ui
