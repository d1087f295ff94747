// The network dialogs' bitmap banks, drawn in the game palette with the game's label faces:
// 108 "lobby.bmc" (lobby picture, buttons, channel list headers, game creation background)
// and 110 "newuser.bmc" (registration title, the two pages and their buttons).
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/banks.h"

namespace netbanks {

// False with a message when the fonts cannot be loaded.
bool LobbyBankPictures(std::vector<gamedata::BankPicture>* out, std::string* error);
bool NewUserBankPictures(std::vector<gamedata::BankPicture>* out, std::string* error);

}  // namespace netbanks
