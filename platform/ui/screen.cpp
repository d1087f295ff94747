// The composed screen: one surface per program that every window draws on,
// and its link to the backend that shows it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/clock.h"
#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// Holds the one shared surface and its size, creates surface and backend on first use, and passes
// drawn frames on. EnsureScreen fixes the size and fills the background once; size changes after
// that are ignored. ScreenTouched marks the surface dirty under a mutex, and PresentIfDirty, on
// the input thread, clears the mark and hands the surface to the backend.
struct ScreenState {
  std::once_flag once;
  Surface surf;
  int width = 240;
  int height = 320;
  bool made = false;
  bool sizeChosen = false;
  std::mutex dirtyMu;
  bool dirty = false;
  DWORD lastPresent = 0;
  std::atomic<unsigned long> presents{0};
  Backend* backend = nullptr;
  bool backendTried = false;
};

ScreenState& SS() {
  // Never deleted, so the state stays usable while static objects are destroyed at exit.
  static ScreenState* s = new ScreenState;
  return *s;
}

// OX_SCREEN=WxH sets the size when the program has not.
void ApplyEnvSize(ScreenState& s) {
  if (s.sizeChosen) return;
  // Set even when the variable is absent or out of range, so SetDefaultSize can no longer replace
  // the size now in force. SetSize still can until the surface is made.
  s.sizeChosen = true;
  if (const char* env = std::getenv("OX_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
      s.width = w;
      s.height = h;
    }
  }
}

}  // namespace

Surface& ScreenSurface() { return SS().surf; }

void EnsureScreen() {
  ScreenState& s = SS();
  std::call_once(s.once, [&] {
    ApplyEnvSize(s);
    InitSurface(&s.surf, s.width, s.height, 32, true);
    s.made = true;
    Target t;
    t.surf = &s.surf;
    t.clip.Set(RECT{0, 0, s.width, s.height});
    FillDeviceRect(t, RECT{0, 0, s.width, s.height}, s.surf.ColorToRaw(GetSysColor(COLOR_BACKGROUND)));
  });
  if (!s.backendTried) {
    // Marked before the attempt, so a null backend is not tried again and the program runs on
    // without one.
    s.backendTried = true;
    ClaimInputThread();
    s.backend = OpenBackend();
  }
}

Backend* CurrentBackend() { return SS().backend; }

void ScreenTouched(const Region& rgn) {
  if (rgn.Empty()) return;
  ScreenState& s = SS();
  std::lock_guard lock(s.dirtyMu);
  s.dirty = true;
}

void PresentIfDirty(bool force) {
  ScreenState& s = SS();
  if (!s.backend || !s.made || !IsInputThread()) return;
  {
    std::lock_guard lock(s.dirtyMu);
    if (!s.dirty) return;
    // While a program runs without idling, show at most about 60 frames a second.
    DWORD now = plat::clock::Now();
    // Returning here leaves dirty set, so a later call shows the frame. The unsigned difference
    // survives a clock wrap: 5 minus 0xFFFFFFFB is 10.
    if (!force && now - s.lastPresent < 16) return;
    // Cleared before Present runs, so a ScreenTouched during it marks the surface again for the
    // next frame.
    s.dirty = false;
    s.lastPresent = now;
  }
  s.backend->Present(s.surf);
  s.presents.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace plat::ui

namespace plat::screen {

unsigned long PresentCount() { return plat::ui::SS().presents.load(std::memory_order_relaxed); }

int Width() {
  auto& s = plat::ui::SS();
  plat::ui::ApplyEnvSize(s);
  return s.width;
}
int Height() {
  auto& s = plat::ui::SS();
  plat::ui::ApplyEnvSize(s);
  return s.height;
}

void SetSize(int width, int height) {
  auto& s = plat::ui::SS();
  if (s.made || width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
  s.sizeChosen = true;
  s.width = width;
  s.height = height;
}

void SetDefaultSize(int width, int height) {
  auto& s = plat::ui::SS();
  if (s.made || s.sizeChosen) return;
  // The environment beats this default, whereas a direct SetSize beats both.
  if (const char* env = std::getenv("OX_SCREEN"); env && *env) {
    plat::ui::ApplyEnvSize(s);
    return;
  }
  SetSize(width, height);
}

COLORREF Pixel(int x, int y) {
  plat::ui::EnsureScreen();
  auto& s = plat::ui::ScreenSurface();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
  return s.RawToColor(s.GetRaw(x, y));
}

bool WritePng(const std::string& path) {
  plat::ui::EnsureScreen();
  return plat::ui::WriteSurfacePng(plat::ui::ScreenSurface(), path);
}

const char* BackendName() {
  plat::ui::EnsureScreen();
  auto* b = plat::ui::CurrentBackend();
  return b ? b->Name() : "none";
}

}  // namespace plat::screen
