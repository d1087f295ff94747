// The saved-game readers over any bytes: the slot header with its logo and mask, and the
// round part of either version.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/mmfile.h"
#include "round/savestate.h"
#include "shell/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MMFILE* s = mmopenmem(data, DWORD(size), "rb");
  if (!s) return 0;
  SaveGameHeader h;
  BYTE* logo = nullptr;
  BYTE* mask = nullptr;
  if (SaveSlotReadHeader(s, &h, &logo, &mask)) {
    if (h.shortName[31] != 0 || h.card.players[3].name[15] != 0) std::abort();
    if (h.logoSize && logo) logo[h.logoSize - 1] ^= 1;  // the whole blob is there
    if (h.maskSize && mask) mask[h.maskSize - 1] ^= 1;
    delete[] logo;
    delete[] mask;
  }
  mmclose(s);
  // The round part alone, from the start of the input.
  s = mmopenmem(data, DWORD(size), "rb");
  RoundSaveImage image;
  if (!RoundSaveParse(s, &image)) {
    const RoundSaveHeader& r = image.header;
    if (r.playerCount < 1 || r.playerCount > 4 || r.currentHole < 1 || r.currentHole > r.holesToPlay) std::abort();
    for (int i = 0; i < r.playerCount; ++i)
      if (image.players[i].name[15] != 0 || image.players[i].golfer > 3) std::abort();
  }
  mmclose(s);
  return 0;
}
