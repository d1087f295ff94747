// Picks the screen backend: --backend= on the command line, else OX_BACKEND,
// else SDL2 when a display is there and headless otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/internal.h"

namespace plat::ui {

Backend* MakeHeadlessBackend();
Backend* MakeSdlBackend(int scale);  // null when SDL2 cannot open a window

namespace {

// The value of --name=VALUE on this program's command line, or "".
std::string CommandLineOption(const char* name) {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string prefix = std::string("--") + name + "=";
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\0', pos);
    if (end == std::string::npos) end = all.size();
    std::string arg = all.substr(pos, end - pos);
    if (arg.compare(0, prefix.size(), prefix) == 0) return arg.substr(prefix.size());
    pos = end + 1;
  }
  return "";
}

std::string Setting(const char* option, const char* env) {
  std::string v = CommandLineOption(option);
  if (!v.empty()) return v;
  const char* e = std::getenv(env);
  return e ? e : "";
}

}  // namespace

Backend* OpenBackend() {
  std::string name = Setting("backend", "OX_BACKEND");
  if (name.empty()) {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    name = ((d && *d) || (w && *w)) ? "sdl" : "headless";
  }
  if (name == "sdl") {
    int scale = std::atoi(Setting("scale", "OX_SCALE").c_str());
    if (scale < 1 || scale > 8) scale = 2;
    if (Backend* b = MakeSdlBackend(scale)) return b;
    std::fprintf(stderr, "screen: SDL2 window not available, running headless\n");
  } else if (name != "headless") {
    std::fprintf(stderr, "screen: unknown backend '%s', running headless\n", name.c_str());
  }
  return MakeHeadlessBackend();
}

}  // namespace plat::ui
