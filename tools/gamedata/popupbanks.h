// The banks of the round's end screens: 104 "congrat.bmc" (the congratulations ranking: its
// background and close button) and 112 "ending.bmc" (the ending picture).
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/banks.h"

namespace gamedata {

bool CongratulationsBankPictures(std::vector<BankPicture>* out, std::string* error);
bool EndingBankPictures(std::vector<BankPicture>* out, std::string* error);

}  // namespace gamedata
