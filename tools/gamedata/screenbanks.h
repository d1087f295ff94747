// The banks of the three menu screens: 103 "start.bmc" (the title), 102 "csel.bmc" (course
// select) and 101 "psel.bmc" (player setup), every bitmap at the size its screen places it.
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/banks.h"

namespace gamedata {

bool StartBankPictures(std::vector<BankPicture>* out, std::string* error);
bool CourseSelectBankPictures(std::vector<BankPicture>* out, std::string* error);
bool PlayerSetupBankPictures(std::vector<BankPicture>* out, std::string* error);
bool ScoreboardBankPictures(std::vector<BankPicture>* out, std::string* error);  // 100 "scoreboard.bmc"

struct ScreenBank {
  const char* file;
  std::vector<BankPicture> pictures;
  gfxlib::Bytes block;
};
// The banks of the menu screens and dialogs, built and written into blocks.
bool BuildScreenBanks(std::vector<ScreenBank>* out, std::string* error);

}  // namespace gamedata
