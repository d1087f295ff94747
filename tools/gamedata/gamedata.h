// All data of the game's install folder that is not a course, built and checked in memory,
// then saved: "tex8s.pkb", "odata.bno", "control.bmc", "chat.bmc" and the WAVE files.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/objbwrite.h"
#include "tools/assetlib/texwrite.h"
#include "tools/gamedata/banks.h"
#include "tools/gamedata/sounds.h"

namespace gamedata {

struct GameData {
  assetlib::PackedTextureImage pack;
  assetlib::ObjbBank objects;
  std::vector<BankPicture> control, chat;
  std::vector<GameSound> sounds;
  packlib::Bytes packFile, objectFile, controlFile, chatFile;
};

bool BuildGameData(GameData* data, std::string* error);
// The data files into `dir`; the sounds as "<id>.wav" into `soundDir` when it is not empty.
bool SaveGameData(const GameData& data, const std::string& dir, const std::string& soundDir, std::string* error);
// Contact sheets (textures.png, control.png, chat.png) and every texture as PNG into `dir`.
bool WritePreviews(const GameData& data, const std::string& dir, std::string* error);

}  // namespace gamedata
