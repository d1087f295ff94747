// ox-netbanks --out DIR [--preview DIR]: writes lobby.bmc and newuser.bmc (and, with
// --preview, every picture as a BMP to look at).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gamedata/outfile.h"
#include "tools/netbanks/netbanks.h"

// Builds both banks in turn from a table that pairs each output name with the function making its
// pictures: the pictures are made, packed into one block and written to the --out folder, then
// dumped as BMPs if a preview folder was given. The first failure ends the run with 1, so a bank
// finished earlier stays on disk. A missing --out returns 2.
int main(int argc, char** argv) {
  std::string out, preview;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--preview")) preview = argv[i + 1];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: ox-netbanks --out DIR [--preview DIR]\n");
    return 2;
  }
  struct Bank {
    const char* file;
    bool (*make)(std::vector<gamedata::BankPicture>*, std::string*);
  } banks[] = {{"lobby.bmc", netbanks::LobbyBankPictures}, {"newuser.bmc", netbanks::NewUserBankPictures}};
  for (const Bank& b : banks) {
    std::vector<gamedata::BankPicture> pictures;
    std::string error;
    gfxlib::Bytes block;
    if (!b.make(&pictures, &error) || !gamedata::WriteBankBlock(pictures, &block, &error) ||
        !gamedata::WriteFileWhole(out + "/" + b.file, block, &error)) {
      std::fprintf(stderr, "ox-netbanks: %s: %s\n", b.file, error.c_str());
      return 1;
    }
    if (!preview.empty())
      for (const gamedata::BankPicture& p : pictures) {
        // Dropping the four characters of ".bmc" names picture 3 of lobby.bmc "lobby-3.bmp".
        std::string name = preview + "/" + std::string(b.file, std::strlen(b.file) - 4) + "-" + std::to_string(p.id) + ".bmp";
        if (!gamedata::WriteFileWhole(name, gfxlib::WriteBmp(p.image), &error)) {
          std::fprintf(stderr, "ox-netbanks: %s\n", error.c_str());
          return 1;
        }
      }
  }
  return 0;
}
