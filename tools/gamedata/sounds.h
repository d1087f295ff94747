// The game's sounds, synthesised: 16-bit mono PCM at 11025 Hz, each under three seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gfxlib/bytes.h"

namespace gamedata {

struct GameSound {
  uint16_t id;            // WAVE resource id
  const char* name;       // what it is
  gfxlib::Bytes wave;     // the RIFF WAVE file
};

constexpr uint32_t kSoundRate = 11025;

// Every sound the game and the install library play, ids ascending.
std::vector<GameSound> GameSounds();

}  // namespace gamedata
