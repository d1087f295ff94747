// ox-screenbanks: writes the banks of the menu screens and dialogs (title, course select, player
// setup, load and save, scoreboard, congratulations, ending).
//   ox-screenbanks --out DIR
// Exits with 1 and a message when a bank would be bad or cannot be written.
#include <cstdio>
#include <string>

#include "tools/gamedata/outfile.h"
#include "tools/gamedata/screenbanks.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: ox-screenbanks --out DIR\n");
    return 1;
  }
  std::vector<gamedata::ScreenBank> banks;
  std::string error;
  bool ok = gamedata::BuildScreenBanks(&banks, &error);
  for (size_t i = 0; ok && i < banks.size(); ++i)
    ok = gamedata::WriteFileWhole(std::string(argv[2]) + "/" + banks[i].file, banks[i].block, &error);
  if (!ok) {
    std::fprintf(stderr, "ox-screenbanks: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
