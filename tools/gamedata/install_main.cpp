// ox-install: installs the game onto a device root.
//   ox-install --device-root DIR [--data DIR] [--program FILE] [--server HOST] [--port N] [--speed N]
// --data defaults to the build's game data folder; --program to the built game beside this tool.
#include <cstdio>
#include <string>

#include "tools/gamedata/install.h"

#ifndef OX_GAMEDATA_DIR_DEFAULT
#define OX_GAMEDATA_DIR_DEFAULT ""
#endif
#ifndef OX_GAME_PROGRAM_DEFAULT
#define OX_GAME_PROGRAM_DEFAULT ""
#endif

int main(int argc, char** argv) {
  gamedata::InstallOptions o;
  o.dataDir = OX_GAMEDATA_DIR_DEFAULT;
  o.program = OX_GAME_PROGRAM_DEFAULT;
  const char* usage =
      "usage: ox-install --device-root DIR [--data DIR] [--program FILE] [--server HOST] [--port N] [--speed N]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fputs(usage, stderr);
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--device-root") o.deviceRoot = v;
    else if (a == "--data") o.dataDir = v;
    else if (a == "--program") o.program = v;
    else if (a == "--server") o.server = v;
    else if (a == "--port") o.port = v;
    else if (a == "--speed") o.speed = v;
    else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  std::string error;
  if (!gamedata::InstallGame(o, &error)) {
    std::fprintf(stderr, "ox-install: %s\n", error.c_str());
    return 1;
  }
  std::printf("installed into %s\n", o.deviceRoot.c_str());
  return 0;
}
