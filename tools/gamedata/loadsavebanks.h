// The banks of the load/save dialog: 105 "loadgame.bmc" (background 7000) and 106
// "savegame.bmc" (background 8000), each a full-screen picture behind the four slot buttons.
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/banks.h"

namespace gamedata {

bool LoadGameBankPictures(std::vector<BankPicture>* out, std::string* error);
bool SaveGameBankPictures(std::vector<BankPicture>* out, std::string* error);

}  // namespace gamedata
