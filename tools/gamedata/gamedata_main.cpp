// ox-gamedata: writes the game's texture pack, object bank, start-up bitmap banks and sounds.
//   ox-gamedata --out DIR [--sounds DIR] [--preview DIR]
// Exits with 1 and a message when any piece of data would be bad.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "renderer/geomquery.h"
#include "tools/gamedata/gamedata.h"
#include "tools/viewer/pngwrite.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "ox-gamedata: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, sounds, preview;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 < argc && a == "--out") out = argv[++i];
    else if (i + 1 < argc && a == "--sounds") sounds = argv[++i];
    else if (i + 1 < argc && a == "--preview") preview = argv[++i];
    else return Fail("usage: ox-gamedata --out DIR [--sounds DIR] [--preview DIR]");
  }
  if (out.empty()) return Fail("usage: ox-gamedata --out DIR [--sounds DIR] [--preview DIR]");
  gamedata::GameData data;
  std::string error;
  if (!gamedata::BuildGameData(&data, &error)) return Fail(error);
  if (!gamedata::SaveGameData(data, out, sounds, &error)) return Fail(error);
  if (!preview.empty() && !gamedata::WritePreviews(data, preview, &error)) return Fail(error);
  return 0;
}
